// The player's menu and key actions: each picks the range or argument of one
// editing, processing, export or hand-off operation and calls it; the
// operation records the undo step. Also the actions that are more than a
// call: the channel-count conversions, the new files made from the markers,
// regions and channels, and the file commands of the documents list.
// Main thread only.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// The format of the temporary file that a channel conversion writes and of the new files made from
// markers, regions and channels. The four types below are only passed to exports.
constexpr uint32_t kCAFType = kXPhysicalAudioFileCAFType;
// These are four-character codes packed into 32 bits with the first character in the highest byte:
// 0x41494646 reads 41 'A', 49 'I', 46 'F', 46 'F'.
constexpr uint32_t kMP3Type = 0x4D504733u;   // 'MPG3'
constexpr uint32_t kFLACType = 0x666C6163u;  // 'flac'
constexpr uint32_t kAIFFType = 0x41494646u;  // 'AIFF'
constexpr uint32_t kWAVEType = 0x57415645u;  // 'WAVE'
// The selector that openAudioFileIntoEditor() passes to the documents list along with the player
// itself as the sender.
constexpr int64_t kOpenIntoEditorSelectorID = XAudioFilePlayerProjectLink::kOpenAlsoIntoAudioEditor;

// Kept as plain text and passed through localized() only when the alert is shown, in
// endNewFilesWalk().
constexpr const char kWalkFailedText[] = "Sorry, an error happened. It was not possible to complete the operation";

