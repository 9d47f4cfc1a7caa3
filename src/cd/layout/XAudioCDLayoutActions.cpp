// The layout's transport on the disc's timeline (tracks, regions and
// markers), its keys, the enabling of its commands and the commands.
#include <algorithm>
#include <map>
#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/corefoundation/CfNumber.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListController.h"

namespace {

constexpr const char kEmpty[] = "Sorry, the AudioCD Layout is empty";
constexpr const char kEmptyExport[] = "Sorry, the AudioCD Layout is empty.";
constexpr const char kUnavailable[] = "Sorry, this command is not available yet";

using Command = void (XAudioCDLayout::*)();

// Exact match, trailing colon included: "importDDP" is listed without one and "importDDP:" would
// not match. The views in the braces live for the length of the call, which is as long as the
// search needs them.
bool in(std::string_view a, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), a) != names.end();
}

// The export commands: enabled always, so that an empty layout is told.
constexpr std::string_view kExports[] = {
    "audioCDExportAsAudioFile:",
    "audioCDExportAs44kHzAudioFile:",
    "audioCDExportAsMp3:",
    "audioCDExportAsDDP:",
    "audioCDExportAllCDTracks:",
    "audioCDExportAllCDTracksMp3:",
    "audioCDExportAllCDTracksITunesPlus:",
    "audioCDExportCurrCDTracks:",
    "audioCDExportCurrCDTracksMp3:",
    "audioCDExportCurrCDTracksITunesPlus:",
};

bool isExport(std::string_view a) {
  return std::find(std::begin(kExports), std::end(kExports), a) != std::end(kExports);
}

}  // namespace

// ---------------------------------------------------------------------------
// Transport on the disc

void XAudioCDLayout::setPlaybackPosition(uint64_t position) {
  // The base class moves the position first, because the track lookup below reads
  // currentPosition() and must see the new frame. Every move on the disc that ends here therefore
  // also moves the current region and track along with the playhead.
  XAudioTransportUser::setPlaybackPosition(position);
  // A restored state brings its own current region and track.
  if (restoringTransport_) return;
  setCurrentAudioCDRegionIndex(audioCDRegionIndexAtPlayback(), true);
  setCurrentCDTrackIndex(cdTrackIndexAtFrame(currentPosition()), true);
}

// Gives the nearest marker strictly before f, taking the later of the last track marker and the
// base class's answer. With track markers at 0, 1000 and 2000 and f = 2000, b ends at 1000, so
// repeated calls keep stepping back instead of sticking on the marker they stand on.
uint64_t XAudioCDLayout::prevMarkerPosition(uint64_t f, bool includePBCursor) const {
  uint64_t b = 0;
  for (const auto& m : cdTrackMarkersList()) {
    // Stopping at the first marker at or past f relies on the track marker list being in order of
    // position.
    if (m->position() >= f) break;
    b = m->position();
  }
  return std::max(b, XAudioTransportUser::prevMarkerPosition(f, true, includePBCursor));
}

uint64_t XAudioCDLayout::nextMarkerPosition(uint64_t f, bool includePBCursor) const {
  const uint64_t e = XAudioTransportUser::nextMarkerPosition(f, true, includePBCursor);
  uint64_t answer = e;
  // As in prevMarkerPosition, the list must be in order: the first track marker strictly after f
  // settles the search, and it wins only when it lies before the base class's answer.
  for (const auto& m : cdTrackMarkersList())
    if (m->position() > f) {
      answer = std::min(m->position(), e);
      break;
    }
  // A result of 0 cannot be a marker after f, so it is turned into the end of the disc.
  return answer == 0 ? numOfFrames() : answer;
}

// Turns an offset into a disc frame by kind: 2 counts from the start of the track under the
// playhead, 1 from the start of the first region found there, anything else is already absolute.
// With kind 2, a track starting at 441000 and o = 44100, the target is 485100. Without a track or
// region to count from, the target stays p and nothing moves.
void XAudioCDLayout::doGoTo(uint64_t o, int32_t kind) {
  const uint64_t p = currentPosition();
  uint64_t target = o;
  if (kind == 2) {
    Ref<XAudioCDTrack> t = cdTrackAtFrame(p);
    target = t ? t->cdTrackStart() + o : p;
  } else if (kind == 1) {
    std::vector<Ref<XAudioCDAudioRegion>> at = audioCDRegionsListAt(p);
    target = at.empty() ? p : at.front()->offset() + o;
  }
  // The single-argument overload does the move; it is skipped when the playhead is already at the
  // target.
  if (target != p) doGoTo(target);
}

