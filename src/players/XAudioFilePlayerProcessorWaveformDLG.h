#pragma once
// A processing sheet that draws the preview's waveform: the player tells it
// whether the file has more than one channel and asks it to show the whole
// file once the preview is in place.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerProcessorWaveformDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  bool stereoProcessing() const noexcept { return stereoProcessing_; }
  virtual void setStereoProcessing(bool stereo) { stereoProcessing_ = stereo; }
  // The GUI zooms its waveform fully out.
  virtual void doHFullZoomOut() {}

protected:
  ~XAudioFilePlayerProcessorWaveformDLG() override = default;

private:
  bool stereoProcessing_ = false;
};
