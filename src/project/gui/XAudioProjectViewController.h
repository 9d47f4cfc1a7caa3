#pragma once
// The content of the project window: a split view of three panes, the
// documents pane, the main pane (one of the four main views) and the
// outputs pane, under a bar with the four view buttons, the buttons that
// show and hide the side panes, the information and strip buttons, the
// input-recorder button and the output level knob. For each main view it
// remembers the width the outputs pane had when that view was left and
// gives it back when the view returns.
//
// Main thread only. The documents list and the main bus are held weakly.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "core/XAudioProjectClient.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XToggleButton.h"

class QVariantAnimation;
class QWidget;
class XAudioDocsListController;
class XAudioGeneratorGUI;
class XAudioOutputManager;
class XAudioProjectCommonViewController;
class XAudioProjectMainViewController;
class XAudioProjectOutputsViewController;
class XButton;
class XCircularSlider;
class XSliderTextField;
class XSplitView;
class XTableHeader;
class XToggleButton;
struct Notification;

inline constexpr const char kXAudioProjectViewControllerShouldShowLeftView[] =
    "kXAudioProjectViewControllerShouldShowLeftView";
inline constexpr const char kXAudioProjectViewControllerShouldHideLeftView[] =
    "kXAudioProjectViewControllerShouldHideLeftView";

class XAudioProjectViewController : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XAudioProjectViewController";
  static constexpr double kDocViewMinWidth = 180.0;
  static constexpr double kDocViewMaxWidth = 400.0;
  static constexpr double kMixerViewMinWidth = 492.0;

  XAudioProjectViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  void viewDidLoad();

  // Process-wide, read when a project view loads.
  static void setAppUseMainOutView(bool use);
  static void setAppUseDocView(bool use);
  static void setAudioProjectMainViewMinWidth(uint64_t width);
  static uint64_t audioProjectMainViewMinWidth();
  static void setMainOutViewCanCollapse(bool can);
  static void setDocViewCanCollapse(bool can);

  int32_t currentAudioProjectMainViewID() const;
  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);

  // Actions.
  void mixerButton(QObject* sender);
  void editorButton(QObject* sender);
  void audioCDButton(QObject* sender);
  void batchProcessorButton(QObject* sender);
  void upperBtnShowHideLeftView(QObject*) { toggleLeftView(); }
  void upperBtnShowHideRightView(QObject*) { toggleRightView(); }
  void upperBtnShowMainInfoView(QObject* sender);
  void upperBtnShowMainChStripView(QObject* sender);
  void showHideInputRecorder(QObject* sender);
  void setAudioOutputDevice(QObject* sender);
  void outVolumeSlider(QObject* sender);

  void collapseLeftView();
  void uncollapseLeftView();
  void collapseRightView();
  void uncollapseRightView();
  // While a pane slides, the state it is sliding to.
  bool isLeftViewCollapsed() const;
  bool isRightViewCollapsed() const;
  bool isSideAnimationRunning() const { return sideAnimation_ != nullptr; }
  void toggleLeftView();
  void toggleRightView();

  void updateShowHideInputRecorderButton();
  void updateSelectedViewButtons();
  void updateMainViewSize();
  void updateOutputsViewSize();
  void projectWillSwitchMainView(const Notification& n);
  void projectSwitchMainView(const Notification& n);
  void shouldShowLeftView(const Notification&) { uncollapseLeftView(); }
  void shouldHideLeftView(const Notification&) { collapseLeftView(); }

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  // ---- Panes and outlets ----
  XSplitView* splitView() const { return splitView_; }
  QWidget* docView() const { return docView_; }
  XAudioProjectDocumentsViewController* docViewController() const { return docViewController_.get(); }
  XAudioProjectMainViewController* mainViewController() const { return mainViewController_.get(); }
  XAudioProjectOutputsViewController* mainOutSubView() const { return mainOutSubView_.get(); }
  Ref<XAudioOutputManager> audioOutputManager() const;
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  XCircularSlider* outVolumeSlider() const { return outVolumeSlider_; }
  XSliderTextField* outVolumeValue() const { return outVolumeValue_; }
  XToggleButton* mixerButton() const { return mixerButton_; }
  XToggleButton* editorButton() const { return editorButton_; }
  XToggleButton* audioCDButton() const { return audioCDButton_; }
  XToggleButton* batchProcessorButton() const { return batchProcessorButton_; }
  XToggleButton* showHideInputRecorderButton() const { return showHideInputRecorderButton_; }
  XButton* showHideLeftViewButton() const { return showHideLeftViewButton_; }
  XButton* showHideRightViewButton() const { return showHideRightViewButton_; }
  QWidget* backSquareContainer() const { return backSquareContainer_; }
  QWidget* header2Container() const { return header2Container_; }
  QWidget* transportBarContainer() const { return transportBarContainer_; }
  // The last output gain the knob computed (linear), and with Command the
  // gain of its default value.
  double lastOutVolumeGain() const noexcept { return lastOutVolumeGain_; }
  double lastOutVolumeDefaultGain() const noexcept { return lastOutVolumeDefaultGain_; }

  // ---- Per-view widths and flags ----
  float audioMixerLastOutputsViewFrameWidth = 0, audioEditorLastOutputsViewFrameWidth = 0,
        audioCDLayoutLastOutputsViewFrameWidth = 0, batchProcessorLastOutputsViewFrameWidth = 0;
  float audioMixerViewMinFrameWidth = 0, audioEditorViewMinFrameWidth = 0, audioCDLayoutViewMinFrameWidth = 0,
        batchProcessorViewMinFrameWidth = 0;
  bool audioEditorWantsOutputsView = false, audioCDLayoutWantsOutputsView = false, audioMixerWantsOutputsView = false,
       batchProcessorWantsOutputsView = false;
  float minRightFrameWidth = 0;

