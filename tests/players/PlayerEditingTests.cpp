// The player's edits and processing primitives on a sox-made file, saved
// with the file model's own save and compared with the same edit built by
// sox; one undo gives back the previous samples bit for bit, redo the
// edited ones. Markers, regions and the loop follow the edits, as libsndfile
// and our reader see them after saving.
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "players/PlayerEditTestSupport.h"
#include "project/XAudioDocsListController.h"

using namespace playertest;

namespace {

// Half a second at 44100 Hz. It holds 441 whole periods of 882 Hz (50 frames each) and 882 of 1764
// Hz (25 frames each), which the DC case relies on.
constexpr int64_t kFrames = 22050;

// Takes the end, not the length: sel(1000, 3000) selects 2000 frames and leaves frame 3000 out.
Ref<XAudioSelection> sel(uint64_t start, uint64_t end) { return makeRef<XAudioSelection>(-1, start, end - start); }

class PlayerEditing : public PlayerEditFixture {
protected:
  // A stereo 16-bit file of kFrames frames with a small DC offset, so the
  // DC removal has something to remove.
  std::string makeSource(const std::string& name) {
    const std::string p = dir.file(name);
    EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 2 -b 16 '" + p + "' synth " + std::to_string(kFrames) +
                     "s sine 882 sine 1764 vol 0.5 dcshift 0.05"));
    return p;
  }
};

struct EditCase {
  const char* name;
  // The manager is passed along because the cuts around the cursor read their kept distances from
  // it, not from their arguments.
  std::function<OSStatus(XAudioFilePlayer&, XFrameworkManager&)> apply;
  // The same edit written as ranges of the untouched source, each with the sox effects that apply
  // to it alone.
  std::vector<Piece> reference;
  // 0 where the edit only moves or negates samples; 1 where gains are
  // computed (float here, double in sox) and rounded again to 16 bits.
  double toleranceLSB;
};

