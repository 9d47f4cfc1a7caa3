// The slot's floating editor window: which view belongs to which effect,
// showing, hiding and disposing, and how the windows of a nested chain follow.
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XAudioSendsManager.h"

CfRef XAudioEffectControl::effectViewController(int32_t effectID) const {
  // IDs 0 and 14 have no view; ID -1 only for a plug-in host.
  if (!effect_ || effectID == 0 || effectID == 14) return {};
  // The ID and the object have to agree: a plug-in view for an effect that is not an XAUPlugin is
  // refused before the registry is asked.
  if (effectID == kAudioUnitID && !dynamic_cast<const XAUPlugin*>(effect_.get())) return {};
  return XAudioEffectViewRegistry::makeView(effectID, *effect_);
}

// Builds the window in a local pointer and stores it last, so an exception leaves
// windowController_ null and the next show tries again. An effect without a view still gets a
// window, with its titles only.
void XAudioEffectControl::setupAudioEffectWindowController() {
  try {
    std::unique_ptr<XAudioEffectWindowController> window = XAudioEffectWindowController::make(*this);
    ThrowIf(!window, kCXErrNilP);
    effectViewController_ = effectViewController(currentAudioEffectID_);
    if (effectViewController_) window->installPluginView(effectViewController_, *this);
    window->setBottomTitle(currentPluginName());
    window->setHeaderTitle(guiTitle_);
    windowController_ = std::move(window);
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl setupAudioEffectWindowController", e.GetCode());
  }
}

// Windows of a nested insert chain follow this one. Hiding first notes which of them were open,
// and showing brings back just those: with slots 0 and 2 open out of three, slot 1 stays hidden.
// saveState tells a lasting choice from a temporary hide.
void XAudioEffectControl::showPlugInEditorWindow(bool show, bool saveState) {
  if (!effect_) return;
  if (XAudioSendsManager* nested = effect_->ownInsertChain()) {
    for (uint32_t i = 0; i < nested->numOfEffects(); ++i) {
      Ref<XAudioEffectControl> s = nested->slot(i);
      if (!s) continue;
      if (show) {
        if (s->savedAudioEffectWindowState()) s->showPlugInEditorWindow(true, false);
      } else {
        // Must come before the hide; afterwards the window would be noted as closed and not
        // return.
        s->saveAudioEffectWindowState();
        s->showPlugInEditorWindow(false, false);
      }
    }
  }
  if (show) {
    if (!windowController_) setupAudioEffectWindowController();
    if (windowController_) windowController_->showWindow();
  } else if (windowController_) {
    windowController_->orderOut();
  }
  // The nested calls pass false, so their own flags survive while the parent is hidden.
  if (saveState) shouldShowAudioEffectWindow_ = show;
  broadcastMessageToReceivers(show ? kXAudioEffectControlShowEffxWindow : kXAudioEffectControlHideEffxWindow,
                              CfRef::retain(this));
}

bool XAudioEffectControl::isPlugInEditorVisible() const { return windowController_ && windowController_->isVisible(); }

void XAudioEffectControl::disposePlugInEditorWindow() {
  if (!windowController_) return;
  // Hides through the common path first, so the nested windows and the receivers follow. The view
  // is then taken out and released before its window closes.
  showPlugInEditorWindow(false, true);
  broadcastMessageToReceivers(kXAudioEffectControlDisposeEffxWindow, CfRef::retain(this));
  windowController_->removePluginView();
  effectViewController_ = {};
  windowController_->close();
  windowController_.reset();
}

// Answers false so that the window is only hidden; the controller and its view stay for the next
// show. The closing is saved as the user's choice.
bool XAudioEffectControl::windowShouldClose() {
  showPlugInEditorWindow(false, true);
  return false;
}

bool XAudioEffectControl::manageKeyDownOnPlugInEditorWindow(const XKeyEvent& event) {
  XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed();
  return link && link->keyDown(event);
}

// Passes the flag without saving it, which undoes a temporary hide.
void XAudioEffectControl::restoreAllPlugInEditorWindowsState() {
  XAudioIOProcessor::restoreAllPlugInEditorWindowsState();
  showPlugInEditorWindow(shouldShowAudioEffectWindow_, false);
}

void XAudioEffectControl::hideAllPlugInEditorWindows(bool saveState) {
  XAudioIOProcessor::hideAllPlugInEditorWindows(saveState);
  hidePlugInEditorWindow(saveState);
}
