/*
 * Holds the settings of the batch chain's pitch, time, length, loop and RPM functions: how each
 * gets its function number and starting values, how it is edited, and how it goes to and from a
 * project dictionary. Edits go through setters, which hand the change to base class helpers
 * together with a text naming it. Saving writes each field under a fixed key; restoring reads the
 * same keys and assigns the fields directly, bypassing the setters. The RPM settings also share
 * process-wide last values, which seed new objects and stand in for absent keys.
 */
#include "batch/XBatchProcessorTimeFuncPrms.h"

#include <algorithm>
#include <atomic>

#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"

namespace {

// The dictionary holds signed 64-bit numbers, so an unsigned length is cast on the way in. Values
// up to 2^63 - 1 keep their sign and size.
Ref<CfNumber> u64(uint64_t v) { return CfNumber::fromInt64(static_cast<int64_t>(v)); }
// Narrows to float before wrapping, so a double loses digits: 33.3 is saved as about 33.2999992.
Ref<CfNumber> f32(double v) { return CfNumber::fromDouble(static_cast<float>(v), CfNumberType::Float32); }

// The last PitchByRPM values set in the process.
std::atomic<double> gLastSourceRPM{78.0};
// Each of the three values is atomic by itself; they are not updated together as a set. The
// starting values are repeated in resetLastValues, so change both places together.
std::atomic<double> gLastDestRPM{78.0};
std::atomic<bool> gLastUseHDEngine{true};

}  // namespace

// ---------------------------------------------------------------------------
// Pitch and time

XBatchProcessorChangePitchFuncPrms::XBatchProcessorChangePitchFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(2, "Change Pitch");
}

void XBatchProcessorChangePitchFuncPrms::setPitchChangeRatio(float v) {
  // The value is passed on as given; kMinRatio and kMaxRatio come in when a project is read back,
  // not here.
  changeField(pitchChangeRatio_, v, "Set Pitch Change Ratio", kXBatchProcessorPitchChangePrmsChanged);
}

void XBatchProcessorChangePitchFuncPrms::setPitchChangeAlsoSpeed(bool v) {
  changeField(pitchChangeAlsoSpeed_, v, "Set Pitch Change Prm", kXBatchProcessorPitchChangePrmsChanged);
}

bool XBatchProcessorChangePitchFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("pitchChangeRatio", f32(pitchChangeRatio_));
  // Saved as the number 1 or 0, unlike useHDEngineToRender, which is saved as a boolean. Both are
  // read back with readFlag, and changing the form here changes what projects contain.
  dict.setObject("pitchChangeAlsoSpeed", CfNumber::fromInt64(pitchChangeAlsoSpeed_ ? 1 : 0));
  return true;
}

bool XBatchProcessorChangePitchFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // The current value is the fallback, so a dictionary without this key leaves the ratio as it
  // was. Both keys are read before either field is assigned.
  const float ratio = static_cast<float>(readReal(dict, "pitchChangeRatio", kMinRatio, kMaxRatio, pitchChangeRatio_));
  const bool alsoSpeed = readFlag(dict, "pitchChangeAlsoSpeed", pitchChangeAlsoSpeed_);
  pitchChangeRatio_ = ratio;
  pitchChangeAlsoSpeed_ = alsoSpeed;
  return true;
}

XBatchProcessorTimeStretchingFuncPrms::XBatchProcessorTimeStretchingFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(3, "Time Stretching");
  // The field starts at 0, outside the 0.5 to 2 range, so the constructor moves it to the neutral
  // ratio 1.
  setTimeStretchingRatio(1.0f);
}

void XBatchProcessorTimeStretchingFuncPrms::setTimeStretchingRatio(float v) {
  changeField(timeStretchingRatio_, v, "Set Time Stretching ratio", kXBatchProcessorTimeStretchingPrmsChanged);
}

bool XBatchProcessorTimeStretchingFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("timeStretchingRatio", f32(timeStretchingRatio_));
  return true;
}

bool XBatchProcessorTimeStretchingFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  timeStretchingRatio_ =
      static_cast<float>(readReal(dict, "timeStretchingRatio", kMinRatio, kMaxRatio, timeStretchingRatio_));
  return true;
}

// ---------------------------------------------------------------------------
// Lengths

XBatchProcessorAddSilenceFuncPrms::XBatchProcessorAddSilenceFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(13, "Add Silence");
}

XBatchProcessorAddTailFuncPrms::XBatchProcessorAddTailFuncPrms(XBatchProcessor* b)
    : XBatchProcessorAddSilenceFuncPrms(b) {
  // Runs after the base constructor has already set 13, "Add Silence", and replaces it. Without
  // this call a tail would carry the base's number and name.
  setFunction(9, "Add Tail");
}

XBatchProcessorAddPreGapFuncPrms::XBatchProcessorAddPreGapFuncPrms(XBatchProcessor* b)
    : XBatchProcessorAddSilenceFuncPrms(b) {
  // Replaces the base's 13 in the same way, leaving 10 as the final number.
  setFunction(10, "Add PreGap");
}

void XBatchProcessorAddSilenceFuncPrms::setLength(uint64_t v) {
  // Tail and pre-gap inherit this setter as well as the save and restore below, so a change here
  // affects all three classes, including the shared "length" key.
  changeField(length_, v, "Set Processing Func prm", kXBatchProcessorNormalizeToPrmsChanged);
}

bool XBatchProcessorAddSilenceFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("length", u64(length_));
  return true;
}

bool XBatchProcessorAddSilenceFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  length_ = readUnsigned(dict, "length", kMaxLength, length_);
  return true;
}

XBatchProcessorTrimStartEndFuncPrms::XBatchProcessorTrimStartEndFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(15, "Trim Start/End");
}

void XBatchProcessorTrimStartEndFuncPrms::setTrimStart(uint64_t v) {
  changeField(trimStart_, v, "Set Trim Start", kXBatchProcessorTrimFxPrmsChanged);
}

void XBatchProcessorTrimStartEndFuncPrms::setTrimEnd(uint64_t v) {
  changeField(trimEnd_, v, "Set Trim End", kXBatchProcessorTrimFxPrmsChanged);
}

bool XBatchProcessorTrimStartEndFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("trimStart", u64(trimStart_));
  dict.setObject("trimEnd", u64(trimEnd_));
  return true;
}

bool XBatchProcessorTrimStartEndFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // Both ends are read against kMaxLength, each with its own current value as fallback; a
  // dictionary holding only "trimStart" leaves trimEnd_ unchanged.
  const uint64_t start = readUnsigned(dict, "trimStart", kMaxLength, trimStart_);
  const uint64_t end = readUnsigned(dict, "trimEnd", kMaxLength, trimEnd_);
  trimStart_ = start;
  trimEnd_ = end;
  return true;
}

// ---------------------------------------------------------------------------
// Loop offsets

XBatchProcessorLoopOffsetFuncPrms::XBatchProcessorLoopOffsetFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(16, "Loop Offset");
}

void XBatchProcessorLoopOffsetFuncPrms::setLoopStartOffset(int64_t v) {
  changeField(loopStartOffset_, v, "Set Loop Start Offset", kXBatchProcessorLoopOffsetPrmsChanged);
}

void XBatchProcessorLoopOffsetFuncPrms::setLoopEndOffset(int64_t v) {
  changeField(loopEndOffset_, v, "Set Loop End Offset", kXBatchProcessorLoopOffsetPrmsChanged);
}

bool XBatchProcessorLoopOffsetFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  // Offsets are signed and go in without a cast, so -480 is saved and read back as -480.
  dict.setObject("loopStartOffset", CfNumber::fromInt64(loopStartOffset_));
  dict.setObject("loopEndOffset", CfNumber::fromInt64(loopEndOffset_));
  return true;
}

bool XBatchProcessorLoopOffsetFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // The editor leaves the offsets unbounded: kept as read.
  const int64_t start = readSigned(dict, "loopStartOffset", loopStartOffset_);
  const int64_t end = readSigned(dict, "loopEndOffset", loopEndOffset_);
  loopStartOffset_ = start;
  loopEndOffset_ = end;
  return true;
}

// ---------------------------------------------------------------------------
// PitchByRPM

XBatchProcessorPitchAndSpeedByRPMFuncPrms::XBatchProcessorPitchAndSpeedByRPMFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(17, "PitchByRPM");
  // The fields start at 0, below kMinRPM, and are filled here from the last values. After
  // setDestRPM(45) on one object, the next one constructed starts with a destination of 45. The
  // setters also write the same values back as the last ones.
  setSourceRPM(lastSourceRPM());
  setDestRPM(lastDestRPM());
  setUseHDEngineToRender(lastUseHDEngineToRender());
}

double XBatchProcessorPitchAndSpeedByRPMFuncPrms::lastSourceRPM() { return gLastSourceRPM.load(); }
double XBatchProcessorPitchAndSpeedByRPMFuncPrms::lastDestRPM() { return gLastDestRPM.load(); }
bool XBatchProcessorPitchAndSpeedByRPMFuncPrms::lastUseHDEngineToRender() { return gLastUseHDEngine.load(); }

// Objects that already exist keep their speeds; only later constructions and restores with absent
// keys see the reset values.
void XBatchProcessorPitchAndSpeedByRPMFuncPrms::resetLastValues() {
  gLastSourceRPM = 78.0;
  gLastDestRPM = 78.0;
  gLastUseHDEngine = true;
}

void XBatchProcessorPitchAndSpeedByRPMFuncPrms::setSourceRPM(double v) {
  prepareFuncPrmUndo("Set PitchAndSpeedByRPM prm");
  // Clamps before storing, and the clamped result is also what gets remembered: setSourceRPM(200)
  // leaves 180 both in the field and as the last source speed. The undo call comes first, while
  // the field still holds its old value.
  sourceRPM_ = std::clamp(v, kMinRPM, kMaxRPM);
  gLastSourceRPM = sourceRPM_;
}

void XBatchProcessorPitchAndSpeedByRPMFuncPrms::setDestRPM(double v) {
  prepareFuncPrmUndo("Set PitchAndSpeedByRPM prm");
  destRPM_ = std::clamp(v, kMinRPM, kMaxRPM);
  gLastDestRPM = destRPM_;
}

void XBatchProcessorPitchAndSpeedByRPMFuncPrms::setUseHDEngineToRender(bool v) {
  prepareFuncPrmUndo("Set PitchAndSpeedByRPM prm");
  useHDEngineToRender_ = v;
  gLastUseHDEngine = v;
}

bool XBatchProcessorPitchAndSpeedByRPMFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("sourceRPM", f32(sourceRPM_));
  dict.setObject("destRPM", f32(destRPM_));
  dict.setObject("useHDEngineToRender", CfBoolean::from(useHDEngineToRender_));
  return true;
}

bool XBatchProcessorPitchAndSpeedByRPMFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // An absent value is the last one set in the process.
  const double source = readReal(dict, "sourceRPM", kMinRPM, kMaxRPM, lastSourceRPM());
  const double dest = readReal(dict, "destRPM", kMinRPM, kMaxRPM, lastDestRPM());
  const bool hd = readFlag(dict, "useHDEngineToRender", lastUseHDEngineToRender());
  // The field is a double, but the value is rounded to float to match the precision used when
  // saving, so a speed taken from the last values is rounded too. Assigning directly leaves the
  // process-wide last values alone: opening a project does not alter what new objects start with.
  sourceRPM_ = static_cast<float>(source);
  destRPM_ = static_cast<float>(dest);
  useHDEngineToRender_ = hd;
  return true;
}