// Runs every command through one cycle: build the reference, edit, compare, undo, redo, save, and
// compare the file on disk.
TEST_F(PlayerEditing, EachCommandEqualsSoxAndUndoesAndRedoesBitForBit) {
  const int64_t N = kFrames;
  const EditCase cases[] = {
      {"cut",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.cut(sel(1000, 3000).get()); },
       {{0, 1000, ""}, {3000, -1, ""}},
       0},
      {"paste (insert)",
       [](XAudioFilePlayer& p, XFrameworkManager&) {
         // Copies 500 frames and inserts them at 5000; nothing is overwritten, so the reference
         // resumes at 5000 after the inserted piece.
         p.copy(sel(1000, 1500).get());
         return p.pasteClipboard(5000);
       },
       {{0, 5000, ""}, {1000, 1500, ""}, {5000, -1, ""}},
       0},
      {"insert at the end",
       [N](XAudioFilePlayer& p, XFrameworkManager&) {
         // The position equals the number of frames, one past the last, and must be accepted as
         // appending.
         p.copy(sel(0, 800).get());
         return p.pasteClipboard(uint64_t(N));
       },
       {{0, -1, ""}, {0, 800, ""}},
       0},
      {"replace the selection",
       [](XAudioFilePlayer& p, XFrameworkManager&) {
         p.copy(sel(100, 400).get());
         return p.replaceSelectionWClipboard(sel(2000, 2600).get());
       },
       {{0, 2000, ""}, {100, 400, ""}, {2600, -1, ""}},
       0},
      {"replace from a frame past the end",
       [N](XAudioFilePlayer& p, XFrameworkManager&) {
         // Only 100 frames are left after the position while the clipboard holds 300, so the
         // replacement overwrites the tail and the file grows from 22050 to 22250 frames.
         p.copy(sel(100, 400).get());
         return p.replaceFromWhereWClipboard(uint64_t(N - 100));
       },
       {{0, N - 100, ""}, {100, 400, ""}},
       0},
      {"trim",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.trim(sel(1000, 9000).get()); },
       {{1000, 9000, ""}},
       0},
      {"cut before the cursor",
       [](XAudioFilePlayer& p, XFrameworkManager& m) {
         // With a kept distance of 100 and the cursor at 4000, the cut removes [0, 3900) and the
         // file then starts at the old frame 3900.
         m.setEditorCutBefore(100);
         p.setPlaybackPosition(4000);
         p.cutBeforePlaybackCursor({});
         return OSStatus(0);
       },
       {{3900, -1, ""}},
       0},
      {"cut after the cursor",
       [](XAudioFilePlayer& p, XFrameworkManager& m) {
         // The cursor's own frame is kept as well: 4000 + 1 + 100 gives 4101 frames that stay.
         m.setEditorCutAfter(100);
         p.setPlaybackPosition(4000);
         p.cutAfterPlaybackCursor({});
         return OSStatus(0);
       },
       {{0, 4101, ""}},
       0},
      {"normalise",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.normalizeTo(nullptr, 1.0); },
       {{0, -1, "norm"}},
       1},
      {"fade in",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.fadeInSelection(sel(0, 2000).get()); },
       {{0, 2000, "fade t 2000s"}, {2000, -1, ""}},
       1},
      {"fade out",
       [N](XAudioFilePlayer& p, XFrameworkManager&) {
         return p.fadeOutSelection(sel(uint64_t(N - 2000), uint64_t(N)).get());
       },
       {{0, N - 2000, ""}, {N - 2000, -1, "fade t 0 2000s 2000s"}},
       1},
      {"invert",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.invert(sel(500, 2500).get()); },
       {{0, 500, ""}, {500, 2500, "vol -1"}, {2500, -1, ""}},
       0},
      {"reverse",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.reverse(sel(500, 2500).get()); },
       {{0, 500, ""}, {500, 2500, "reverse"}, {2500, -1, ""}},
       0},
      {"swap",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.swapLRChannels(nullptr); },
       {{0, -1, "remix 2 1"}},
       0},
      {"copy left to right",
       [](XAudioFilePlayer& p, XFrameworkManager&) { return p.copyChannel(nullptr, 0, 1); },
       {{0, -1, "remix 1 1"}},
       0},
      // The mean of whole periods is the offset alone.
      {"remove DC",
       [](XAudioFilePlayer& p, XFrameworkManager&) {
         // The lambda supplies the 0 itself, so success shows in the samples and the undo count,
         // not in a status.
         p.removeDC(nullptr);
         return OSStatus(0);
       },
       {{0, -1, "dcshift -0.05"}},
       1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The distances live in the shared manager; without the reset, the value set by one cursor
    // case would still hold in the next case.
    manager->setEditorCutBefore(0);
    manager->setEditorCutAfter(0);
    const std::string source = makeSource(std::string("source ") + c.name + ".wav");
    const std::string reference = dir.file(std::string("reference ") + c.name + ".wav");
    // sox has to read the source now, because the save at the end of the round overwrites it.
    ASSERT_TRUE(soxReference(dir, source, c.reference, reference));
    const Channels expected = readChannels(reference);

    Ref<XAudioFilePlayer> p = playerOn(source);
    ASSERT_TRUE(p);
    const Channels before = playerSamples(*p);
    ASSERT_EQ(before[0].size(), size_t(kFrames));
    EXPECT_EQ(c.apply(*p, *manager), 0);
    // Undo steps are counted per closed group, so the event has to end before the count is read.
    endEvent(*p);
    const Channels after = playerSamples(*p);
    // A wrong length cannot pass as a small difference: maxDiffLSB16 answers infinity when the
    // channel counts or lengths differ.
    EXPECT_LE(maxDiffLSB16(after, expected), c.toleranceLSB);

    // Holds for trim as well, which removes audio on both sides of the kept range and must still
    // undo in one go.
    ASSERT_EQ(p->undoManager()->undoCount(), 1u) << "one command, one undo step";
    ASSERT_TRUE(p->undoManager()->undo());
    EXPECT_TRUE(playerSamples(*p) == before);
    ASSERT_TRUE(p->undoManager()->redo());
    // Compared with the edit's own result and without tolerance: redo must restore the samples,
    // not compute something close to them.
    EXPECT_TRUE(playerSamples(*p) == after);

    Ref<XError> error;
    ASSERT_TRUE(p->audioFile()->saveChanges(&error));
    EXPECT_LE(maxDiffLSB16(readChannels(source), expected), c.toleranceLSB);
  }
}

