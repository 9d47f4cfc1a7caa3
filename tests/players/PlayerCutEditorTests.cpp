// The cut editor answered by a scripted sheet: cut, insert and replace on a
// float file equal sox's trims and splices bit for bit, markers and regions
// land where the shift rules put them (read back by libsndfile), undo inside
// the sheet acts on the preview layout and the player's history survives,
// and a piece that cannot be laid out leaves the file as it was.
#include <sndfile.h>

#include <algorithm>
#include <filesystem>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayout.h"
#include "editing/XAudioFileClipboard.h"
#include "editing/XAudioFileCutEditor.h"
#include "players/PlayerEditTestSupport.h"
#include "players/XAudioFilePlayerProcessorCutEditorDLG.h"

using namespace playertest;

namespace {

// The override of showSheet only counts, so cutEditor() comes back with the sheet still pending.
// The test then plays the user by calling okButton() or cancelButton() itself, and can inspect the
// layout in between.
class ScriptedCutEditorDLG : public XAudioFilePlayerProcessorCutEditorDLG {
public:
  int shown = 0;

protected:
  void showSheet() override { ++shown; }
};

// Gives null both when the player's slot is empty and when the dialog in it is of another class,
// which is why the tests assert the pointer before they use it.
ScriptedCutEditorDLG* sheetOf(XAudioFilePlayer& p) {
  return dynamic_cast<ScriptedCutEditorDLG*>(p.audioFilePlayerProcessorCutEditorDLG().get());
}

// Turns a half-open range into the start and length that XAudioSelection takes: sel(30000, 33000)
// is start 30000, length 3000. `to` must not lie below `from`, because the unsigned difference
// would wrap. The first argument, -1, picks no single channel.
Ref<XAudioSelection> sel(uint64_t from, uint64_t to) { return makeRef<XAudioSelection>(-1, from, to - from); }

// A go-to and the time poller's tick, which moves the playback marker.
void goTo(XAudioTransportUser& t, uint64_t frame) {
  t.doGoTo(frame);
  t.doTimePoll(0);
}

// Takes the transport base class so that one helper reads both the player and the sheet's layout.
// Sorting makes the comparison independent of the order in the list, and a null list counts as no
// markers.
std::vector<uint64_t> markerPositions(XAudioTransportUser& t) {
  std::vector<uint64_t> out;
  Ref<CfArray> list = t.genericMarkersList();
  for (size_t i = 0; list && i < list->count(); ++i)
    out.push_back(dynamic_cast<XAudioMarker*>(list->objectAt(i))->position());
  std::sort(out.begin(), out.end());
  return out;
}

struct Span {
  uint64_t start, length;
  // The memberwise comparison is what lets EXPECT_EQ compare whole vectors of spans.
  bool operator==(const Span&) const = default;
};

std::vector<Span> regionSpans(const CfArray* list) {
  std::vector<Span> out;
  for (size_t i = 0; list && i < list->count(); ++i) {
    auto* r = dynamic_cast<XAudioRegion*>(list->objectAt(i));
    out.push_back({r->start(), r->length()});
  }
  // The length breaks ties, so two regions with the same start still come out in one fixed order.
  std::sort(out.begin(), out.end(),
            [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.length < b.length; });
  return out;
}

// Reads the cue points with libsndfile, independently of the project's own reader. A file that
// cannot be opened and a file without cues both give an empty list.
std::vector<uint64_t> savedCues(const std::string& path) {
  std::vector<uint64_t> out;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return out;
  SF_CUES cues{};
  // The command answers SF_TRUE only when the file carries cue points; otherwise the zeroed struct
  // is left unread.
  if (sf_command(f, SFC_GET_CUE, &cues, sizeof(cues)) == SF_TRUE)
    for (uint32_t i = 0; i < cues.cue_count; ++i) out.push_back(cues.cue_points[i].sample_offset);
  sf_close(f);
  std::sort(out.begin(), out.end());
  return out;
}

std::string md5(const std::string& path) {
  std::string out;
  brevtest::RunCommand("md5sum '" + path + "'", &out);
  // md5sum prints 32 hex digits and then the file name; the cut keeps the digits alone, so the
  // result does not depend on the path.
  return out.substr(0, 32);
}

class PlayerCutEditor : public PlayerEditFixture {
protected:
  void SetUp() override {
    // The base set-up has to come first, because it creates the manager that is configured next.
    PlayerEditFixture::SetUp();
    // The rendering goes through a temporary file: float keeps it exact.
    manager->setTempAudioFilesUse32Floats(true);
    // The maker is static, so it decides the dialog class for every player in the process. It
    // answers the cut editor's nib name with the scripted sheet and any other name with a null
    // reference.
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == XAudioFilePlayerProcessorCutEditorDLG::kNibName) return makeRef<ScriptedCutEditorDLG>();
      return {};
    });
  }
  void TearDown() override {
    // Taking the maker out here keeps the scripted sheet from reaching tests that run later in the
    // same process.
    XAudioFilePlayerProcessorPrmsDLG::setMaker({});
    PlayerEditFixture::TearDown();
  }
  // One second of two different sines, 32-bit float.
  std::string makeSource(const std::string& name) {
    const std::string p = dir.file(name);
    EXPECT_EQ(0, sox("-D -n -r 44100 -c 2 -e floating-point -b 32 '" + p + "' synth 1 sine 440 sine 661 vol 0.7"));
    return p;
  }
  // Markers at 5000, 10000 (the range start), 15000, 20000 (the range end)
  // and 30000; regions wholly before, starting inside, starting at the end,
  // covering the range and ending inside it.
  static void mark(XAudioFilePlayer& p) {
    for (uint64_t at : {5000, 10000, 15000, 20000, 30000}) p.addGenericMarkerAt(at);
    // The arguments are start and length, so "before" ends at 9000 and "covering" runs from 8000
    // to 22000, across the whole range [10000, 20000).
    p.addAudioFileRegion(1000, 8000, CfString::fromUTF8("before"), true);
    p.addAudioFileRegion(12000, 2000, CfString::fromUTF8("inside"), true);
    p.addAudioFileRegion(20000, 5000, CfString::fromUTF8("at end"), true);
    p.addAudioFileRegion(8000, 14000, CfString::fromUTF8("covering"), true);
    p.addAudioFileRegion(5000, 10000, CfString::fromUTF8("ending inside"), true);
  }
};

