/*
 * Holds one process-wide link as an atomic raw pointer. It is not owned here: the installer must
 * keep it alive until it is replaced.
 */
#include "players/XAudioFilePlayerProjectLink.h"

#include <atomic>

namespace {
std::atomic<XAudioFilePlayerProjectLink*> gLink{nullptr};
}  // namespace

XAudioFilePlayerProjectLink::~XAudioFilePlayerProjectLink() = default;

XAudioFilePlayerProjectLink* XAudioFilePlayerProjectLink::installed() noexcept {
  return gLink.load(std::memory_order_acquire);
}

XAudioFilePlayerProjectLink* XAudioFilePlayerProjectLink::install(XAudioFilePlayerProjectLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}
