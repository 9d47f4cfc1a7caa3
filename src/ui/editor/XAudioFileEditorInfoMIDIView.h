#pragma once
// The "MIDI" tab: the file's root key, key range and velocity range, done
// by a MIDI file-player GUI.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/editor/XAudioFilePlayerMIDIGUI.h"

class XAudioFileEditorInfoMIDIView : public QObject {
public:
  XAudioFileEditorInfoMIDIView();
  ~XAudioFileEditorInfoMIDIView() override;

  QWidget* view() const { return view_; }
  const Ref<XAudioFilePlayerMIDIGUI>& audioFilePlayerMIDIGUI() const { return audioFilePlayerMIDIGUI_; }

private:
  void viewDidLoad();

  QPointer<QWidget> view_;
  Ref<XAudioFilePlayerMIDIGUI> audioFilePlayerMIDIGUI_;
};
