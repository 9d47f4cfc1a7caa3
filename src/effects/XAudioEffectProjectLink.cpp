/*
 * Keeps the process-wide project link and recovery mode behind static accessors; the mode is
 * atomic, the link a plain pointer.
 */
#include "effects/XAudioEffectProjectLink.h"

namespace {
XAudioEffectProjectLink* gLink = nullptr;
std::atomic<uint64_t> gRecoveryMode{0};
}  // namespace

XAudioEffectProjectLink::~XAudioEffectProjectLink() = default;

XAudioEffectProjectLink* XAudioEffectProjectLink::installed() noexcept { return gLink; }

// Hands back the replaced link, which is neither deleted nor kept here.
XAudioEffectProjectLink* XAudioEffectProjectLink::install(XAudioEffectProjectLink* link) noexcept {
  XAudioEffectProjectLink* previous = gLink;
  gLink = link;
  return previous;
}

uint64_t XAudioEffectProjectLink::loadInRecoveryMode() noexcept { return gRecoveryMode.load(); }

void XAudioEffectProjectLink::setLoadInRecoveryMode(uint64_t mode) noexcept { gRecoveryMode.store(mode); }
