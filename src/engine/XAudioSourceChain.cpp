/*
 * Holds one process-wide maker in an atomic; the release store pairs with the acquire load, and a
 * single load serves both test and call.
 */
#include "engine/XAudioSourceChain.h"

#include <atomic>

namespace {
std::atomic<XAudioSourceChain::Maker> gMaker{nullptr};
}  // namespace

void XAudioSourceChain::installMaker(Maker maker) noexcept { gMaker.store(maker, std::memory_order_release); }

Ref<XAudioSourceChain> XAudioSourceChain::make(uint32_t numOfChannels, uint32_t numOfSlots) {
  const Maker maker = gMaker.load(std::memory_order_acquire);
  return maker ? maker(numOfChannels, numOfSlots) : Ref<XAudioSourceChain>();
}
