#pragma once
// The adapter between one undoable object and its undo manager: it has the
// object write a state, registers that state as the inverse action, and on
// undo (or redo) registers the opposite state before handing the stored one
// back to the object.

#include <string_view>

#include "core/XError.h"
#include "engine/XUndoRedoClientDelegate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

inline constexpr const char kXUndoRedoClientUserDataKey[] = "userData";

class XUndoRedoClient : public CfObject {
public:
  XUndoRedoClient() = default;

  // The delegate must be a CfObject; it is held weakly.
  void setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate);
  XUndoRedoClientDelegate* undoRedoClientDelegate(Ref<CfObject>& keepAlive) const;

  // Lets the delegate fill a new state and registers it under the action
  // name; 'iErr' (logged) without a delegate.
  bool prepareUndoState(std::string_view actionName, bool discardable, Ref<XError>* error,
                        const CfDictionary* userData);
  // Registers a state prepared earlier; false without an undo manager.
  bool registerUndoState(const Ref<CfDictionary>& state, std::string_view actionName, bool discardable,
                         const CfDictionary* userData);
  // Called by the undo manager on undo and on redo: registers the opposite
  // step first, then hands the state back; 'iErr' (logged) without a delegate.
  void doUndoState(const Ref<CfDictionary>& state);
  // Registers the redo (or undo) step of the undo (or redo) in progress,
  // unnamed: the undo manager gives it the name of the step being undone.
  void prepareFullRedo(const Ref<CfDictionary>& userData);

  // Whether the last registration was marked discardable.
  bool lastRegistrationDiscardable() const noexcept { return lastDiscardable_; }

protected:
  ~XUndoRedoClient() override = default;

private:
  // A null name leaves the group's name as the undo manager set it.
  bool registerWithManager(const Ref<CfDictionary>& state, const std::string_view* actionName, bool discardable,
                           XUndoRedoClientDelegate& delegate);

  WeakRef<CfObject> delegateObject_;
  XUndoRedoClientDelegate* delegate_ = nullptr;
  bool lastDiscardable_ = false;
};