std::string localized(const char* text) { return LocalizedString({}, text, ""); }
// A null string becomes an empty one, so a marker or region without a name reaches
// newProjectFileOfRange() as "" and ends up as "Untitled".
std::string utf8(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// Null when nothing is selected. Callers in the table test isThereAudioSelection() first, because
// a null range has a meaning of its own: detectBPM(nullptr), for one, takes the whole file, so a
// "use selection" action without the test would quietly work on everything. The operation receives
// a copy, not the player's own selection object.
Ref<XAudioSelection> selectionCopy(const XAudioFilePlayer& p) {
  return p.isThereAudioSelection() ? p.audioSelection()->copy() : Ref<XAudioSelection>();
}

// The arguments are channel, start and length, not start and end; channel -1 takes all channels.
// It doesn't look at whether the loop is on, so each caller checks isAudioLoopOn() first.
Ref<XAudioSelection> loopRange(const XAudioFilePlayer& p) {
  return makeRef<XAudioSelection>(-1, p.audioLoopStart(), p.audioLoopLength());
}

using P = XAudioFilePlayer;
using Action = void (*)(P&, const CfRef&);

// Built on the first call and shared from then on. The keys are string_views that own no text, so
// each one must be a string literal or something else that lives as long as the program. The
// lambdas can't capture anything, since Action is a plain function pointer: whatever an entry
// needs must come from the player or the sender.
const std::map<std::string_view, Action>& actionTable() {
  // A key must match the incoming action name exactly, with its trailing colon if it has one:
  // "toggleLoopWindow" is listed without it. Entries that need a selection or a loop do nothing
  // when there is none. Entries that use audioSelectionToProcess() leave the choice of range to
  // the player. The small integers given to cutEditor() and fxEditor() pick which editor opens, so
  // they must stay in step with those methods. Status codes returned by the actions are dropped
  // here, so an action that wants the user to see a failure must show it itself.
  static const std::map<std::string_view, Action> table = {
      // Editing
      {"cutSelection:", [](P& p, const CfRef&) { if (p.isThereAudioSelection()) p.cut(selectionCopy(p).get()); }},
      {"cutBeforePlaybackCursor:", [](P& p, const CfRef& s) { p.cutBeforePlaybackCursor(s); }},
      {"cutAfterPlaybackCursor:", [](P& p, const CfRef& s) { p.cutAfterPlaybackCursor(s); }},
      {"cutBeforeSelectionStart:", [](P& p, const CfRef& s) { p.cutBeforeSelectionStart(s); }},
      {"cutAfterSelectionEnd:", [](P& p, const CfRef& s) { p.cutAfterSelectionEnd(s); }},
      {"cutBeforeLoopStart:", [](P& p, const CfRef& s) { p.cutBeforeLoopStart(s); }},
      {"cutAfterLoopEnd:", [](P& p, const CfRef& s) { p.cutAfterLoopEnd(s); }},
      {"copyIntoClipboard:", [](P& p, const CfRef& s) { p.copyIntoClipboard(s); }},
      {"copyLeftToRightChannel:", [](P& p, const CfRef& s) { p.copyLeftToRightChannel(s); }},
      {"copyRightToLeftChannel:", [](P& p, const CfRef& s) { p.copyRightToLeftChannel(s); }},
      {"swapLRChannels:", [](P& p, const CfRef&) { p.swapLRChannels(p.audioSelectionToProcess().get()); }},
      {"paste:", [](P& p, const CfRef& s) { p.paste(s); }},
      {"replace:", [](P& p, const CfRef& s) { p.replace(s); }},
      {"appendClipboard:", [](P& p, const CfRef& s) { p.appendClipboard(s); }},
      {"mixClipboard:", [](P& p, const CfRef& s) { p.mixClipboard(s); }},
      {"silenceSelection:", [](P& p, const CfRef&) { p.silence(p.audioSelectionToProcess().get()); }},
      {"repeatSelection:", [](P& p, const CfRef&) { p.repeat(p.audioSelectionToProcess().get()); }},
      {"trimSelection:", [](P& p, const CfRef&) { p.trim(p.audioSelectionToProcess().get()); }},
      {"trimLoop:", [](P& p, const CfRef&) { if (p.isAudioLoopOn()) p.trim(loopRange(p).get()); }},
      {"regionFromFile:", [](P& p, const CfRef& s) { p.regionFromFile(s); }},
      {"rebuildGraphicOverview:", [](P& p, const CfRef&) { p.rebuildGraphicOverview(); }},
      {"saveEdits:", [](P& p, const CfRef& s) { p.saveEdits(s); }},
      {"stereoToMono:", [](P& p, const CfRef& s) { p.stereoToMono(s); }},
      {"monoToStereo:", [](P& p, const CfRef& s) { p.monoToStereo(s); }},
      {"toggleLoopWindow", [](P& p, const CfRef&) { p.toggleLoopWindow(); }},
      // Processing and editors
      {"normalize:", [](P& p, const CfRef&) { p.normalizeTo(p.audioSelectionToProcess().get(), 1.0); }},
      {"normalizeTo:", [](P& p, const CfRef&) { p.normalizeTo(); }},
      {"applyGain:", [](P& p, const CfRef&) { p.changeGainEditor(); }},
      {"fadeIn:", [](P& p, const CfRef& s) { p.fadeIn(s); }},
      {"fadeOut:", [](P& p, const CfRef& s) { p.fadeOut(s); }},
      {"fadeInOutEditor:", [](P& p, const CfRef&) { p.fadeInOutEditor(); }},
      {"fadeOutInEditor:", [](P& p, const CfRef&) { p.silenceEditor(); }},
      {"findPeakAndRMS:", [](P& p, const CfRef&) { p.findPeakAndRMS(); }},
      {"loopByBPM:", [](P& p, const CfRef&) { p.loopByBPM(); }},
      {"speedPitchChange:", [](P& p, const CfRef&) { p.speedPitchChange(); }},
      {"pitchShifting:", [](P& p, const CfRef&) { p.pitchShifting(); }},
      {"timeStretching:", [](P& p, const CfRef&) { p.timeStretching(); }},
      {"adjustSpeedByRPM:", [](P& p, const CfRef&) { p.adjustSpeedByRPM(); }},
      {"resample:", [](P& p, const CfRef&) { p.resample(); }},
      {"duplicateAudioFile:", [](P& p, const CfRef&) { p.duplicateAudioFile(); }},
      {"analizeAndRepair:", [](P& p, const CfRef&) { p.analizeAndRepair(); }},
      {"repairSelection:", [](P& p, const CfRef&) { p.repair(); }},
      {"xFadeLoop:", [](P& p, const CfRef&) { p.xFadeLoopEditor(); }},
      {"detectBPMUseAll:", [](P& p, const CfRef&) { p.detectBPM(nullptr); }},
      {"detectBPMUseSelection:",
       [](P& p, const CfRef&) { if (p.isThereAudioSelection()) p.detectBPM(selectionCopy(p).get()); }},
      {"detectBPMUseLoop:", [](P& p, const CfRef&) { if (p.isAudioLoopOn()) p.detectBPM(loopRange(p).get()); }},
      {"cutEditorCut:", [](P& p, const CfRef&) { p.cutEditor(0); }},
      {"cutEditorInsert:", [](P& p, const CfRef&) { p.cutEditor(1); }},
      {"cutEditorReplace:", [](P& p, const CfRef&) { p.cutEditor(2); }},
      {"parametricEQ:", [](P& p, const CfRef&) { p.fxEditor(1); }},
      {"graphicalEQ:", [](P& p, const CfRef&) { p.fxEditor(2); }},
      {"resonatFilter:", [](P& p, const CfRef&) { p.fxEditor(3); }},
      {"gainerPhaseInverter:", [](P& p, const CfRef&) { p.fxEditor(4); }},
      {"chorus:", [](P& p, const CfRef&) { p.fxEditor(5); }},
      {"stereoizer:", [](P& p, const CfRef&) { p.fxEditor(6); }},
      {"delay:", [](P& p, const CfRef&) { p.fxEditor(7); }},
      {"dualDelay:", [](P& p, const CfRef&) { p.fxEditor(8); }},
      {"multiTapDelay:", [](P& p, const CfRef&) { p.fxEditor(9); }},
      {"reverb1:", [](P& p, const CfRef&) { p.fxEditor(10); }},
      {"reverb2:", [](P& p, const CfRef&) { p.fxEditor(11); }},
      {"midiSDSTransmitAll:", [](P& p, const CfRef&) { p.midiSDSTransmitAll(); }},
      {"midiSDSTransmitSelection:", [](P& p, const CfRef&) { p.midiSDSTransmitSelection(); }},
      {"revert:", [](P& p, const CfRef&) { p.revert(); }},
      // Hand-offs
      {"audioFileToAudioCD:", [](P& p, const CfRef&) { p.audioFileToAudioCDLayout(nullptr); }},
      {"selectionToAudioCD:",
       [](P& p, const CfRef&) { if (p.isThereAudioSelection()) p.audioFileToAudioCDLayout(selectionCopy(p).get()); }},
      {"audioFileToBProcessor:", [](P& p, const CfRef&) { p.audioFileToBatchProcessor(nullptr); }},
      {"selectionToBProcessor:",
       [](P& p, const CfRef&) { if (p.isThereAudioSelection()) p.audioFileToBatchProcessor(selectionCopy(p).get()); }},
      {"genericMarkersListToAudioCD:", [](P& p, const CfRef&) { p.audioFileMarkersToAudioCDLayout(); }},
      {"genericMarkersListToBatchProcessor:", [](P& p, const CfRef&) { p.audioFileMarkersToBatchProcessor(); }},
      {"regionsListToAudioCD:", [](P& p, const CfRef&) { p.audioFileRegionsToAudioCDLayout(); }},
      {"regionsListToBatchProcessor:", [](P& p, const CfRef&) { p.audioFileRegionsToBatchProcessor(); }},
      {"showOnTheFinder:", [](P& p, const CfRef& s) { p.showOnTheFinder(s); }},
      {"revertToSourceAudioFile:", [](P& p, const CfRef& s) { p.revertToSourceAudioFile(s); }},
      {"openAudioFileIntoEditor:", [](P& p, const CfRef& s) { p.openAudioFileIntoEditor(s); }},
      {"newAudioFileIntoEditor:", [](P& p, const CfRef& s) { p.newAudioFileIntoEditor(s); }},
      // Exports
      {"exportAudioFile:", [](P& p, const CfRef& s) { p.exportProcessFxSends(s, false, 0); }},
      {"exportAudioFileAsMp3:", [](P& p, const CfRef& s) { p.exportAudioFileAsMp3(s); }},
      {"exportAudioFileAsAIFF:", [](P& p, const CfRef& s) { p.exportProcessFxSends(s, false, kAIFFType); }},
      {"exportAudioFileAsWAVE:", [](P& p, const CfRef& s) { p.exportProcessFxSends(s, false, kWAVEType); }},
      {"exportAudioFileAsFLAC:", [](P& p, const CfRef& s) { p.exportAudioFileAsFLAC(s); }},
      {"exportAudioFileAsLR:", [](P& p, const CfRef&) { p.exportAsLR(true, 0); }},
      {"exportAudioFileForITunesPlus:", [](P& p, const CfRef& s) { p.exportForITunesPlus(s); }},
      {"exportSelectionAsITunesPlus:", [](P& p, const CfRef& s) { p.exportForITunesPlus(s); }},
      {"exportSelectionAs:", [](P& p, const CfRef& s) { p.exportSelectionAs(s); }},
      {"exportLoopAs:", [](P& p, const CfRef& s) { p.exportLoopAs(s); }},
      {"exportMarkersListToAudioFiles:", [](P& p, const CfRef&) { p.exportMarkersListToAudioFiles(); }},
      {"exportRegionsListToAudioFiles:", [](P& p, const CfRef&) { p.exportRegionsListToAudioFiles(); }},
      {"exportAndReplaceSourceAudioFile:", [](P& p, const CfRef&) { p.exportAndReplaceSourceAudioFile(); }},
      {"exportAndReplaceAudioFile:", [](P& p, const CfRef&) { p.exportAndReplaceAudioFile(); }},
      // New files
      {"audioFileFromLoop:", [](P& p, const CfRef& s) { p.audioFileFromLoop(s); }},
      {"audioFileFromSelection:", [](P& p, const CfRef& s) { p.audioFileFromSelection(s); }},
      {"regionsToAudioFiles:", [](P& p, const CfRef& s) { p.regionsToAudioFiles(s); }},
      {"markersToAudioFiles:", [](P& p, const CfRef& s) { p.markersToAudioFiles(s); }},
      {"stereoChannelsToDualMonoAudioFiles:", [](P& p, const CfRef& s) { p.stereoChannelsToDualMonoAudioFiles(s); }},
  };
  return table;
}

}  // namespace