TEST_F(PlayerCutEditor, CutInsertAndReplaceEqualSoxAndCarryMarkersAndRegions) {
  struct Case {
    const char* name;
    int32_t funcID;
    // For an insert both values are the same frame, 15000. Cut and replace take the half-open
    // range [from, to).
    uint64_t from, to;          // the selection (insert: the position)
    // Does double duty: sox joins these ranges into the expected audio, and their number is also
    // the number of regions the layout must hold, for example three for the insert and one for a
    // cut that touches an end of the file.
    std::vector<Piece> pieces;  // the sox reference
    // A marker on the range's start stays, those after it up to and including the range's end go,
    // and later ones shift. Replacing 10000 frames by 3000 keeps 5000 and 10000, drops 15000 and
    // 20000, and moves 30000 to 23000.
    std::vector<uint64_t> markers;
    // A region starting before the range survives if it ends before the range or reaches past it;
    // one ending inside is dropped, like one starting inside. With the replace, "covering" becomes
    // 14000 - 10000 + 3000 = 7000 long and "at end" moves to 13000. The insert at 15000 leaves
    // "covering" at 14000 although the position lies within it.
    std::vector<Span> regions;
  };
  // Clipboard = source [30000, 33000).
  const Case cases[] = {
      {"cut",
       kXAudioFileCutEditorCut,
       10000,
       20000,
       {{0, 10000, ""}, {20000, -1, ""}},
       {5000, 10000, 20000},
       {{1000, 8000}, {8000, 4000}, {10000, 5000}}},
      {"insert",
       kXAudioFileCutEditorInsert,
       15000,
       15000,
       {{0, 15000, ""}, {30000, 33000, ""}, {15000, -1, ""}},
       {5000, 10000, 15000, 23000, 33000},
       {{1000, 8000}, {5000, 10000}, {8000, 14000}, {12000, 2000}, {23000, 5000}}},
      {"replace",
       kXAudioFileCutEditorReplace,
       10000,
       20000,
       {{0, 10000, ""}, {30000, 33000, ""}, {20000, -1, ""}},
       {5000, 10000, 23000},
       {{1000, 8000}, {8000, 7000}, {13000, 5000}}},
      // Only the tail piece; every region starting inside the range goes.
      {"cut from the start",
       kXAudioFileCutEditorCut,
       0,
       10000,
       {{10000, -1, ""}},
       {5000, 10000, 20000},
       {{2000, 2000}, {10000, 5000}}},
      // Only the head piece; everything lies before the range. A marker at
      // the new end lands on the last frame, as every marker does.
      {"cut to the end",
       kXAudioFileCutEditorCut,
       30000,
       44100,
       {{0, 30000, ""}},
       {5000, 10000, 15000, 20000, 29999},
       {{1000, 8000}, {5000, 10000}, {8000, 14000}, {12000, 2000}, {20000, 5000}}},
  };
  // Each case works on a file of its own, since the edit is saved over it at the end of the round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = makeSource(std::string(c.name) + ".wav");
    const std::string want = dir.file(std::string(c.name) + "-sox.wav");
    // The reference has to be built before the edit is saved, because sox reads its pieces from
    // the same path.
    ASSERT_TRUE(soxReference(dir, path, c.pieces, want));
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    mark(*p);
    p->copy(sel(30000, 33000).get());
    // The insert takes its position from the playback marker, so the selection is cleared and the
    // marker moved. The other functions take their range from the selection.
    if (c.funcID == kXAudioFileCutEditorInsert) {
      p->cleanAudioSelection();
      goTo(*p, c.from);
    } else {
      p->setAudioSelection(sel(c.from, c.to).get());
    }

    // A 0 alone does not prove that a sheet opened, since an empty clipboard gives 0 as well; the
    // sheet is therefore asserted separately.
    ASSERT_EQ(p->cutEditor(c.funcID), 0);
    ScriptedCutEditorDLG* d = sheetOf(*p);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->shown, 1);
    Ref<XAudioCDLayout> layout = d->cutEditor()->audioCDLayout();
    EXPECT_EQ(layout->numOfAudioCDRegions(), int64_t(c.pieces.size()));
    EXPECT_EQ(markerPositions(*layout), c.markers) << "the layout carries the markers";
    d->okButton();
    // Closes the undo group, so the whole edit stands as one named step when the action name is
    // read below.
    endEvent(*p);
    EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG()) << "the slot is emptied";

    const Channels expected = readChannels(want);
    EXPECT_TRUE(playerSamples(*p) == expected) << "bit for bit";
    EXPECT_EQ(markerPositions(*p), c.markers);
    EXPECT_EQ(regionSpans(p->audioFileRegionsList().get()), c.regions);
    EXPECT_FALSE(p->isThereAudioSelection());
    // The clamp matters for the cut to the end: the file shrinks to 30000 frames, so the position
    // 30000 becomes the last frame, 29999.
    EXPECT_EQ(p->currentPosition(), std::min<uint64_t>(c.from, p->numOfFrames() - 1)) << "at the range's start";
    EXPECT_EQ(p->undoManager()->undoActionName(), "Cut Editor");

    Ref<XError> error;
    ASSERT_TRUE(p->audioFile()->saveChanges(&error));
    EXPECT_TRUE(readChannels(path) == expected) << "the saved file, read by libsndfile";
    // libsndfile lists the markers and the regions' starts as cue points.
    std::vector<uint64_t> cues = c.markers;
    // Equal positions stay separate entries. After the first cut 10000 occurs twice, once for the
    // marker and once for the region that starts there.
    for (const Span& s : c.regions) cues.push_back(s.start);
    std::sort(cues.begin(), cues.end());
    EXPECT_EQ(savedCues(path), cues);
    // The cue points show only where regions start; their lengths are checked by opening the file
    // again with the project's reader.
    Ref<XEditableAudioFile> reopened = openFile(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(regionSpans(reopened->regionsList().get()), c.regions);
  }
}

