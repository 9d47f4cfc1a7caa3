#pragma once
// The upper part of the audio editor: three panes side by side in a split
// view, the editor strip of the current file on the left, the file tabs in
// the middle and the information tabs of the current file on the right. The
// strip and the information pane collapse and come back with animation;
// the tabs always stay. The panes' states and the shown information tab
// are kept in the project.
//
// Main thread only. The documents list is held weakly.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSplitView.h"

class XAudioFileEditorInfoViewController;
class XAudioFileEditorMainViewManager;
class XAudioFilePlayer;
class XAudioMixerAudioEditorStripViewController;

inline constexpr const char kXAudioEditorShowFileInfoViewNotification[] = "XAudioEditorShowFileInfoViewNotification";
inline constexpr const char kXAudioEditorHideFileInfoViewNotification[] = "XAudioEditorHideFileInfoViewNotification";

class XOutlineViewListController;
class XAudioEditorUpperViewController : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioEditorUpperViewController";
  static constexpr int kInfoMinThickness = 90;
  static constexpr int kInfoMaxThickness = 300;
  static constexpr int kInfoHoldingPriority = 260;

  XAudioEditorUpperViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  void viewDidLoad();

  void setAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  Ref<XOutlineViewListController> docsListController() const;
  void setDocsListController(const Ref<XOutlineViewListController>& list);

  bool editorStripViewHidden() const;
  void setEditorStripViewHidden(bool hidden);
  bool audioFileInfoViewHidden() const;
  void setAudioFileInfoViewHidden(bool hidden);
  void collapseLeftView();
  void uncollapseLeftView();
  void collapseRightView();
  void uncollapseRightView();

  void showAudioFileInfoViewByNotification();
  void hideAudioFileInfoViewByNotification();
  void toggleAudioFileInfoViewByNotification();
  void audioProjectDocumentProjectDidLoad() {}

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  // ---- Plain accessors ----
  XSplitView* splitView() const { return splitView_; }
  QWidget* editorViewContainer() const { return editorViewContainer_; }
  XAudioFileEditorInfoViewController* audioFileEditorInfoViewController() const { return info_.get(); }
  XAudioMixerAudioEditorStripViewController* audioEditorStripViewController() const { return strip_.get(); }
  XAudioFileEditorMainViewManager* audioFileEditorMainViewManager() const { return tabs_.get(); }
  float leftViewMaxWidth() const noexcept { return leftViewMaxWidth_; }
  void setLeftViewMaxWidth(float v) noexcept { leftViewMaxWidth_ = v; }
  float lastLeftFrameWidth() const noexcept { return lastLeftFrameWidth_; }
  void setLastLeftFrameWidth(float v) noexcept { lastLeftFrameWidth_ = v; }
  float defaultLeftFrameWidth() const noexcept { return defaultLeftFrameWidth_; }
  void setDefaultLeftFrameWidth(float v) noexcept { defaultLeftFrameWidth_ = v; }
  float defaultRightFrameWidth() const noexcept { return defaultRightFrameWidth_; }
  void setDefaultRightFrameWidth(float v) noexcept { defaultRightFrameWidth_ = v; }

protected:
  ~XAudioEditorUpperViewController() override;

private:
  // Collapses or brings back pane 0 or 2; animated once the split is laid out.
  void setPaneCollapsed(int pane, bool collapsed, bool animated);
  void observe();

  float leftViewMaxWidth_ = 0;
  float lastLeftFrameWidth_ = 0;
  float defaultLeftFrameWidth_ = 0;
  float defaultRightFrameWidth_ = 0;
  std::unique_ptr<XAudioFileEditorInfoViewController> info_;
  Ref<XAudioMixerAudioEditorStripViewController> strip_;
  Ref<XAudioFileEditorMainViewManager> tabs_;
  WeakRef<XOutlineViewListController> docsListController_;
  QPointer<QWidget> view_, editorViewContainer_;
  QPointer<XSplitView> splitView_;
  // The split items' collapsed states; the panes follow them, animated.
  bool leftCollapsed_ = false;
  bool rightCollapsed_ = false;
};