// From the last track the jump goes to the end of the disc. With three tracks, index 1 leads to
// the start marker of index 2, and index 2 leads to audioCDLength(). A frame outside every track
// leaves the playhead alone.
void XAudioCDLayout::goToNextCDTrack(uint64_t frame) {
  const int64_t i = cdTrackIndexAtFrame(frame);
  if (i == kNone || i < 0) return;
  if (i + 1 < numOfCDTracks())
    doGoTo(cdTrackStartMarker(i + 1)->position());
  else
    doGoTo(audioCDLength());
  // Read back after the move, so the remembered start is where the playhead really is and not the
  // requested target. The other jumps below do the same, and the order of the two calls matters.
  setLastStartPlayPosition(currentPosition());
}

// The first press returns to the start of the current track and a second one soon after goes to
// the track before. "Soon" is measured in frames from the track start, not in time between
// presses. With allowDoubleClick false it stays with the current track.
void XAudioCDLayout::goToPrevCDTrack(uint64_t f, bool allowDoubleClick) {
  int64_t i = kNone;
  Ref<XAudioCDTrack> t = cdTrackAtFrame(f, &i);
  if (!t) {
    doGoTo(0);
  } else {
    // Half a second in frames, 22050 at a rate of 44100. For a track starting at 441000, f =
    // 450000 counts as early and steps to the previous track, while f = 470000 returns to 441000.
    // The first track has no predecessor, so i > 0 keeps the index from going below zero.
    const uint64_t half = uint64_t(0.5 * audioCDSampleRate());
    const bool early = f < t->cdTrackStart() + half;
    doGoTo(cdTrackStartMarker(allowDoubleClick && i > 0 && early ? i - 1 : i)->position());
  }
  setLastStartPlayPosition(currentPosition());
}

// Takes the first region in list order that starts after f, so the list has to be sorted by
// offset. With no such region the playhead goes to the end of the disc.
void XAudioCDLayout::doGoToNextAudioCDRegion(uint64_t f) {
  uint64_t target = numOfFrames();
  for (const auto& r : audioCDRegionsList())
    if (r->offset() > f) {
      target = r->offset();
      break;
    }
  doGoTo(target);
  setLastStartPlayPosition(currentPosition());
}

void XAudioCDLayout::doGoToPrevAudioCDRegion(uint64_t f) {
  uint64_t target = 0;
  // Looks through the whole list for the largest offset below f, so it does not depend on the
  // order. A playhead inside a region goes to that region's start; one exactly on a start goes to
  // an earlier region, or to 0 if there is none.
  for (const auto& r : audioCDRegionsList())
    if (r->offset() < f) target = std::max(target, r->offset());
  doGoTo(target);
  setLastStartPlayPosition(currentPosition());
}

void XAudioCDLayout::doGoToCurrentAudioCDRegion() {
  Ref<XAudioCDAudioRegion> r = currentAudioCDRegion();
  if (!r) return;
  doGoTo(r->offset());
  setLastStartPlayPosition(currentPosition());
}

// The index is zero-based: with five tracks 0 to 4 are accepted and 5 is ignored.
void XAudioCDLayout::doGoToCDTrackByIndex(uint64_t index) {
  if (index >= uint64_t(numOfCDTracks())) return;
  doGoTo(cdTrackStartMarker(int64_t(index))->position());
  setLastStartPlayPosition(currentPosition());
}

// ---------------------------------------------------------------------------
// Keys

bool XAudioCDLayout::doTransportKeyDown(const CfRef& sender, const XKeyEvent& event) {
  const std::string& t = event.charactersIgnoringModifiers;
  // The jump to the start is made here, but the key is still handed on to the base class, whose
  // answer is returned.
  if (t == "0") {
    doGoTo(0);
    return XAudioTransportUser::doTransportKeyDown(sender, event);
  }
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') {
    doGoToCDTrackByIndex(uint64_t(t[0] - '0'));
    return true;
  }
  return XAudioTransportUser::doTransportKeyDown(sender, event);
}

