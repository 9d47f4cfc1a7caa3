// The player's rate, speed, pitch and time-stretch commands answered by
// scripted sheets: resampling against sox's rate and soxi's length with the
// markers, regions and loop read back by libsndfile at the same times; the
// effect renders' lengths and spectral peaks against the ratio and against
// `sox speed`; one undo gives back samples, rate and markers.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "dsp/XSineWaveGenerator.h"
#include "effects/XBREVEffectAUPitchShifter.h"
#include "effects/XBREVEffectAUTimeStretcher.h"
#include "effects/XBREVEffectPitchChanger.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "core/XError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"
#include "players/PlayerEditTestSupport.h"
#include "project/XAudioDocsListController.h"

using namespace playertest;

namespace {

// A documents list whose audio-CD layout uses every file, or none.
class CDLayoutDocsList : public XAudioDocsListController {
public:
  // The flag is fixed for the list's lifetime, so a test that needs both answers makes two lists
  // or takes the list away from the player.
  explicit CDLayoutDocsList(bool usesEveryFile) : usesEveryFile_(usesEveryFile) {}
  // The URL is ignored, so one answer covers whichever file the player asks about. True drives the
  // refusals and length-change warnings, false lets a command go ahead.
  bool isAudioFileLoadedOnAudioCDLayout(const CfURL*) const override { return usesEveryFile_; }

private:
  bool usesEveryFile_;
};

// Returns what soxi printed, trailing newline included, which is why expected values are written
// like "48000\n". The exit status is not looked at, so a failed run shows up as a mismatch in the
// comparison that follows. The path goes to the shell in single quotes, so spaces in file names
// are fine but a quote character is not.
std::string soxi(const std::string& option, const std::string& path) {
  std::string out;
  brevtest::RunCommand("soxi -V1 " + option + " '" + path + "'", &out);
  return out;
}

// Where the file's marks are, as frame numbers.
struct Marks {
  // Zero doubles as "not found". The tests place every mark well above frame 0, so a lost mark
  // can't pass for a correct one. Both ends are exclusive: a region of 10000 frames from 40000
  // ends at 50000.
  uint64_t marker = 0;
  uint64_t regionStart = 0, regionEnd = 0;
  uint64_t loopStart = 0, loopEnd = 0;
};

// Reads the marks through the player's own lists. The marker and the region are taken when there
// is exactly one of each; with none or several the fields stay 0, so a mark duplicated by an edit
// or an undo fails the comparison just as a lost one does.
Marks playerMarks(XAudioFilePlayer& p) {
  Marks m;
  Ref<CfArray> markers = p.genericMarkersList();
  if (markers && markers->count() == 1) m.marker = dynamic_cast<XAudioMarker*>(markers->objectAt(0))->position();
  Ref<CfArray> regions = p.audioFileRegionsList();
  if (regions && regions->count() == 1) {
    auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(0));
    m.regionStart = r->start();
    m.regionEnd = r->end();
  }
  m.loopStart = p.audioLoopStart();
  m.loopEnd = p.audioLoopEnd();
  return m;
}

// scipy's frequency of the strongest peak of x (interpolated on the log
// spectrum), the first and last `edge` frames left out.
double peakHz(const brevtest::TempDir& dir, const std::vector<float>& x, double rate, size_t edge = 4096) {
  // The frames reach Python as raw 32-bit floats, without a header, matching the float32 that
  // np.fromfile is told to read. The file name is fixed, so each call overwrites the one before
  // and calls must not overlap.
  const std::string raw = dir.file("peak.f32");
  FILE* f = std::fopen(raw.c_str(), "wb");
  // The trimmed middle must hold at least one frame: with the default edge of 4096, 8192 frames or
  // fewer are refused. The answer is then NAN, which fails any EXPECT_NEAR, so an unusable render
  // can't slip through as a match.
  if (!f || x.size() <= 2 * edge) {
    if (f) std::fclose(f);
    return NAN;
  }
  // Skipping the edges keeps the fade-in, fade-out or padding of a render from blurring the peak.
  std::fwrite(x.data() + edge, sizeof(float), x.size() - 2 * edge, f);
  std::fclose(f);
  std::string answer;
  // The transform is zero-padded to 2^20 points, so at 44.1 kHz the bins lie about 0.042 Hz apart.
  // A parabola through the log power of the strongest bin and its two neighbours then places the
  // peak between bins, and the offset is scaled by the bin width f[1] - f[0].
  if (brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np, scipy.signal as s\n"
                           "x = np.fromfile('" +
                               raw +
                               "', dtype=np.float32)\n"
                               "f, p = s.periodogram(x, fs=" +
                               std::to_string(rate) +
                               ", window='blackmanharris', nfft=1 << 20)\n"
                               "k = int(np.argmax(p))\n"
                               "a, b, c = np.log(p[k-1:k+2])\n"
                               "print(f[k] + 0.5 * (a - c) / (a - 2 * b + c) * (f[1] - f[0]))\"",
                           &answer) != 0)
    return NAN;
  // The printed number is parsed as it stands; the newline print adds after it is ignored by stod.
  return std::stod(answer);
}

