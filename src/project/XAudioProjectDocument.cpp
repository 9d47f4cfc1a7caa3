#include "project/XAudioProjectDocument.h"

namespace {
std::atomic<bool> gUndoRedoEnabled{true};
}

bool XAudioProjectDocument::undoRedoEnabled() noexcept { return gUndoRedoEnabled.load(std::memory_order_relaxed); }

void XAudioProjectDocument::setUndoRedoEnabled(bool enabled) noexcept {
  gUndoRedoEnabled.store(enabled, std::memory_order_relaxed);
}
