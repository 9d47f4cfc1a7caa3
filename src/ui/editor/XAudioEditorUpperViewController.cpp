/*
 * Builds the upper area of the audio editor as a splitter with the mixer strip at index 0, the
 * tabs at 1 and the file information at 2, and collapses or brings back the outer two. The panes
 * are made on the first call of view(), so methods that need them call it first or check for null.
 * Setters and notifications that change a pane's visibility end in setPaneCollapsed, which keeps
 * the two flags the getters answer from. Project state goes into one dictionary entry, shared with
 * the tab manager.
 */
#include "ui/editor/XAudioEditorUpperViewController.h"

#include <QHBoxLayout>
#include <QLabel>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioFileEditorInfoViewController.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

constexpr const char kStripHiddenKey[] = "editorStripViewHidden";
constexpr const char kInfoHiddenKey[] = "audioFileInfoViewHidden";
constexpr const char kCurrentTabKey[] = "audioEditorCurrentTabID";

}  // namespace

XAudioEditorUpperViewController::XAudioEditorUpperViewController() = default;

XAudioEditorUpperViewController::~XAudioEditorUpperViewController() {
  // The handlers registered in observe() go first, before the panes they act on are taken down.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // The panes' views go with their controllers, not with the split view.
  if (splitView_)
    for (QWidget* w :
         {info_ ? info_->view() : nullptr, strip_ ? strip_->view() : nullptr, tabs_ ? tabs_->view() : nullptr})
      if (w) w->setParent(nullptr);
  // Runs after the views were taken out of the splitter. Otherwise deleting view_ would delete
  // them as Qt children too, although they belong to these controllers.
  info_.reset();
  strip_ = {};
  tabs_ = {};
  // A view that sits in a parent widget is left to that parent to delete.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioEditorUpperViewController::view(QWidget* parent) {
  // Only the call that builds the view uses the parent argument; later calls return the same
  // widget wherever it sits. view_ is set before viewDidLoad runs, so a nested call does not build
  // a second one.
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kClassName));
    auto* fill = new QHBoxLayout(view_);
    fill->setContentsMargins(0, 0, 0, 0);
    editorViewContainer_ = new QWidget(view_);
    editorViewContainer_->setObjectName(QStringLiteral("editorViewContainer"));
    fill->addWidget(editorViewContainer_);
    auto* inner = new QHBoxLayout(editorViewContainer_);
    inner->setContentsMargins(0, 0, 0, 0);
    splitView_ = new XSplitView(Qt::Horizontal, editorViewContainer_);
    inner->addWidget(splitView_);
    viewDidLoad();
  }
  return view_;
}

// Fills the splitter from left to right. The insertion indexes matter, as setPaneCollapsed
// addresses the strip as 0 and the information pane as 2. A CXException is reported and ends the
// setup early, which leaves the later panes null; that is why other methods test the pane members.
void XAudioEditorUpperViewController::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(editorViewContainer_);

    strip_ = makeRef<XAudioMixerAudioEditorStripViewController>();
    strip_->setShowCustomSettings(false);
    QWidget* left = strip_->view();
    // A fixed width: the strip's own.
    left->setMinimumWidth(left->width());
    left->setMaximumWidth(left->width());
    splitView_->insertWidget(0, left);
    // Stretch 0 for the outer panes and 1 for the tabs gives extra window width to the middle.
    splitView_->setStretchFactor(0, 0);
    if (XStereoVMetersGUI* meters = strip_->stereoVMetersGUI()) {
      meters->setTable(XAudioGeneratorStripView::kGainTable, XAudioGeneratorStripView::kGainTableLength,
                       XAudioGeneratorStripView::kDefaultGain);
      meters->reset();
    }
    if (QLabel* label = strip_->stripLabel()) label->setText(QStringLiteral("AudioEditor"));

    tabs_ = makeRef<XAudioFileEditorMainViewManager>();
    QWidget* middle = tabs_->view();
    middle->setMinimumWidth(int(XAudioFileEditorMainViewController::audioFileEditorMainViewMinWidth()));
    splitView_->insertWidget(1, middle);
    // Dragging a handle can squeeze the tabs down to their minimum width but not close them.
    splitView_->setCollapsible(1, false);
    splitView_->setStretchFactor(1, 1);

    info_ = std::make_unique<XAudioFileEditorInfoViewController>();
    QWidget* right = info_->view();
    right->setMinimumWidth(kInfoMinThickness);
    right->setMaximumWidth(kInfoMaxThickness);
    splitView_->insertWidget(2, right);
    splitView_->setStretchFactor(2, 0);

    observe();
    // Hands over a list that was set before the panes existed; setDocsListController could then
    // only remember it.
    if (Ref<XOutlineViewListController> list = docsListController_.lock()) tabs_->setDocsListController(list);
    // The information pane starts out hidden. It has to be in the splitter by now, or the call
    // would return without setting the flag.
    setPaneCollapsed(2, true, false);
  } catch (const CXException& e) {
    ReportError("XAudioEditorUpperViewController viewDidLoad", e.GetCode());
  }
}