// How far apart two frequencies are, in cents.
double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// The phase-vocoder units keep a tone within a few cents.
constexpr double kUnitCents = 5.0;

// Runs the player's commands with their sheets replaced by scripted ones, so a test can open a
// sheet, set its values and press OK or Cancel from code.
class PlayerRate : public PlayerEditFixture {
protected:
  void SetUp() override {
    PlayerEditFixture::SetUp();
    // The player asks for a sheet by nib name and gets the Scripted version of the same class,
    // which scripted() later hands back to the test. A command whose nib isn't listed here gets a
    // null sheet, so a new sheet needs a line of its own.
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == "XAudioFileProcessorResampleDLG") return makeRef<Scripted<XAudioFileProcessorResampleDLG>>();
      if (nib == "XAudioFilePlayerProcessorSpeedPitchChangeDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorSpeedPitchChangeDLG>>();
      if (nib == "XAudioFilePlayerProcessorFreqShifterDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorFreqShifterDLG>>();
      if (nib == "XAudioFilePlayerProcessorTimeStretcherDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorTimeStretcherDLG>>();
      if (nib == "XAudioFilePlayerProcessorSetRPMDLG") return makeRef<Scripted<XAudioFilePlayerProcessorSetRPMDLG>>();
      return {};
    });
  }
  void TearDown() override {
    // The maker is set through a static function and would outlive this fixture, handing scripted
    // sheets to tests of other fixtures; it is cleared before the base class tears down.
    XAudioFilePlayerProcessorPrmsDLG::setMaker({});
    PlayerEditFixture::TearDown();
  }
  // A float stereo file at 44.1 kHz: a 1 kHz tone left, 2.5 kHz right.
  std::string makeTone(const std::string& name, uint64_t frames) {
    const std::string p = dir.file(name);
    // The "s" after the count makes synth count samples, so the file has exactly the frames asked
    // for. -D turns dither off, and the input and output rates agree, so sox converts nothing.
    // Half volume leaves headroom for overshoot in later processing. EXPECT is used since ASSERT
    // can't return from a function with a result.
    EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 2 -e floating-point -b 32 '" + p + "' synth " +
                     std::to_string(frames) + "s sine 1000 sine 2500 vol 0.5"));
    return p;
  }
  // Marker at 30000, region [40000, 50000), loop [60000, 80000).
  static void placeMarks(XAudioFilePlayer& p) {
    // The ASSERTs leave this helper but not the calling test. The file must reach beyond frame
    // 80000 for the marks to fit, so callers use 100000 frames.
    ASSERT_TRUE(p.addGenericMarkerAt(30000));
    // Both the region and the loop below are given as start and length, while the tests compare
    // starts and ends: 40000 + 10000 gives 50000, 60000 + 20000 gives 80000.
    ASSERT_TRUE(p.addAudioFileRegion(40000, 10000, CfString::fromUTF8("verse"), true));
    p.setAudioLoop(true, 60000, 20000);
  }
};

// ---------------------------------------------------------------------------
// Resample