TEST_F(PlayerCutEditor, AnEditNotYetSavedIsPartOfTheResult) {
  const std::string path = makeSource("unsaved.wav");
  const std::string want = dir.file("unsaved-sox.wav");
  // The earlier cut of [0, 2000) moves the range [10000, 20000) of the
  // edited file to [12000, 22000) of the file on disk.
  ASSERT_TRUE(soxReference(dir, path, {{2000, 12000, ""}, {22000, -1, ""}}, want));
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // This cut is never saved, so the sheet has to lay out its pieces from the edited frames and not
  // from the frame numbers on disk.
  ASSERT_EQ(p->cut(sel(0, 2000).get()), 0);
  endEvent(*p);
  p->setAudioSelection(sel(10000, 20000).get());
  ASSERT_EQ(p->cutEditor(kXAudioFileCutEditorCut), 0);
  ASSERT_TRUE(sheetOf(*p));
  sheetOf(*p)->okButton();
  endEvent(*p);
  // The source on disk is still the unedited one, and the comparison is with the player's samples
  // in memory.
  EXPECT_TRUE(playerSamples(*p) == readChannels(want));
}

TEST_F(PlayerCutEditor, UndoInsideTheSheetActsOnTheLayoutAndThePlayersHistoryStays) {
  const std::string path = makeSource("undo.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels original = playerSamples(*p);
  goTo(*p, 5000);
  p->genericMarkerAtPlayback({});
  endEvent(*p);
  // Keeps the player's own manager at hand, because undoManager() answers with the layout's one
  // while the sheet is open.
  Ref<UndoManager> own = p->undoManager();
  ASSERT_EQ(own->undoCount(), 1u);

  p->setAudioSelection(sel(10000, 20000).get());
  ASSERT_EQ(p->cutEditor(kXAudioFileCutEditorCut), 0);
  ScriptedCutEditorDLG* d = sheetOf(*p);
  ASSERT_TRUE(d);
  Ref<XAudioCDLayout> layout = d->cutEditor()->audioCDLayout();
  EXPECT_EQ(p->undoManager(), layout->undoManager()) << "the sheet lends the player the layout's undo";
  EXPECT_EQ(p->tempKeyDownResponder(), static_cast<XKeyDownResponder*>(layout.get())) << "and its keys";
  EXPECT_EQ(layout->undoManager()->undoCount(), 0u) << "the adjustments start from an empty history";

  // Two adjustments in the layout; the player's undo takes back the second.
  goTo(*layout, 1000);
  layout->genericMarkerAtPlayback({});
  // Closing the group after each addition makes them two separate steps, so the single undo below
  // takes back marker 2000 and leaves 1000.
  layout->undoManager()->endEventGroup();
  goTo(*layout, 2000);
  layout->genericMarkerAtPlayback({});
  layout->undoManager()->endEventGroup();
  ASSERT_EQ(markerPositions(*layout), (std::vector<uint64_t>{1000, 2000, 5000}));
  // Called through the player on purpose: the command must reach the layout's history by way of
  // the manager the sheet has lent.
  p->undoManager()->undo();
  EXPECT_EQ(markerPositions(*layout), (std::vector<uint64_t>{1000, 5000}));
  EXPECT_EQ(markerPositions(*p), (std::vector<uint64_t>{5000})) << "the file is untouched while the sheet is open";
  EXPECT_EQ(own->undoCount(), 1u);

  d->okButton();
  endEvent(*p);
  EXPECT_EQ(p->undoManager(), own);
  EXPECT_FALSE(p->tempKeyDownResponder());
  // Marker 1000, added in the sheet, arrives in the file with the edit. Both markers lie before
  // the range [10000, 20000), so the cut does not move them.
  EXPECT_EQ(markerPositions(*p), (std::vector<uint64_t>{1000, 5000}));
  // However many adjustments were made inside the sheet, the player's history gains a single step:
  // the first marker and the edit make two.
  ASSERT_EQ(own->undoCount(), 2u);
  EXPECT_EQ(own->undoActionName(), "Cut Editor");
  // The one step gives back the samples and the marker list together, so the marker added in the
  // sheet goes too.
  own->undo();
  EXPECT_TRUE(playerSamples(*p) == original);
  EXPECT_EQ(markerPositions(*p), (std::vector<uint64_t>{5000}));
  EXPECT_EQ(own->undoActionName(), "Add Generic Marker");
  own->undo();
  EXPECT_TRUE(markerPositions(*p).empty());
}

TEST_F(PlayerCutEditor, CancelAndOtherRefusalsLeaveTheFileAsItWas) {
  const std::string path = makeSource("cancel.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels original = playerSamples(*p);
  p->setAudioSelection(sel(10000, 20000).get());

  ASSERT_EQ(p->cutEditor(kXAudioFileCutEditorCut), 0);
  ASSERT_TRUE(sheetOf(*p));
  sheetOf(*p)->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG());
  EXPECT_TRUE(playerSamples(*p) == original);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  // Cancel keeps the selection, whereas a confirmed edit clears it.
  EXPECT_TRUE(p->isThereAudioSelection());

  EXPECT_EQ(p->cutEditor(7), kCXErrParam) << "an unknown function is refused";
  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG());

  // The new clipboard matches the file's rate and channel count, so being empty is the only thing
  // that keeps the insert from opening.
  XAudioFileClipboard::commonAudioFileClipboard()->createNewClipboardFile(44100, 2);
  EXPECT_EQ(p->cutEditor(kXAudioFileCutEditorInsert), 0);
  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG()) << "an empty clipboard opens nothing";
  EXPECT_TRUE(playerSamples(*p) == original);
}

