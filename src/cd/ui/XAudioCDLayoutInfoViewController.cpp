/*
 * Runs the info pane of a CD layout: a tab strip above a scroll area that shows the disc, region
 * or CD-track view. view() builds the pane on first use, and setAudioCDLayout hands the layout to
 * the views. Tab clicks and layout messages both end in switchMainView or switchAudioCDRegionTo,
 * which swap the shown widget. regionInfoViews_ keeps a view per region, looked up by the region's
 * player, and regionInfoView_ is the one on show. The views own their widgets, so a widget must be
 * taken out of the scroll area before another goes in.
 */
#include "cd/ui/XAudioCDLayoutInfoViewController.h"

#include <QAction>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutAudioCDInfoView.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutRegionInfoView.h"
#include "cd/ui/XAudioCDRegionInfoGUI.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XAudioCDTrackInfoView.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XTableHeader.h"

XAudioCDLayoutInfoViewController::XAudioCDLayoutInfoViewController() = default;

// The layout GUI and the tab strip can outlive this object through other owners, so both lose
// their pointer back to it first.
XAudioCDLayoutInfoViewController::~XAudioCDLayoutInfoViewController() {
  if (audioAudioCDLayoutGUI_) {
    audioAudioCDLayoutGUI_->setDelegate(nullptr);
    audioAudioCDLayoutGUI_->setAudioGenerator({});
  }
  // The shown view is its content's, not the scroll view's.
  if (infoScrollView_) infoScrollView_->takeWidget();
  if (tabControl_) tabControl_->setDataSource(nullptr);
  // With a Qt parent the container belongs to that parent; without one nobody else would delete
  // it.
  if (fullViewContainer_ && !fullViewContainer_->parentWidget()) delete fullViewContainer_.data();
}

// Later calls return the same container, moved to the new parent if one is given. A null parent
// leaves it where it is.
QWidget* XAudioCDLayoutInfoViewController::view(QWidget* parent) {
  if (fullViewContainer_) {
    if (parent && fullViewContainer_->parentWidget() != parent) fullViewContainer_->setParent(parent);
    return fullViewContainer_;
  }
  fullViewContainer_ = new QWidget(parent);
  fullViewContainer_->setObjectName(QString::fromLatin1(kNibName));
  auto* column = new QVBoxLayout(fullViewContainer_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerContainer_ = new QWidget(fullViewContainer_);
  headerContainer_->setObjectName(QStringLiteral("headerContainer"));
  headerContainer_->setFixedHeight(26);
  column->addWidget(headerContainer_);
  infoScrollView_ = new QScrollArea(fullViewContainer_);
  infoScrollView_->setObjectName(QStringLiteral("infoScrollView"));
  infoScrollView_->setWidgetResizable(true);
  infoScrollView_->setFrameShape(QFrame::NoFrame);
  infoScrollView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(infoScrollView_, 1);
  // Must come after fullViewContainer_ is set, as must viewDidLoad: that one reaches
  // switchMainView, which calls view() again and would otherwise build a second pane.
  setAudioAudioCDLayoutGUI(makeRef<XAudioCDLayoutGUI>());
  viewDidLoad();
  return fullViewContainer_;
}

void XAudioCDLayoutInfoViewController::viewDidLoad() {
  regionInfoViews_.clear();
  XBackSquareView::installBackSquareView(fullViewContainer_);
  headers_[0] = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), headerContainer_);
  audioCDInfoView_ = makeRef<XAudioCDLayoutAudioCDInfoView>();
  audioCDInfoView_->view();
  regionInfoView_ = makeRegionInfoView({});
  trackInfoView_ = makeRef<XAudioCDTrackInfoView>();
  trackInfoView_->view();
  viewMaxWidth_ = 320;
  viewMinWidth_ = 140;
  tabControl_ = new XTabControl(headerContainer_);
  tabControl_->setObjectName(QStringLiteral("XAudioCDLayoutInfoTabController"));
  auto* fill = new QVBoxLayout(headerContainer_);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(tabControl_);
  headers_[1] =
      XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), tabControl_->headerViewContainer());
  tabControl_->setDataSource(this);
  // No tab is current yet, so the switch to tab 0 counts as a change and has no old view to
  // remove.
  currentTabID_ = -1;
  switchMainView(0);
}

Ref<XAudioCDLayout> XAudioCDLayoutInfoViewController::audioCDLayout() const { return layout_.lock(); }