// The scratch audio files the edits write (the clipboard's, the normalised
// stretch): each one stays while the file or an undo or redo step reads it,
// so every undo and redo gives its samples back, and the files go when the
// player closes with its history.
TEST_F(PlayerEditing, ScratchAudioStaysForItsUndoStepsAndGoesWithTheClosedPlayer) {
  namespace fs = std::filesystem;
  const fs::path scratch = XAudioFileFactory::tempFolderURL()->path();
  // Lists the .caf files in the shared temporary folder as a set, so that later snapshots can be
  // subtracted from each other.
  auto scratchFiles = [&scratch] {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(scratch))
      if (e.path().extension() == ".caf") out.insert(e.path().string());
    return out;
  };
  // Asks anew at each call, because every copy may put the clipboard on another file.
  auto clipboardFile = [] {
    return XAudioFileClipboard::commonAudioFileClipboard()->physicalAudioFile()->sourceFileURL()->path();
  };
  // The folder is shared, so whatever already lies there is noted and left out of the count.
  const std::set<std::string> atStart = scratchFiles();
  Ref<XAudioFilePlayer> p = playerOn(makeSource("scratch.wav"));
  ASSERT_TRUE(p);
  const Channels original = playerSamples(*p);

  p->copy(sel(1000, 1500).get());
  const std::string pastedFrom = clipboardFile();
  ASSERT_EQ(p->pasteClipboard(5000), 0);
  endEvent(*p);
  const Channels pasted = playerSamples(*p);
  // The clipboard moves on; the pasted audio still reads its old file.
  p->copy(sel(0, 100).get());
  // The new copy must not write into the old file, since the pasted stretch still reads its
  // samples from there.
  ASSERT_NE(clipboardFile(), pastedFrom);
  EXPECT_TRUE(fs::exists(pastedFrom));
  ASSERT_EQ(p->normalizeTo(nullptr, 1.0), 0);
  endEvent(*p);
  const Channels normalised = playerSamples(*p);
  std::set<std::string> written = scratchFiles();
  for (const std::string& f : atStart) written.erase(f);
  // The clipboard's present file belongs to no undo step. With it and the earlier files removed,
  // two remain: the one the paste reads and the one normalising wrote.
  written.erase(clipboardFile());
  EXPECT_EQ(written.size(), 2u) << "the pasted clipboard's file and the normalised stretch";

  // The second round repeats the undos on steps that have already been redone, which shows that
  // redoing does not give up the files.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(p->undoManager()->undo());
    EXPECT_TRUE(playerSamples(*p) == pasted);
    ASSERT_TRUE(p->undoManager()->undo());
    EXPECT_TRUE(playerSamples(*p) == original);
    // At this point everything is undone and the file reads its original audio again, so only the
    // redo steps still need these scratch files.
    for (const std::string& f : written) EXPECT_TRUE(fs::exists(f)) << f << " went while a redo step reads it";
    ASSERT_TRUE(p->undoManager()->redo());
    ASSERT_TRUE(p->undoManager()->redo());
    EXPECT_TRUE(playerSamples(*p) == normalised);
  }

  // The fixture's list holds a second reference. It is dropped first, so that the reset of `p`
  // below releases the last one held here and the tear-down does not dispose the player again.
  players.clear();
  p->dispose();
  p = {};
  for (const std::string& f : written) EXPECT_FALSE(fs::exists(f)) << f << " stays after its player closed";
  // The clipboard is common to all players, so closing one of them must leave its current file in
  // place.
  EXPECT_TRUE(fs::exists(clipboardFile())) << "the clipboard's own file went";
}

// libsndfile's view of the saved file's cues and instrument loop.
struct SavedMarks {
  std::vector<uint64_t> cues;
  // The -1 tells a file without a loop from one whose loop starts at frame 0.
  int64_t loopStart = -1, loopEnd = -1;
};

// Gives empty marks when the file cannot be opened. The cues stay in the order of the file, so the
// caller sorts them before comparing.
SavedMarks readMarks(const std::string& path) {
  SavedMarks out;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return out;
  SF_CUES cues{};
  if (sf_command(f, SFC_GET_CUE, &cues, sizeof(cues)) == SF_TRUE)
    for (uint32_t i = 0; i < cues.cue_count; ++i) out.cues.push_back(cues.cue_points[i].sample_offset);
  SF_INSTRUMENT inst{};
  // A file can carry instrument data without a loop, hence the check on loop_count before the
  // first loop is read.
  if (sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof(inst)) == SF_TRUE && inst.loop_count > 0) {
    out.loopStart = inst.loops[0].start;
    out.loopEnd = inst.loops[0].end;
  }
  sf_close(f);
  return out;
}

