#pragma once
// The information panel beside the editor's waveform: a tab strip ("Info",
// "Markers", "Regions", "MIDI") over a scroll view showing one tab's view.
// All four contents are made once, bound to the current player together,
// and only swapped in the scroll view when the tab changes.
//
// Main thread only.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTabControl.h"
#include "ui/editor/XAudioFileEditorInfoGeneralView.h"
#include "ui/editor/XAudioFileEditorInfoMIDIView.h"
#include "ui/editor/XAudioFileEditorInfoMarkersView.h"
#include "ui/editor/XAudioFileEditorInfoRegionsView.h"

class XAudioFilePlayer;

class XAudioFileEditorInfoViewController : public QObject, public XTabDataSource {
public:
  static constexpr int64_t kNumOfTabs = 4;

  XAudioFileEditorInfoViewController();
  ~XAudioFileEditorInfoViewController() override;

  QWidget* view() const { return view_; }
  XTabControl* tabControl() const { return tabControl_; }
  QWidget* headerContainer() const { return headerContainer_; }
  QScrollArea* infoScrollView() const { return infoScrollView_; }
  // A tab's content is built when it is first shown or asked for.
  XAudioFileEditorInfoGeneralView* audioFileEditorInfoGeneralView();
  XAudioFileEditorInfoMarkersView* audioFileEditorInfoMarkersView();
  XAudioFileEditorInfoRegionsView* audioFileEditorInfoRegionsView();
  XAudioFileEditorInfoMIDIView* audioFileEditorInfoMIDIView();

  Ref<XAudioFilePlayer> audioFilePlayer() const;
  void setAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  void switchMainView(int64_t tabID);
  int64_t currentTabID() const noexcept { return currentTabID_; }
  void setCurrentTabID(int64_t id) noexcept { currentTabID_ = id; }
  int64_t numOfTabs() const { return kNumOfTabs; }
  // Null outside 0 to 3.
  QString titleForTabItem(int64_t tabID) const;
  // The view of a tab (built now if it was not), or null outside 0 to 3.
  QWidget* tabView(int64_t tabID);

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
  // Places the current tab's content as the pane is first shown.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void viewDidLoad();
  void placeTab(int64_t tabID);
  bool hasContent(int64_t tabID) const;
  void ensureContent(int64_t tabID);
  void makeContent(int64_t tabID);
  void bindContent(int64_t tabID);

  QPointer<QWidget> view_;
  QPointer<QWidget> headerContainer_;
  QPointer<XTabControl> tabControl_;
  QPointer<QScrollArea> infoScrollView_;
  std::unique_ptr<QMenu> tabMenu_;
  std::unique_ptr<XAudioFileEditorInfoGeneralView> general_;
  std::unique_ptr<XAudioFileEditorInfoMarkersView> markers_;
  std::unique_ptr<XAudioFileEditorInfoRegionsView> regions_;
  std::unique_ptr<XAudioFileEditorInfoMIDIView> midi_;
  WeakRef<XAudioFilePlayer> audioFilePlayer_;
  int64_t currentTabID_ = -1;
  // The pane starts collapsed: the shown tab's content is built and placed
  // once it is first seen, and from then on at every switch.
  bool placesContent_ = false;
};