void XAudioEditorUpperViewController::observe() {
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  // The handlers hold the controller weakly. A strong reference would keep it alive through its
  // own registration, and the destructor that ends the registration would not run.
  WeakRef<XAudioEditorUpperViewController> self(this);
  using Handler = void (XAudioEditorUpperViewController::*)();
  auto on = [&](const char* name, Handler handler) {
    nc.addObserver(this, name, nullptr, [self, handler](const Notification&) {
      if (Ref<XAudioEditorUpperViewController> c = self.lock()) ((*c).*handler)();
    });
  };
  on(kXAudioEditorShowFileInfoViewNotification, &XAudioEditorUpperViewController::showAudioFileInfoViewByNotification);
  on(kXAudioEditorHideFileInfoViewNotification, &XAudioEditorUpperViewController::hideAudioFileInfoViewByNotification);
  on(kXAudioEditorToggleFileInfoViewNotification,
     &XAudioEditorUpperViewController::toggleAudioFileInfoViewByNotification);
  on("kXAudioProjectDocumentProjectDidLoad", &XAudioEditorUpperViewController::audioProjectDocumentProjectDidLoad);
}

void XAudioEditorUpperViewController::setAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  // Builds the panes if needed, so that a player set before the view was first shown still reaches
  // them.
  view();
  if (info_) info_->setAudioFilePlayer(player);
  if (strip_) strip_->setAudioGenerator(Ref<XAudioGenerator>(player));
}

Ref<XOutlineViewListController> XAudioEditorUpperViewController::docsListController() const {
  return docsListController_.lock();
}

void XAudioEditorUpperViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  // Held weakly: the list may go away while the editor stays, and docsListController() then
  // answers null.
  docsListController_ = list;
  if (tabs_) tabs_->setDocsListController(list);
}

// ---- Panes ----

bool XAudioEditorUpperViewController::editorStripViewHidden() const { return !splitView_ || leftCollapsed_; }

void XAudioEditorUpperViewController::setEditorStripViewHidden(bool hidden) {
  hidden ? collapseLeftView() : uncollapseLeftView();
}

bool XAudioEditorUpperViewController::audioFileInfoViewHidden() const { return !splitView_ || rightCollapsed_; }

void XAudioEditorUpperViewController::setAudioFileInfoViewHidden(bool hidden) {
  hidden ? collapseRightView() : uncollapseRightView();
}

void XAudioEditorUpperViewController::collapseLeftView() { setPaneCollapsed(0, true, true); }
void XAudioEditorUpperViewController::uncollapseLeftView() { setPaneCollapsed(0, false, true); }
void XAudioEditorUpperViewController::collapseRightView() { setPaneCollapsed(2, true, true); }
void XAudioEditorUpperViewController::uncollapseRightView() { setPaneCollapsed(2, false, true); }

