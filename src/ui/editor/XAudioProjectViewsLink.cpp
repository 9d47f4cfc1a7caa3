#include "ui/editor/XAudioProjectViewsLink.h"

#include <atomic>

#include "ui/editor/XAudioDocsListPane.h"

namespace {
std::atomic<XAudioProjectViewsLink*> gLink{nullptr};
}  // namespace

XAudioProjectViewsLink::~XAudioProjectViewsLink() = default;

XAudioDocsListPane::~XAudioDocsListPane() = default;

XAudioProjectViewsLink* XAudioProjectViewsLink::installed() noexcept { return gLink.load(std::memory_order_acquire); }

XAudioProjectViewsLink* XAudioProjectViewsLink::install(XAudioProjectViewsLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}
