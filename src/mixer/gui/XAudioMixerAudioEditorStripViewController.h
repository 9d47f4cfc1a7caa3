#pragma once
// The mixer strip of the audio editor: the strip of its current file's
// player, with the player's sync button as its panel. Its source is the one
// its owner gives it; a strip given an editor model follows that model's
// current file by itself (selecting, adding and removing files).
//
// Main thread only. The source and the editor are held weakly.

#include <QPointer>

#include "mixer/gui/XAudioMixerStereoStripViewController.h"

class XAudioFileEditor;
class XAudioFilePlayerGUI;
struct Notification;

class XAudioMixeAudioEditorCustomViewController : public XAudioMixerStereoStripCustomViewController {
public:
  XAudioMixeAudioEditorCustomViewController();
  XAudioFilePlayerGUI* audioFilePlayerGUI() const { return audioFilePlayerGUI_.get(); }
  QWidget* customViewBackSquareContainer() const { return container_; }
  QWidget* customViewBackSquareContainer2() const { return container2_; }

protected:
  ~XAudioMixeAudioEditorCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
  QPointer<QWidget> container_, container2_;
};

class XAudioMixerAudioEditorStripViewController : public XAudioMixerStereoStripViewController {
public:
  XAudioMixerAudioEditorStripViewController() = default;

  XAudioMixeAudioEditorCustomViewController* customViewController() const { return panel_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XAudioFileEditor> audioFileEditor() const;
  // With an editor the strip shows the editor's current file from then on;
  // a null editor is stored and nothing else happens.
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);

protected:
  ~XAudioMixerAudioEditorStripViewController() override;
  void viewDidLoad() override;

private:
  void audioFileEditorUpdateItem(const Notification& n);
  void audioFileEditorRemoveItem(const Notification& n);
  // The editor when the notice comes from it, else null.
  Ref<XAudioFileEditor> editorOf(const Notification& n) const;

  Ref<XAudioMixeAudioEditorCustomViewController> panel_;
  WeakRef<XAudioFileEditor> audioFileEditor_;
  bool observing_ = false;
};
