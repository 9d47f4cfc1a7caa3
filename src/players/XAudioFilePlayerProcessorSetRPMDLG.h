#pragma once
// The turntable-speed sheet: the speed a record was cut at and the speed it
// was played at (with a fine tune) give the ratio of the preview's RPM pitch
// changer; a reference tone helps to tune by ear. The engine switch chooses
// how OK renders: on, the file is resampled and relabelled; off, it is
// rendered through the pitch changer.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectPitchChangerByRPM;
class XSineWaveGenerator;

class XAudioFilePlayerProcessorSetRPMDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  XAudioFilePlayerProcessorSetRPMDLG() = default;

  // The preview's RPM pitch changer; null before the preview is handed over.
  Ref<XBREVEffectPitchChangerByRPM> pitchChangerByRPM() const;
  // The speed ratio (played / cut at, fine tune included); 1 without one.
  double ratio() const;

  Ref<XSineWaveGenerator> sineWaveGenerator() const;
  virtual void setSineWaveGenerator(const Ref<XSineWaveGenerator>& generator);
  bool useHDEngineForRendering() const noexcept { return useHDEngineForRendering_; }
  void setUseHDEngineForRendering(bool on) noexcept { useHDEngineForRendering_ = on; }
  // Shows the whole file in the sheet's waveform; the GUI's.
  virtual void doHFullZoomOut() {}

protected:
  ~XAudioFilePlayerProcessorSetRPMDLG() override;

private:
  Ref<CfObject> sineWaveGenerator_;
  bool useHDEngineForRendering_ = false;
};
