#pragma once
// The loop tool's waveform: a file player's waveform that never shows a selection.

#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class XAudioFilePlayerWaveformLoopView : public XAudioFilePlayerWaveformView {
public:
  explicit XAudioFilePlayerWaveformLoopView(QWidget* parent = nullptr);
  // Stores an empty selection whatever it is given.
  void setAudioSelection(const XAudioSelection& selection) override;
};