TEST_F(PlayerEditing, MarkersRegionsAndTheLoopFollowTheEditsIntoTheSavedFile) {
  // The start values are the same in each case; the fields give where the marks must be after the
  // edit, first in the player and then in the saved file.
  struct Case {
    const char* name;
    std::function<OSStatus(XAudioFilePlayer&)> apply;
    // Cutting [1000, 3000) moves the marker back by 2000 to 3000; pasting 500 frames at 2000 moves
    // it on to 5500.
    uint64_t marker;
    // The cut of [6200, 6400) lies inside the region, so its start stays at 6000 and its length
    // falls from 1000 to 800.
    uint64_t regionStart, regionLength;
    // Trimming to [4000, 13000) takes 4000 off both ends: 8000 becomes 4000 and 12000 becomes
    // 8000. A reverse keeps the length and moves nothing.
    uint64_t loopStart, loopEnd;
  };
  // Marker at 5000, region [6000, 7000), loop [8000, 12000).
  const Case cases[] = {
      {"cut before them", [](XAudioFilePlayer& p) { return p.cut(sel(1000, 3000).get()); }, 3000, 4000, 1000, 6000,
       10000},
      {"insert before them",
       [](XAudioFilePlayer& p) {
         p.copy(sel(0, 500).get());
         return p.pasteClipboard(2000);
       },
       5500, 6500, 1000, 8500, 12500},
      {"cut inside the region", [](XAudioFilePlayer& p) { return p.cut(sel(6200, 6400).get()); }, 5000, 6000, 800, 7800,
       11800},
      {"trim", [](XAudioFilePlayer& p) { return p.trim(sel(4000, 13000).get()); }, 1000, 2000, 1000, 4000, 8000},
      {"reverse after them", [](XAudioFilePlayer& p) { return p.reverse(sel(15000, 16000).get()); }, 5000, 6000, 1000,
       8000, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = makeSource(std::string("marks ") + c.name + ".wav");
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->addGenericMarkerAt(5000));
    ASSERT_TRUE(p->addAudioFileRegion(6000, 1000, CfString::fromUTF8("verse"), true));
    // The last argument is a length, so the loop ends at 8000 + 4000 = 12000.
    p->setAudioLoop(true, 8000, 4000);
    ASSERT_EQ(p->audioLoopStart(), 8000u);
    ASSERT_EQ(p->audioLoopEnd(), 12000u);
    ASSERT_EQ(c.apply(*p), 0);
    // The loop is checked in two places, in the player's values and in the marker that the
    // transport keeps, since both have to move.
    EXPECT_EQ(p->audioLoopStart(), c.loopStart);
    EXPECT_EQ(p->audioLoopEnd(), c.loopEnd);
    EXPECT_EQ(p->loopStartMarker()->position(), c.loopStart) << "the transport's loop markers follow";
    Ref<XError> error;
    ASSERT_TRUE(p->audioFile()->saveChanges(&error));

    const SavedMarks marks = readMarks(path);
    // The region's start is a cue point too.
    std::vector<uint64_t> cues = marks.cues;
    std::sort(cues.begin(), cues.end());
    EXPECT_EQ(cues, (std::vector<uint64_t>{c.marker, c.regionStart}));
    EXPECT_EQ(marks.loopStart, int64_t(c.loopStart));
    // libsndfile's end is one past the stored end point.
    EXPECT_EQ(marks.loopEnd, int64_t(c.loopEnd) + 1);

    Ref<XEditableAudioFile> reopened = openFile(path);
    ASSERT_TRUE(reopened);
    Ref<CfArray> regions = reopened->regionsList();
    // Stops here unless there is exactly one region, as the next line takes the first element.
    ASSERT_TRUE(regions && regions->count() == 1);
    auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start(), c.regionStart);
    EXPECT_EQ(r->length(), c.regionLength);
  }
}

