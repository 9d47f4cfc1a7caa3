#pragma once
// The CD layout view's main pane: the waveforms and information above the
// two tables. It hands the layout to the tables first, then to the upper
// pane, and passes the information pane's state and the project state on to
// the upper pane unchanged.
//
// Main thread only.

#include "cd/ui/XAudioCDLayoutSplitViewController.h"
#include "core/XAudioProjectClient.h"

class XAudioCDLayout;
class XAudioCDLayoutMainSubViewController;
class XAudioCDLayoutTablesContainer;

class XAudioCDLayoutMainViewController : public XAudioCDLayoutSplitViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutMainViewController";
  static constexpr int kUpperMinThickness = 200;
  static constexpr int kTablesMinThickness = 100;

  XAudioCDLayoutMainViewController();

  XAudioCDLayoutMainSubViewController* subviewController() const { return sub_.get(); }
  XAudioCDLayoutTablesContainer* bottomViewController() const { return tables_.get(); }
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);

  bool audioCDInfoViewHidden() const;
  void setAudioCDInfoViewHidden(bool hidden);

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioCDLayoutMainViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioCDLayoutMainSubViewController> sub_;
  Ref<XAudioCDLayoutTablesContainer> tables_;
};