TEST_F(PlayerCutEditor, APieceThatCannotBeLaidOutEndsTheEditWithTheFileUntouched) {
  const std::string path = makeSource("failed.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels original = playerSamples(*p);
  p->addGenericMarkerAt(30000);
  Ref<XError> error;
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  // The checksum is taken after the marker is saved, so a later difference could only come from
  // the failing edit.
  const std::string before = md5(path);
  // The copy must be in place before its file is removed; the replace then still finds a clipboard
  // with content and fails at laying it out.
  p->copy(sel(1000, 4000).get());
  // The clipboard's file is gone from the disk: its piece cannot be appended.
  Ref<XPhysicalAudioFile> clip = XAudioFileClipboard::commonAudioFileClipboard()->physicalAudioFile();
  ASSERT_TRUE(clip);
  std::filesystem::remove(clip->sourceFileURL()->path());
  p->setAudioSelection(sel(10000, 20000).get());

  // Emptied so that the count below covers the alerts of this edit alone.
  alerts.messages.clear();
  // Unlike the empty clipboard, which quietly answers 0, a layout that fails gives an error code
  // and one alert.
  EXPECT_NE(p->cutEditor(kXAudioFileCutEditorReplace), 0);
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_NE(alerts.messages[0].find("Cut Editor"), std::string::npos) << alerts.messages[0];
  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG()) << "no sheet opens";
  EXPECT_TRUE(playerSamples(*p) == original);
  EXPECT_EQ(markerPositions(*p), (std::vector<uint64_t>{30000}));
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(md5(path), before);
}

}  // namespace