bool XAudioCDLayout::keyDown(const CfRef& sender, const XKeyEvent& event) {
  using K = XKeyboardUtilities;
  const uint64_t f = event.modifierFlags;
  const std::string& t = event.charactersIgnoringModifiers;
  // Command is left out of this mask because it is tested on its own, and flags outside the mask
  // are ignored. The table compares the result for equality, so Command-Shift-Option-E matches no
  // row.
  const uint64_t others = f & (K::kShiftKeyFlag | K::kControlKeyFlag | K::kOptionKeyFlag);
  if ((f & K::kCommandKeyFlag) && t.size() == 1) {
    const char c = t[0];
    // 8 is the backspace character and 127 the delete character; both count as the erase key.
    const bool erase = c == 8 || c == 127;
    struct Shortcut {
      uint64_t modifiers;
      char key;
      const char* action;
    };
    // Shift still shows in charactersIgnoringModifiers, which is why the Shift rows hold capitals
    // and the others small letters. A new row must follow this or it will never match.
    static const Shortcut shortcuts[] = {
        {0, 't', "splitAudioRegionAtPlayback:"},
        {0, 'r', "replaceAudioRegionButton:"},
        {0, 'd', "cdTrackSplitAtPlayback:"},
        {0, 'x', "cdTrackRemove:"},
        {0, 'e', "audioCDExportAsDDP:"},
        {0, 'p', "audioCDExportCueList:"},
        {K::kShiftKeyFlag, 'X', "cdTrackRemoveAll:"},
        {K::kShiftKeyFlag, 'E', "audioCDExportAllCDTracks:"},
        {K::kShiftKeyFlag, 'O', "audioCDImportAudioRegion:"},
        {K::kControlKeyFlag, 'e', "audioCDExportCurrCDTracks:"},
        {K::kOptionKeyFlag, 'e', "audioCDExportAsAudioFile:"},
    };
    if (erase && others == 0) return doKeyAction("remAudioRegionButton:");
    if (erase && others == K::kShiftKeyFlag) return doKeyAction("removeAllAudioRegions:");
    // Kept out of the table because this action takes no sender and goes through a different call.
    if (others == K::kOptionKeyFlag && c == 'o') return doKeyActionWithoutArguments("importDDP");
    for (const Shortcut& s : shortcuts)
      if (s.modifiers == others && s.key == c) return doKeyAction(s.action);
  }
  // Reached by keys without Command and by Command keys that matched nothing above.
  return XAudioTransportUser::keyDown(sender, event);
}

// ---------------------------------------------------------------------------
// Enabling and dispatch

bool XAudioCDLayout::isAudioCDLayoutAction(std::string_view a) {
  return isExport(a) || in(a, {"remAudioRegionButton:",
                               "replaceAudioRegionButton:",
                               "removeAudioRegionAtPlayback:",
                               "removeAllAudioRegions:",
                               "splitAudioRegionAtPlayback:",
                               "audioRegionNormalizeCurrent:",
                               "audioRegionNormalizeAll:",
                               "audioRegionNormalizeAudioCD:",
                               "audioRegionFadeInMode:",
                               "audioRegionFadeOutMode:",
                               "replaceAudioRegionWProjectFile:",
                               "cdTrackRemove:",
                               "cdTrackRemoveAll:",
                               "cdTrackSplitAtPlayback:",
                               "setAllCdTracksPauseLength:",
                               "playbackToNextAudioRegion:",
                               "playbackToPrevAudioRegion:",
                               "cursorToRegionShifter:",
                               "cursorToRegionCutter:",
                               "cursorToCDTrack:",
                               "editModeToEasy:",
                               "editModeToAdvanced:",
                               "audioCDImportAudioRegion:",
                               "audioCDExportCueList:",
                               "importDDP"});
}

bool XAudioCDLayout::validateAction(std::string_view a) const {
  // The commands that need content must be tested before isAudioCDLayoutAction, which knows them
  // too and would enable them on an empty disc.
  if (in(a, {"audioRegionNormalizeCurrent:", "audioRegionNormalizeAll:", "audioRegionNormalizeAudioCD:",
             "audioRegionFadeInMode:", "audioRegionFadeOutMode:", "remAudioRegionButton:", "replaceAudioRegionButton:",
             "replaceAudioRegionWProjectFile:", "removeAudioRegionAtPlayback:", "removeAllAudioRegions:",
             "playbackToNextAudioRegion:", "playbackToPrevAudioRegion:", "audioCDExportCueList:",
             "splitAudioRegionAtPlayback:"}))
    return numOfAudioCDRegions() > 0;
  if (in(a, {"cdTrackRemove:", "cdTrackRemoveAll:", "setAllCdTracksPauseLength:", "cdTrackSplitAtPlayback:"}))
    return numOfCDTracks() > 0;
  // What is left needs neither regions nor tracks: the exports, the imports, the cursor modes and
  // the edit modes.
  if (isAudioCDLayoutAction(a)) return true;
  return XAudioTransportUser::validateAction(a);
}

