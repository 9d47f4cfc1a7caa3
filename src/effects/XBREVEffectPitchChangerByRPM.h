#pragma once
// The turntable-speed pitch changer: the ratio set from the speed a record
// was cut at and the speed it plays at, in revolutions per minute, with a
// fine tune of up to a semitone either way.

#include "effects/XBREVEffectPitchChanger.h"

inline constexpr const char kBREVEffectPitchChangerByRPMResetFineTune[] = "kBREVEffectPitchChangerByRPMResetFineTune";

class XBREVEffectPitchChangerByRPM : public XBREVEffectPitchChanger {
public:
  static constexpr double kMinRPM = 20.0;
  static constexpr double kMaxRPM = 180.0;

  // With the source and destination speeds last set in the run (78 at first).
  explicit XBREVEffectPitchChangerByRPM(uint32_t numOfChannels);
  // A speed at or below 0 takes the one last set in the run.
  XBREVEffectPitchChangerByRPM(uint32_t numOfChannels, double sourceRPM, double destRPM);

  std::string audioEffectName() const override { return "Pitch Changer by RPM"; }
  double sourceRPM() const noexcept { return sourceRPM_; }
  double destRPM() const noexcept { return destRPM_; }
  double destRPMFineTune() const noexcept { return destRPMFineTune_; }
  // Clipped to 20...180 and remembered for the run.
  void setSourceRPM(double rpm);
  void setDestRPM(double rpm);
  // Semitones, clipped to -1...+1.
  void setDestRPMFineTune(double semitones);
  void setRatioByRPM(double sourceRPM, double destRPM);
  void updateRatioByRPM();
  // The destination speed the ratio stands for.
  double destTotRPM() const { return ratio() * sourceRPM_; }
  void resetDestRPMFineTune();

protected:
  ~XBREVEffectPitchChangerByRPM() override = default;

private:
  static double clipRPM(double rpm);
  // Clip, store and remember for the run, without touching the ratio.
  void storeSourceRPM(double rpm);
  void storeDestRPM(double rpm);

  double sourceRPM_ = 0.0;
  double destRPM_ = 0.0;
  double destRPMFineTune_ = 0.0;
};