TEST_F(PlayerRate, ResamplingTo48kHzKeepsTheTimesAndOneUndoGivesEverythingBack) {
  const std::string path = makeTone("resample.wav", 100000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  auto list = makeRef<CDLayoutDocsList>(false);
  p->setDocsListController(list);
  placeMarks(*p);
  // Set so that its disappearance after the conversion can be observed.
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 1000, 5000).get());
  const Channels before = playerSamples(*p);
  const Marks marksBefore = playerMarks(*p);

  // Without arguments resample() opens the sheet; the overload taking a rate and a quality
  // converts at once and returns a status.
  p->resample();
  auto* d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shown, 1);
  d->setNewSampleRate(48000);
  ASSERT_TRUE(d->setAlgorithmQuality(3));
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFileProcessorResampleDLG()) << "the slot is emptied";
  EXPECT_EQ(p->sampleRate(), 48000.0);
  EXPECT_FALSE(p->isThereAudioSelection()) << "the whole file was replaced";
  ASSERT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Resample");

  // The marks keep their times within half a frame of the new rate.
  const double r = 48000.0 / 44100.0;
  const Marks m = playerMarks(*p);
  EXPECT_EQ(m.marker, uint64_t(std::llround(30000 * r)));
  EXPECT_EQ(m.regionStart, uint64_t(std::llround(40000 * r)));
  EXPECT_EQ(m.regionEnd, uint64_t(std::llround(50000 * r)));
  EXPECT_EQ(m.loopStart, uint64_t(std::llround(60000 * r)));
  EXPECT_EQ(m.loopEnd, uint64_t(std::llround(80000 * r)));
  EXPECT_EQ(p->loopStartMarker()->position(), m.loopStart) << "the transport's loop markers follow";
  EXPECT_EQ(p->cycleMode(), kXAudioTransportUserCycleLoop);
  EXPECT_EQ(p->cycleStart(), m.loopStart);
  EXPECT_EQ(p->cycleEnd(), m.loopEnd);

  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_EQ(p->playbackPitchRatio(44100.0f), 1.0) << "playback takes the old rate back";
  // Compared bit for bit: converting 48 kHz back to 44.1 kHz could not meet this, so undo has to
  // restore the original samples.
  EXPECT_TRUE(playerSamples(*p) == before);
  const Marks back = playerMarks(*p);
  EXPECT_EQ(back.marker, marksBefore.marker);
  EXPECT_EQ(back.regionStart, marksBefore.regionStart);
  EXPECT_EQ(back.regionEnd, marksBefore.regionEnd);
  EXPECT_EQ(back.loopStart, marksBefore.loopStart);
  EXPECT_EQ(back.loopEnd, marksBefore.loopEnd);
  // Redo puts the file back at 48 kHz, the state that the save below must write.
  ASSERT_TRUE(p->undoManager()->redo());
  EXPECT_EQ(p->sampleRate(), 48000.0);
  EXPECT_EQ(playerMarks(*p).marker, m.marker);

  Ref<XError> error;
  // soxi and libsndfile read the file from disk, so the edit has to be written before they can see
  // it.
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  // sox's own conversion of the same source, as soxi reports it.
  const std::string ref = dir.file("sox48k.wav");
  ASSERT_EQ(0, sox("'" + path + "' -e floating-point -b 32 '" + ref + "' rate -v 48000"));
  EXPECT_EQ(soxi("-r", path), "48000\n");
  EXPECT_EQ(soxi("-s", path), soxi("-s", ref));
  const Channels got = readChannels(path), want = readChannels(ref);
  ASSERT_EQ(got.size(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    const size_t n = std::min(got[c].size(), want[c].size());
    EXPECT_LT(maxDiff(got[c], 2048, n - 2048, want[c], 2048), 1e-4) << "channel " << c;
  }

  // libsndfile reads the marks at the same times: cues for the marker and
  // the region's start, the instrument loop (its end one past ours).
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  EXPECT_EQ(info.samplerate, 48000);
  SF_CUES cues{};
  ASSERT_EQ(sf_command(f, SFC_GET_CUE, &cues, sizeof(cues)), SF_TRUE);
  std::vector<double> cueTimes;
  // Offsets are turned into seconds at the new rate so they can be set against the old frame
  // numbers divided by 44100. Half a frame at 48 kHz, about 10.4 microseconds, is the most that
  // rounding may shift a mark.
  for (uint32_t i = 0; i < cues.cue_count; ++i) cueTimes.push_back(cues.cue_points[i].sample_offset / 48000.0);
  // The order of the cues in the file is not part of the check, so they are sorted: the marker at
  // about 0.680 s comes first, then the region's start at about 0.907 s.
  std::sort(cueTimes.begin(), cueTimes.end());
  ASSERT_EQ(cueTimes.size(), 2u);
  EXPECT_NEAR(cueTimes[0], 30000 / 44100.0, 0.5 / 48000);
  EXPECT_NEAR(cueTimes[1], 40000 / 44100.0, 0.5 / 48000);
  SF_INSTRUMENT inst{};
  ASSERT_EQ(sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof(inst)), SF_TRUE);
  ASSERT_EQ(inst.loop_count, 1);
  EXPECT_NEAR(inst.loops[0].start / 48000.0, 60000 / 44100.0, 0.5 / 48000);
  EXPECT_NEAR((inst.loops[0].end - 1) / 48000.0, 80000 / 44100.0, 0.5 / 48000);
  sf_close(f);
  // Our reader gives the region's end back too.
  Ref<XEditableAudioFile> reopened = openFile(path);
  ASSERT_TRUE(reopened);
  Ref<CfArray> regions = reopened->regionsList();
  ASSERT_TRUE(regions && regions->count() == 1);
  EXPECT_EQ(dynamic_cast<XAudioRegion*>(regions->objectAt(0))->end(), m.regionEnd);

  // The list belongs to this test, so it is detached before the test's reference goes away.
  p->setDocsListController({});
}