void XAudioCDLayout::performAction(std::string_view a, const CfRef& sender) {
  if (!isAudioCDLayoutAction(a)) {
    XAudioTransportUser::performAction(a, sender);
    return;
  }
  if (isExport(a)) {
    // This check covers all exports, including the iTunes Plus ones, for which exportCommand makes
    // no check of its own.
    if (isAudioCDLayoutEmpty())
      showAlert(kEmptyExport, 0, nullptr);
    else
      exportCommand(a);
    return;
  }
  // Built once, on first use. std::less<> lets find take the string_view directly, without a
  // std::string made for the lookup. The casts name the overload without arguments where others of
  // the same name exist.
  static const std::map<std::string, Command, std::less<>> commands = {
      {"remAudioRegionButton:", &XAudioCDLayout::removeCurrentAudioCDRegion},
      {"replaceAudioRegionButton:", &XAudioCDLayout::replaceCurrentAudioCDRegion},
      {"removeAudioRegionAtPlayback:", &XAudioCDLayout::removeAudioRegionAtPlayback},
      {"removeAllAudioRegions:", &XAudioCDLayout::removeAll},
      {"splitAudioRegionAtPlayback:", &XAudioCDLayout::cutAtPlayback},
      {"audioRegionNormalizeCurrent:", &XAudioCDLayout::normalizeCurrentAudioCDRegion},
      {"audioRegionNormalizeAll:", &XAudioCDLayout::audioRegionNormalizeAll},
      {"audioRegionNormalizeAudioCD:", &XAudioCDLayout::audioRegionNormalizeAudioCD},
      {"cdTrackRemove:", static_cast<Command>(&XAudioCDLayout::removeCDTrack)},
      {"cdTrackRemoveAll:", &XAudioCDLayout::removeAllCDTracks},
      {"cdTrackSplitAtPlayback:", &XAudioCDLayout::splitCDTrackAtPlayback},
      {"setAllCdTracksPauseLength:", &XAudioCDLayout::setAllCdTracksPauseLength},
      {"playbackToNextAudioRegion:", static_cast<Command>(&XAudioCDLayout::doGoToNextAudioCDRegion)},
      {"playbackToPrevAudioRegion:", static_cast<Command>(&XAudioCDLayout::doGoToPrevAudioCDRegion)},
      {"audioCDImportAudioRegion:", &XAudioCDLayout::importAudioRegionFromFile},
      {"audioCDExportCueList:", &XAudioCDLayout::audioCDExportCueList},
      {"importDDP", &XAudioCDLayout::importDDP},
  };
  if (auto it = commands.find(a); it != commands.end()) {
    (this->*(it->second))();
  } else if (a == "cursorToRegionShifter:" || a == "cursorToRegionCutter:" || a == "cursorToCDTrack:") {
    // Cursor modes are 0 for the shifter, 1 for the cutter and 2 for the track cursor.
    setCursorMode(a == "cursorToRegionShifter:" ? 0 : a == "cursorToRegionCutter:" ? 1 : 2);
  } else if (a == "editModeToEasy:" || a == "editModeToAdvanced:") {
    setEditMode(a == "editModeToEasy:" ? 0 : 1);
  }
  // The fade-mode and project-file commands do nothing here: the region
  // table sets the modes itself.
}

// ---------------------------------------------------------------------------
// Commands

void XAudioCDLayout::removeCurrentAudioCDRegion() {
  if (Ref<XAudioCDAudioRegion> r = currentAudioCDRegion()) removeAudioCDRegion(r->uniqueID());
}

void XAudioCDLayout::replaceCurrentAudioCDRegion() {
  if (currentAudioCDRegion()) replaceAudioCDRegion(currentAudioCDRegionIndex());
}

void XAudioCDLayout::removeAudioRegionAtPlayback() {
  std::vector<Ref<XAudioCDAudioRegion>> at = audioCDRegionsListAt(currentPosition());
  if (at.empty()) return;
  // The undo step is opened after the empty check and before the removal, so a playhead over no
  // region leaves no step behind.
  setupUndo(localizedUndoName("Remove AudioCDRegion"), nullptr);
  removeAudioCDRegion(at.front()->uniqueID(), true);
}

void XAudioCDLayout::cutAtPlayback() { cut(currentPosition()); }

void XAudioCDLayout::splitCDTrackAtPlayback() { splitCDTrackAt(currentPosition()); }

