/*
 * Holds the one installed link in an atomic pointer: install swaps in a new one, null included,
 * and hands back the old one without deleting it.
 */
#include "ui/controls/model/XAudioEditorProjectLink.h"

#include <atomic>

namespace {
std::atomic<XAudioEditorProjectLink*> gLink{nullptr};
}  // namespace

XAudioEditorProjectLink::~XAudioEditorProjectLink() = default;

XAudioEditorProjectLink* XAudioEditorProjectLink::installed() noexcept { return gLink.load(std::memory_order_acquire); }

XAudioEditorProjectLink* XAudioEditorProjectLink::install(XAudioEditorProjectLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}
