/*
 * Works out the pitch ratio as the destination speed, shifted by the fine tune, over the source
 * speed, and hands it to the base class's setRatio. The speed and fine-tune setters store a
 * clipped value and then go through setRatioByRPM. Speeds are also kept in run-wide values that
 * new effects start from.
 */
#include "effects/XBREVEffectPitchChangerByRPM.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// The speeds last set on any of these effects in the run.
std::atomic<double> gLastSourceRPM{78.0};
std::atomic<double> gLastDestRPM{78.0};
}  // namespace

double XBREVEffectPitchChangerByRPM::clipRPM(double rpm) {
  if (!std::isfinite(rpm)) rpm = kMinRPM;
  return std::clamp(rpm, kMinRPM, kMaxRPM);
}

XBREVEffectPitchChangerByRPM::XBREVEffectPitchChangerByRPM(uint32_t numOfChannels)
    : XBREVEffectPitchChangerByRPM(numOfChannels, gLastSourceRPM.load(), gLastDestRPM.load()) {}

XBREVEffectPitchChangerByRPM::XBREVEffectPitchChangerByRPM(uint32_t numOfChannels, double source, double dest)
    : XBREVEffectPitchChanger(numOfChannels) {
  destRPMFineTune_ = 0.0;
  setRatioByRPM(source > 0.0 ? clipRPM(source) : gLastSourceRPM.load(),
                dest > 0.0 ? clipRPM(dest) : gLastDestRPM.load());
}

void XBREVEffectPitchChangerByRPM::storeSourceRPM(double rpm) {
  sourceRPM_ = clipRPM(rpm);
  gLastSourceRPM.store(sourceRPM_);
}

void XBREVEffectPitchChangerByRPM::storeDestRPM(double rpm) {
  destRPM_ = clipRPM(rpm);
  gLastDestRPM.store(destRPM_);
}

void XBREVEffectPitchChangerByRPM::setSourceRPM(double rpm) {
  storeSourceRPM(rpm);
  updateRatioByRPM();
}

void XBREVEffectPitchChangerByRPM::setDestRPM(double rpm) {
  storeDestRPM(rpm);
  updateRatioByRPM();
}

void XBREVEffectPitchChangerByRPM::setDestRPMFineTune(double semitones) {
  destRPMFineTune_ = std::isfinite(semitones) ? std::clamp(semitones, -1.0, 1.0) : 0.0;
  updateRatioByRPM();
}

void XBREVEffectPitchChangerByRPM::updateRatioByRPM() { setRatioByRPM(sourceRPM_, destRPM_); }

void XBREVEffectPitchChangerByRPM::setRatioByRPM(double source, double dest) {
  if (source != sourceRPM_) storeSourceRPM(source);
  if (dest != destRPM_) storeDestRPM(dest);
  // Guards the division: a stored speed is at least 20, so 0 means none has been stored yet.
  if (sourceRPM_ == 0.0) return;
  const double effective = clipRPM(destRPM_ * std::pow(2.0, destRPMFineTune_ / 12.0));
  setRatio(effective / sourceRPM_);
}

void XBREVEffectPitchChangerByRPM::resetDestRPMFineTune() {
  destRPMFineTune_ = 0.0;
  broadcastMessageToReceivers(kBREVEffectPitchChangerByRPMResetFineTune);
}
