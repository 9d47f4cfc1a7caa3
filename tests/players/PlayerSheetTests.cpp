// The player's sheet commands answered by scripted dialogs (1000 OK, 1001
// Cancel), the statistics against sox's, the tempo and loop by beats, and
// click repair on a sox-made sine with injected clicks; a source that
// cannot be read to its end leaves the samples as they were.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XAudioSelection.h"
#include "players/PlayerEditTestSupport.h"
#include "players/PlayerSheetTestSupport.h"
#include "players/XAudioFilePlayerProcessorDetectBPMDLG.h"
#include "players/XAudioFilePlayerProcessorLoopByBPMDLG.h"
#include "players/XAudioFilePlayerProcessorNormalizeToDLG.h"
#include "players/XAudioFilePlayerProcessorRMSDLG.h"

using namespace playertest;

namespace {

// Drives the player's sheet commands without a window and checks what each answer does to the
// samples, tempo, loop, markers and undo stack. A test makes a file with sox, opens a player on
// it, issues a command, takes the dialog from the player's slot, fills in its fields and presses
// OK or Cancel. The dialogs come from a maker shared by all players, which is installed before
// each test and cleared after it. Most tests call endEvent after the button and before reading the
// undo count. The repair tests work directly on the samples, with a sine whose clicks sit at known
// frames.
class PlayerSheets : public PlayerEditFixture {
protected:
  void SetUp() override {
    PlayerEditFixture::SetUp();
    // The maker is static state, so it serves each player opened in the test. A nib name outside
    // these four yields a null dialog.
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == "XAudioFilePlayerProcessorRMSDLG") return makeRef<Scripted<XAudioFilePlayerProcessorRMSDLG>>();
      if (nib == "XAudioFilePlayerProcessorNormalizeToDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorNormalizeToDLG>>();
      if (nib == "XAudioFilePlayerProcessorDetectBPMDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorDetectBPMDLG>>();
      if (nib == "XAudioFilePlayerProcessorLoopByBPMDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorLoopByBPMDLG>>();
      return {};
    });
  }
  void TearDown() override {
    // Cleared here because the static maker would otherwise outlive this fixture and hand scripted
    // dialogs to later tests.
    XAudioFilePlayerProcessorPrmsDLG::setMaker({});
    PlayerEditFixture::TearDown();
  }
  std::string makeTone(const std::string& name, const std::string& length, const std::string& shape) {
    const std::string p = dir.file(name);
    // The -D switch turns dither off, so a repeated run gives the same samples. The length may be
    // seconds ("0.5") or a frame count ("88200s"), and the quotes let file names contain spaces.
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 -b 16 '" + p + "' synth " + length + " " + shape));
    return p;
  }
};

// The overall column of one line of `sox stats`.
double soxStat(const std::string& path, const std::string& line) {
  std::string out;
  // sox writes its statistics to stderr, hence the redirection into the captured output.
  brevtest::RunCommand("sox '" + path + "' -n stats 2>&1", &out);
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l))
    if (l.rfind(line, 0) == 0) return std::stod(l.substr(line.size()));
  // NAN makes a missing line fail the test, since no EXPECT_NEAR comparison with it can succeed.
  return NAN;
}

TEST_F(PlayerSheets, PeakAndRMSAgreeWithSoxAndMarkTheFirstPeakOnlyOnOK) {
  // The channels peak at 0.5 and 0.25, so the overall peak is about -6.02 dB and the RMS over both
  // is sqrt((0.125 + 0.03125) / 2) = 0.28, about -11.07 dB. Statistics of one channel alone would
  // not match the RMS.
  const std::string path = makeTone("stats.wav", "1", "sine 440 sine 660 remix 1v0.5 2v0.25");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);

  p->findPeakAndRMS();
  auto* d = scripted(p->audioFilePlayerProcessorRMSDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shown, 1);
  Ref<XAudioFileStatistcs> s = d->statistics();
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(d->sampleRate(), 44100.0f);
  // sox prints two decimals.
  EXPECT_NEAR(20 * std::log10(std::fabs(s->firstPeakValue())), soxStat(path, "Pk lev dB"), 0.006);
  // Rounding to two decimals costs up to 0.005 dB; the tolerance adds a small margin.
  EXPECT_NEAR(20 * std::log10(s->rms()), soxStat(path, "RMS lev dB"), 0.006);
  EXPECT_EQ(s->numOfClips(), 0u);

  // The marker option is switched on before Cancel to show that the option alone adds nothing.
  d->setAddGenericMarker(true);
  d->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorRMSDLG()) << "the slot is emptied";
  EXPECT_EQ(p->numOfGenericMarkers(), 0);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  p->findPeakAndRMS();
  // Fetched anew, because the slot was emptied when the first sheet ended.
  d = scripted(p->audioFilePlayerProcessorRMSDLG());
  ASSERT_TRUE(d);
  // Read before OK, while the dialog is still in its slot.
  const uint64_t peakAt = d->statistics()->firstPeakValuePosition();
  d->setAddGenericMarker(true);
  d->okButton();
  endEvent(*p);
  ASSERT_EQ(p->numOfGenericMarkers(), 1);
  EXPECT_EQ(p->genericMarkerBySortedIndex(0)->position(), peakAt);
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Add Generic Marker");
}

