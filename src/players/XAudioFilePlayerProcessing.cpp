// The processing primitives of the editor: a selection goes through one
// offline processor function into a temporary file, which then replaces the
// selection with one undo step. Main thread only, synchronous, no locks.
#include <algorithm>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "dsp/XEnvelopeStage.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

// Takes the player's own sample rate, so the processed frames can stand in for the selected ones
// one for one.
Ref<XPhysicalAudioFile> XAudioFilePlayer::prepareAudioFileForProcessing() {
  return prepareAudioFileForProcessing(sampleRate());
}

// Makes an empty temporary CAF file with the channel count of the player's file. The result may be
// null: a failed creation is passed on as it is, and runProcessingPrimitive() turns it into
// kCXErrNilP.
Ref<XPhysicalAudioFile> XAudioFilePlayer::prepareAudioFileForProcessing(double rate) {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  // Without a framework manager the choice falls to the 24 format, just as when the float setting
  // is off.
  const bool floats = m && m->tempAudioFilesUse32Floats();
  AudioStreamBasicDescription asbd{};
  // The value -32 asks for 32-bit floats and 24 for the other sample format. The rate is cut to a
  // whole number on the way, so 44100.5 would become 44100.
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, audioFileNumOfChannels(), uint32_t(rate), floats ? -32 : 24,
                           &asbd);
  Ref<XExtAFPhysicalFile> temp = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
  // The processed audio lives on while the file or an undo step uses it.
  if (temp) temp->adoptAsTemporaryFile();
  return temp;
}

// Shared path of the processing commands: it opens an undo step, lets the step function write the
// processed selection into a temporary file, checks the length of the result and only then calls
// replace(). Failures inside travel as CXException to the one catch block, which turns them back
// into a code. The flag undoBeforeTempFile sets whether the undo step is opened before or after
// the temporary file is made.
OSStatus XAudioFilePlayer::runProcessingPrimitive(const XAudioSelection* selection, const char* undoName,
                                                  const char* reportName, bool undoBeforeTempFile,
                                                  const ProcessorStep& step) {
  // This exit comes before the try block, so it neither reports an error nor calls
  // notifyEditingDone().
  if (!editableAudioFile()) return kCXErrIErr;
  OSStatus code = 0;
  try {
    if (undoBeforeTempFile) setupUndo(localizedUndoName(undoName), editUndoUserData(true).get());
    // The step and replace() work on a copy, so both use the same range even if the caller's
    // selection changes meanwhile. A null selection means the whole file, from frame 0 to
    // numOfFrames().
    Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
    // Read before anything is edited, so that replace() learns whether a selection existed when
    // the command started.
    const bool hadSelection = isThereAudioSelection();
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
    ThrowIf(!temp, kCXErrNilP);
    if (!undoBeforeTempFile) setupUndo(localizedUndoName(undoName), editUndoUserData(true).get());
    // The step only reads the audio file and fills the temporary one, so an error code here ends
    // the command before replace() is reached.
    code = step(audioFile_.get(), temp.get(), s.get());
    ThrowIf(code != 0, code);
    // A source that ended early leaves a shorter result, which would cut
    // the user's audio: nothing is put in place then.
    const uint64_t n = numOfFrames();
    // Both ends are limited to the file length, because frames past the end cannot be read. In a
    // file of 1000 frames, a selection from 900 to 1200 gives start 900 and expected 100; one from
    // 1500 to 1600 gives 1000 and 0.
    const uint64_t start = std::min(s->start(), n);
    const uint64_t expected = std::min(s->end(), n) - start;
    // The match must be exact: with 100 frames expected, a result of 90 or of 110 is refused
    // alike.
    ThrowIf(temp->numOfFrames() != expected, kCXErrEOF);
    Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
    code = replace(s.get(), result.get(), hadSelection);
    ThrowIf(code != 0, code);
  } catch (const CXException& e) {
    // A cancel by the user is returned to the caller like an error but is not reported, since it
    // is no failure.
    code = e.GetCode();
    if (code != 0 && code != kCXErrUserCanceled) ReportError(reportName, code);
  }
  // Reached after success and after a caught failure alike, so an edit that was begun is also
  // ended when nothing was replaced.
  notifyEditingDone();
  return code;
}

