#pragma once
// The audio editor's main view in the project window: the common main
// view's frame with the editor's transport bar below and the upper split
// (strip, file tabs, information) in the main area. Both follow the
// project's editor model: every file the model adds, selects or removes is
// shown on the bar and in the upper split, and removing a file's item from
// the documents list closes that file in the editor. The bar slides away
// and back.
//
// Main thread only. The editor model is held weakly.

#include "core/XAudioProjectClient.h"
#include "ui/editor/XAudioProjectCommonViewController.h"
#include "ui/editor/XAudioEditorUpperViewController.h"

class XAudioFileEditor;
class XAudioFilePlayer;
class XDisabledViewController;

class XAudioEditorViewController : public XAudioProjectCommonViewController, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioEditorViewController";
  static constexpr double kMinMainViewWidth = 970;

  XAudioEditorViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setTransportBarContainer(QWidget* container) override;
  void setDocsListController(const Ref<XOutlineViewListController>& list) override;
  bool transportBarViewHidden() const override;
  // Moves the divider with animation.
  void setTransportBarViewHidden(bool hidden) override;
  bool isUsingURL(const CfURL* url) const override;
  double minMainViewWidth() const override { return kMinMainViewWidth; }
  void toggleStripBtn(QObject* sender) override;
  void toggleInfoBtn(QObject* sender) override;
  void docsListControllerRemoveItem(const Notification& n) override;

  Ref<XAudioFileEditor> audioFileEditor() const;
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);
  void audioFileEditorUpdateItem(const Notification& n);
  void audioFileEditorRemoveItem(const Notification& n);

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  XAudioEditorUpperViewController* upperViewController() const { return upperViewController_.get(); }
  void setUpperViewController(const Ref<XAudioEditorUpperViewController>& upper) { upperViewController_ = upper; }
  XDisabledViewController* disabledViewController() const { return disabledViewController_; }
  void setDisabledViewController(XDisabledViewController* c) { disabledViewController_ = c; }
  QWidget* mainViewControllerContainer() const { return mainViewContainer(); }

protected:
  ~XAudioEditorViewController() override;

private:
  // The player goes to the bar and to the upper split.
  void showPlayer(const Ref<XAudioFilePlayer>& player);
  bool isFromEditor(const Notification& n) const;

  Ref<XAudioEditorUpperViewController> upperViewController_;
  WeakRef<XAudioFileEditor> audioFileEditor_;
  XDisabledViewController* disabledViewController_ = nullptr;
  bool observingEditor_ = false;
  bool observingList_ = false;
};
