#pragma once
// Undo recording off for the life of the guard: the steps an edit makes
// inside its own undo step record nothing of their own.

#include "engine/XAudioGenerator.h"

class UndoRecordingOff {
public:
  explicit UndoRecordingOff(XAudioGenerator& g) : g_(g), was_(g.undoRedoEnabled()) { g_.setUndoRedoEnabled(false); }
  ~UndoRecordingOff() { g_.setUndoRedoEnabled(was_); }
  UndoRecordingOff(const UndoRecordingOff&) = delete;
  UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

private:
  XAudioGenerator& g_;
  bool was_;
};
