/*
 * Stores the function that answers the clock, not the clock itself, so installing creates nothing;
 * each query calls that function again.
 */
#include "engine/XAudioTransportClock.h"

#include <atomic>

namespace {
std::atomic<XAudioTransportClock::Source> gSource{nullptr};
}  // namespace

XAudioTransportClock::~XAudioTransportClock() = default;

void XAudioTransportClock::install(Source source) noexcept { gSource.store(source, std::memory_order_release); }

XAudioTransportClock* XAudioTransportClock::clock() {
  const Source source = gSource.load(std::memory_order_acquire);
  return source ? source() : nullptr;
}