// The pane is built first so that the views exist to receive the layout. layout_ is set before the
// region views are rebuilt, because the rebuild reads it. The layout is held weakly and may be
// null, which leaves a single region view without a player.
void XAudioCDLayoutInfoViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  view();
  layout_ = layout;
  if (audioAudioCDLayoutGUI_) audioAudioCDLayoutGUI_->setAudioGenerator(layout);
  updateAudioCDLayoutRegionInfoViewsArray();
  if (audioCDInfoView_) audioCDInfoView_->setAudioCDLayout(layout);
  if (trackInfoView_) trackInfoView_->setAudioCDLayout(layout);
}

// The old GUI is released before the new one is connected. In this order, passing the same GUI
// again leaves it connected.
void XAudioCDLayoutInfoViewController::setAudioAudioCDLayoutGUI(const Ref<XAudioCDLayoutGUI>& gui) {
  if (audioAudioCDLayoutGUI_) audioAudioCDLayoutGUI_->setDelegate(nullptr);
  audioAudioCDLayoutGUI_ = gui;
  if (gui) gui->setDelegate(this);
}

// An ID outside the tabs gives an empty title. The text is localized on each call.
QString XAudioCDLayoutInfoViewController::titleForTabItem(int64_t tabID) {
  static const char* const titles[kNumOfTabs] = {"AudioCD Info", "Region Info", "CD-Track Info"};
  if (tabID < 0 || tabID >= kNumOfTabs) return QString();
  return brevCDLocalized(titles[tabID]);
}

// Builds a region view for the player, which may be null for an empty one. It throws if the view
// has no widget, so callers that must not fail catch CXException. view() comes first so that the
// widget exists before the player and the fields are set.
Ref<XAudioCDLayoutRegionInfoView> XAudioCDLayoutInfoViewController::makeRegionInfoView(
    const Ref<XAudioFileRegionWAHDEnvPlayer>& player) const {
  auto v = makeRef<XAudioCDLayoutRegionInfoView>();
  if (!v->view()) ThrowCX(kCXErrNilP);
  v->setAudioFileRegionPlayer(player);
  // Only the fields follow the layout; the view keeps the player it was given.
  if (XAudioCDRegionInfoGUI* fields = v->audioCDRegionInfoGUI()) fields->setAudioGenerator(layout_.lock());
  return v;
}

// takeWidget hands the widget back without deleting it. Clearing the parent also covers a widget
// that sits somewhere other than the scroll area.
void XAudioCDLayoutInfoViewController::removeFromScrollView(QWidget* shown) {
  if (!shown) return;
  if (infoScrollView_ && infoScrollView_->widget() == shown) infoScrollView_->takeWidget();
  shown->setParent(nullptr);
}

void XAudioCDLayoutInfoViewController::showInScrollView(QWidget* shown) {
  if (!infoScrollView_ || !shown) return;
  // QScrollArea::setWidget deletes the widget it replaces, and that one still belongs to its info
  // view, so it is taken out beforehand.
  if (infoScrollView_->widget() && infoScrollView_->widget() != shown) removeFromScrollView(infoScrollView_->widget());
  if (infoScrollView_->widget() != shown) infoScrollView_->setWidget(shown);
  // Removing a widget from its parent hides it, so a view that returns to the pane has to be shown
  // explicitly.
  shown->show();
}

void XAudioCDLayoutInfoViewController::hidePlugInWindowsOf(const XAudioCDLayoutRegionInfoView* view) {
  if (!view) return;
  if (Ref<XAudioFileRegionWAHDEnvPlayer> player = view->audioFileRegionPlayer())
    player->hideAllPlugInEditorWindows(false);
}

