#pragma once
// What the undo adapter asks of the object it serves. Implementers must also
// derive from CfObject: the adapter holds its delegate weakly.

#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

class UndoManager;

class XUndoRedoClientDelegate {
public:
  virtual ~XUndoRedoClientDelegate() = default;
  // Null when the object keeps no undo stack.
  virtual Ref<UndoManager> undoManager() = 0;
  virtual bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) = 0;
  // The state registered for redo while an undo runs; the undo state by default.
  virtual bool prepareRedoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
    return prepareUndoState(state, error, userData);
  }
  // Applies a state on undo and on redo.
  virtual bool doUndoState(const CfDictionary& state, const CfDictionary* userData) = 0;
};
