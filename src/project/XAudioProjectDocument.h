#pragma once
// The project document's process-wide switches.

#include <atomic>

class XAudioProjectDocument {
public:
  XAudioProjectDocument() = delete;
  // The global undo switch; on at start.
  static bool undoRedoEnabled() noexcept;
  static void setUndoRedoEnabled(bool enabled) noexcept;
};