// False doesn't mean that performAction() will ignore the name, only that the name isn't in this
// table: the base class may still handle it.
bool XAudioFilePlayer::isPlayerAction(std::string_view action) {
  return actionTable().find(action) != actionTable().end();
}

void XAudioFilePlayer::performAction(std::string_view action, const CfRef& argument) {
  auto it = actionTable().find(action);
  // Names not in the table go to the base class. This happens before the try block, so an
  // exception thrown there is not caught here.
  if (it == actionTable().end()) return XAudioTransportUser::performAction(action, argument);
  // A CXException from an action stops here and is reported under the action's name, so it doesn't
  // travel up into the menu or key handling that called. Other exception types pass through.
  try {
    it->second(*this, argument);
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer " + std::string(action), e.GetCode());
  }
}

// ---------------------------------------------------------------------------
// Save

OSStatus XAudioFilePlayer::saveEdits(const CfRef&) {
  // Filled in by saveChanges() on failure. It may stay null or carry no code or text, so the lines
  // below test each part before using it.
  Ref<XError> error;
  if (saveChanges(&error)) return 0;
  // A failed save must never return 0, which callers read as success, so an error that is missing
  // or has code 0 is turned into kCXErrIErr.
  const OSStatus code = error && error->code() ? error->code() : kCXErrIErr;
  // The error's own description is shown when it has one; the general sentence is only the
  // fallback.
  const std::string text = error && !error->localizedDescription().empty()
                               ? error->localizedDescription()
                               : localized("ERROR: It was not possible to save the audio file.");
  showAlert(text, code, localized("Use the export functions to save your edits."), nullptr);
  return code;
}

