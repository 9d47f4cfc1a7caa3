/*
 * Shifts pitch in cents through a system time-pitch unit that the base wrapper opens. The pitch
 * and overlap last set are also kept for the whole run, so a new shifter starts from them. Presets
 * carry pitch, overlap and peak locking, followed by the base's own entries.
 */
#include "effects/XBREVEffectAUPitchShifter.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"

namespace {
constexpr float kMaxUnitSampleRate = 48000.0f;

// The values last set on any pitch shifter of the run.
std::atomic<float> gLastPitch{0.0f};
std::atomic<uint32_t> gLastOverlap{32};
}  // namespace

float XBREVEffectAUPitchShifter::lastPitch() { return gLastPitch.load(); }
uint32_t XBREVEffectAUPitchShifter::lastOverlap() { return gLastOverlap.load(); }

XBREVEffectAUPitchShifter::XBREVEffectAUPitchShifter(uint32_t numOfChannels, float sampleRate)
    : XBREVEffectAUWrapper(numOfChannels, sampleRate) {
  // Stored before the unit opens so the pitch is kept if opening fails; setPitch runs afterwards
  // because with no open unit it returns before writing the parameter.
  pitch_.store(gLastPitch.load());
  setOverlap(float(gLastOverlap.load()));
  try {
    // Caps the rate before the unit opens: 96000 becomes 48000, 44100 stays.
    if (sampleRate > kMaxUnitSampleRate) setSampleRate(kMaxUnitSampleRate);
    const OSStatus status = openUnit(kXPluginTypeFormatConverter, kXTimePitchSubTypeClassic, kXSystemManufacturer);
    ThrowIf(status != 0, status);
    setPitch(gLastPitch.load());
    setOverlap(float(gLastOverlap.load()));
    setPeakLocking(true);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectAUPitchShifter::Initialize]", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectAUPitchShifter::~XBREVEffectAUPitchShifter() = default;

void XBREVEffectAUPitchShifter::setPitch(float cents) {
  // Needed ahead of the clamp, which lets NaN through.
  if (!std::isfinite(cents)) return;
  cents = std::clamp(cents, -kMaxCents, kMaxCents);
  pitch_.store(cents);
  gLastPitch.store(cents);
  if (!isUnitOpen()) return;
  setUnitParameter(RubberBandTimePitchUnit::kPitch, cents);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectAUPitchShifter::rememberOverlap(uint32_t overlap) { gLastOverlap.store(overlap); }

void XBREVEffectAUPitchShifter::currentEffectPresetSelf(CfDictionary& preset) {
  writeUnitPreset(preset, "pitch", pitch(), overlap(), peakLocking());
  XBREVEffectAUWrapper::currentEffectPresetSelf(preset);
}

OSStatus XBREVEffectAUPitchShifter::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  float value = 0, o = 0;
  bool peak = false;
  // All three values are read before one is set, so on an incompatible preset no setter runs.
  if (!readUnitPreset(preset, "pitch", "XBREVEffectAUPitchShifter setCurrentEffectPresetSelf", value, o, peak))
    return kXAudioEffectPresetNotCompatible;
  setPitch(value);
  setOverlap(o);
  setPeakLocking(peak);
  return XBREVEffectAUWrapper::setCurrentEffectPresetSelf(preset);
}
