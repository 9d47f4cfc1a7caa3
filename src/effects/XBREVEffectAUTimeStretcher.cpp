/*
 * Stretches or shortens sound by running the system's time-pitch unit at a chosen rate, on top of
 * the wrapper that does the actual pulling. Two atomics for the whole run hold the last rate and
 * overlap: the constructor starts from them and the setters write them back. A setter stores its
 * value first and sends it to the unit if one is open, so values set before opening have to be
 * sent again afterwards. The wrapper's pull calls numOfFramesToGive to turn output made into input
 * used up.
 */
#include "effects/XBREVEffectAUTimeStretcher.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"

namespace {
constexpr float kMaxUnitSampleRate = 48000.0f;
constexpr OSStatus kUserCanceled = -128;

// The values last set on any time stretcher of the run.
std::atomic<float> gLastRate{1.0f};
std::atomic<uint32_t> gLastOverlap{32};
}  // namespace

float XBREVEffectAUTimeStretcher::lastRate() { return gLastRate.load(); }
uint32_t XBREVEffectAUTimeStretcher::lastOverlap() { return gLastOverlap.load(); }

// The remembered values are stored before the unit is opened, so the object holds a valid rate and
// overlap even when opening throws. A failure is reported and not passed on: the stretcher then
// exists without an open unit.
XBREVEffectAUTimeStretcher::XBREVEffectAUTimeStretcher(uint32_t numOfChannels, float sampleRate)
    : XBREVEffectAUWrapper(numOfChannels, sampleRate) {
  rate_.store(gLastRate.load());
  setOverlap(float(gLastOverlap.load()));
  try {
    // Material above 48 kHz keeps its rate; the unit runs at 48 kHz.
    if (sampleRate > kMaxUnitSampleRate) setSampleRate(kMaxUnitSampleRate);
    // openUnit copies the effect's current rate to the plug-in, so the cap must already be applied
    // here: 96 kHz material opens the unit at 48 kHz, while the source rate stored below stays 96
    // kHz.
    const OSStatus status = openUnit(kXPluginTypeFormatConverter, kXTimePitchSubTypeNew, kXSystemManufacturer);
    ThrowIf(status != 0, status);
    // Set a second time because the earlier values were stored with no unit open; these calls
    // reach it.
    setRate(gLastRate.load());
    setOverlap(float(gLastOverlap.load()));
    setPeakLocking(true);
    setUnitParameter(RubberBandTimePitchUnit::kTransientPreservation, transientPreservation() ? 1.0f : 0.0f);
    setBpmTempo(120.0f);
    setSourceSampleRate(sampleRate);
    setSourceFrameLength(0);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectAUTimeStretcher::Initialize]", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectAUTimeStretcher::~XBREVEffectAUTimeStretcher() = default;

// At rate 0.5, 1001 output frames stand for 500.5 input frames, given as 500.
uint64_t XBREVEffectAUTimeStretcher::numOfFramesToGive(uint64_t framesOut) const {
  const float r = rate();
  if (r == 0.0f) return framesOut;
  return static_cast<uint64_t>(static_cast<float>(framesOut) * r);
}

// NaN is turned away before the clamp, which would let it through. A rate of 4 becomes 2, and it
// is remembered for the next stretcher even when no unit is open.
void XBREVEffectAUTimeStretcher::setRate(float rate) {
  if (!std::isfinite(rate)) return;
  rate = std::clamp(rate, kMinRate, kMaxRate);
  rate_.store(rate);
  gLastRate.store(rate);
  if (!isUnitOpen()) return;
  setUnitParameter(RubberBandTimePitchUnit::kRate, rate);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectAUTimeStretcher::rememberOverlap(uint32_t overlap) { gLastOverlap.store(overlap); }

void XBREVEffectAUTimeStretcher::logFlagStatus(OSStatus status) {
  if (status != 0 && status != kUserCanceled) ReportError("[XBREVEffectAUTimeStretcher setPeakLocking] FAILED", status);
}

void XBREVEffectAUTimeStretcher::setTransientPreservation(bool on) {
  transientPreservation_.store(on);
  if (!isUnitOpen()) return;
  logFlagStatus(setUnitParameter(RubberBandTimePitchUnit::kTransientPreservation, on ? 1.0f : 0.0f));
  notifyBREVEffectParameterChanged();
}

void XBREVEffectAUTimeStretcher::setBpmTempo(float bpm) {
  XBREVEffectAUWrapper::setBpmTempo(bpm);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectAUTimeStretcher::currentEffectPresetSelf(CfDictionary& preset) {
  writeUnitPreset(preset, "rate", rate(), overlap(), peakLocking());
  XBREVEffectAUWrapper::currentEffectPresetSelf(preset);
}

// readUnitPreset fills its results only when all three entries can be read, so a refused preset
// changes nothing here. Loading goes through the normal setters and so also changes what the next
// new stretcher starts from.
OSStatus XBREVEffectAUTimeStretcher::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  float value = 0, o = 0;
  bool peak = false;
  if (!readUnitPreset(preset, "rate", "XBREVEffectAUTimeStretcher setCurrentEffectPresetSelf", value, o, peak))
    return kXAudioEffectPresetNotCompatible;
  setRate(value);
  setOverlap(o);
  setPeakLocking(peak);
  return XBREVEffectAUWrapper::setCurrentEffectPresetSelf(preset);
}