// Passes false for undoBeforeTempFile, so the undo step is opened only once the temporary file
// exists. The peak is captured by value and handed to the processor unchanged.
OSStatus XAudioFilePlayer::normalizeTo(const XAudioSelection* selection, double newPeak) {
  return runProcessingPrimitive(selection, "Normalize", "normalizeTo", false,
                                [newPeak](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return XAudioFileProcessor::normalizeTo(in, out, s, newPeak);
                                });
}

OSStatus XAudioFilePlayer::swapLRChannels(const XAudioSelection* selection) {
  return runProcessingPrimitive(selection, "Swap L&R Channels", "swapLRChannels", true,
                                [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return XAudioFileProcessor::swapLRChannels(in, out, s);
                                });
}

OSStatus XAudioFilePlayer::copyChannel(const XAudioSelection* selection, int64_t sourceChannelID,
                                       int64_t destChannelID) {
  // Tested here as well as in runProcessingPrimitive(), so that a player without an editable file
  // answers with the error and shows no alert about channels.
  if (!editableAudioFile()) return kCXErrIErr;
  // Channel IDs count from 0, so the larger of the two must stay below the channel count. In a
  // stereo file, copying 0 to 1 passes (1 < 2), while 0 to 2 is refused.
  if (std::max(sourceChannelID, destChannelID) >= int64_t(audioFileNumOfChannels())) {
    showAlert(LocalizedString({}, "Sorry, this audio file had not enough channels to complete the operation", ""), 0,
              nullptr);
    ReportError("copyChannel", kCXErrIErr);
    // The shared path is not entered on this branch, so the end of the command is announced here.
    notifyEditingDone();
    return kCXErrIErr;
  }
  return runProcessingPrimitive(selection, "Copy Channel", "copyChannel", true,
                                [=](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return XAudioFileProcessor::copyChannel(in, out, s, sourceChannelID, destChannelID);
                                });
}

OSStatus XAudioFilePlayer::reverse(const XAudioSelection* selection) {
  return runProcessingPrimitive(selection, "Reverse", "reverse", true,
                                [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return XAudioFileProcessor::reverse(in, out, s);
                                });
}

OSStatus XAudioFilePlayer::invert(const XAudioSelection* selection) {
  return runProcessingPrimitive(selection, "Invert", "invert", true,
                                [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return XAudioFileProcessor::invert(in, out, s);
                                });
}

// The result code is dropped; a failure shows only through the report made in
// runProcessingPrimitive().
void XAudioFilePlayer::removeDC(const XAudioSelection* selection) {
  (void)runProcessingPrimitive(selection, "Remove DC", "removeDC", true,
                               [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                 return XAudioFileProcessor::removeDC(in, out, s);
                               });
}

namespace {

// A linear gain over exactly the selected frames.
OSStatus fadeSelection(XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s, float from, float to) {
  // The stage is anchored at the selection's first frame, not at 0. For frames 1000 to 1500 it
  // starts at 1000 and lasts 500 frames.
  Ref<XEnvelopeStage> stage = makeRef<XEnvelopeStage>(from, to, s->start());
  stage->setStageLength(int64_t(s->length()));
  return XAudioFileProcessor::fade(in, out, s, stage.get());
}

}  // namespace

// The gain runs from 0 to 1 across the selection; fadeOutSelection() uses the same ramp with the
// ends swapped.
OSStatus XAudioFilePlayer::fadeInSelection(const XAudioSelection* selection) {
  return runProcessingPrimitive(selection, "FadeIn", "FadeInSelection", true,
                                [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return fadeSelection(in, out, s, 0.0f, 1.0f);
                                });
}

OSStatus XAudioFilePlayer::fadeOutSelection(const XAudioSelection* selection) {
  return runProcessingPrimitive(selection, "FadeOut", "fadeOutSelection", true,
                                [](XAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* s) {
                                  return fadeSelection(in, out, s, 1.0f, 0.0f);
                                });
}
