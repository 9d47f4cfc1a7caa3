/*
 * Holds one link pointer for the whole program, published atomically; installing another hands
 * back the one it replaces.
 */
#include "engine/XAudioDriverLink.h"

#include <atomic>

namespace {
std::atomic<XAudioDriverLink*> gLink{nullptr};
}

XAudioDriverLink* XAudioDriverLink::current() noexcept { return gLink.load(std::memory_order_acquire); }

XAudioDriverLink* XAudioDriverLink::install(XAudioDriverLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}