// Leaves the current tab, then enters the new one. The same tab is skipped unless forceToReload is
// set, in which case its view is taken out and put back. An ID out of range changes nothing, but
// the tab strip is still set back to the current tab.
void XAudioCDLayoutInfoViewController::switchMainView(int64_t tabID, bool forceToReload) {
  view();
  if (tabID >= 0 && tabID < kNumOfTabs && (forceToReload || tabID != currentTabID_)) {
    switch (currentTabID_) {
      case 2:
        if (trackInfoView_) removeFromScrollView(trackInfoView_->view());
        break;
      case 1:
        if (regionInfoView_) {
          hidePlugInWindowsOf(regionInfoView_.get());
          removeFromScrollView(regionInfoView_->view());
        }
        // Without this reset, a forced reload on the same region would find its view already
        // current in switchAudioCDRegionTo and return without putting it back.
        regionInfoView_ = nullptr;
        break;
      case 0:
        if (audioCDInfoView_) removeFromScrollView(audioCDInfoView_->view());
        break;
      default: break;
    }
    // Set before the new view is shown, because switchAudioCDRegionTo does nothing unless tab 1 is
    // current.
    currentTabID_ = tabID;
    if (tabID == 2) {
      if (!trackInfoView_) {
        trackInfoView_ = makeRef<XAudioCDTrackInfoView>();
        trackInfoView_->setAudioCDLayout(layout_.lock());
      }
      showInScrollView(trackInfoView_->view());
    } else if (tabID == 1) {
      Ref<XAudioCDLayout> layout = layout_.lock();
      Ref<XAudioCDAudioRegion> region = layout ? layout->currentAudioCDRegion() : Ref<XAudioCDAudioRegion>();
      switchAudioCDRegionTo(region ? region->audioCDRegionPlayer() : Ref<XAudioFileRegionWAHDEnvPlayer>());
    } else {
      if (!audioCDInfoView_) {
        audioCDInfoView_ = makeRef<XAudioCDLayoutAudioCDInfoView>();
        audioCDInfoView_->setAudioCDLayout(layout_.lock());
      }
      showInScrollView(audioCDInfoView_->view());
    }
  }
  // Runs even when no switch took place, so the strip's selection follows currentTabID_ and not
  // the last click.
  if (tabControl_) tabControl_->syncSelectItemToDataSource(currentTabID_);
}

// Shows the view of the player's region, or a new empty one for a null player. On other tabs it
// does nothing, and switchMainView asks the layout for its current region when tab 1 is entered.
void XAudioCDLayoutInfoViewController::switchAudioCDRegionTo(const Ref<XAudioFileRegionWAHDEnvPlayer>& player) {
  if (currentTabID_ != 1) return;
  try {
    if (player) {
      XAudioCDLayoutRegionInfoView* found = regionInfoViewByAudioCDRegionPlayer(player.get());
      // A player without a view in regionInfoViews_, or one whose view is already shown, leaves
      // the pane as it is.
      if (!found || found == regionInfoView_.get()) return;
      if (regionInfoView_) {
        removeFromScrollView(regionInfoView_->view());
        hidePlugInWindowsOf(regionInfoView_.get());
      }
      regionInfoView_ = Ref<XAudioCDLayoutRegionInfoView>::retain(found);
      showInScrollView(regionInfoView_->view());
      // Counterpart of hidePlugInWindowsOf: the plug-in editor windows hidden when a region is
      // left come back when it is shown again.
      player->restoreAllPlugInEditorWindowsState();
      return;
    }
    if (regionInfoView_) {
      removeFromScrollView(regionInfoView_->view());
      hidePlugInWindowsOf(regionInfoView_.get());
    }
    // This empty view is not added to regionInfoViews_; regionInfoView_ alone keeps it.
    regionInfoView_ = makeRegionInfoView({});
    showInScrollView(regionInfoView_->view());
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutInfoViewController switchAudioCDRegionTo", e.GetCode());
  }
}

// Compares players by identity. A null player finds nothing, so the view without a player is not
// returned for it.
XAudioCDLayoutRegionInfoView* XAudioCDLayoutInfoViewController::regionInfoViewByAudioCDRegionPlayer(
    const XAudioFileRegionWAHDEnvPlayer* player) const {
  if (!player) return nullptr;
  for (const auto& v : regionInfoViews_)
    if (v->audioFileRegionPlayer().get() == player) return v.get();
  return nullptr;
}

