#pragma once
// The centre pane of the project window: it owns the four main views
// (mixer, audio editor, audio-CD layout, batch processor) and shows at most
// one of them. Every switch goes through switchMainView, which announces
// the view being left and then the new one. It keeps the view buttons and
// the transport bars in step, follows the documents list's loads into the
// modules, and saves and restores the current view with the project.
//
// View identifiers: -1 none, 0 mixer, 1 audio editor, 2 CD layout,
// 3 batch processor. Main thread only; the list is held weakly.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XToggleButton.h"

class QWidget;
class XAudioCDLayoutViewController;
class XAudioDocsListController;
class XAudioEditorViewController;
class XAudioMixerViewController;
class XAudioProjectCommonViewController;
class XBatchProcessorViewController;
class XTableHeader;
class XToggleButton;
struct Notification;

class XAudioProjectMainViewController : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioProjectMainViewController";

  XAudioProjectMainViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  void viewDidLoad();

  // Which main views exist; read when the view loads. All on by default.
  static void setAppUseMixer(bool use);
  static void setAppUseAudioEditor(bool use);
  static void setAppUseAudioCDLayout(bool use);
  static void setAppUseBatchProcessor(bool use);
  static bool canSwitchMainViewID(int32_t viewID);

  int32_t currentViewID() const noexcept { return currentViewID_; }
  void setCurrentViewID(int32_t viewID) { switchMainView(viewID); }
  void switchMainView(int32_t viewID);
  void switchMainViewCmd(const Notification& n);
  // The controller of a view identifier, null for -1 or a view switched off.
  XAudioProjectCommonViewController* mainViewControllerByID(int32_t viewID) const;

  void mixerButton(QObject*) { switchMainView(0); }
  void editorButton(QObject*) { switchMainView(1); }
  void audioCDButton(QObject*) { switchMainView(2); }
  void batchProcessorButton(QObject*) { switchMainView(3); }
  void updateSelectedViewButtons();
  void showMainInfoView(QObject* sender);
  void showMainChStripView(QObject* sender);

  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  QWidget* commonTransportBarContainer() const { return commonTransportBarContainer_; }
  void setCommonTransportBarContainer(QWidget* container);
  void updateCommonTransportBarContainer();
  bool useCommonTransportBar() const { return useCommonTransportBar_ && commonTransportBarContainer_; }
  void setUseCommonTransportBar(bool use) noexcept { useCommonTransportBar_ = use; }
  bool justHide() const noexcept { return justHide_; }
  void setJustHide(bool v) noexcept { justHide_ = v; }

  void docsListControllerAddItem(const Notification& n);
  void docsListControllerLoadOnEditor(const Notification& n);
  void docsListControllerLoadOnAudioCDLayout(const Notification& n);
  void docsListControllerLoadOnBatchProcessor(const Notification& n);

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  XAudioMixerViewController* audioMixerViewController() const { return audioMixerViewController_.get(); }
  XAudioEditorViewController* audioEditorViewController() const { return audioEditorViewController_.get(); }
  XAudioCDLayoutViewController* audioCDLayoutViewController() const { return audioCDLayoutViewController_.get(); }
  XBatchProcessorViewController* batchProcessorViewController() const { return batchProcessorViewController_.get(); }

  QWidget* mainViewContainer() const { return mainViewContainer_; }
  QWidget* backSquareContainer() const { return backSquareContainer_; }
  QWidget* header2Container() const { return header2Container_; }
  // The view buttons are outlets: the window that lays them out hands them in.
  XToggleButton* mixerButton() const { return mixerButton_; }
  XToggleButton* editorButton() const { return editorButton_; }
  XToggleButton* audioCDButton() const { return audioCDButton_; }
  XToggleButton* batchProcessorButton() const { return batchProcessorButton_; }
  void setViewButtons(XToggleButton* mixer, XToggleButton* editor, XToggleButton* audioCD, XToggleButton* batch);

protected:
  ~XAudioProjectMainViewController() override;

private:
  // The four controllers in the order mixer, editor, CD layout, batch
  // processor; absent ones are null.
  XAudioProjectCommonViewController* controllerAt(int index) const;
  bool isFromOwnList(const Notification& n) const;

  WeakRef<XAudioDocsListController> docsListController_;
  Ref<XAudioMixerViewController> audioMixerViewController_;
  Ref<XAudioEditorViewController> audioEditorViewController_;
  Ref<XAudioCDLayoutViewController> audioCDLayoutViewController_;
  Ref<XBatchProcessorViewController> batchProcessorViewController_;
  std::unique_ptr<XTableHeader> header_;
  QPointer<QWidget> view_, mainViewContainer_, backSquareContainer_, header2Container_, commonTransportBarContainer_;
  QPointer<QObject> currentViewPin_;
  QPointer<XToggleButton> mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_;
  int32_t currentViewID_ = -1;
  bool useCommonTransportBar_ = false;
  bool justHide_ = false;
};
