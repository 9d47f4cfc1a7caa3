// Which menu entries and keys a player enables: a table of players (no file,
// mono, stereo; with and without selection, loop, markers, regions and a
// full clipboard) against the actions each rule names, and the key map's
// answer for keys that reach a disabled action or no action at all.

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfString.h"
#include "players/PlayerEditTestSupport.h"

using namespace playertest;

namespace {

// Describes the player that make() builds. A range's start and end count only while its flag is
// true, and with channels at 0 everything else in the struct is ignored.
struct State {
  uint32_t channels = 2;  // 0: no file
  bool selection = false, loop = false, markers = false, regions = false, clipboard = false;
  // From 1000 to 3000 is 2000 frames, the amount by which the file must shrink when a later test
  // deletes the selection.
  uint64_t selectionStart = 1000, selectionEnd = 3000;
  // Like the selection, the loop leaves frames on both sides of it within the 8000, so the
  // commands that cut before and after it have something to remove.
  uint64_t loopStart = 2000, loopEnd = 4000;
  uint64_t position = 0;
};

class PlayerValidation : public PlayerEditFixture {
protected:
  // Must agree with the "synth 8000s" in both sox commands below, where the s suffix counts
  // samples. The rows that reach the file's edges and the length checks after a key all rely on
  // it.
  static constexpr uint64_t kFrames = 8000;
  void SetUp() override {
    PlayerEditFixture::SetUp();
    ASSERT_EQ(0, sox("-r 44100 -n -c 2 -b 16 " + dir.file("stereo.wav") + " synth 8000s sine 300"));
    ASSERT_EQ(0, sox("-r 44100 -n -c 1 -b 16 " + dir.file("mono.wav") + " synth 8000s sine 300"));
  }
  // The clipboard is shared by all players, so it is dropped here; otherwise a copy made in one
  // test would enable paste commands in the next.
  void TearDown() override {
    XAudioFileClipboard::deallocCommonAudioFileClipboard();
    PlayerEditFixture::TearDown();
  }
  Ref<XAudioFilePlayer> make(const State& s) {
    // Each player starts with an empty clipboard, even within one test. The rules loop builds one
    // player after another, and a row with a full clipboard would otherwise spill into the rows
    // after it.
    XAudioFileClipboard::deallocCommonAudioFileClipboard();
    Ref<XAudioFilePlayer> p;
    if (s.channels == 0) {
      p = makeRef<XAudioFilePlayer>(2, 0);
      // A player without a file goes into the fixture's list by hand and returns early, because
      // the steps below need frames to work on.
      players.push_back(p);
      return p;
    }
    p = playerOn(dir.file(s.channels == 1 ? "mono.wav" : "stereo.wav"));
    // Copied before the selection is set, so the clipboard does not depend on the row's selection:
    // the rows with and without one start from the same content.
    if (s.clipboard) p->copy(nullptr);
    if (s.selection) p->setAudioSelection(XAudioSelection::initStartEnd(-1, s.selectionStart, s.selectionEnd).get());
    // This setter takes a length where the selection above takes an end: 2000 to 4000 becomes
    // start 2000, length 2000.
    if (s.loop) p->setAudioLoop(true, s.loopStart, s.loopEnd - s.loopStart);
    if (s.markers) p->addGenericMarker(makeRef<XAudioMarker>(500, CfString::fromUTF8("m"), -1, 0));
    if (s.regions) p->addAudioFileRegion(500, 1000, CfString::fromUTF8("r"), false);
    p->setPlaybackPosition(s.position);
    return p;
  }
};

// The two lists need not cover every action. One that stands in neither is simply not checked for
// that state, and an empty list is fine.
struct Rule {
  const char* what;
  State state;
  std::vector<const char*> enabled, disabled;
};

}  // namespace

