/*
 * Turns a function ID into a parameter object and supplies what the function classes share: the
 * run's entry, output files for a step, undo and change messages, and the restore entry. A run
 * enters through process, which brings the sample rate up to date and then calls the virtual
 * processSelf. Saving and restoring work the same way, with common keys handled here and a Self
 * hook for the rest. The batch processor is held weakly, so each use locks it first and copes with
 * null.
 */
#include "batch/XBatchProcessorFuncPrms.h"

#include <algorithm>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XMemoryPhysicalAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

constexpr const char kFuncIDKey[] = "funcID";
constexpr const char kFuncTitleKey[] = "funcTitle";

}  // namespace

Ref<XBatchProcessor> XBatchProcessorFuncPrms::batchProcessor() const { return batchProcessor_.lock(); }

XBatchProcessorFuncPrms::XBatchProcessorFuncPrms(XBatchProcessor* batchProcessor)
    : batchProcessor_(batchProcessor), funcTitle_(CfString::fromUTF8("None")) {}

// The case numbers are also what a slot saves as its function ID, so renumbering one would make
// stored projects restore a different class.
Ref<XBatchProcessorFuncPrms> XBatchProcessorFuncPrms::make(int64_t funcID, XBatchProcessor* b, bool* hasFuncEditor) {
  Ref<XBatchProcessorFuncPrms> p;
  switch (funcID) {
    case 1: p = makeRef<XBatchProcessorDCRemovalFuncPrms>(b); break;
    case 2: p = makeRef<XBatchProcessorChangePitchFuncPrms>(b); break;
    case 3: p = makeRef<XBatchProcessorTimeStretchingFuncPrms>(b); break;
    case 4: p = makeRef<XBatchProcessorPluginsFuncPrms>(b); break;
    case 5: p = makeRef<XBatchProcessorFadeInOutFuncPrms>(b); break;
    case 6: p = makeRef<XBatchProcessorNormalizeToFuncPrms>(b); break;
    case 7: p = makeRef<XBatchProcessorSwapChannelsFuncPrms>(b); break;
    case 8: p = makeRef<XBatchProcessorDitherFuncPrms>(b); break;
    case 9: p = makeRef<XBatchProcessorAddTailFuncPrms>(b); break;
    case 10: p = makeRef<XBatchProcessorAddPreGapFuncPrms>(b); break;
    case 11: p = makeRef<XBatchProcessorFadeInFuncPrms>(b); break;
    case 12: p = makeRef<XBatchProcessorFadeOutFuncPrms>(b); break;
    case 14: p = makeRef<XBatchProcessorDeclickerFuncPrms>(b); break;
    case 15: p = makeRef<XBatchProcessorTrimStartEndFuncPrms>(b); break;
    case 16: p = makeRef<XBatchProcessorLoopOffsetFuncPrms>(b); break;
    case 17: p = makeRef<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(b); break;
    default: p = makeRef<XBatchProcessorFuncPrms>(b); break;
  }
  // Tests the built object's ID as well as the requested one: 13 falls to the default case, whose
  // object keeps -1, so the answer is false. IDs 1, 7 and 14 have a class but no editor.
  if (hasFuncEditor) *hasFuncEditor = p->funcID() != -1 && funcID != 1 && funcID != 7 && funcID != 14;
  return p;
}

// Builds its own string from the text instead of holding the caller's object. A null title is kept
// as null, and prepareProjectRestore writes an empty string in its place.
void XBatchProcessorFuncPrms::setFuncTitle(const Ref<CfString>& title) {
  funcTitle_ = title ? CfString::fromUTF16(title->utf16()) : Ref<CfString>();
}

// Sets the ID and title directly, with no undo step and no change message, unlike changeField.
void XBatchProcessorFuncPrms::setFunction(int64_t id, const char* title) {
  funcID_ = id;
  funcTitle_ = CfString::fromUTF8(title);
}

// Looked up afresh on each call, since the object stores no position that could go stale when the
// chain changes.
int64_t XBatchProcessorFuncPrms::funcPrmsBatchProcessorIndex() const {
  Ref<XBatchProcessor> b = batchProcessor();
  return b ? b->funcPrmsIndex(this) : kNoIndex;
}

// Must run before the field is assigned, as changeField does, so that the undo step can record the
// old value. Without a batch processor no step is recorded, yet the setter still changes its
// field.
void XBatchProcessorFuncPrms::prepareFuncPrmUndo(std::string_view undoText) {
  if (Ref<XBatchProcessor> b = batchProcessor())
    b->prepareFuncPrmUndo(funcPrmsBatchProcessorIndex(), LocalizedString({}, undoText, ""));
}

void XBatchProcessorFuncPrms::announce(std::string_view message) {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->broadcastFuncPrmsChange(message, funcPrmsBatchProcessorIndex());
}

// ---------------------------------------------------------------------------
// Processing

bool XBatchProcessorFuncPrms::process(XEditablePhysicalAudioFile* workingFile, Ref<XError>* error) {
  try {
    ThrowIfNil(workingFile);
    const float rate = workingFile->sampleRate();
    // Must come before processSelf, which may depend on the rate. With the base accessors, a first
    // file at 44100 differs from the initial 0 and sets it, a second at 44100 skips the call, and
    // one at 48000 sets it again.
    if (rate != sampleRate()) setSampleRate(rate);
    return processSelf(workingFile, error);
  } catch (const CXException& e) {
    ReportError("XBatchProcessorFuncPrms process", e.GetCode());
    return false;
  }
}

