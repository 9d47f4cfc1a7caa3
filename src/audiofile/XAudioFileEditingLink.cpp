/*
 * Holds the one process-wide link in an atomic pointer; it is not owned here, so an installed link
 * must outlive its use.
 */
#include "audiofile/XAudioFileEditingLink.h"

#include <atomic>

namespace {
std::atomic<XAudioFileEditingLink*> gLink{nullptr};
}  // namespace

XAudioFileEditingLink::~XAudioFileEditingLink() = default;

XAudioFileEditingLink* XAudioFileEditingLink::installed() noexcept { return gLink.load(std::memory_order_acquire); }

XAudioFileEditingLink* XAudioFileEditingLink::install(XAudioFileEditingLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}