TEST_F(PlayerValidation, EachPlayerEnablesWhatItsStateAllows) {
  State none;
  none.channels = 0;
  State plain;
  State mono;
  mono.channels = 1;
  State sel = plain;
  sel.selection = true;
  // From frame 0 to kFrames nothing is left before or after the selection, so both outer cuts must
  // be off while cutting the selection itself stays on.
  State selAtEdges = sel;
  selAtEdges.selectionStart = 0;
  selAtEdges.selectionEnd = kFrames;
  State loop = plain;
  loop.loop = true;
  State loopAtEdges = loop;
  loopAtEdges.loopStart = 0;
  loopAtEdges.loopEnd = kFrames;
  State clip = plain;
  clip.clipboard = true;
  // Replacing in the cut editor needs the clipboard and a selection together: the rows with only
  // one of them expect it disabled, this one expects it enabled.
  State clipSel = clip;
  clipSel.selection = true;
  State lists = plain;
  lists.markers = lists.regions = true;
  // With the cursor at 0 the plain row expects cutting before it to be disabled; 100 frames in
  // front of the cursor are enough to enable it.
  State moved = plain;
  moved.position = 100;

  const std::vector<Rule> rules = {
      {"no file",
       none,
       {"newAudioFileIntoEditor:", "openAudioFileIntoEditor:"},
       {"exportAudioFile:", "saveEdits:", "normalize:", "copyIntoClipboard:", "selectAll:", "cutAfterPlaybackCursor:",
        "playbackToStart:", "regionFromFile:", "loopTurnOnOff:"}},
      {"a stereo file, nothing else",
       plain,
       {"exportAudioFile:",
        "exportAudioFileAsMp3:",
        "exportAudioFileAsFLAC:",
        "exportSelectionAsITunesPlus:",
        "exportMarkersListToAudioFiles:",
        "saveEdits:",
        "normalize:",
        "fadeIn:",
        "parametricEQ:",
        "reverb2:",
        "cutEditorCut:",
        "copyIntoClipboard:",
        "duplicateAudioFile:",
        "detectBPMUseAll:",
        "swapLRChannels:",
        "stereoToMono:",
        "stereoChannelsToDualMonoAudioFiles:",
        "copyLeftToRightChannel:",
        "cutAfterPlaybackCursor:",
        "newAudioFileIntoEditor:"},
       {"cutSelection:",
        "exportSelectionAs:",
        "exportLoopAs:",
        "trimSelection:",
        "repairSelection:",
        "audioFileFromSelection:",
        "selectionToAudioCD:",
        "midiSDSTransmitSelection:",
        "cutBeforePlaybackCursor:",
        "trimLoop:",
        "xFadeLoop:",
        "audioFileFromLoop:",
        "cutBeforeLoopStart:",
        "paste:",
        "appendClipboard:",
        "mixClipboard:",
        "cutEditorInsert:",
        "cutEditorReplace:",
        "markersToAudioFiles:",
        "genericMarkerRemoveAll:",
        "regionsToAudioFiles:",
        "regionsListToAudioCD:",
        "monoToStereo:",
        "showOnTheFinder:",
        "revertToSourceAudioFile:",
        "regionFromSelection:"}},
      {"a mono file",
       mono,
       {"monoToStereo:"},
       {"stereoToMono:", "swapLRChannels:", "copyRightToLeftChannel:", "stereoChannelsToDualMonoAudioFiles:"}},
      {"a selection inside the file",
       sel,
       {"cutSelection:", "cutBeforeSelectionStart:", "cutAfterSelectionEnd:", "trimSelection:", "repairSelection:",
        "loopSelection:", "selectionToAudioCD:", "audioFileFromSelection:", "detectBPMUseSelection:",
        "selectionToBProcessor:", "playbackToSelectionEnd:", "genericMarkerAtSelectionBounds:",
        "midiSDSTransmitSelection:", "regionFromSelection:", "exportSelectionAs:"},
       {"cutEditorReplace:", "exportLoopAs:"}},
      {"a selection of the whole file",
       selAtEdges,
       {"cutSelection:"},
       {"cutBeforeSelectionStart:", "cutAfterSelectionEnd:"}},
      {"the loop on inside the file",
       loop,
       {"cutBeforeLoopStart:", "cutAfterLoopEnd:", "trimLoop:", "playbackToLoopStart:", "genericMarkerAtLoopBounds:",
        "loopLockLength:", "xFadeLoop:", "detectBPMUseLoop:", "selectLoop:", "audioFileFromLoop:", "exportLoopAs:"},
       {"exportSelectionAs:"}},
      {"the loop over the whole file", loopAtEdges, {"trimLoop:"}, {"cutBeforeLoopStart:", "cutAfterLoopEnd:"}},
      {"a full clipboard",
       clip,
       {"pasteClipboard:", "appendClipboard:", "mixClipboard:", "paste:", "replace:", "cutEditorInsert:"},
       {"cutEditorReplace:"}},
      {"a full clipboard and a selection", clipSel, {"cutEditorReplace:", "paste:"}, {}},
      {"markers and regions",
       lists,
       {"genericMarkerRemoveAll:", "markersToAudioFiles:", "genericMarkersListToBatchProcessor:",
        "genericMarkersListToAudioCD:", "regionRemoveAll:", "regionsToAudioFiles:", "regionsListToBatchProcessor:",
        "regionsListToAudioCD:"},
       {"genericMarkerRemoveSelected:", "genericMarkerLockSelected:"}},
      {"the cursor moved", moved, {"cutBeforePlaybackCursor:"}, {}},
  };
  // Each row gets a fresh player, and EXPECT rather than ASSERT lets one run report every wrong
  // action, with the row named by the trace.
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.what);
    Ref<XAudioFilePlayer> p = make(r.state);
    for (const char* a : r.enabled) EXPECT_TRUE(p->validateAction(a)) << a;
    for (const char* a : r.disabled) EXPECT_FALSE(p->validateAction(a)) << a;
  }
}

