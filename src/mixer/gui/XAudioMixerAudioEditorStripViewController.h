#pragma once
// The channel strip of the audio editor: the strip's title, the source
// controls of the shown file (power, effects, mute, mono, solo, buses,
// output, gain and pan) and its stereo meters. Its source is the one its
// owner gives it; a strip given an editor model follows that model's
// current file by itself. Below the meters it shows the source's insert
// table. The per-type panel ("custom settings") is made
// only when asked for before the view loads, and this strip has none yet.
//
// Main thread only. The source and the editor are held weakly.

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioFileEditor;
class XAudioGenerator;
class XAudioGeneratorGUI;
class XAudioGeneratorStripView;
class XAudioMixerStripFxViewController;
class XStereoVMetersGUI;
struct Notification;

class XAudioMixerAudioEditorStripViewController : public CfObject {
public:
  static constexpr const char kNibName[] = "XAudioMixerStereoStripViewControllerSingleSlider";

  XAudioMixerAudioEditorStripViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  void viewDidLoad();

  bool showCustomSettings() const noexcept { return showCustomSettings_; }
  // Read when the view loads.
  void setShowCustomSettings(bool show) noexcept { showCustomSettings_ = show; }
  QWidget* customViewContainer() const { return customViewContainer_; }

  XStereoVMetersGUI* stereoVMetersGUI() const { return stereoVMetersGUI_.get(); }
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  QLabel* stripLabel() const { return stripLabel_; }
  // The source's insert table below the meters, and its host.
  XAudioMixerStripFxViewController* fxViewsTableViewController() const { return fxViewsTableViewController_.get(); }
  QWidget* fxViewsTableContainer() const { return fxViewsTableContainer_; }

  Ref<XAudioGenerator> audioGenerator() const;
  void setAudioGenerator(const Ref<XAudioGenerator>& source);
  Ref<XAudioFileEditor> audioFileEditor() const;
  // With an editor the strip shows the editor's current file from then on.
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);

protected:
  ~XAudioMixerAudioEditorStripViewController() override;

private:
  void audioFileEditorChanged(const Notification& n);

  WeakRef<XAudioGenerator> audioGenerator_;
  WeakRef<XAudioFileEditor> audioFileEditor_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  Ref<XStereoVMetersGUI> stereoVMetersGUI_;
  Ref<XAudioMixerStripFxViewController> fxViewsTableViewController_;
  QPointer<QWidget> view_, customViewContainer_, fxViewsTableContainer_;
  QPointer<QLabel> stripLabel_;
  QPointer<XAudioGeneratorStripView> sourceControls_;
  bool showCustomSettings_ = true;
  bool observing_ = false;
};