TEST_F(PlayerRate, ResamplingRefusalsChangeNothing) {
  const std::string path = makeTone("refused.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);

  // Without a documents list the sheet does not open; the direct call works.
  p->resample();
  EXPECT_FALSE(p->audioFileProcessorResampleDLG());

  {
    SystemLogCapture log;
    // The log is captured around this one call, so the line found must come from refusing the zero
    // rate. rfind with position 0 tests whether a line starts with the text.
    EXPECT_EQ(p->resample(0.0f, 3), -50);
    bool reported = false;
    for (const std::string& l : log.lines()) reported |= l.rfind("[resample] failed", 0) == 0;
    EXPECT_TRUE(reported);
  }
  // NAN needs its own case because every ordered comparison with it is false: a plain "rate <= 0"
  // test would let it through.
  EXPECT_EQ(p->resample(NAN, 3), -50);
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_TRUE(playerSamples(*p) == before);

  // A file the audio-CD layout uses: the sheet does not open, the direct
  // call answers 'Locq'.
  auto list = makeRef<CDLayoutDocsList>(true);
  p->setDocsListController(list);
  // Emptied so that the single message counted below belongs to this attempt.
  alerts.messages.clear();
  p->resample();
  EXPECT_FALSE(p->audioFileProcessorResampleDLG());
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_NE(alerts.messages[0].find("AudioCDLayout"), std::string::npos);
  EXPECT_EQ(p->resample(48000.0f, 3), OSStatus(FourCharCode("Locq")));
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_TRUE(playerSamples(*p) == before);
  // Covers all the refusals above: none of them may leave an undo step behind.
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  p->setDocsListController({});

  // A file that cannot be edited.
  Ref<XExtAFPhysicalFile> plain = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(plain);
  // The physical file is wrapped in a plain XAudioFile, so the player opens and plays it but has
  // nothing it can edit.
  Ref<XAudioFilePlayer> q = XAudioFilePlayer::initByAudioFile(makeRef<XAudioFile>(plain), 2, 0);
  ASSERT_TRUE(q);
  players.push_back(q);
  EXPECT_EQ(q->resample(48000.0f, 3), OSStatus(FourCharCode("iErr")));
}

TEST_F(PlayerRate, TheResampleSheetOffersTheLastConfirmedValues) {
  const std::string path = makeTone("defaults.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  auto list = makeRef<CDLayoutDocsList>(false);
  p->setDocsListController(list);
  p->resample();
  auto* d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->setAlgorithmQuality(4)) << "no such quality";
  d->setNewSampleRate(22050);
  ASSERT_TRUE(d->setAlgorithmQuality(1));
  d->okButton();
  endEvent(*p);
  EXPECT_EQ(p->sampleRate(), 22050.0);
  // Half the rate gives half the frames, 20000 * 22050 / 44100 = 10000, give or take one for
  // rounding.
  EXPECT_NEAR(double(p->numOfFrames()), 10000.0, 1.0);

  p->resample();
  // Each opening makes a new sheet, so the pointer has to be fetched again; the old one must not
  // be used once its slot has been emptied.
  d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->newSampleRate(), 22050);
  EXPECT_EQ(d->algorithmQuality(), 1);
  // A value unlike the confirmed one, so the third opening would show 96000 if Cancel had stored
  // it.
  d->setNewSampleRate(96000);
  d->cancelButton();
  endEvent(*p);
  EXPECT_EQ(p->sampleRate(), 22050.0) << "Cancel changes nothing";
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);

  p->resample();
  d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->newSampleRate(), 22050) << "Cancel saves no defaults";
  d->cancelButton();
  p->setDocsListController({});
}

