#pragma once
// The CD layout view's upper pane: the waveform pane beside the information
// pane, which can collapse. It answers the show and toggle requests of the
// other views (default notification centre) by showing, switching or
// hiding the information pane, and keeps the information tab and the
// waveform pane's state in the project.
//
// Main thread only.

#include "cd/ui/XAudioCDLayoutSplitViewController.h"
#include "core/XAudioProjectClient.h"

class XAudioCDLayout;
class XAudioCDLayoutInfoViewController;
class XAudioCDLayoutWaveformsContainer;
struct Notification;

inline constexpr const char kXAudioCDLayoutMainViewControllerDidShowHideInfoView[] =
    "XAudioCDLayoutMainViewControllerDidShowHideInfoView";

class XAudioCDLayoutMainSubViewController : public XAudioCDLayoutSplitViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutMainSubViewController";
  // The entry it keeps in the project (its parent's name: the parent keeps none).
  static constexpr const char kRestoreKey[] = "XAudioCDLayoutMainViewController";
  static constexpr const char kInfoViewHiddenKey[] = "audioCDInfoViewHidden";
  static constexpr const char kInfoTabIDKey[] = "audioCDLayoutInfoTabID";
  static constexpr int kInfoMinThickness = 140;
  static constexpr int kInfoMaxThickness = 320;

  XAudioCDLayoutMainSubViewController();

  XAudioCDLayoutWaveformsContainer* upperViewController() const { return waveforms_.get(); }
  XAudioCDLayoutInfoViewController* infoViewController() const { return info_.get(); }
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);

  bool audioCDInfoViewHidden() const { return isPaneCollapsed(1); }
  // Posts XAudioCDLayoutMainViewControllerDidShowHideInfoView.
  void setAudioCDInfoViewHidden(bool hidden);
  void audioCDLayoutGUIWantsToShowTo(int64_t tabID);
  void audioCDLayoutGUIWantsToToggleTo(int64_t tabID);
  // A number holding NO hides the pane; anything else shows the tab.
  void audioCDLayoutGUIWantsToShowInfoView(const Notification& n, int64_t tabID);

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioCDLayoutMainSubViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioCDLayoutWaveformsContainer> waveforms_;
  Ref<XAudioCDLayoutInfoViewController> info_;
};
