#pragma once
// The CD layout view's outer pane: the layout's mixer strip beside the main
// pane. It finds the project's one CD layout in the documents list and
// hands it to the strip and down the main pane; the strip hides by
// collapsing its pane.
//
// Main thread only. The documents list is held weakly.

#include "cd/ui/XAudioCDLayoutSplitViewController.h"
#include "core/XAudioProjectClient.h"

class XAudioCDLayout;
class XAudioCDLayoutMainViewController;
class XAudioDocsListController;
class XAudioMixerAudioCDStripViewController;

class XAudioCDLayoutUpperViewController : public XAudioCDLayoutSplitViewController, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioCDLayoutUpperViewController";
  static constexpr const char kStripViewHiddenKey[] = "editorStripViewHidden";
  static constexpr int kMainMinThickness = 300;

  XAudioCDLayoutUpperViewController();

  XAudioMixerAudioCDStripViewController* audioCDLayoutStripViewController() const { return strip_.get(); }
  XAudioCDLayoutMainViewController* audioCDLayoutMainViewController() const { return main_.get(); }
  Ref<XAudioDocsListController> docsListController() const;
  // Logs when the list holds more than one CD layout; the first is shown.
  void setDocsListController(const Ref<XAudioDocsListController>& list);

  bool editorStripViewHidden() const { return isPaneCollapsed(0); }
  void setEditorStripViewHidden(bool hidden) { setPaneCollapsed(0, hidden); }
  bool audioCDInfoViewHidden() const;
  void setAudioCDInfoViewHidden(bool hidden);

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioCDLayoutUpperViewController() override;
  void viewDidLoad() override;

private:
  void attachAudioCDLayout();

  WeakRef<XAudioDocsListController> docsList_;
  Ref<XAudioMixerAudioCDStripViewController> strip_;
  Ref<XAudioCDLayoutMainViewController> main_;
};