// ---------------------------------------------------------------------------
// Speed and pitch, pitch shift, time stretch

constexpr uint64_t kToneFrames = 44100;

TEST_F(PlayerRate, SpeedAndPitchFollowTheRatioAsSoxSpeedDoes) {
  struct Case {
    double ratio;
    bool withSelection;
  };
  // The lengths to expect are the range divided by the ratio: 44100 / 0.5 = 88200 and 44100 / 1.5
  // = 29400 for the whole file, and 20000 / 2 = 10000 for the selection.
  const Case cases[] = {{0.5, false}, {1.5, false}, {2.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio) + (c.withSelection ? " on a selection" : ""));
    const std::string path = makeTone("speed " + std::to_string(c.ratio) + ".wav", kToneFrames);
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    const Channels before = playerSamples(*p);
    const uint64_t from = c.withSelection ? 10000 : 0, to = c.withSelection ? 30000 : kToneFrames;
    // The selection is made from a start and a length, so the end is converted here.
    if (c.withSelection) p->setAudioSelection(makeRef<XAudioSelection>(-1, from, to - from).get());

    p->speedPitchChange();
    auto* d = scripted(p->audioFilePlayerProcessorSpeedPitchChangeDLG());
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->pitchChanger()) << "the preview plays through the pitch changer";
    d->setRatio(c.ratio);
    d->okButton();
    endEvent(*p);
    EXPECT_FALSE(p->audioFilePlayerProcessorSpeedPitchChangeDLG());
    ASSERT_EQ(p->undoManager()->undoCount(), 1u);
    EXPECT_EQ(p->undoManager()->undoActionName(), "Process Audio Effect");

    // sox's speed of the same range, spliced back when a selection was processed.
    const std::string ref = dir.file("sox speed.wav");
    // Each piece is a start, an end and the sox effect for that range, with -1 for the end of the
    // file. With a selection the outer two pieces have no effect, so the reference is the
    // untouched head, the changed middle and the untouched tail.
    ASSERT_TRUE(soxReference(dir, path,
                             c.withSelection
                                 ? std::vector<Piece>{{0, int64_t(from), ""},
                                                      {int64_t(from), int64_t(to), "speed " + std::to_string(c.ratio)},
                                                      {int64_t(to), -1, ""}}
                                 : std::vector<Piece>{{0, -1, "speed " + std::to_string(c.ratio)}},
                             ref));
    const Channels got = playerSamples(*p), want = readChannels(ref);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(double(got[0].size()), double(want[0].size()), 1.0);
    // What is left after taking away the frames outside the range. For the selection, a result of
    // 34100 frames less the 24100 untouched ones gives 10000; for the whole file nothing is taken
    // away.
    const uint64_t rendered = got[0].size() - (kToneFrames - (to - from));
    EXPECT_NEAR(double(rendered), double(to - from) / c.ratio, 1.0);
    if (c.withSelection) {
      EXPECT_EQ(maxDiff(got[0], 0, from, before[0], 0), 0.0) << "the frames before the selection stay";
      // The tail has moved, so the two sides start at different frames: at 20000 in the result and
      // at 30000 in the original. The difference must be exactly zero, since these frames are
      // copied and not rendered.
      EXPECT_EQ(maxDiff(got[1], from + rendered, got[1].size(), before[1], to), 0.0) << "and those after it";
      EXPECT_TRUE(p->isThereAudioSelection());
      EXPECT_EQ(p->audioSelectionLength(), rendered) << "the result is selected";
    } else {
      EXPECT_FALSE(p->isThereAudioSelection());
      EXPECT_NEAR(peakHz(dir, got[0], 44100), 1000 * c.ratio, 1.0);
      EXPECT_NEAR(peakHz(dir, got[1], 44100), 2500 * c.ratio, 1.0);
      // Linear interpolation against sox's band-limited one.
      for (size_t ch = 0; ch < 2; ++ch) {
        // The lengths may differ by a frame, so the shorter one sets the limit, and 1024 frames at
        // each end are left out, where the two interpolators meet the file's edges differently.
        const size_t n = std::min(got[ch].size(), want[ch].size());
        EXPECT_LT(maxDiff(got[ch], 1024, n - 1024, want[ch], 1024), 0.02) << "channel " << ch;
      }
    }
    ASSERT_TRUE(p->undoManager()->undo());
    EXPECT_TRUE(playerSamples(*p) == before);
  }
}