// The "None" function reports itself but answers success, leaving the working file untouched.
bool XBatchProcessorFuncPrms::processSelf(XEditablePhysicalAudioFile*, Ref<XError>*) {
  ReportError("XBatchProcessorFuncPrms processSelf NOT IMPLEMENTED", kCXErrUnimplemented);
  return true;
}

bool XBatchProcessorFuncPrms::stepFailed(Ref<XError>* error, OSStatus code, const char* text) {
  ReportError("processSelf", code);
  xundostate::fail(error, code, LocalizedString({}, text, ""));
  return false;
}

namespace {

// The negative depth selects float samples, the positive one integers. Both kinds of step output
// take their depth from here, so a step gets the same sample format in memory and on disk. Without
// a framework manager the depth is 24.
int32_t stepOutputBitDepth() {
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm && fm->tempAudioFilesUse32Floats() ? -32 : 24;
}

}  // namespace

Ref<XPhysicalAudioFile> XBatchProcessorFuncPrms::prepareAudioFileForProcessing(uint32_t numOfChannels,
                                                                               uint32_t sampleRate,
                                                                               uint64_t expectedFrames) {
  // A null result here is not an error, it just moves the step to the temporary file. The frame
  // count matters only to the memory file.
  if (Ref<XMemoryPhysicalAudioFile> m =
          XMemoryPhysicalAudioFile::make(numOfChannels, float(sampleRate), stepOutputBitDepth(), expectedFrames))
    return m;
  return prepareAudioFileForProcessing(numOfChannels, sampleRate);
}

Ref<XExtAFPhysicalFile> XBatchProcessorFuncPrms::prepareAudioFileForProcessing(uint32_t numOfChannels,
                                                                               uint32_t sampleRate) {
  const int32_t bitDepth = stepOutputBitDepth();
  const uint32_t caff = static_cast<uint32_t>(FourCharCode("caff"));
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(caff, numOfChannels, sampleRate, bitDepth, &asbd);
  Ref<XExtAFPhysicalFile> out = XAudioFileFactory::newTempExtAFPhysicalFile(caff, &asbd);
  // Only files on disk are made known to the batch processor; the memory files of the other
  // overload are not.
  if (out)
    if (Ref<XBatchProcessor> b = batchProcessor()) b->noteRowTempFile(out->sourceFileURL());
  return out;
}

// ---------------------------------------------------------------------------
// Restore dictionary

bool XBatchProcessorFuncPrms::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  // Stays 0 when the hook answers false without throwing, so the error then carries 0 instead of
  // an exception's code.
  OSStatus code = 0;
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kFuncIDKey, CfNumber::fromInt64(funcID_));
    mine->setObject(kFuncTitleKey, funcTitle_ ? funcTitle_ : CfString::fromUTF8(""));
    if (prepareProjectRestoreSelf(*mine)) {
      dict.setObject(kClassName, mine);
      return true;
    }
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError("prepareProjectRestore", code);
  }
  xundostate::fail(error, code, "XBatchProcessorFuncPrms - Unknown Error");
  return false;
}

bool XBatchProcessorFuncPrms::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    if (!mine) {
      ReportError("projectRestore", kCXErrIErr);
      return false;
    }
    // The ID stays the class's own: the slot chose the class by it.
    xundostate::integer(*mine, kFuncIDKey);
    Ref<CfString> title = xundostate::text(*mine, kFuncTitleKey);
    // The hook runs before the title is stored, so a refused entry leaves the old title in place.
    if (!projectRestoreSelf(*mine)) return false;
    if (title) funcTitle_ = title;
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// Needs lo <= hi, as std::clamp does. With a range of 0 to 10, a stored 12 gives 10 and -3 gives
// 0. The current value is returned as it is, without clamping.
double XBatchProcessorFuncPrms::readReal(const CfDictionary& d, std::string_view key, double lo, double hi,
                                         double current) {
  if (!d.objectForKey(key)) return current;
  return std::clamp(xundostate::real(d, key), lo, hi);
}

// Only an upper limit is needed, as the type cannot go below zero: with hi at 100, a stored 250
// gives 100.
uint64_t XBatchProcessorFuncPrms::readUnsigned(const CfDictionary& d, std::string_view key, uint64_t hi,
                                               uint64_t current) {
  if (!d.objectForKey(key)) return current;
  return std::min(xundostate::uinteger64(d, key), hi);
}

// Applies no range, so a caller that needs one has to limit the result itself.
int64_t XBatchProcessorFuncPrms::readSigned(const CfDictionary& d, std::string_view key, int64_t current) {
  return d.objectForKey(key) ? xundostate::integer(d, key) : current;
}

// Only the low 8 bits count: 256 reads as false, while 257 and -1 read as true.
bool XBatchProcessorFuncPrms::readFlag(const CfDictionary& d, std::string_view key, bool current) {
  // Written as 0 or 1; read as the low byte of the integer.
  return d.objectForKey(key) ? (xundostate::integer(d, key) & 0xFF) != 0 : current;
}

// The base has no keys beyond ID and title. An override that answers false keeps the whole entry
// out of the slot's dictionary.
bool XBatchProcessorFuncPrms::prepareProjectRestoreSelf(CfDictionary&) { return true; }
bool XBatchProcessorFuncPrms::projectRestoreSelf(const CfDictionary&) { return true; }