TEST_F(PlayerSheets, NormalizeToCancelChangesNothingOKReachesTheLevel) {
  const std::string path = makeTone("normalize.wav", "0.5", "sine 440 vol 0.3");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // The cancelled run is compared with these samples for exact equality.
  const Channels before = playerSamples(*p);

  p->normalizeTo();
  auto* d = scripted(p->audioFilePlayerProcessorNormalizeToDLG());
  ASSERT_TRUE(d);
  d->setGainDbValue(-6.0f);
  d->cancelButton();
  endEvent(*p);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_FALSE(p->audioFilePlayerProcessorNormalizeToDLG());

  p->normalizeTo();
  d = scripted(p->audioFilePlayerProcessorNormalizeToDLG());
  ASSERT_TRUE(d);
  d->setGainDbValue(-6.0f);
  d->okButton();
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Normalize");
  Ref<XError> error;
  // sox reads the file on disk, so the edit has to be saved before it is measured. The tone starts
  // at 0.3, about -10.46 dB, so reaching -6 dB takes a gain of about 1.67.
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  EXPECT_NEAR(soxStat(path, "Pk lev dB"), -6.0, 0.006);
}

TEST_F(PlayerSheets, TempoFromBeatsSetsThePlayersTempoOnOKEvenForTheMasterClock) {
  const std::string path = makeTone("two seconds.wav", "88200s", "sine 440 vol 0.3");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  p->setBpmTempo(90.0f);

  p->detectBPM(nullptr);
  auto* d = scripted(p->audioFilePlayerProcessorDetectBPMDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->numOfFrames(), 88200u);
  // Beats are beats per measure times measures plus the added beats, and the tempo is beats * 60 /
  // seconds: 4 * 1 + 0 = 4 beats in 88200 frames (2 s) give 120.
  d->setBeatsMeasuresValue(4);
  d->setNumOfMeasuresValue(1);
  d->setAddBeatsValue(0);
  EXPECT_FLOAT_EQ(d->bpmValue(), 120.0f);
  d->setBeatsMeasuresValue(3);
  d->setNumOfMeasuresValue(2);
  d->setAddBeatsValue(2);
  EXPECT_FLOAT_EQ(d->bpmValue(), 240.0f) << "8 beats in 2 seconds";
  d->cancelButton();
  EXPECT_FLOAT_EQ(p->bpmTempo(), 90.0f);

  // A selection of 44100 frames, 4 beats, handed to the (missing) clock.
  p->detectBPM(makeRef<XAudioSelection>(-1, 1000, 44100).get());
  // The selection lasts one second, so 4 beats make 240. The added beats are not set on this new
  // sheet and count as zero.
  d = scripted(p->audioFilePlayerProcessorDetectBPMDLG());
  ASSERT_TRUE(d);
  d->setBeatsMeasuresValue(4);
  d->setNumOfMeasuresValue(1);
  d->setSetAsMasterClockBPMValue(true);
  d->okButton();
  endEvent(*p);
  EXPECT_FLOAT_EQ(p->bpmTempo(), 240.0f);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u) << "a tempo is no undo step";
}