// ---------------------------------------------------------------------------
// Channel count

OSStatus XAudioFilePlayer::stereoToMono(const CfRef&) {
  // Only exactly two channels qualify. A mono or a six-channel file is left as it is, and the call
  // still counts as success, with no alert and no undo step.
  if (audioFileNumOfChannels() != 2) return 0;
  return convertNumOfChannels(1, "StereoToMono");
}

OSStatus XAudioFilePlayer::monoToStereo(const CfRef&) {
  // The same rule the other way: a file that isn't mono is left alone and 0 is returned.
  if (audioFileNumOfChannels() != 1) return 0;
  return convertNumOfChannels(2, "monoToStereo");
}

// Converts by a round trip through a temporary file: the current audio is exported with the new
// channel count, the result is opened again as a source, and replace() puts it in place of the
// edited audio. Any step that fails throws, and the catch reports it and returns its code. The
// callers check the current channel count; this method doesn't.
OSStatus XAudioFilePlayer::convertNumOfChannels(uint32_t channels, const char* undoName) {
  Ref<CfURL> written;
  try {
    doStop(false);
    // Playback is stopped first, and the undo step is taken while the file still has its old
    // channel count. Moving this below replace() would record the state after the change.
    setupUndo(localizedUndoName(undoName), editUndoUserData(true).get());
    // With no file open, physical stays null and ThrowIfNil leads to the catch, so the caller gets
    // an error code and nothing is written.
    Ref<XPhysicalAudioFile> physical = audioFile_ ? audioFile_->physicalFile() : Ref<XPhysicalAudioFile>();
    ThrowIfNil(physical.get());
    Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
    AudioStreamBasicDescription asbd{};
    // A depth of -32 asks for 32-bit float samples and 24 for 24-bit ones. The 24 also applies
    // when there is no framework manager to ask.
    XFileUtilities::fillASBD(kCAFType, channels, uint32_t(sampleRate()), m && m->tempAudioFilesUse32Floats() ? -32 : 24,
                             &asbd);
    // The temporary file takes its name from the open file, without the extension.
    const std::string name = XFileUtilities::fileNameDeletingExtension(audioFileURL().get());
    Ref<XExtAFPhysicalFile> temp = XAudioFileFactory::newTempExtAFPhysicalFile(kCAFType, &asbd, name);
    ThrowIfNil(temp.get());
    temp->adoptAsTemporaryFile();
    // The URL is fetched before dispose(), because it is the only link to the written file that
    // the reader below can use.
    written = temp->sourceFileURL();
    // The export mixes or spreads the channels into the new count.
    const OSStatus s = physical->exportToAudioFile(temp.get(), nullptr);
    // Disposed before the status is checked, so the writer is let go after a failed export too,
    // and before the same file is opened for reading.
    temp->dispose();
    ThrowIf(s != 0, s);
    Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(written.get(), 1);
    ThrowIfNil(reader.get());
    Ref<XAudioFile> source = makeRef<XAudioFile>(reader);
    const OSStatus r = replace(nullptr, source.get(), false);
    ThrowIf(r != 0, r);
    // The new count is set only once replace() has succeeded. A failure earlier leaves the old
    // count in place, still matching the audio.
    audioFile_->setNumOfChannels(channels);
    // Comes last, so that whoever is notified finds both the new audio and the new channel count.
    notifyEditingDone();
    return 0;
  } catch (const CXException& e) {
    ReportError(std::string("XAudioFilePlayer ") + undoName, e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// New files of the markers, regions and channels

bool XAudioFilePlayer::newProjectFileOfRange(const XAudioSelection& range, const std::string& name) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<XPhysicalAudioFile> physical = audioFile_ ? audioFile_->physicalFile() : Ref<XPhysicalAudioFile>();
  // Without a documents list or an open physical file there is nowhere to write or nothing to
  // read. That counts as a failure, so the walk ends with its alert.
  if (!list || !physical) return false;
  // Names come from the file's markers and regions: never a path.
  std::string safe = XFileUtilities::safeFileName(name);
  // Covers both a name that was empty to begin with and one of which safeFileName() left nothing.
  if (safe.empty()) safe = "Untitled";
  // kLoadNowhere is passed because a walk can make many files, and none of them should take the
  // place of the one being edited.
  Ref<CfURL> url = list->audioFileFromSelection(*this, physical.get(), kCAFType, safe, &range,
                                                XAudioFilePlayerProjectLink::kLoadNowhere, true);
  return static_cast<bool>(url);
}

// Both kinds of walk end here, so a failure gives one alert for the whole walk, not one per file.
// Files written before the failure are not removed.
OSStatus XAudioFilePlayer::endNewFilesWalk(bool failed) {
  if (!failed) return 0;
  showAlert(localized(kWalkFailedText), kCXErrIErr, nullptr);
  return kCXErrIErr;
}

// Writes one file per region in list order. It has its own loop without the shared progress,
// unlike the marker and channel commands, which go through newFilesWalk().
OSStatus XAudioFilePlayer::regionsToAudioFiles(const CfRef&) {
  try {
    Ref<CfArray> regions = audioFileRegionsList();
    // No file or no regions is not an error: the command returns 0 without an alert and without
    // stopping playback.
    if (!audioFile_ || !regions || numOfAudioFileRegions() == 0) return 0;
    doStop(false);
    bool failed = false;
    for (size_t i = 0; i < regions->count() && !failed; ++i) {
      auto* region = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
      // An object that isn't a region is passed over and doesn't count as a failure.
      if (!region) continue;
      // Regions may overlap or leave gaps, since each range comes from the region's own start and
      // length, over all channels.
      Ref<XAudioSelection> range = makeRef<XAudioSelection>(-1, region->start(), region->length());
      failed = !newProjectFileOfRange(*range, utf8(region->regionName()));
    }
    return endNewFilesWalk(failed);
  } catch (const CXException& e) {
    // An exception is reported and its code returned, but the walk's alert is not shown on this
    // path.
    ReportError("XAudioFilePlayer regionsToAudioFiles", e.GetCode());
    return e.GetCode();
  }
}

// Under the shared progress, not cancellable; each step answers whether its
// file was written, and the first failure ends the walk.
OSStatus XAudioFilePlayer::newFilesWalk(int64_t count, const char* countText,
                                        const std::function<bool(int64_t)>& step) {
  // Fetched outside the try block so that progressEnd() below can be reached both after a normal
  // end and after a CXException.
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool failed = false;
  try {
    doStop(false);
    progress->progressSet(count, localized("Exporting..."), localized(countText), false);
    progress->progressStart();
    for (int64_t i = 0; i < count && !failed; ++i) {
      // A step returns true for "go on", which includes having had nothing to write. The first
      // false ends the loop.
      failed = !step(i);
      // The index starts at 0 and the progress counts finished steps, so with 4 files the last
      // update is 4.
      progress->progressUpdate(i + 1);
    }
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer newFilesWalk", e.GetCode());
    // An exception is treated like a failed step, so the user gets the same alert and the caller
    // the same code, kCXErrIErr.
    failed = true;
  }
  // The progress is closed before endNewFilesWalk() may open its alert, so the two aren't up
  // together.
  progress->progressEnd();
  return endNewFilesWalk(failed);
}

// With markers at 0, 1000, 1000 and 5000 in a file of 8000 frames, this writes 0 to 1000, 1000 to
// 5000 and 5000 to 8000; the second marker gives nothing. Audio before the first marker goes into
// no file.
OSStatus XAudioFilePlayer::markersToAudioFiles(const CfRef&) {
  const int64_t count = numOfGenericMarkers();
  if (!audioFile_ || count == 0) return 0;
  const uint64_t n = numOfFrames();
  // From each marker to the next, the last to the end of the file; equal
  // positions give no file.
  return newFilesWalk(count, "Files to export:", [this, count, n](int64_t i) {
    // Markers must be taken in sorted order. In the order they were added, the next one could lie
    // earlier, and its range would be skipped below as empty.
    Ref<XAudioMarker> marker = genericMarkerBySortedIndex(i);
    Ref<XAudioMarker> next = i + 1 < count ? genericMarkerBySortedIndex(i + 1) : Ref<XAudioMarker>();
    // Unlike a foreign object in the region list, a marker that can't be fetched ends the walk as
    // a failure.
    if (!marker) return false;
    const uint64_t from = marker->position(), to = next ? next->position() : n;
    // An empty range returns true, so the walk goes on. The test also covers a last marker at or
    // past the end of the file, and it comes first so that no selection is built with its end
    // before its start.
    return to <= from ||
           newProjectFileOfRange(*XAudioSelection::initStartEnd(-1, from, to), utf8(marker->markerName()));
  });
}

// Despite the name, it handles any file with two or more channels and writes one file per channel.
OSStatus XAudioFilePlayer::stereoChannelsToDualMonoAudioFiles(const CfRef&) {
  const uint32_t channels = audioFileNumOfChannels();
  // A mono file has nothing to split, so the command returns 0 without doing anything.
  if (!audioFile_ || channels < 2) return 0;
  const std::string base = utf8(audioFileProjectName());
  const uint64_t n = audioFileNumOfFrames();
  return newFilesWalk(channels, "Channels to export:", [this, channels, base, n](int64_t i) {
    char name[512];
    // Two channels named "Take" give "Take - L" and "Take - R". With six, the names run from "Take
    // - 1" to "Take - 6", one above the zero-based channel index.
    if (channels == 2)
      std::snprintf(name, sizeof name, i == 0 ? "%s - L" : "%s - R", base.c_str());
    else
      std::snprintf(name, sizeof name, "%s - %ld", base.c_str(), long(i + 1));
    // Here the first argument is a real channel index, so the range covers the full length of that
    // one channel; the other commands pass -1 for all of them.
    return newProjectFileOfRange(*makeRef<XAudioSelection>(int32_t(i), 0, n), name);
  });
}

// ---------------------------------------------------------------------------
// Exports in a named form

OSStatus XAudioFilePlayer::exportAudioFileAsMp3(const CfRef& sender) {
  // Differs from the plain export only in the type code: "exportAudioFile:" passes 0, which names
  // no format.
  return exportProcessFxSends(sender, false, kMP3Type);
}

OSStatus XAudioFilePlayer::exportAudioFileAsFLAC(const CfRef& sender) {
  return exportProcessFxSends(sender, false, kFLACType);
}

// ---------------------------------------------------------------------------
// The documents list's file commands

OSStatus XAudioFilePlayer::openAudioFileIntoEditor(const CfRef&) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  // Without a documents list the command returns an error code but shows nothing.
  if (!list) return kCXErrNilP;
  list->openAudioFile(*this, CfRef::retain(this), kOpenIntoEditorSelectorID);
  return 0;
}

OSStatus XAudioFilePlayer::newAudioFileIntoEditor(const CfRef&) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return kCXErrNilP;
  Ref<CfURL> url = list->newAudioFile(*this);
  // newAudioFile() may give no URL. Then there is nothing to load, and the command still returns
  // 0.
  if (url) list->loadAudioFileIntoAudioEditor(*this, url.get());
  return 0;
}

OSStatus XAudioFilePlayer::revertToSourceAudioFile(const CfRef&) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<CfURL> url = audioFileURL();
  // The conditions run left to right, so reloadSourceAudioFile() is called only with a list and a
  // URL. A missing list, a missing URL and a failed reload all give the same kCXErrIErr.
  return list && url && list->reloadSourceAudioFile(*this, url.get()) ? 0 : kCXErrIErr;
}