TEST_F(PlayerRate, CancelledEffectSheetsChangeNothing) {
  const std::string path = makeTone("cancel.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  // A known tempo to start from: the stretch sheet derives its rate from it.
  p->setBpmTempo(100.0f);

  p->speedPitchChange();
  auto* sp = scripted(p->audioFilePlayerProcessorSpeedPitchChangeDLG());
  ASSERT_TRUE(sp);
  sp->setRatio(2.0);
  sp->cancelButton();
  p->pitchShifting();
  auto* ps = scripted(p->audioFilePlayerProcessorFreqShifterDLG());
  ASSERT_TRUE(ps);
  ps->setPitch(700);
  ps->cancelButton();
  p->timeStretching();
  auto* ts = scripted(p->audioFilePlayerProcessorTimeStretcherDLG());
  ASSERT_TRUE(ts);
  ts->setBpmTempo(50.0f);
  // 50 / 100 = 0.5. This shows the sheet did take the new tempo, so the player's unchanged 100
  // further down is due to Cancel.
  EXPECT_FLOAT_EQ(ts->rate(), 0.5f);
  ts->cancelButton();
  endEvent(*p);

  EXPECT_FALSE(p->audioFilePlayerProcessorSpeedPitchChangeDLG());
  EXPECT_FALSE(p->audioFilePlayerProcessorFreqShifterDLG());
  EXPECT_FALSE(p->audioFilePlayerProcessorTimeStretcherDLG());
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_FLOAT_EQ(p->bpmTempo(), 100.0f) << "the tempo follows only a confirmed stretch";
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  // Nor one that could not be rendered: this file cannot be edited.
  Ref<XExtAFPhysicalFile> plain = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(plain);
  Ref<XAudioFilePlayer> q = XAudioFilePlayer::initByAudioFile(makeRef<XAudioFile>(plain), 2, 0);
  ASSERT_TRUE(q);
  players.push_back(q);
  q->setBpmTempo(100.0f);
  q->timeStretching();
  ts = scripted(q->audioFilePlayerProcessorTimeStretcherDLG());
  ASSERT_TRUE(ts);
  ts->setBpmTempo(50.0f);
  // OK is pressed this time, but the render can't succeed. The tempo may therefore be taken over
  // after a successful render and not merely because the sheet was confirmed.
  ts->okButton();
  EXPECT_FLOAT_EQ(q->bpmTempo(), 100.0f);
}

TEST_F(PlayerRate, ARefusedLengthChangeOrAUnityRatioChangesNothing) {
  const std::string path = makeTone("refusal.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  auto list = makeRef<CDLayoutDocsList>(true);
  p->setDocsListController(list);
  // The warnings' state is static and shared by all players, so it is reset to have each command
  // below ask afresh.
  XAudioDocsListController::resetLengthChangeWarnings();
  alerts.answer = kAlertSecondButtonReturn;  // Cancel the warning
  // Three commands that change the length, each of which has to ask once and, being refused, open
  // no sheet.
  p->speedPitchChange();
  p->timeStretching();
  p->adjustSpeedByRPM();
  EXPECT_EQ(alerts.messages.size(), 3u);
  EXPECT_FALSE(p->audioFilePlayerProcessorSpeedPitchChangeDLG());
  EXPECT_FALSE(p->audioFilePlayerProcessorTimeStretcherDLG());
  EXPECT_FALSE(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG());
  p->pitchShifting();
  EXPECT_TRUE(p->audioFilePlayerProcessorFreqShifterDLG()) << "a pitch shift keeps the length";
  p->audioFilePlayerProcessorFreqShifterDLG()->cancelButton();
  // With the list gone there is no layout to warn about, so the turntable sheet opens below
  // although the scripted alert answer is still Cancel.
  p->setDocsListController({});

  // Turntable speeds that are the same: nothing to render on either engine.
  for (bool hd : {true, false}) {
    p->adjustSpeedByRPM();
    auto* d = scripted(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG());
    ASSERT_TRUE(d);
    d->setUseHDEngineForRendering(hd);
    // 45 / 45 is a ratio of 1. Rendering anyway would add an undo step and could alter samples
    // through interpolation, so both are checked after the loop.
    d->pitchChangerByRPM()->setSourceRPM(45.0);
    d->pitchChangerByRPM()->setDestRPM(45.0);
    d->okButton();
    endEvent(*p);
  }
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_TRUE(playerSamples(*p) == before);
}

TEST_F(PlayerRate, PitchShiftKeepsTheLengthAndMovesThePeaks) {
  const std::string path = makeTone("shift.wav", kToneFrames);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  p->pitchShifting();
  auto* d = scripted(p->audioFilePlayerProcessorFreqShifterDLG());
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->pitchShifter());
  // The pitch is in cents: 700 is seven semitones.
  d->setPitch(700.0f);
  EXPECT_FLOAT_EQ(d->pitch(), 700.0f);
  d->okButton();
  endEvent(*p);
  ASSERT_EQ(p->undoManager()->undoCount(), 1u);
  const Channels got = playerSamples(*p);
  EXPECT_EQ(got[0].size(), kToneFrames);
  // The equal-tempered fifth, about 1.4983, puts the peaks near 1498.3 and 3745.8 Hz. A pure 3/2
  // would lie about 2 cents higher.
  const double fifth = std::pow(2.0, 7.0 / 12.0);
  EXPECT_NEAR(cents(peakHz(dir, got[0], 44100), 1000 * fifth), 0.0, kUnitCents);
  EXPECT_NEAR(cents(peakHz(dir, got[1], 44100), 2500 * fifth), 0.0, kUnitCents);
}

TEST_F(PlayerRate, TimeStretchFollowsTheRateAndTheFileTakesTheTempo) {
  struct Case {
    // The rate is the new tempo over the file's 120 BPM: 60 / 120 = 0.5 gives 88200 frames, 180 /
    // 120 = 1.5 gives 29400.
    float tempo;
    float rate;
  };
  // The file is at 120 BPM: 60 BPM stretches it to twice its length.
  for (const Case& c : {Case{60.0f, 0.5f}, Case{180.0f, 1.5f}}) {
    SCOPED_TRACE("tempo " + std::to_string(c.tempo));
    const std::string path = makeTone("stretch " + std::to_string(c.tempo) + ".wav", kToneFrames);
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    p->setBpmTempo(120.0f);
    p->timeStretching();
    auto* d = scripted(p->audioFilePlayerProcessorTimeStretcherDLG());
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->timeStretcher());
    EXPECT_FLOAT_EQ(d->sourceBpmTempo(), 120.0f);
    EXPECT_EQ(d->timeStretcher()->sourceFrameLength(), kToneFrames);
    d->setBpmTempo(c.tempo);
    EXPECT_FLOAT_EQ(d->rate(), c.rate);
    // The sheet's forecast is plain arithmetic and is held to one frame, while the render further
    // down is allowed a whole slice.
    EXPECT_NEAR(double(d->newNumOfFrames()), kToneFrames / c.rate, 1.0);
    d->okButton();
    endEvent(*p);
    EXPECT_FLOAT_EQ(p->bpmTempo(), c.tempo);
    ASSERT_EQ(p->undoManager()->undoCount(), 1u);
    const Channels got = playerSamples(*p);
    // Within one slice of the unit.
    EXPECT_NEAR(double(got[0].size()), kToneFrames / c.rate, double(RubberBandTimePitchUnit::kMaxFramesPerSlice));
    // Unlike a change of speed, the stretch must leave both tones at their original pitch.
    EXPECT_NEAR(cents(peakHz(dir, got[0], 44100), 1000), 0.0, kUnitCents);
    EXPECT_NEAR(cents(peakHz(dir, got[1], 44100), 2500), 0.0, kUnitCents);
  }
}