protected:
  ~XAudioProjectViewController() override;

private:
  void buildView();
  void attachDocsList(bool moveDivider);
  float* lastOutputsWidthOf(int32_t viewID);
  float mainViewMinWidthOf(int32_t viewID) const;
  void moveDivider(double position, int index);
  // The side panes' collapse and return: the divider slides to the
  // position, the pane's own minimum lifted meanwhile; where nothing is on
  // screen it moves at once.
  void animateDivider(double position, int index, QWidget* pane);
  void finishSideAnimation();
  // The current main view's header joins this row beside Strip and Info;
  // the other views keep theirs. Null: every header back in its view.
  void hostMainViewHeader(XAudioProjectCommonViewController* current);
  double dividerPosition(int index) const;
  double rightDividerPosition(double outputsWidth) const;

  WeakRef<XAudioDocsListController> docsListController_;
  WeakRef<XAudioOutputManager> audioOutputManager_;
  Ref<XAudioProjectMainViewController> mainViewController_;
  Ref<XAudioProjectOutputsViewController> mainOutSubView_;
  Ref<XAudioProjectDocumentsViewController> docViewController_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  std::unique_ptr<XTableHeader> header_;
  QPointer<QWidget> view_, docView_, backSquareContainer_, header2Container_, transportBarContainer_;
  QPointer<XSplitView> splitView_;
  QPointer<XCircularSlider> outVolumeSlider_;
  QPointer<XSliderTextField> outVolumeValue_;
  QPointer<XToggleButton> mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_;
  QPointer<XToggleButton> showHideInputRecorderButton_, outMuteButton_;
  QPointer<XButton> showHideLeftViewButton_, showHideRightViewButton_, showInfoButton_, showStripButton_,
      outputDeviceButton_;
  std::unique_ptr<QVariantAnimation> sideAnimation_;
  QPointer<QWidget> animatedPane_;
  int animatedPaneMinWidth_ = 0;
  int animatedDivider_ = -1;
  double animatedTarget_ = 0;
  float lastLeftWidth_ = float(kDocViewMinWidth);
  float lastRightWidth_ = 0;
  double lastOutVolumeGain_ = 0, lastOutVolumeDefaultGain_ = 0;
  bool useMainOutView_ = true, useDocView_ = true;
};
