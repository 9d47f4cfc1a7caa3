#pragma once
// The information pane beside the CD layout's waveforms: a tab strip over a
// scroll view showing one of three tabs, the disc (0), the current region
// (1) and the current CD track (2). It keeps one region view per region
// player of the layout across rebuilds, so that each region's insert chain
// keeps its own panel, follows the layout's current region on the region
// tab, and closes the plug-in windows of the region it stops showing
// (reopening those of the region it shows again).
//
// Main thread only. The layout is held weakly.

#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <vector>

#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTabControl.h"

class XAudioCDLayout;
class XAudioCDLayoutAudioCDInfoView;
class XAudioCDLayoutGUI;
class XAudioCDLayoutRegionInfoView;
class XAudioCDTrackInfoView;
class XAudioFileRegionWAHDEnvPlayer;
class XTableHeader;

class XAudioCDLayoutInfoViewController : public CfObject, public XTabDataSource, public XReceiverDelegate {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutInfoViewController2";
  static constexpr int64_t kNumOfTabs = 3;
  // Room each side of a tab's title.
  static constexpr int kInfoTabTitleMargin = 6;

  XAudioCDLayoutInfoViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return fullViewContainer_ != nullptr; }

  Ref<XAudioCDLayout> audioCDLayout() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDLayoutGUI* audioAudioCDLayoutGUI() const { return audioAudioCDLayoutGUI_.get(); }
  void setAudioAudioCDLayoutGUI(const Ref<XAudioCDLayoutGUI>& gui);

  int64_t currentMainViewID() const { return currentTabID_; }
  void switchMainView(int64_t tabID) { switchMainView(tabID, false); }
  void switchMainView(int64_t tabID, bool forceToReload);
  // Shows the view of the player on the region tab (a fresh empty one for
  // nil); nothing unless that tab is shown.
  void switchAudioCDRegionTo(const Ref<XAudioFileRegionWAHDEnvPlayer>& player);
  XAudioCDLayoutRegionInfoView* regionInfoViewByAudioCDRegionPlayer(const XAudioFileRegionWAHDEnvPlayer* player) const;
  void updateAudioCDLayoutRegionInfoViewsArray();

  static QString titleForTabItem(int64_t tabID);
  static int64_t numOfTabs() { return kNumOfTabs; }
  float viewMinWidth() const { return viewMinWidth_; }
  float viewMaxWidth() const { return viewMaxWidth_; }

  XAudioCDLayoutAudioCDInfoView* audioCDLayoutAudioCDInfoView() const { return audioCDInfoView_.get(); }
  XAudioCDLayoutRegionInfoView* audioCDLayoutRegionInfoView() const { return regionInfoView_.get(); }
  XAudioCDTrackInfoView* audioCDTrackInfoView() const { return trackInfoView_.get(); }
  const std::vector<Ref<XAudioCDLayoutRegionInfoView>>& audioCDLayoutRegionInfoViewsArray() const {
    return regionInfoViews_;
  }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* headerContainer() const { return headerContainer_; }
  QScrollArea* infoScrollView() const { return infoScrollView_; }
  XTabControl* tabControlViewController() const { return tabControl_; }

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Tab strip data source ----
  int64_t tabControlNumberOfTabs(XTabControl* strip) override;
  XTabItemRef tabControlItemAtIndex(XTabControl* strip, int64_t index) override;
  QString tabControlTitleForItem(XTabControl* strip, int64_t index) override;
  int64_t tabControlSelectedItem(XTabControl* strip) override;
  bool tabControlCanCloseItem(XTabControl* strip, int64_t index) override;
  bool tabControlCloseItem(XTabControl* strip, int64_t index) override;
  void tabControlDidChangeSelection(XTabControl* strip, int64_t index) override;
  bool tabControlCanReorderItem(XTabControl* strip, int64_t index) override;
  void tabControlDidReorderItems(XTabControl* strip, const std::vector<XTabItemRef>& orderedItems) override;
  QMenu* tabControlMenu(XTabControl* strip, std::function<void(QAction*)> itemAction) override;

protected:
  ~XAudioCDLayoutInfoViewController() override;
  void viewDidLoad();

private:
  Ref<XAudioCDLayoutRegionInfoView> makeRegionInfoView(const Ref<XAudioFileRegionWAHDEnvPlayer>& player) const;
  // Takes the view out of the scroll view (it stays its controller's).
  void removeFromScrollView(QWidget* shown);
  void showInScrollView(QWidget* shown);
  static void hidePlugInWindowsOf(const XAudioCDLayoutRegionInfoView* view);

  WeakRef<XAudioCDLayout> layout_;
  Ref<XAudioCDLayoutGUI> audioAudioCDLayoutGUI_;
  Ref<XAudioCDLayoutAudioCDInfoView> audioCDInfoView_;
  Ref<XAudioCDLayoutRegionInfoView> regionInfoView_;
  Ref<XAudioCDTrackInfoView> trackInfoView_;
  std::vector<Ref<XAudioCDLayoutRegionInfoView>> regionInfoViews_;
  QPointer<QWidget> fullViewContainer_, headerContainer_;
  QPointer<QScrollArea> infoScrollView_;
  QPointer<XTabControl> tabControl_;
  std::unique_ptr<XTableHeader> headers_[2];
  std::unique_ptr<QMenu> tabMenu_;
  int64_t currentTabID_ = -1;
  float viewMinWidth_ = 0, viewMaxWidth_ = 0;
};