// ---------------------------------------------------------------------------
// Turntable speed

TEST_F(PlayerRate, TurntableSpeedWithBothEnginesAndTheSwitchRemembered) {
  for (bool hd : {true, false}) {
    SCOPED_TRACE(hd ? "resample and relabel" : "pitch changer");
    const std::string path = makeTone(std::string("rpm ") + (hd ? "hd" : "fx") + ".wav", 100000);
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    placeMarks(*p);
    // Set so that opening the sheet has a selection to drop.
    p->setAudioSelection(makeRef<XAudioSelection>(-1, 100, 200).get());
    const Channels before = playerSamples(*p);

    // Cancel keeps the switch as it was left.
    p->adjustSpeedByRPM();
    auto* d = scripted(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG());
    ASSERT_TRUE(d);
    EXPECT_FALSE(p->isThereAudioSelection()) << "the sheet previews the whole file";
    ASSERT_TRUE(d->sineWaveGenerator()) << "with a reference tone";
    // The cast gives the address of the player's XAudioTransportUser base, which need not equal
    // the address of the player itself.
    EXPECT_EQ(d->slaveTransportUser().get(), static_cast<XAudioTransportUser*>(p.get()));
    d->setUseHDEngineForRendering(hd);
    d->cancelButton();
    endEvent(*p);
    EXPECT_EQ(p->undoManager()->undoCount(), 0u);

    p->adjustSpeedByRPM();
    d = scripted(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG());
    ASSERT_TRUE(d);
    // Unlike the resample sheet's values, the engine switch survives Cancel. Running the loop with
    // both settings rules out a default that merely happens to match.
    EXPECT_EQ(d->useHDEngineForRendering(), hd);
    // Holds the generator beyond the life of the sheet, so its state can still be read after OK
    // has emptied the slot.
    Ref<XSineWaveGenerator> tone = d->sineWaveGenerator();
    // Cut at 45, played at 33.75: the ratio is 0.75.
    d->pitchChangerByRPM()->setSourceRPM(45.0);
    d->pitchChangerByRPM()->setDestRPM(33.75);
    ASSERT_DOUBLE_EQ(d->ratio(), 0.75);
    d->okButton();
    endEvent(*p);
    EXPECT_FALSE(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG());
    EXPECT_FALSE(tone->isON()) << "the tone is switched off";

    ASSERT_EQ(p->undoManager()->undoCount(), 1u);
    // The action name tells which engine did the work, as the lengths and peaks below are the same
    // for both.
    EXPECT_EQ(p->undoManager()->undoActionName(), hd ? "Change Speed&Pitch" : "Process Audio Effect");
    EXPECT_EQ(p->sampleRate(), 44100.0) << "relabelled at the file's rate";
    const Channels got = playerSamples(*p);
    // At 0.75 of the speed 100000 frames become 133333.3. The resampling engine gets there by
    // making 4/3 as many frames and still calling them 44.1 kHz, which also lowers the tones to
    // 750 and 1875 Hz.
    EXPECT_NEAR(double(got[0].size()), 100000 / 0.75, 1.0) << "4/3 as long";
    EXPECT_NEAR(peakHz(dir, got[0], 44100), 750.0, 1.0);
    EXPECT_NEAR(peakHz(dir, got[1], 44100), 1875.0, 1.0);
    // The marks keep their place in the music: at 4/3 of their frames.
    const Marks m = playerMarks(*p);
    // Each mark is multiplied by 4/3, for example 30000 to 40000 and 80000 to 106666.7; one frame
    // of slack covers the rounding of either engine.
    EXPECT_NEAR(double(m.marker), 40000.0, 1.0);
    EXPECT_NEAR(double(m.regionStart), 53333.3, 1.0);
    EXPECT_NEAR(double(m.regionEnd), 66666.7, 1.0);
    EXPECT_NEAR(double(m.loopStart), 80000.0, 1.0);
    EXPECT_NEAR(double(m.loopEnd), 106666.7, 1.0);

    ASSERT_TRUE(p->undoManager()->undo());
    EXPECT_EQ(p->sampleRate(), 44100.0);
    EXPECT_TRUE(playerSamples(*p) == before);
    // The marks must come back in the same single undo as the samples, with their exact old frame
    // numbers.
    EXPECT_EQ(playerMarks(*p).marker, 30000u);
    EXPECT_EQ(playerMarks(*p).loopEnd, 80000u);
  }
}

}  // namespace