TEST_F(PlayerSheets, LoopByBeatsPlacesTheLoopOrAlertsWhenItDoesNotFit) {
  struct Case {
    const char* frames;
    int64_t loopAt;
    uint64_t playback;
    bool fits;
    uint64_t start;
  };
  // Four beats at 120 last 2 s, or 88200 frames. Before the file's end the start is 100000 - 1 -
  // 88200 = 11799. At the file's start the playback position of 5000 is ignored. From playback,
  // 5000 + 88200 = 93200 fits in 100000 frames, but 20000 + 88200 = 108200 does not. A file of
  // 80000 frames is too short for any placement. The start is not read where the loop does not
  // fit.
  const Case cases[] = {
      {"100000s", kXLoopBeforeFileEnd, 0, true, 11799}, {"100000s", kXLoopAtFileStart, 5000, true, 0},
      {"100000s", kXLoopAtPlayback, 5000, true, 5000},  {"100000s", kXLoopAtPlayback, 20000, false, 0},
      {"80000s", kXLoopBeforeFileEnd, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frames) + " at " + std::to_string(c.loopAt));
    const std::string path =
        makeTone(std::string("loop ") + c.frames + std::to_string(c.playback) + ".wav", c.frames, "sine 440 vol 0.3");
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    p->setPlaybackPosition(c.playback);
    p->setBpmTempo(100.0f);
    // The alert recorder is shared by all cases, so messages of an earlier one must not count
    // here.
    alerts.messages.clear();

    p->loopByBPM();
    auto* d = scripted(p->audioFilePlayerProcessorLoopByBPMDLG());
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->bpmValue(), 100.0f) << "the sheet opens with the player's tempo";
    d->setBpmValue(120.0f);
    d->setBeatsValue(4);
    d->setMeasuresValue(1);
    d->setAddBeatsValue(0);
    d->setLoopAtID(c.loopAt);
    d->okButton();
    endEvent(*p);
    // Checked for both outcomes: the tempo is taken over even when the loop is refused.
    EXPECT_FLOAT_EQ(p->bpmTempo(), 120.0f);
    EXPECT_FALSE(p->audioFilePlayerProcessorLoopByBPMDLG());
    if (c.fits) {
      EXPECT_TRUE(p->isAudioLoopOn());
      EXPECT_EQ(p->audioLoopStart(), c.start);
      EXPECT_EQ(p->audioLoopLength(), 88200u);
      EXPECT_EQ(p->undoManager()->undoActionName(), "Set Loop");
      EXPECT_TRUE(alerts.messages.empty());
    } else {
      EXPECT_FALSE(p->isAudioLoopOn());
      EXPECT_EQ(p->undoManager()->undoCount(), 0u);
      ASSERT_EQ(alerts.messages.size(), 1u);
      EXPECT_NE(alerts.messages[0].find("the loop length exceeds the audio file length"), std::string::npos);
    }
  }
}

TEST_F(PlayerSheets, WithoutADialogMakerNoSheetOpensAndNothingChanges) {
  // Undoes what SetUp installed, so the commands below get no dialog and must return without one.
  XAudioFilePlayerProcessorPrmsDLG::setMaker({});
  const std::string path = makeTone("no gui.wav", "0.2", "sine 440 vol 0.3");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  p->findPeakAndRMS();
  p->loopByBPM();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorRMSDLG());
  EXPECT_FALSE(p->audioFilePlayerProcessorLoopByBPMDLG());
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

// ---------------------------------------------------------------------------
// Repair

constexpr int kRate = 44100;

// A 1 kHz sine of one second and the same with two clicks written in.
struct Clicked {
  std::string clean, clicked;
  // Read back from the 16-bit file, before the clicks are written, as the reference for the
  // repaired samples.
  std::vector<float> cleanSamples;
};

Clicked makeClickedSine(const brevtest::TempDir& dir) {
  Clicked c{dir.file("clean.wav"), dir.file("clicked.wav"), {}};
  EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 1 -b 16 '" + c.clean + "' synth 1 sine 1000 vol 0.5"));
  c.cleanSamples = readChannels(c.clean)[0];
  std::vector<float> s = c.cleanSamples;
  // Four frames at 0.95 and three at -0.9 stand clear of a sine that stays within 0.5 of zero.
  for (int i = 10000; i < 10004; ++i) s[size_t(i)] = 0.95f;
  for (int i = 30000; i < 30003; ++i) s[size_t(i)] = -0.9f;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(c.clicked.c_str(), SFM_WRITE, &info);
  EXPECT_TRUE(f);
  sf_writef_float(f, s.data(), sf_count_t(s.size()));
  // Closing completes the WAV header, so it has to happen before a player opens the file.
  sf_close(f);
  return c;
}

// Compares the same indices of both vectors over [from, to). The caller must keep `to` within both
// sizes; an empty range gives 0.
double maxError(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
  double m = 0;
  for (size_t i = from; i < to; ++i) m = std::max(m, std::fabs(double(a[i]) - double(b[i])));
  return m;
}

