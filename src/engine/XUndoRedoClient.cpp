/*
 * Records undo steps as dictionaries that a delegate fills and later applies. A step is registered
 * with the delegate's undo manager as a closure over its state; when it runs, doUndoState first
 * has the delegate capture the present state as the opposite step, then hands it the stored one.
 * Optional user data travels inside the state under its own key, so it is there again when the
 * step runs.
 */
#include "engine/XUndoRedoClient.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/UndoManager.h"

void XUndoRedoClient::setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) {
  // A delegate that is not a CfObject cannot be held weakly and counts as none.
  auto* obj = dynamic_cast<CfObject*>(delegate);
  delegateObject_ = WeakRef<CfObject>(obj);
  delegate_ = obj ? delegate : nullptr;
}

// The raw pointer is valid only while the caller holds keepAlive, so each caller declares that
// reference first and keeps it through its last use of the delegate.
XUndoRedoClientDelegate* XUndoRedoClient::undoRedoClientDelegate(Ref<CfObject>& keepAlive) const {
  keepAlive = delegateObject_.lock();
  return keepAlive ? delegate_ : nullptr;
}

bool XUndoRedoClient::registerWithManager(const Ref<CfDictionary>& state, const std::string_view* actionName,
                                          bool discardable, XUndoRedoClientDelegate& delegate) {
  Ref<UndoManager> manager = delegate.undoManager();
  if (!manager) return false;
  // The closure owns the state but not the client: a step that outlives its client does nothing.
  WeakRef<XUndoRedoClient> self(this);
  Ref<CfDictionary> held = state;
  bool ok = manager->registerUndo(this, [self, held]() {
    if (Ref<XUndoRedoClient> client = self.lock()) client->doUndoState(held);
  });
  if (!ok) return false;
  if (actionName) manager->setActionName(*actionName);
  // Reached only after a successful registration, so a refused step leaves the previous flag in
  // place.
  lastDiscardable_ = discardable;
  return true;
}

bool XUndoRedoClient::prepareUndoState(std::string_view actionName, bool discardable, Ref<XError>* error,
                                       const CfDictionary* userData) {
  Ref<CfObject> keep;
  XUndoRedoClientDelegate* delegate = undoRedoClientDelegate(keep);
  if (!delegate) {
    ReportError("XUndoRedoClient prepareUndoState", kCXErrIErr);
    return false;
  }
  Ref<CfDictionary> state = CfDictionary::make();
  // When the delegate declines, nothing is registered and the undo history is unchanged.
  if (!delegate->prepareUndoState(*state, error, userData)) return false;
  if (userData)
    state->setObject(kXUndoRedoClientUserDataKey, Ref<CfDictionary>::retain(const_cast<CfDictionary*>(userData)));
  return registerWithManager(state, &actionName, discardable, *delegate);
}

bool XUndoRedoClient::registerUndoState(const Ref<CfDictionary>& state, std::string_view actionName, bool discardable,
                                        const CfDictionary* userData) {
  Ref<CfObject> keep;
  XUndoRedoClientDelegate* delegate = undoRedoClientDelegate(keep);
  // Unlike prepareUndoState, this fails without a report, and it tests for the manager before user
  // data is written into the caller's dictionary.
  if (!delegate || !state || !delegate->undoManager()) return false;
  if (userData)
    state->setObject(kXUndoRedoClientUserDataKey, Ref<CfDictionary>::retain(const_cast<CfDictionary*>(userData)));
  return registerWithManager(state, &actionName, discardable, *delegate);
}

void XUndoRedoClient::doUndoState(const Ref<CfDictionary>& state) {
  if (!state) return;
  Ref<CfDictionary> userData;
  // Steps recorded without user data leave this null, and the delegate then receives null too.
  if (auto* u = dynamic_cast<CfDictionary*>(state->objectForKey(kXUndoRedoClientUserDataKey)))
    userData = Ref<CfDictionary>::retain(u);
  // The state from before this undo becomes the redo step before anything changes.
  prepareFullRedo(userData ? userData->mutableCopy() : Ref<CfDictionary>());
  Ref<CfObject> keep;
  XUndoRedoClientDelegate* delegate = undoRedoClientDelegate(keep);
  if (!delegate) {
    ReportError("XUndoRedoClient doUndoState", kCXErrIErr);
    return;
  }
  delegate->doUndoState(*state, userData.get());
}

void XUndoRedoClient::prepareFullRedo(const Ref<CfDictionary>& userData) {
  Ref<CfObject> keep;
  XUndoRedoClientDelegate* delegate = undoRedoClientDelegate(keep);
  if (!delegate) return;
  Ref<CfDictionary> redo = CfDictionary::make();
  // A delegate that declines leaves no redo step, yet the undo itself still goes ahead.
  if (!delegate->prepareRedoState(*redo, nullptr, userData.get())) return;
  if (userData) redo->setObject(kXUndoRedoClientUserDataKey, userData);
  // No action name is passed, so the manager's current one is left alone. When this step runs it
  // enters doUndoState again, which captures the state for the way back.
  registerWithManager(redo, nullptr, false, *delegate);
}
