/*
 * Keeps one process-wide cast in an atomic and runs it only when both the list and the cast are
 * non-null.
 */
#include "engine/XAudioSourceList.h"

#include <atomic>

namespace {
std::atomic<XAudioSourceList::Cast> gCast{nullptr};
}  // namespace

void XAudioSourceList::installCast(Cast cast) noexcept { gCast.store(cast, std::memory_order_release); }

XAudioSourceList* XAudioSourceList::of(XAudioDocsListController* list) noexcept {
  const Cast cast = gCast.load(std::memory_order_acquire);
  return list && cast ? cast(list) : nullptr;
}