// A key that reaches a disabled action, or none of the player's, is not
// consumed: the file, the clipboard and the undo history stay as they were.
TEST_F(PlayerValidation, ADisabledKeyIsNotHandledAndRecordsNothing) {
  constexpr uint64_t cmd = XKeyboardUtilities::kCommandKeyFlag, shift = XKeyboardUtilities::kShiftKeyFlag,
                     control = XKeyboardUtilities::kControlKeyFlag, option = XKeyboardUtilities::kOptionKeyFlag;
  struct Key {
    const char* what;
    const char* characters;
    uint64_t flags;
  };
  const Key keys[] = {
      {"Delete", "\x7f", 0},
      {"Command-x", "x", cmd},
      {"Command-v", "v", cmd},
      {"Command-t", "t", cmd},
      {"Command-Option-t", "t", cmd | option},
      {"Command-Option-x", "x", cmd | option},
      {"Command-Control-Option-x", "x", cmd | control | option},
      {"Command-Control-a", "a", cmd | control},
      {"Command-Shift-Y", "Y", cmd | shift},
      {"Command-Shift-V", "V", cmd | shift},
      {"Command-Delete", "\x7f", cmd},
      {"Command-Shift-Control-x", "x", cmd | shift | control},
  };
  // One player takes all the keys: a stereo file with no selection, no loop and an empty
  // clipboard. The length and undo checks sit inside the loop so that a key that does edit is
  // named by its own trace.
  Ref<XAudioFilePlayer> p = make(State{});
  for (const Key& k : keys) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(p->keyDown({}, XKeyEvent{k.characters, k.flags}));
    EXPECT_EQ(p->numOfFrames(), kFrames);
    EXPECT_FALSE(p->undoManager()->canUndo());
  }
  // A refused key stays silent as well: no alert is raised for it.
  EXPECT_TRUE(alerts.messages.empty());
  EXPECT_TRUE(XAudioFileClipboard::commonAudioFileClipboard()->isClipboardEmpty());

  // With no file only the file commands and the two direct keys act.
  Ref<XAudioFilePlayer> empty = make(State{0});
  EXPECT_FALSE(empty->keyDown({}, XKeyEvent{"x", cmd}));
  // True says that the key was consumed, not that it achieved something, as this player has no
  // file to work on.
  EXPECT_TRUE(empty->keyDown({}, XKeyEvent{"c", cmd}));
  EXPECT_TRUE(empty->keyDown({}, XKeyEvent{"l", cmd | control}));
  // Without a documents list the open command has nothing to open with.
  EXPECT_TRUE(empty->keyDown({}, XKeyEvent{"O", cmd | shift}));

  // With editing keys off, Delete goes to the transport (which ignores it).
  Ref<XAudioFilePlayer> s = make(State{.selection = true});
  // There is a selection to cut here, so the unchanged length below comes from the setting and not
  // from a disabled action.
  s->setUseKeyCmdsForEditing(false);
  EXPECT_FALSE(s->keyDown({}, XKeyEvent{"\x7f", 0}));
  EXPECT_EQ(s->numOfFrames(), kFrames);
  s->setUseKeyCmdsForEditing(true);
  // With the setting back on, Delete with Option held cuts the selection: 8000 - 2000 leaves 6000
  // frames.
  EXPECT_TRUE(s->keyDown({}, XKeyEvent{"\x7f", option}));
  EXPECT_EQ(s->numOfFrames(), kFrames - 2000);
}

