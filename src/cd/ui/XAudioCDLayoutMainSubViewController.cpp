/*
 * Splits its width between the waveforms, pane 0, and the information, pane 1, then subscribes to
 * six requests, each bound to a tab number from 0 to 2. A request ends in collapsing pane 1, or in
 * opening it if needed and switching the tab in info_. Both child controllers exist only once
 * viewDidLoad has run, so the layout setter and the two project methods call view() first. Project
 * state goes into one nested dictionary that this class and the waveforms container both write to.
 */
#include "cd/ui/XAudioCDLayoutMainSubViewController.h"

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutInfoViewController.h"
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/XBackSquareView.h"

XAudioCDLayoutMainSubViewController::XAudioCDLayoutMainSubViewController()
    : XAudioCDLayoutSplitViewController(Qt::Horizontal, kNibName) {}

XAudioCDLayoutMainSubViewController::~XAudioCDLayoutMainSubViewController() {
  // The observers were registered under this pointer, which must not stay behind in the centre
  // once the object is gone.
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

// The order of the two addPane calls fixes the indices: the hide and query methods address the
// information pane as index 1.
void XAudioCDLayoutMainSubViewController::viewDidLoad() {
  XBackSquareView::installBackSquareView(fullViewContainer());
  waveforms_ = makeRef<XAudioCDLayoutWaveformsContainer>();
  info_ = makeRef<XAudioCDLayoutInfoViewController>();
  addPane(waveforms_->view(splitView()), Pane{});
  Pane info;
  info.canCollapse = true;
  info.minThickness = kInfoMinThickness;
  info.maxThickness = kInfoMaxThickness;
  info.holds = true;
  // The starting width equals the upper limit of 320, so the pane can only be made narrower, down
  // to 140.
  info.thickness = kInfoMaxThickness;
  addPane(info_->view(splitView()), info);
  // Works only after both panes are added, since it collapses index 1. It also posts the show/hide
  // notification during loading.
  setAudioCDInfoViewHidden(true);

  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The centre keeps the closures, so they hold a weak reference. A strong one would keep this
  // controller alive, and the destructor that removes them would never run.
  WeakRef<XAudioCDLayoutMainSubViewController> self(this);
  // The null argument sets no object to match, because the object of these notifications carries
  // the yes/no value that the handler reads.
  auto show = [&center, self, this](const char* name, int64_t tab) {
    center.addObserver(this, name, nullptr, [self, tab](const Notification& n) {
      if (Ref<XAudioCDLayoutMainSubViewController> me = self.lock()) me->audioCDLayoutGUIWantsToShowInfoView(n, tab);
    });
  };
  // Toggle requests ignore the notification's object: the result depends only on the pane's state
  // and the current tab.
  auto toggle = [&center, self, this](const char* name, int64_t tab) {
    center.addObserver(this, name, nullptr, [self, tab](const Notification&) {
      if (Ref<XAudioCDLayoutMainSubViewController> me = self.lock()) me->audioCDLayoutGUIWantsToToggleTo(tab);
    });
  };
  show(kAudioCDLayoutGUIWantsToShowAudioCDInfoView, 0);
  show(kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, 1);
  show(kAudioCDLayoutGUIWantsToShowCDTrackInfoView, 2);
  toggle(kAudioCDLayoutGUIWantsToToggleAudioCDInfoView, 0);
  toggle(kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView, 1);
  toggle(kAudioCDLayoutGUIWantsToToggleCDTrackInfoView, 2);
  // Nothing to do when a project has loaded: the restore has placed the tab.
  center.addObserver(this, kXAudioProjectDocumentProjectDidLoad, nullptr, [](const Notification&) {});
}

void XAudioCDLayoutMainSubViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  // Loads the view so that waveforms_ and info_ are set before they are used below.
  view();
  waveforms_->setAudioCDLayout(layout);
  info_->setAudioCDLayout(layout);
}

// Posts on each call, even when the state does not change, with this controller as the object.
// Pane 1 must already exist.
void XAudioCDLayoutMainSubViewController::setAudioCDInfoViewHidden(bool hidden) {
  setPaneCollapsed(1, hidden);
  NotificationCenter::defaultCenter().post(kXAudioCDLayoutMainViewControllerDidShowHideInfoView, CfRef::retain(this));
}

void XAudioCDLayoutMainSubViewController::audioCDLayoutGUIWantsToShowTo(int64_t tabID) {
  // The test avoids a needless notification when the pane is already open and only the tab
  // changes.
  if (audioCDInfoViewHidden()) setAudioCDInfoViewHidden(false);
  info_->switchMainView(tabID);
}

// With tab 1 open, a toggle to 1 hides the pane and a toggle to 2 switches to tab 2. The hidden
// state is tested first because info_ keeps its current tab while collapsed: with tab 1 current
// but hidden, a toggle to 1 has to open the pane.
void XAudioCDLayoutMainSubViewController::audioCDLayoutGUIWantsToToggleTo(int64_t tabID) {
  if (audioCDInfoViewHidden()) {
    setAudioCDInfoViewHidden(false);
    info_->switchMainView(tabID);
  } else if (info_->currentMainViewID() == tabID) {
    setAudioCDInfoViewHidden(true);
  } else {
    info_->switchMainView(tabID);
  }
}

void XAudioCDLayoutMainSubViewController::audioCDLayoutGUIWantsToShowInfoView(const Notification& n, int64_t tabID) {
  // A null object fails both casts, so a request without a value shows the tab. A CfNumber of 0
  // hides the pane, one of 0.5 shows it.
  const CfObject* o = n.object.get();
  bool no = false;
  if (auto* b = dynamic_cast<const CfBoolean*>(o))
    no = !b->value();
  else if (auto* number = dynamic_cast<const CfNumber*>(o))
    no = number->doubleValue() == 0;
  if (no)
    setAudioCDInfoViewHidden(true);
  else
    audioCDLayoutGUIWantsToShowTo(tabID);
}

bool XAudioCDLayoutMainSubViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    // Filled apart from dict and attached only at the end, so a failure in the waveforms leaves no
    // half-written entry in the project.
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kInfoViewHiddenKey, CfBoolean::from(audioCDInfoViewHidden()));
    mine->setObject(kInfoTabIDKey, CfNumber::fromInt64(info_->currentMainViewID()));
    if (!waveforms_->prepareProjectRestore(*mine, error)) return false;
    dict.setObject(kRestoreKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutMainViewController prepareProjectRestore - 1", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XAudioCDLayoutMainSubViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = restoreEntry(dict, kRestoreKey, error);
    // Without an entry the restore fails before the view is loaded or the tab touched.
    if (!mine) return false;
    view();
    auto* tab = dynamic_cast<const CfNumber*>(mine->objectForKey(kInfoTabIDKey));
    // A missing tab entry, or one that is not a number, falls back to tab 0, the disc.
    info_->switchMainView(tab ? tab->int64Value() : 0);
    return waveforms_->projectRestore(*mine, error);
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}