// Brings regionInfoViews_ in line with the layout's regions and their order, reusing the views of
// players that are still there. If B is removed from A, B, C and D is added, A and C keep their
// views, D gets a new one and B's is dropped.
void XAudioCDLayoutInfoViewController::updateAudioCDLayoutRegionInfoViewsArray() {
  try {
    std::vector<Ref<XAudioCDLayoutRegionInfoView>> rebuilt;
    Ref<XAudioCDLayout> layout = layout_.lock();
    if (layout && layout->numOfAudioCDRegions() > 0) {
      for (int64_t i = 0; i < layout->numOfAudioCDRegions(); ++i) {
        Ref<XAudioCDAudioRegion> region = layout->audioCDRegionAtIndex(i);
        ThrowIfNil(region.get());
        Ref<XAudioFileRegionWAHDEnvPlayer> player = region->audioCDRegionPlayer();
        // Searches the old array, which is why the new one is collected separately and swapped in
        // at the end. If a step throws before that, the old array stays whole.
        XAudioCDLayoutRegionInfoView* kept = regionInfoViewByAudioCDRegionPlayer(player.get());
        rebuilt.push_back(kept ? Ref<XAudioCDLayoutRegionInfoView>::retain(kept) : makeRegionInfoView(player));
      }
    } else {
      rebuilt.push_back(makeRegionInfoView({}));
    }
    regionInfoViews_ = std::move(rebuilt);
  } catch (const CXException&) {
    ReportError("ERROR: updateAudioCDLayoutRegionInfoViewsArray FAILED", kCXErrIErr);
  }
  // Forced, because the shown view may have just left the array. regionInfoView_ still holds a
  // reference to it, so its widget can be taken out properly.
  switchMainView(currentTabID_, true);
}

// Reacts to messages sent by this pane's own layout. A change of current region just swaps the
// view, while changes to the set of regions, undo and project restore rebuild the array. The
// result is 0 in every case.
OSStatus XAudioCDLayoutInfoViewController::listenToMessageFromController(const CfRef& controller,
                                                                         std::string_view message, const CfRef&) {
  Ref<XAudioCDLayout> layout = layout_.lock();
  // The layout is cast to CfObject so that both sides of the comparison are pointers to the same
  // base.
  if (!layout || controller.get() != static_cast<CfObject*>(layout.get())) return 0;
  if (message == kXAudioCDLayoutSetCurrentAudioCDRegion) {
    Ref<XAudioCDAudioRegion> region = layout->currentAudioCDRegion();
    switchAudioCDRegionTo(region ? region->audioCDRegionPlayer() : Ref<XAudioFileRegionWAHDEnvPlayer>());
  } else if (message == kXAudioCDLayoutAddAudioCDRegion || message == kXAudioCDLayoutReplaceAudioCDRegion ||
             message == kXAudioCDLayoutRemoveAudioCDRegion || message == kXAudioCDLayoutRemoveAll ||
             message == kXAudioGeneratorUpdateAfterUndoCmd || message == kXAudioGeneratorProjectRestored) {
    updateAudioCDLayoutRegionInfoViewsArray();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Tab strip data source

int64_t XAudioCDLayoutInfoViewController::tabControlNumberOfTabs(XTabControl*) { return numOfTabs(); }

XTabItemRef XAudioCDLayoutInfoViewController::tabControlItemAtIndex(XTabControl*, int64_t index) {
  XTabItemRef item = XTabControl::makeTitledItem(index, titleForTabItem(index));
  // The tabs never close: narrow ones let all three fit the pane's widest.
  if (item) item->setTitleMargin(kInfoTabTitleMargin);
  return item;
}

QString XAudioCDLayoutInfoViewController::tabControlTitleForItem(XTabControl*, int64_t index) {
  return titleForTabItem(index);
}

int64_t XAudioCDLayoutInfoViewController::tabControlSelectedItem(XTabControl*) { return currentTabID_; }
bool XAudioCDLayoutInfoViewController::tabControlCanCloseItem(XTabControl*, int64_t) { return false; }
bool XAudioCDLayoutInfoViewController::tabControlCloseItem(XTabControl*, int64_t) { return false; }

// switchMainView sets the strip's selection in turn. Being told of the tab that is already current
// does no more than that.
void XAudioCDLayoutInfoViewController::tabControlDidChangeSelection(XTabControl*, int64_t index) {
  switchMainView(index);
}

bool XAudioCDLayoutInfoViewController::tabControlCanReorderItem(XTabControl*, int64_t) { return true; }
void XAudioCDLayoutInfoViewController::tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) {}

// The menu is kept in tabMenu_ and the caller gets a borrowed pointer, which the next call
// replaces. The current tab is passed along with the titles, in tab ID order.
QMenu* XAudioCDLayoutInfoViewController::tabControlMenu(XTabControl*, std::function<void(QAction*)> itemAction) {
  std::vector<QString> titles;
  for (int64_t tab = 0; tab < kNumOfTabs; ++tab) titles.push_back(titleForTabItem(tab));
  tabMenu_ = XTabControl::makeTabsMenu(titles, currentTabID_, itemAction);
  return tabMenu_.get();
}