namespace {

// A sheet that takes the player's keys while it is open.
class KeySheet : public CfObject, public XKeyDownResponder {
public:
  bool keyDown(const CfRef&, const XKeyEvent& e) override {
    // Modifiers are dropped, so Command-x is logged as plain "x".
    keys.push_back(e.charactersIgnoringModifiers);
    return true;
  }
  // Key releases are consumed but not logged, so the list holds presses only.
  bool keyUp(const CfRef&, const XKeyEvent&) override { return true; }
  std::vector<std::string> keys;
};

}  // namespace

// Keys are sent by two routes, through the current responder and straight to the player, and both
// must end at the sheet. The selection matters: without it Delete would change nothing even if it
// did reach the player.
TEST_F(PlayerValidation, AnOpenSheetTakesEveryKeyUntilItGoes) {
  Ref<XAudioFilePlayer> p = make(State{.selection = true});
  EXPECT_EQ(p->currentKeyDownResponder(), static_cast<XKeyDownResponder*>(p.get()));
  Ref<KeySheet> sheet = makeRef<KeySheet>();
  p->setTempKeyDownResponder(sheet.get());
  EXPECT_EQ(p->currentKeyDownResponder(), static_cast<XKeyDownResponder*>(sheet.get()));
  EXPECT_TRUE(p->currentKeyDownResponder()->keyDown({}, XKeyEvent{"\x7f", 0}));
  EXPECT_TRUE(p->keyDown({}, XKeyEvent{"x", XKeyboardUtilities::kCommandKeyFlag}));
  EXPECT_EQ(sheet->keys, (std::vector<std::string>{"\x7f", "x"}));
  EXPECT_EQ(p->numOfFrames(), kFrames);
  // Held weakly: a sheet that goes away stops taking keys.
  sheet = {};
  // No call resets the responder; dropping the last reference to the sheet is enough for the
  // player to answer for itself again.
  EXPECT_EQ(p->currentKeyDownResponder(), static_cast<XKeyDownResponder*>(p.get()));
  // The same Delete that the sheet swallowed now reaches the player and removes frames 1000 to
  // 3000.
  EXPECT_TRUE(p->keyDown({}, XKeyEvent{"\x7f", 0}));
  EXPECT_EQ(p->numOfFrames(), kFrames - 2000);
}