// Whether a and b are the same outside [from, to).
bool sameOutside(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
  // A changed length counts as a difference, so this also catches an edit that inserts or drops
  // frames.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((i < from || i >= to) && a[i] != b[i]) return false;
  return true;
}

TEST_F(PlayerSheets, RepairChangesOnlyTheSelectionAndTakesTheClickOut) {
  const Clicked c = makeClickedSine(dir);
  Ref<XAudioFilePlayer> p = playerOn(c.clicked);
  ASSERT_TRUE(p);
  const std::vector<float> before = playerSamples(*p)[0];
  // Confirms that the click is there before the repair: 0.95 lies at least 0.45 from any value of
  // the sine.
  ASSERT_GT(maxError(before, c.cleanSamples, 10000, 10004), 0.4);

  // Start and length: the range is [9990, 10020), which leaves 10 untouched frames before the
  // click and 16 after it.
  p->setAudioSelection(9990, 30);
  p->repair();
  const std::vector<float> after = playerSamples(*p)[0];
  EXPECT_TRUE(sameOutside(after, before, 9990, 10020));
  EXPECT_LT(maxError(after, c.cleanSamples, 9990, 10020), 0.05);
  EXPECT_EQ(p->audioSelectionStart(), 9990u) << "the same range stays selected";
  EXPECT_EQ(p->audioSelectionLength(), 30u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Declicker");

  // Analysed over a longer selection: the second click goes, nothing
  // outside the selection moves, the length stays.
  p->analizeAndRepairSelection(makeRef<XAudioSelection>(-1, 25000, 10000).get());
  const std::vector<float> analysed = playerSamples(*p)[0];
  EXPECT_TRUE(sameOutside(analysed, after, 25000, 35000));
  // The click was at least 0.4 off the sine here, so staying below 0.2 shows that it was reduced.
  // The bound is looser than for the direct repair above.
  EXPECT_LT(maxError(analysed, c.cleanSamples, 30000, 30003), 0.2);
}

TEST_F(PlayerSheets, RepairRefusesNoSelectionAndTooLongOne) {
  const Clicked c = makeClickedSine(dir);
  Ref<XAudioFilePlayer> p = playerOn(c.clicked);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  p->repair();
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "Sorry, there is not a selection to repair.");
  p->setAudioSelection(1000, 1102);  // 24.99 ms: repaired directly
  p->repair();
  EXPECT_EQ(alerts.messages.size(), 1u);
  // Closes the undo group of the accepted repair, so that the count taken below is a settled
  // baseline.
  p->undoManager()->endEventGroup();
  // At 44.1 frames per millisecond, 1102 and 1147 frames lie on either side of the longest
  // selection that is repaired directly.
  p->setAudioSelection(5000, 1147);  // 26.0 ms
  const size_t steps = p->undoManager()->undoCount();
  p->repair();
  endEvent(*p);
  ASSERT_EQ(alerts.messages.size(), 2u);
  EXPECT_EQ(alerts.messages[1], "Sorry, this selection is too long to be repaired without analyis.");
  EXPECT_EQ(p->undoManager()->undoCount(), steps);
}

TEST_F(PlayerSheets, ASourceThatCannotBeReadToItsEndLeavesTheSamples) {
  const Clicked c = makeClickedSine(dir);
  Ref<XAudioFilePlayer> p = playerOn(c.clicked);
  ASSERT_TRUE(p);
  // Taken before the file is cut, since the player must keep reporting this length afterwards.
  const uint64_t n = p->numOfFrames();
  const std::vector<float> before = playerSamples(*p)[0];
  // The file loses its second half under the open file.
  const uintmax_t size = std::filesystem::file_size(c.clicked);
  std::filesystem::resize_file(c.clicked, size / 2);

  // Both edits must report an error code instead of ending early as if they had succeeded.
  EXPECT_NE(p->normalizeTo(nullptr, 1.0), 0);
  EXPECT_NE(p->reverse(makeRef<XAudioSelection>(-1, 1000, n - 2000).get()), 0);
  p->analizeAndRepairSelection(nullptr);
  EXPECT_EQ(p->numOfFrames(), n);
  const std::vector<float> head = playerSamples(*p)[0];
  ASSERT_GE(head.size(), 10000u);
  // About 22,000 frames survive the cut, so the first 10000 can still be read and must be
  // unchanged.
  for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(head[i], before[i]) << i;
}

}  // namespace