void XAudioCDLayout::normalizeCurrentAudioCDRegion() {
  if (Ref<XAudioCDAudioRegion> r = currentAudioCDRegion()) normalizeAudioRegion(r->uniqueID());
}

// Gives the gain that normalizes one region, or 0 when it has no player or no file. Callers must
// treat 0 as "no factor" and never set it as a gain, since it would silence the region.
float XAudioCDLayout::regionNormFactor(const XAudioCDAudioRegion& r) const {
  Ref<XAudioFileRegionWAHDEnvPlayer> p = r.audioCDRegionPlayer();
  Ref<XAudioFile> file = p ? p->audioFile() : Ref<XAudioFile>();
  if (!file) return 0.0f;
  // The region's own range of its file, not the file's first frames.
  auto selection = makeRef<XAudioSelection>(-1, r.start(), r.length());
  return XAudioFileProcessor::normFactor(file.get(), selection.get());
}

// Each region gets its own factor, so the level differences between regions are not kept;
// audioRegionNormalizeAudioCD gives all of them one common gain instead.
void XAudioCDLayout::audioRegionNormalizeAll() {
  if (isAudioCDLayoutEmpty()) {
    showAlert(kEmpty, 0, nullptr);
    return;
  }
  setupUndo(localizedUndoName("Normalize All AudioCDRegion Gains"), nullptr);
  for (const auto& r : audioCDRegionsList()) {
    const float factor = regionNormFactor(*r);
    // A region without a usable factor keeps its present gain, and the rest are still handled.
    if (factor == 0.0f) continue;
    setAudioCDRegionGain(r->uniqueID(), factor);
    // Sent after the gain is set, so that receivers reading the region see the new value.
    broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
  }
}

void XAudioCDLayout::audioRegionNormalizeAudioCD() {
  if (isAudioCDLayoutEmpty()) {
    showAlert(kEmpty, 0, nullptr);
    return;
  }
  const std::vector<Ref<XAudioCDAudioRegion>> regions = audioCDRegionsList();
  float smallest = 0.0f;
  for (size_t i = 0; i < regions.size(); ++i) {
    const float factor = regionNormFactor(*regions[i]);
    // The first factor seeds the minimum, as starting from 0 would always win. Factors of 1.5, 2.0
    // and 1.2 give 1.2 for every region.
    smallest = i == 0 ? factor : std::min(smallest, factor);
  }
  // One region without a factor brings the minimum to 0 and stops the whole command, because a
  // common gain must take every region into account. Leaving before setupUndo means no undo step
  // is made for it.
  if (!(smallest > 0.0f)) return;
  setupUndo(localizedUndoName("Normalize AudioCD"), nullptr);
  for (const auto& r : regions) {
    setAudioCDRegionGain(r->uniqueID(), smallest);
    broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
  }
}

void XAudioCDLayout::setAllCdTracksPauseLength() {
  // The checks run from silent to told: a layout not using tracks is left without a word, while an
  // empty one and one with a single track each get an alert.
  if (!useCDTracks()) return;
  if (isAudioCDLayoutEmpty()) {
    showAlert(kEmpty, 0, nullptr);
    return;
  }
  if (numOfCDTracks() == 1) {
    showAlert("Sorry, it is not possible to set the length of the pause of the first CD-Track.", 0,
              "According to the redbook standard, the pause of the first CD-Track is fixed to 2 secs.", nullptr);
    return;
  }
  const auto& sheet = XAudioCDLayoutDialogs::shared().setAllPausesSheet;
  if (!sheet) {
    showAlert(kUnavailable, kCXErrIErr, nullptr);
    return;
  }
  // The callback holds its own reference, so the layout stays alive for as long as the sheet keeps
  // the callback, even if it is called after this method has returned.
  Ref<XAudioCDLayout> self = Ref<XAudioCDLayout>::retain(this);
  sheet(*this, [self](int64_t response, const XAudioCDPauseChoice& c) {
    // Only response 1000 applies the choice; every other answer leaves the pauses as they were.
    if (response == 1000) self->setAllCdTracksPause(c.pauseLength, c.shiftAudioRegions, c.overridePauseLock);
  });
}