// Records the wanted state, then applies it in one of two ways: a splitter that is not on screen,
// or a call without animation, hides or shows the widget itself, and otherwise a splitter handle
// is moved. Any pane other than 0 counts as the information pane. Without a splitter, or before
// the pane is inserted, nothing is recorded either.
void XAudioEditorUpperViewController::setPaneCollapsed(int pane, bool collapsed, bool animated) {
  if (!splitView_ || pane >= splitView_->count()) return;
  (pane == 0 ? leftCollapsed_ : rightCollapsed_) = collapsed;
  QWidget* w = splitView_->widget(pane);
  const int bounds = splitView_->width();
  // Handle positions mean nothing until the splitter is visible and has a width.
  if (!animated || !splitView_->isVisible() || bounds <= 0) {
    w->setHidden(collapsed);
    return;
  }
  // The width the pane comes back with: the strip's fixed one, the
  // information pane's largest.
  const int width = pane == 0 ? w->minimumWidth() : w->maximumWidth();
  // Positions count from the left edge. In a splitter 1000 wide, with a pane maximum of 300 and a
  // handle of 1, the information pane opens at 699 and collapses at 1000; the strip opens at its
  // own width and collapses at 0.
  double position = 0;
  if (pane == 0)
    position = collapsed ? 0 : width;
  else
    position = collapsed ? bounds : bounds - width - splitView_->handleWidth();
  // Handle 0 lies between strip and tabs, handle 1 between tabs and information pane.
  splitView_->setPositions({position}, {pane == 0 ? 0 : 1});
}

void XAudioEditorUpperViewController::showAudioFileInfoViewByNotification() {
  // Acts only on a change, so a repeated request does not reset a width the user has dragged.
  if (audioFileInfoViewHidden()) setAudioFileInfoViewHidden(false);
}

void XAudioEditorUpperViewController::hideAudioFileInfoViewByNotification() {
  if (!audioFileInfoViewHidden()) setAudioFileInfoViewHidden(true);
}

void XAudioEditorUpperViewController::toggleAudioFileInfoViewByNotification() {
  setAudioFileInfoViewHidden(!audioFileInfoViewHidden());
}

// ---- Project state ----

bool XAudioEditorUpperViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  return saveEntry(dict, kClassName, "XAudioEditorUpperViewController prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     // Without a splitter both getters answer hidden, so the view is built before
                     // the flags are saved.
                     view();
                     mine.setObject(kStripHiddenKey, CfBoolean::from(editorStripViewHidden()));
                     mine.setObject(kInfoHiddenKey, CfBoolean::from(audioFileInfoViewHidden()));
                     mine.setObject(kCurrentTabKey, CfNumber::fromInt64(info_ ? info_->currentTabID() : 0));
                     // The tab manager writes into the same entry, so its keys must differ from
                     // the three above.
                     if (tabs_) tabs_->prepareProjectRestore(mine, error);
                   });
}

// Takes the saved entry apart again. The two flags are turned into default pane widths here, and
// no pane is collapsed or opened by this method; the information tab is switched at once, and the
// tab manager reads its part last.
bool XAudioEditorUpperViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    view();
    // Read everything before anything changes.
    const bool hasStrip = mine.objectForKey(kStripHiddenKey) != nullptr;
    // An entry without the key is told apart from one that says false: it leaves the default width
    // below as it was.
    const bool stripHidden = hasStrip && xundostate::boolean(mine, kStripHiddenKey);
    const bool hasInfo = mine.objectForKey(kInfoHiddenKey) != nullptr;
    const bool infoHidden = hasInfo && xundostate::boolean(mine, kInfoHiddenKey);
    const int64_t tab = xundostate::integer(mine, kCurrentTabKey);
    // Width 0 stands for a hidden pane: a saved true gives 0, a saved false 120.
    if (hasStrip) defaultLeftFrameWidth_ = stripHidden ? 0 : 120;
    if (hasInfo) defaultRightFrameWidth_ = infoHidden ? 0 : 300;
    if (info_) info_->switchMainView(tab);
    if (tabs_) tabs_->projectRestore(mine, error);
  });
}