TEST_F(PlayerEditing, TheFilesCycleFollowsTheTransportsCycle) {
  const std::string path = makeSource("cycle.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // This overload takes start and length, so the selection is [1000, 1500).
  p->setAudioSelection(1000, 500);
  EXPECT_EQ(p->audioFile()->cycleStart(), 1000u);
  EXPECT_EQ(p->audioFile()->cycleLength(), 500u);
  // Without a selection the cycle is the whole file (or the loop).
  p->cleanAudioSelection();
  // Compared with the transport's values and not with fixed numbers, because the rule is that the
  // two agree.
  EXPECT_EQ(p->audioFile()->cycleStart(), p->cycleStart());
  EXPECT_EQ(p->audioFile()->cycleLength(), p->cycleLength());
}

TEST_F(PlayerEditing, PositionAndSelectionAfterEdits) {
  const std::string path = makeSource("position.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  struct Case {
    // The edited range was [beforeStart, beforeEnd) and is now afterLength frames long, starting
    // at the same frame.
    uint64_t beforeStart, beforeEnd, afterLength;
    uint64_t position, expected;
  };
  // For the scaled case, 1500 is halfway through [1000, 2000); half of the new 500 frames is 250,
  // which gives 1250. For a position behind the range the length difference is added: 3000 - 1000
  // + 500 = 2500.
  const Case cases[] = {
      {100, 200, 0, 150, 100},         // inside a cut: its start
      {100, 200, 0, 300, 200},         // behind a cut: moved back
      {100, 200, 0, 50, 50},           // before the edit: stays
      {1000, 2000, 500, 1500, 1250},   // inside a shorter replacement: scaled
      {1000, 2000, 500, 3000, 2500},   // behind it: by the difference
      {1000, 2000, 1000, 1700, 1000},  // same length: the start
      {1000, 1000, 300, 1700, 1000},   // an insert: the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    p->cleanAudioSelection();
    // Each case sets its own position, since the update of the previous case moved it.
    p->doGoTo(c.position);
    // Called directly, with no samples changed, so one file serves all cases and the numbers
    // depend on this method's arithmetic alone.
    p->updateAfterEditing(*sel(c.beforeStart, c.beforeEnd), *makeRef<XAudioSelection>(-1, c.beforeStart, c.afterLength),
                          true);
    EXPECT_EQ(p->currentPosition(), c.expected);
    // The range as it is after the edit becomes the selection; after a cut its length is 0, a
    // point at the cut's start.
    EXPECT_EQ(p->audioSelectionStart(), c.beforeStart);
    EXPECT_EQ(p->audioSelectionLength(), c.afterLength);
  }
  // A cut goes to its own start and leaves a point selected where there
  // was a selection.
  p->setAudioSelection(100, 100);
  // Moves the cursor well behind the cut, so that ending at 100 shows the jump to the cut's start
  // and not the usual shift back to 4900.
  p->doGoTo(5000);
  ASSERT_EQ(p->cut(sel(100, 200).get()), 0);
  EXPECT_EQ(p->currentPosition(), 100u);
  EXPECT_FALSE(p->isThereAudioSelection());
}

// In a file of 10000 frames, 500 frames written at 1000 end at 1500 and change no length. Written
// at 9800 they end at 10300, which becomes the new length.
TEST_F(PlayerEditing, ReplaceFromAFrameKeepsTheLengthOrGrowsPastTheEnd) {
  const std::string path = dir.file("ten thousand.wav");
  ASSERT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 2 -b 16 '" + path + "' synth 10000s sine 300"));
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  p->copy(sel(0, 500).get());
  ASSERT_EQ(p->replaceFromWhereWClipboard(1000), 0);
  EXPECT_EQ(p->numOfFrames(), 10000u);
  ASSERT_EQ(p->replaceFromWhereWClipboard(9800), 0);
  EXPECT_EQ(p->numOfFrames(), 10300u);
}

TEST_F(PlayerEditing, RefusalsAndErrorsChangeNothing) {
  const std::string path = makeSource("refusals.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);

  // One channel of a stereo file cannot be cut.
  EXPECT_EQ(p->cut(makeRef<XAudioSelection>(1, 100, 100).get()), 2394);
  EXPECT_TRUE(playerSamples(*p) == before);

  // Keeping everything is no trim and no undo step.
  p->undoManager()->removeAllActions();
  EXPECT_EQ(p->trim(sel(0, uint64_t(kFrames)).get()), 0);
  EXPECT_EQ(p->trim(nullptr), -50);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  // A clipboard at another rate is refused with its alert.
  const std::string other = dir.file("other rate.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -b 16 '" + other + "' synth 0.1 sine 300"));
  Ref<XEditableAudioFile> o = openFile(other);
  ASSERT_TRUE(o);
  // Copying without a selection fills the common clipboard from the 48000 Hz file, so the player
  // at 44100 Hz now meets a foreign rate.
  o->copy(nullptr);
  alerts.messages.clear();
  EXPECT_EQ(p->pasteClipboard(0), OSStatus(FourCharCode("Locp")));
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_NE(alerts.messages[0].find("sample rate of the clipboard"), std::string::npos);
  // An empty clipboard at the player's own rate and channel count, so that emptiness is the one
  // reason left to refuse.
  XAudioFileClipboard::commonAudioFileClipboard()->createNewClipboardFile(44100, 2);
  EXPECT_EQ(p->replaceSelectionWClipboard(sel(0, 10).get()), OSStatus(FourCharCode("Locp")));
  // The messages were not cleared since the rate alert, so the newest one is at the back.
  EXPECT_NE(alerts.messages.back().find("clipboard is empty"), std::string::npos);

  // One channel copied out of the stereo file cannot go back in: each way
  // in is refused with its alert, and nothing is selected as if it went in.
  p->copy(makeRef<XAudioSelection>(0, 1000, 500).get());
  // Confirms the starting point: without a one-channel clipboard the refusals below would have
  // another cause.
  ASSERT_EQ(XAudioFileClipboard::commonAudioFileClipboard()->clipboardNumOfChannels(), 1u);
  // Clears the selection first, so that a selection found after a refused insertion could only
  // come from that insertion.
  p->cleanAudioSelection();
  // The three commands that bring the clipboard into the file, each deferred so that the loop can
  // empty the alerts before running it.
  const std::function<OSStatus()> insertions[] = {
      [&] { return p->pasteClipboard(200); },
      [&] { return p->replaceSelectionWClipboard(sel(100, 300).get()); },
      [&] { return p->replaceFromWhereWClipboard(100); },
  };
  for (const auto& insert : insertions) {
    alerts.messages.clear();
    EXPECT_EQ(insert(), OSStatus(FourCharCode("Locp")));
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_NE(alerts.messages[0].find("number of channels of the clipboard"), std::string::npos);
    EXPECT_TRUE(playerSamples(*p) == before);
    EXPECT_FALSE(p->isThereAudioSelection());
  }
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_TRUE(playerSamples(*p) == before);
}

// A documents list whose audio-CD layout uses every file.
class SharedFileDocsList : public XAudioDocsListController {
public:
  // Claims every URL as used by the layout, so that each change of length has to ask the user
  // first.
  bool isAudioFileLoadedOnAudioCDLayout(const CfURL*) const override { return true; }
};

TEST_F(PlayerEditing, TheProjectMayRefuseALengthChange) {
  const std::string path = makeSource("shared.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  auto list = makeRef<SharedFileDocsList>();
  p->setDocsListController(list);
  const Channels before = playerSamples(*p);
  // The state of these warnings belongs to the class, not to an instance, so it is reset to keep
  // the alert count independent of earlier tests.
  XAudioDocsListController::resetLengthChangeWarnings();
  alerts.answer = kAlertSecondButtonReturn;  // Cancel
  // Declining is the user's choice and not an error, so the command answers 0 and the test has to
  // look at the samples and the history.
  EXPECT_EQ(p->cut(sel(0, 100).get()), 0);
  EXPECT_EQ(p->trim(sel(100, 200).get()), 0);
  p->copy(sel(0, 100).get());
  EXPECT_EQ(p->pasteClipboard(10), 0);
  // One question each for the cut, the trim and the paste. The copy asks nothing, and the trim
  // asks once although it removes audio on both sides.
  EXPECT_EQ(alerts.messages.size(), 3u);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_TRUE(playerSamples(*p) == before);
  alerts.answer = kAlertFirstButtonReturn;  // YES
  EXPECT_EQ(p->cut(sel(0, 100).get()), 0);
  EXPECT_EQ(p->numOfFrames(), uint64_t(kFrames - 100));
  EXPECT_FALSE(list->canChangeSampleRate(p->audioFileURL().get()));
  // Detaches the list while both objects are still alive, ahead of the fixture disposing the
  // player.
  p->setDocsListController({});
}

TEST_F(PlayerEditing, AFileThatCannotBeEditedAnswersItsCodeAndKeepsTheUndoHistory) {
  const std::string path = makeSource("plain.wav");
  Ref<XExtAFPhysicalFile> physical = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(physical);
  // Wraps the physical file in a plain XAudioFile and not in the editable class, which is what the
  // commands below refuse.
  Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(makeRef<XAudioFile>(physical), 2, 0);
  ASSERT_TRUE(p);
  // This player was not made by playerOn, so it is added by hand for the tear-down to dispose.
  players.push_back(p);
  EXPECT_EQ(p->cut(sel(0, 10).get()), 2394);
  // The refusals do not share one code: cut, trim and autoLoop give 2394, the processing commands
  // and replace the four-character one. Callers may tell them apart.
  EXPECT_EQ(p->normalizeTo(nullptr, 1.0), OSStatus(FourCharCode("iErr")));
  EXPECT_EQ(p->reverse(nullptr), OSStatus(FourCharCode("iErr")));
  EXPECT_EQ(p->fadeInSelection(nullptr), OSStatus(FourCharCode("iErr")));
  EXPECT_EQ(p->replace(nullptr, p->audioFile().get(), false), OSStatus(FourCharCode("iErr")));
  EXPECT_EQ(p->autoLoop(), 2394);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  // The first failing cut of a trim gives the trim's answer.
  EXPECT_EQ(p->trim(sel(10, 20).get()), 2394);
}

TEST_F(PlayerEditing, CopyChannelNeedsTheChannelsAndRecordsNoStep) {
  const std::string path = dir.file("mono.wav");
  ASSERT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 1 -b 16 '" + path + "' synth 0.1 sine 300"));
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  alerts.messages.clear();
  // The target, channel 1, does not exist in a mono file; the command must answer with an error
  // and one alert before it records anything.
  EXPECT_EQ(p->copyChannel(nullptr, 0, 1), OSStatus(FourCharCode("iErr")));
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "Sorry, this audio file had not enough channels to complete the operation");
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

TEST_F(PlayerEditing, AnUndoTheFileCannotRestoreAnswersNoWithAStatus) {
  const std::string path = makeSource("undo.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  Ref<CfDictionary> state = CfDictionary::make();
  // Fills the dictionary with a sound state, under whose "XAudioFilePlayer" key the test then puts
  // its own entries.
  ASSERT_TRUE(p->prepareUndoState(*state, nullptr, nullptr));
  // The player's entry without the file's own state.
  Ref<CfDictionary> damaged = CfDictionary::make();
  // The flag says that a file has to be restored, but the entry holds nothing to restore it from.
  damaged->setObject("validAudioFileURL", CfBoolean::from(true));
  state->setObject("XAudioFilePlayer", damaged);
  // The same failure is tried with and without a place for the error: a null pointer must be
  // accepted and still give false.
  EXPECT_FALSE(p->doUndoState(*state, nullptr, nullptr));
  Ref<XError> error;
  EXPECT_FALSE(p->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_NE(error->code(), 0);
  // A state of a file without a source restores only the transport.
  Ref<CfDictionary> noFile = CfDictionary::make();
  // With the flag off, the missing file state is no longer a failure, and the undo succeeds.
  noFile->setObject("validAudioFileURL", CfBoolean::from(false));
  state->setObject("XAudioFilePlayer", noFile);
  EXPECT_TRUE(p->doUndoState(*state, nullptr, nullptr));
}

TEST_F(PlayerEditing, LoopMarkerDragLimitsInFrames) {
  const std::string path = dir.file("eight hundred.wav");
  ASSERT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 1 -b 16 '" + path + "' synth 800s sine 300"));
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // The loop covers [100, 500) of 800 frames; the limits below all follow from these three
  // numbers.
  p->setAudioLoop(true, 100, 400);
  XAudioMarker* start = p->loopStartMarker().get();
  XAudioMarker* end = p->loopEndMarker().get();
  // The start can go back by 100 at most, to frame 0.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(start, -200), -100);
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(start, 500), 500);
  p->setLockAudioLoopEnd(true);
  // With the end locked, the start can move no further than the end: 500 - 100 = 400. Without the
  // lock the same drag of 500 was allowed.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(start, 500), 400);
  p->setLockAudioLoopEnd(false);
  p->setLockAudioLoopStart(true);
  // The mirror case: the end may come back as far as the locked start, 100 - 500 = -400.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(end, -600), -400);
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(start, 10), 0);
  p->setLockAudioLoopStart(false);
  p->setLockAudioLoopLength(true);
  // With the length locked both markers travel together, so the end sets the limit: 800 - 500 =
  // 300, though 400 was asked for.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(start, 400), 300);
  p->setLockAudioLoopLength(false);

  auto bare = makeRef<XAudioFilePlayer>(2, 0);
  // A player without a file needs disposing too, so it joins the fixture's list.
  players.push_back(bare);
  EXPECT_EQ(bare->maxDeltaOfLoopMarkers(bare->loopStartMarker().get(), 5), 0) << "no file, no move";

  // The loop off is loop type 3; the same type twice changes nothing.
  p->setAudioLoopOn(false);
  EXPECT_EQ(p->audioFile()->audioLoop()->loopType(), 3);
  EXPECT_FALSE(p->isAudioLoopOn());
  // A marker past the end sits on the last frame.
  ASSERT_TRUE(
      p->addGenericMarker(makeRef<XAudioMarker>(5000, CfString::fromUTF8("far"), -1, kXAudioMarkerTypeGeneric)));
  Ref<CfArray> markers = p->audioFile()->markersList();
  ASSERT_EQ(markers->count(), 1u);
  EXPECT_LE(dynamic_cast<XAudioMarker*>(markers->objectAt(0))->position(), 800u);
}

// Past 2^24 frames single precision loses frames: the limits are computed
// in frames.
TEST_F(PlayerEditing, LoopMarkerDragLimitsPastTwoToTheTwentyFour) {
  const std::string path = dir.file("long.wav");
  // 16777300 frames, 84 past 2^24; one 8-bit channel takes a single byte per frame.
  ASSERT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 1 -b 8 '" + path + "' synth 16777300s sine 300 vol 0.5"));
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // In single precision 16777217 would round to 16777216 and 16777219 to 16777220, turning a loop
  // of 2 frames into one of 4.
  p->setAudioLoop(true, 16777217, 2);
  ASSERT_EQ(p->audioLoopStart(), 16777217u);
  ASSERT_EQ(p->audioLoopEnd(), 16777219u);
  p->setLockAudioLoopEnd(true);
  // The locked end is 2 frames away, so 2 is the exact limit; one taken from rounded positions
  // would be 4.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(p->loopStartMarker().get(), 10), 2);
  p->setLockAudioLoopEnd(false);
  // From the end at 16777219 to the file's length of 16777300 there are 81 frames.
  EXPECT_EQ(p->maxDeltaOfLoopMarkers(p->loopEndMarker().get(), 1000), 81);
}

TEST_F(PlayerEditing, MarkersBehindAnEditPointMoveByTheDeltaEitherWay) {
  const std::string path = makeSource("behind.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->addGenericMarkerAt(1000));
  ASSERT_TRUE(p->addGenericMarkerAt(5000));
  ASSERT_TRUE(p->addAudioFileRegion(4000, 2000, CfString::fromUTF8("across"), true));
  ASSERT_TRUE(p->addAudioFileRegion(6000, 1000, CfString::fromUTF8("behind"), true));
  ASSERT_TRUE(p->addAudioFileRegion(100, 500, CfString::fromUTF8("before"), true));
  p->setAudioLoop(true, 8000, 4000);
  // Flattens everything into one list: sorted markers, then start and length of each region in the
  // order of the player's list, then the loop's two ends.
  auto positions = [&] {
    std::vector<uint64_t> v;
    Ref<CfArray> m = p->sortedGenericMarkersArray();
    for (size_t i = 0; i < m->count(); ++i) v.push_back(dynamic_cast<XAudioMarker*>(m->objectAt(i))->position());
    Ref<CfArray> r = p->audioFileRegionsList();
    for (size_t i = 0; i < r->count(); ++i) {
      auto* g = dynamic_cast<XAudioRegion*>(r->objectAt(i));
      v.push_back(g->start());
      v.push_back(g->length());
    }
    v.push_back(p->audioLoopStart());
    v.push_back(p->audioLoopEnd());
    return v;
  };
  // The edit point 4500 lies inside "across", which keeps its start at 4000 and grows from 2000 to
  // 2300. What lies wholly behind the point moves by 300, and what lies before it stays.
  p->updateMarkersFrom(4500, 300);
  EXPECT_EQ(positions(), (std::vector<uint64_t>{1000, 5300, 4000, 2300, 6300, 1000, 100, 500, 8300, 12300}));
  // A negative delta travels as its two's complement.
  p->updateMarkersFrom(4500, uint64_t(-300));
  EXPECT_EQ(positions(), (std::vector<uint64_t>{1000, 5000, 4000, 2000, 6000, 1000, 100, 500, 8000, 12000}));
  EXPECT_TRUE(p->isAudioLoopOn());
}

TEST_F(PlayerEditing, AutoLoopNeedsTheLoopOn) {
  const std::string path = makeSource("auto loop.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  alerts.messages.clear();
  // With the loop off the command explains itself in an alert but still answers 0, so the status
  // alone does not show that nothing was done.
  EXPECT_EQ(p->autoLoop(), 0);
  endEvent(*p);
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "Sorry, the loop must be ON to Auto Looping.");
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  // Whole periods of 882 Hz at 44100 Hz are 50 frames: a better end exists.
  p->setAudioLoop(true, 1000, 4020);
  EXPECT_EQ(p->autoLoop(), 0);
  endEvent(*p);
  // Still the one alert from the first call: with the loop on, the command raises none.
  ASSERT_EQ(alerts.messages.size(), 1u) << alerts.messages.back();
  EXPECT_EQ(p->undoManager()->undoActionName(), "AutoLoop");
  EXPECT_GT(p->audioLoopEnd(), 1000u);
  // The file's loop and the transport's end marker must agree after the command has moved the end.
  EXPECT_EQ(p->loopEndMarker()->position(), p->audioLoopEnd());
}

TEST_F(PlayerEditing, TheCutsAroundTheCursorAreActionsWithTheirRules) {
  const std::string path = makeSource("actions.wav");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->validateAction("cutBeforePlaybackCursor:")) << "disabled at frame 0";
  EXPECT_TRUE(p->validateAction("cutAfterPlaybackCursor:"));
  manager->setEditorCutBefore(500);
  // With the cursor at 300 and a kept distance of 500 there is nothing to remove. The action stays
  // enabled all the same, since only the cursor's position disables it here.
  p->setPlaybackPosition(300);
  EXPECT_TRUE(p->validateAction("cutBeforePlaybackCursor:"));
  p->performAction("cutBeforePlaybackCursor:", {});
  EXPECT_EQ(p->numOfFrames(), uint64_t(kFrames)) << "the cursor within the kept distance cuts nothing";
  p->setPlaybackPosition(1000);
  // Now 1000 - 500 = 500 frames lie before the kept stretch, and the file shrinks by that number.
  p->performAction("cutBeforePlaybackCursor:", {});
  EXPECT_EQ(p->numOfFrames(), uint64_t(kFrames - 500));
  manager->setEditorCutAfter(0);
  // The file has 21550 frames now, so its last one is 21549, and with a kept distance of 0 nothing
  // lies behind it.
  p->setPlaybackPosition(uint64_t(kFrames - 500 - 1));
  p->performAction("cutAfterPlaybackCursor:", {});
  EXPECT_EQ(p->numOfFrames(), uint64_t(kFrames - 500)) << "nothing after the last frame";
  auto bare = makeRef<XAudioFilePlayer>(2, 0);
  players.push_back(bare);
  // A cut needs a file, so a player without one reports the action as disabled.
  EXPECT_FALSE(bare->validateAction("cutAfterPlaybackCursor:"));
}

TEST_F(PlayerEditing, ThePlayerWithoutAFileFallsBackToTheTransport) {
  auto p = makeRef<XAudioFilePlayer>(2, 0);
  players.push_back(p);
  // With no file to take a loop from, the update must leave both loop markers at 0 and the loop
  // off.
  p->updateAudioLoop();
  EXPECT_EQ(p->loopStartMarker()->position(), 0u);
  EXPECT_EQ(p->loopEndMarker()->position(), 0u);
  EXPECT_FALSE(p->isAudioLoopOn());
  // Here a missing file gives a null list, which callers have to check before counting.
  EXPECT_FALSE(p->genericMarkersList());
  EXPECT_FALSE(p->addGenericMarkerAt(10));
  EXPECT_EQ(p->maxDeltaOfSelectedGenericMarkers(10), 0);
  // Moving markers, on the other hand, gives an empty array and not null, so the count can be read
  // directly.
  EXPECT_EQ(p->moveOtherSelectedGenericMarkers(10, nullptr)->count(), 0u);
}

}  // namespace
