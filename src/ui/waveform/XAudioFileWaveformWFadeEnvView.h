#pragma once
// The fade sheets' waveform: the source in grey under the waveform with the
// player's envelope applied, and the envelope curve on top.

#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class XAudioFileWaveformWFadeEnvView : public XAudioFilePlayerWaveformView {
public:
  explicit XAudioFileWaveformWFadeEnvView(QWidget* parent = nullptr);
  void audioFileWaveformWFadeEnvViewCommonInit();
};