void XAudioCDLayout::audioCDExportCueList() {
  // Playback stops before anything is checked, so it also stops when the command then ends in an
  // alert.
  doStop(false);
  if (isAudioCDLayoutEmpty()) {
    showAlert(kEmpty, 0, nullptr);
    return;
  }
  const XAudioCDLayoutDialogs& dialogs = XAudioCDLayoutDialogs::shared();
  if (!dialogs.trackSheet) {
    showAlert(kUnavailable, kCXErrIErr, nullptr);
    return;
  }
  // The hook is optional, and its result is taken as whether the keys were off already. They are
  // switched on again below only if this call switched them off, so a caller that had disabled
  // them keeps them disabled.
  const bool wereOff = dialogs.disableTransportBarKeys && dialogs.disableTransportBarKeys(true);
  dialogs.trackSheet(*this);
  if (!wereOff && dialogs.disableTransportBarKeys) dialogs.disableTransportBarKeys(false);
}

void XAudioCDLayout::importAudioRegionFromFile() {
  if (Ref<XAudioDocsListController> list = docsListController()) list->addAudioRegionToAudioCDLayoutFromFile(nullptr);
}

// The menu's export commands reach the renderer's exports; the empty layout
// is refused first by the audio-file, MP3 and DDP ones.
void XAudioCDLayout::exportCommand(std::string_view a) {
  constexpr uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));
  constexpr uint32_t kMP3 = uint32_t(FourCharCode("MPG3"));
  // DDP leaves before the stop and the empty check below, so exportAsDDP has to see to whatever it
  // needs itself.
  if (a == "audioCDExportAsDDP:") return exportAsDDP();
  const bool iTunesPlus = a == "audioCDExportAllCDTracksITunesPlus:" || a == "audioCDExportCurrCDTracksITunesPlus:";
  if (!iTunesPlus && isAudioCDLayoutEmpty()) {
    showAlert("Sorry, the AudioCD Layout is empty.", 0, nullptr);
    return;
  }
  doStop(false);
  const float rate = float(audioCDSampleRate());
  // The disc's title goes along with the whole-disc audio files; without a text record or a title
  // it is an empty string.
  const std::string title = audioCDTextRecord_ && audioCDTextRecord_->cdTextTitle()
                                ? audioCDTextRecord_->cdTextTitle()->toUTF8()
                                : std::string();
  if (a == "audioCDExportAsAudioFile:")
    exportAsAudioFile(nullptr, rate, kAIFF, title, audioCDTextRecord_.get());
  else if (a == "audioCDExportAs44kHzAudioFile:")
    exportAsAudioFile(nullptr, 44100.0f, kAIFF, title, audioCDTextRecord_.get());
  else if (a == "audioCDExportAsMp3:")
    exportAsAudioFile(nullptr, rate, kMP3, title, audioCDTextRecord_.get());
  else if (a == "audioCDExportAllCDTracks:")
    exportAllCDTracksAsAudioFiles(rate, kAIFF);
  else if (a == "audioCDExportAllCDTracksMp3:")
    exportAllCDTracksAsAudioFiles(rate, kMP3);
  else if (a == "audioCDExportCurrCDTracks:")
    exportCDTrackAsAudioFile(uint64_t(currentCDTrackIndex_), rate, kAIFF);
  else if (a == "audioCDExportCurrCDTracksMp3:")
    exportCDTrackAsAudioFile(uint64_t(currentCDTrackIndex_), rate, kMP3);
  else if (iTunesPlus) {
    XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed();
    Ref<CfURL> folder;
    // The tests run left to right, so the panel is used only if one is installed. A cancelled
    // choice or a missing folder ends the command quietly, with playback already stopped.
    if (!panels || !panels->chooseFolder("Choose Destination Folder", &folder) || !folder) return;
    if (a == "audioCDExportAllCDTracksITunesPlus:")
      exportAllCDTracksAsITunesPlus(folder.get());
    else
      exportCurrentCDTrackAsITunesPlus(folder.get());
  }
}

// The form without arguments, as the command table needs it; it passes a null URL to the overload
// that does the import.
void XAudioCDLayout::importDDP() { importDDP(nullptr); }

void XAudioCDLayout::userChoseURL(const CfRef&, const CfURL* url, const CfRef& userData) {
  // userData carries a number telling which command asked for the URL: 1 imports a DDP, 2 exports
  // all tracks and 3 the current one. The cast gives null for missing data or another type, and
  // then, as with a null URL or any other number, nothing happens.
  auto* n = dynamic_cast<const CfNumber*>(userData.get());
  if (!n || !url) return;
  const int64_t what = n->int64Value();
  if (what == 1)
    importDDP(url);
  else if (what == 2)
    exportAllCDTracksAsITunesPlus(url);
  else if (what == 3)
    exportCurrentCDTrackAsITunesPlus(url);
}
