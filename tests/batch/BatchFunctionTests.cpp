// The processing steps of the batch functions on working files, against sox
// doing the same operation on the same sox-made file.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectGraphicEQ.h"
#include "support/SoxReadBack.h"

namespace {

using batchtest::BatchTest;

// One step of a 16-bit sample on the scale where full scale is 1.0, about 3.05e-5.
constexpr double kLSB16 = 1.0 / 32768.0;

// A stereo file whose channels differ (440 Hz left, 660 Hz right), at -3 dB,
// with the sox effects given after it.
std::string soxInput(const std::string& path, const std::string& effects = "", double seconds = 1.0) {
  // The -D switch keeps sox from adding dither. Random noise in the input or the result would
  // spoil the bit for bit comparisons.
  const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                          " sine 440 sine 660 gain -3 " + effects + " 2>/dev/null";
  EXPECT_EQ(0, brevtest::RunCommand(cmd)) << cmd;
  return path;
}

// Interleaved samples of the working file as its sections read now.
std::vector<float> samplesOf(XEditablePhysicalAudioFile& f) {
  const uint32_t ch = f.numOfChannels();
  const uint64_t n = f.numOfFrames();
  // The file is read into one buffer per channel and interleaved afterwards, to match the layout
  // of brevtest::soxFloats().
  std::vector<std::vector<float>> planes(ch, std::vector<float>(n));
  std::vector<float*> ptrs(ch);
  for (uint32_t c = 0; c < ch; ++c) ptrs[c] = planes[c].data();
  uint64_t done = 0;
  while (done < n) {
    // 44100 frames, for example, take five blocks of 8192 and a last one of 3140.
    const uint32_t want = uint32_t(std::min<uint64_t>(8192, n - done));
    std::vector<float*> at(ch);
    for (uint32_t c = 0; c < ch; ++c) at[c] = ptrs[c] + done;
    uint32_t got = 0;
    EXPECT_EQ(0, f.readSync(at.data(), ch, want, done, &got, false));
    // A read that delivers nothing ends the loop, which would otherwise never finish. The frames
    // not read stay 0 in the result, whose size is still the full length.
    if (got == 0) break;
    done += got;
  }
  std::vector<float> v(n * ch);
  for (uint64_t i = 0; i < n; ++i)
    for (uint32_t c = 0; c < ch; ++c) v[i * ch + c] = planes[c][i];
  return v;
}

// Sign changes of the left channel per second: twice its frequency.
double crossingsPerSecond(const std::vector<float>& stereo, double rate) {
  size_t n = 0;
  // The step of 2 stays on the left channel of the interleaved pairs. Zero counts as positive, so
  // a wave passing exactly through 0 is still counted once per crossing.
  for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i - 2] < 0) != (stereo[i] < 0);
  // With fewer than two frames there is no pair to compare, and the answer is 0 without dividing.
  // Otherwise a 440 Hz sine gives about 880.
  return stereo.size() > 2 ? double(n) * rate / double(stereo.size() / 2) : 0;
}

// Only the common length is compared, so a shorter result could pass unnoticed. A caller that
// cares has to compare the sizes first.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double d = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(double(a[i]) - double(b[i])));
  return d;
}

struct FunctionTest : BatchTest {
  Ref<XEditablePhysicalAudioFile> open(const std::string& path) {
    Ref<XEditablePhysicalAudioFile> f = XEditablePhysicalAudioFile::physicalFileByURL(brevtest::fileURL(path).get());
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed open is
    // recorded here and a null reference still goes back to the caller.
    EXPECT_TRUE(f) << path;
    return f;
  }
  template <class T>
  Ref<T> function(int64_t id) {
    bool editor = false;
    // The cast gives null when the id belongs to another parameter class than T, so a wrong
    // pairing of id and type is reported here.
    Ref<T> p = refCast<T>(XBatchProcessorFuncPrms::make(id, batch.get(), &editor));
    EXPECT_TRUE(p) << id;
    return p;
  }
  // The sox result of the same operation on the input.
  std::vector<float> soxResult(const std::string& in, const std::string& effect) {
    // The same output name serves all calls. That works because the samples are in memory before
    // the next call overwrites the file.
    const std::string out = dir.file("sox-result.wav");
    const std::string cmd = "sox -D '" + in + "' -b 16 '" + out + "' " + effect;
    EXPECT_EQ(0, brevtest::RunCommand(cmd)) << cmd;
    return brevtest::soxFloats(out);
  }
};

struct SoxCase {
  const char* name;
  int64_t funcID;
  // Applied to the freshly made parameters just before processing. The lambdas cast by reference,
  // so an id that does not fit the class throws std::bad_cast instead of being skipped.
  std::function<void(XBatchProcessorFuncPrms&)> set;
  const char* soxEffect;
  // Largest sample difference allowed against sox's 16-bit result.
  double tolerance;
};

}  // namespace

TEST_F(FunctionTest, FunctionsMatchSoxDoingTheSameOperation) {
  // Cases that only move, drop or pad samples must match exactly. Those that scale samples get a
  // tolerance, since sox rounds its result to 16 bits.
  const std::vector<SoxCase> cases = {
      {"Swap Channels, bit for bit", 7, [](XBatchProcessorFuncPrms&) {}, "remix 2 1", 0.0},
      {"NormalizeTo -6 dB, within 1 LSB", 6,
       [](XBatchProcessorFuncPrms& p) {
         dynamic_cast<XBatchProcessorNormalizeToFuncPrms&>(p).setNormalizeTodBValue(-6);
       },
       "norm -6", kLSB16},
      {"Add Tail 500 ms, bit for bit", 9,
       [](XBatchProcessorFuncPrms& p) { dynamic_cast<XBatchProcessorAddSilenceFuncPrms&>(p).setLength(500); },
       "pad 0 0.5", 0.0},
      {"Add PreGap 500 ms, bit for bit", 10,
       [](XBatchProcessorFuncPrms& p) { dynamic_cast<XBatchProcessorAddSilenceFuncPrms&>(p).setLength(500); },
       "pad 0.5", 0.0},
      {"Trim 100 ms / 200 ms, bit for bit", 15,
       [](XBatchProcessorFuncPrms& p) {
         auto& t = dynamic_cast<XBatchProcessorTrimStartEndFuncPrms&>(p);
         // At 44100 Hz this drops 4410 frames at the start and 8820 at the end, leaving 30870. The
         // negative position in the sox effect counts back from the end of the file in the same
         // way.
         t.setTrimStart(100);
         t.setTrimEnd(200);
       },
       "trim 0.1 -0.2", 0.0},
      // The middle curve is the straight line of sox's "t" fade: within
      // 1e-3 of full scale (about 33 LSB), the envelope's gain steps.
      {"Fade In 300 ms, curve 1", 11,
       [](XBatchProcessorFuncPrms& p) {
         auto& f = dynamic_cast<XBatchProcessorFadeInOutFuncPrms&>(p);
         f.setFadeInLength(300);
         f.setFadeInCurve(1);
       },
       "fade t 0.3", 1e-3},
      {"Fade Out 300 ms, curve 1", 12,
       [](XBatchProcessorFuncPrms& p) {
         // In the sox effect the first 0 means no fade in, and -0 puts the end of the fade at the
         // end of the audio.
         auto& f = dynamic_cast<XBatchProcessorFadeInOutFuncPrms&>(p);
         f.setFadeOutLength(300);
         f.setFadeOutCurve(1);
       },
       "fade t 0 -0 0.3", 1e-3},
  };
  const std::string in = soxInput(dir.file("in.wav"));
  for (const SoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The input is opened anew for each case, so no function works on the result of the one
    // before.
    Ref<XEditablePhysicalAudioFile> f = open(in);
    ASSERT_TRUE(f);
    Ref<XBatchProcessorFuncPrms> p = function<XBatchProcessorFuncPrms>(c.funcID);
    ASSERT_TRUE(p);
    c.set(*p);
    Ref<XError> error;
    ASSERT_TRUE(p->process(f.get(), &error));
    const std::vector<float> ours = samplesOf(*f);
    // sox reads the same path after process() has run, so the comparison relies on the edits
    // staying in the working file and in.wav on disk keeping its samples.
    const std::vector<float> theirs = soxResult(in, c.soxEffect);
    // Needed before the difference is taken, because maxDifference() ignores samples that only one
    // side has.
    ASSERT_EQ(ours.size(), theirs.size());
    // The extra 1e-7 lies far below one 16-bit step, so a tolerance of 0 still means the same
    // 16-bit value.
    EXPECT_LE(maxDifference(ours, theirs), c.tolerance + 1e-7);
    f->dispose();
  }
}

TEST_F(FunctionTest, RemoveDCLeavesNoOffsetForSoxStats) {
  // At -3 dB the sines peak at about 0.71, so with the shift of 0.2 they reach about 0.91 and are
  // not clipped.
  const std::string in = soxInput(dir.file("dc.wav"), "dcshift 0.2");
  Ref<XEditablePhysicalAudioFile> f = open(in);
  ASSERT_TRUE(f);
  ASSERT_TRUE(function<XBatchProcessorFuncPrms>(1)->process(f.get(), nullptr));
  // The result through sox's own reading: raw floats back into a file.
  const std::vector<float> ours = samplesOf(*f);
  const std::string raw = dir.file("dc-out.f32");
  {
    // The raw file has no header, so the sox command below has to be told the sample type, rate
    // and channel count.
    FILE* out = std::fopen(raw.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(ours.data(), sizeof(float), ours.size(), out);
    std::fclose(out);
  }
  // sox prints its statistics on the error stream, hence the redirection.
  const std::string stats = brevtest::outputOf("sox -t f32 -r 44100 -c 2 '" + raw + "' -n stats 2>&1");
  const auto at = stats.find("DC offset");
  ASSERT_NE(at, std::string::npos) << stats;
  const std::string before = brevtest::outputOf("sox '" + in + "' -n stats 2>&1");
  const auto line = [](const std::string& s, size_t pos) { return s.substr(pos, s.find('\n', pos) - pos); };
  // Confirms that the input really had the offset. Otherwise a function that does nothing would
  // pass.
  EXPECT_NE(line(before, before.find("DC offset")).find("0.2"), std::string::npos) << before;
  // The label "DC offset" has 9 characters. Cutting it off leaves the numbers, in the order
  // overall, left and right.
  std::istringstream words(line(stats, at).substr(9));
  // Starting at 1 makes a line that ends too early fail the limits below, since values that are
  // not reached keep this 1.
  double left = 1, right = 1, overall = 1;
  words >> overall >> left >> right;
  EXPECT_LT(std::fabs(overall), 1e-4) << line(stats, at);
  EXPECT_LT(std::fabs(left), 1e-4);
  EXPECT_LT(std::fabs(right), 1e-4);
}

TEST_F(FunctionTest, LengthsFollowTheRatiosOfThePitchAndTimeFunctions) {
  const std::string in = soxInput(dir.file("in.wav"));
  const uint64_t n = 44100;
  {
    // Resampling mode against sox's speed: within a frame of its length
    // (40 to 50 rpm resamples to 35280 Hz, relabelled 44100 Hz).
    Ref<XEditablePhysicalAudioFile> f = open(in);
    auto p = function<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(17);
    // From 40 to 50 rpm is a speed of 50 / 40 = 1.25, the factor given to sox below. 44100 / 1.25
    // is 35280 frames.
    p->setSourceRPM(40);
    p->setDestRPM(50);
    p->setUseHDEngineToRender(true);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    EXPECT_EQ(f->sampleRate(), 44100.0f);
    // soxResult() gives interleaved stereo samples, so half their number is the frame count.
    const long soxFrames = long(soxResult(in, "speed 1.25").size() / 2);
    EXPECT_NEAR(double(f->numOfFrames()), double(soxFrames), 1.0);
    f->dispose();
  }
  struct LengthCase {
    const char* name;
    int64_t id;
    std::function<void(XBatchProcessorFuncPrms&)> set;
    double expected;
    // The left channel's frequency after, 440 Hz before.
    double frequency;
  };
  const std::vector<LengthCase> cases = {
      {"pitch with speed, ratio 2", 2,
       [](XBatchProcessorFuncPrms& p) {
         auto& c = dynamic_cast<XBatchProcessorChangePitchFuncPrms&>(p);
         // With the speed tied to the pitch, ratio 2 gives an octave up in half the time. Without
         // it, as in the next case, the pitch doubles but the length stays.
         c.setPitchChangeRatio(2);
         c.setPitchChangeAlsoSpeed(true);
       },
       n / 2.0, 880},
      {"pitch alone, ratio 2", 2,
       [](XBatchProcessorFuncPrms& p) { dynamic_cast<XBatchProcessorChangePitchFuncPrms&>(p).setPitchChangeRatio(2); },
       double(n), 880},
      {"time stretching, ratio 2", 3,
       [](XBatchProcessorFuncPrms& p) {
         // The ratio is a speed and not a length: 2 halves the file and 0.5 doubles it, while the
         // 440 Hz tone stays in both cases.
         dynamic_cast<XBatchProcessorTimeStretchingFuncPrms&>(p).setTimeStretchingRatio(2);
       },
       n / 2.0, 440},
      {"time stretching, ratio 0.5", 3,
       [](XBatchProcessorFuncPrms& p) {
         dynamic_cast<XBatchProcessorTimeStretchingFuncPrms&>(p).setTimeStretchingRatio(0.5);
       },
       n * 2.0, 440},
      {"PitchByRPM varispeed, 45 to 33.33", 17,
       [](XBatchProcessorFuncPrms& p) {
         auto& r = dynamic_cast<XBatchProcessorPitchAndSpeedByRPMFuncPrms&>(p);
         // Going from 45 down to 33.33 slows the file: 44100 frames grow to about 59541, and 440
         // Hz falls to about 325.9 Hz.
         r.setSourceRPM(45);
         r.setDestRPM(33.33);
         r.setUseHDEngineToRender(false);
       },
       n * 45.0 / 33.33, 440 * 33.33 / 45.0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<XEditablePhysicalAudioFile> f = open(in);
    Ref<XBatchProcessorFuncPrms> p = function<XBatchProcessorFuncPrms>(c.id);
    c.set(*p);
    Ref<XError> error;
    ASSERT_TRUE(p->process(f.get(), &error));
    EXPECT_NEAR(double(f->numOfFrames()), c.expected, 2.0);
    // Two sign changes make one period, hence the division by 2. The 3 percent allowed are about
    // 13 Hz at 440 Hz, well short of the change the functions make.
    EXPECT_NEAR(crossingsPerSecond(samplesOf(*f), 44100) / 2, c.frequency, c.frequency * 0.03);
    f->dispose();
  }
}

TEST_F(FunctionTest, MarkersMoveWithThePreGapAndStayForTheTail) {
  const std::string in = soxInput(dir.file("in.wav"));
  for (const int64_t id : {9, 10}) {
    Ref<XEditablePhysicalAudioFile> f = open(in);
    f->addGenericMarker(makeRef<XAudioMarker>(1000, CfString::fromUTF8("m"), -1, 0));
    auto p = function<XBatchProcessorAddSilenceFuncPrms>(id);
    p->setLength(500);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    Ref<CfArray> markers = f->sortedGenericMarkersArray();
    ASSERT_EQ(markers->count(), 1u);
    auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(0));
    ASSERT_TRUE(m);
    // The pre-gap of 500 ms puts 22050 frames in front, so the marker moves from 1000 to 23050 and
    // stays on the same sound. The tail comes after the marker and leaves it alone.
    EXPECT_EQ(m->position(), id == 10 ? 1000u + 22050u : 1000u) << id;
    EXPECT_EQ(f->numOfFrames(), 44100u + 22050u);
    f->dispose();
  }
}

TEST_F(FunctionTest, NoOpCasesLeaveTheFileAsItIs) {
  // Silence through NormalizeTo has no peak to scale: unchanged, success.
  const std::string silent = dir.file("silent.wav");
  // With no input and no synth effect sox delivers digital silence, which the trim cuts to half a
  // second.
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + silent + "' trim 0 0.5"));
  {
    Ref<XEditablePhysicalAudioFile> f = open(silent);
    auto p = function<XBatchProcessorNormalizeToFuncPrms>(6);
    p->setNormalizeTodBValue(-1);
    Ref<XError> error;
    EXPECT_TRUE(p->process(f.get(), &error));
    const std::vector<float> s = samplesOf(*f);
    EXPECT_EQ(s.size(), 2u * 22050u);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return v == 0.0f; }));
    f->dispose();
  }
  const std::string in = soxInput(dir.file("in.wav"));
  const std::vector<float> original = brevtest::soxFloats(in);
  // Zero lengths, ratio 1 and equal speeds change nothing.
  for (const int64_t id : {5, 9, 10, 15, 2, 3, 17}) {
    SCOPED_TRACE(id);
    Ref<XEditablePhysicalAudioFile> f = open(in);
    Ref<XBatchProcessorFuncPrms> p = function<XBatchProcessorFuncPrms>(id);
    // The speeds and the stretching ratio are set to neutral values here. The other functions run
    // with the settings they are made with, so this loop also pins those to changing nothing.
    if (auto* r = dynamic_cast<XBatchProcessorPitchAndSpeedByRPMFuncPrms*>(p.get())) {
      r->setSourceRPM(45);
      r->setDestRPM(45);
    }
    if (auto* t = dynamic_cast<XBatchProcessorTimeStretchingFuncPrms*>(p.get())) t->setTimeStretchingRatio(1);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    // The comparison is exact: even rounding from a gain or resampling pass at ratio 1 would fail
    // it.
    EXPECT_EQ(samplesOf(*f), original);
    f->dispose();
  }
}

TEST_F(FunctionTest, TrimPastTheWholeFileEmptiesItAndFadeLongerThanTheFileFadesAll) {
  const std::string in = soxInput(dir.file("short.wav"), "", 1.5);
  {
    Ref<XEditablePhysicalAudioFile> f = open(in);
    auto p = function<XBatchProcessorTrimStartEndFuncPrms>(15);
    // The two trims ask for 2000 ms of a 1500 ms file, or 88200 of its 66150 frames. The length
    // must stop at 0, since the unsigned frame count cannot go below it.
    p->setTrimStart(1000);
    p->setTrimEnd(1000);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    EXPECT_EQ(f->numOfFrames(), 0u);
    // A declicker has nothing to write on an empty file.
    Ref<XError> error;
    // An empty file makes this function fail with an error, whereas the trim that emptied it
    // counts as a success.
    EXPECT_FALSE(function<XBatchProcessorFuncPrms>(14)->process(f.get(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kCXErrAsrt);
    EXPECT_EQ(error->localizedDescription(), "Sorry, an error happened processing the Declicker");
    f->dispose();
  }
  {
    Ref<XEditablePhysicalAudioFile> f = open(in);
    auto p = function<XBatchProcessorFadeInOutFuncPrms>(11);
    // The fade has to be shortened to the 1.5 s of the file. A straight ramp running on over 10 s
    // would reach a gain of only 0.15 by the end, and the check against 0.9 below would fail.
    p->setFadeInLength(10000);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    EXPECT_EQ(f->numOfFrames(), 66150u);
    const std::vector<float> s = samplesOf(*f);
    EXPECT_EQ(s[0], 0.0f);
    // Near the end the gain is close to 1 but still below it.
    const std::vector<float> original = brevtest::soxFloats(in);
    double peakTail = 0, peakOrig = 0;
    // The last 2000 interleaved values are 1000 frames. A straight ramp over 66150 frames has a
    // gain of about 0.985 where they begin.
    for (size_t i = s.size() - 2000; i < s.size(); ++i) {
      peakTail = std::max(peakTail, double(std::fabs(s[i])));
      peakOrig = std::max(peakOrig, double(std::fabs(original[i])));
    }
    EXPECT_LT(peakTail, peakOrig);
    EXPECT_GT(peakTail, 0.9 * peakOrig);
    f->dispose();
  }
}

TEST_F(FunctionTest, LoopOffsetSetsASwitchedOnLoopClippedToTheFile) {
  const std::string in = soxInput(dir.file("in.wav"));
  struct LoopCase {
    // Offsets are signed because a loop point can be moved back as well as forward, while the
    // resulting positions are not.
    int64_t startOffset, endOffset;
    uint64_t start, end;
  };
  // No loop in the file: start and end count from 0.
  for (const LoopCase& c :
       {LoopCase{100, 50, 100, 100}, LoopCase{100, 100000, 100, 44100}, LoopCase{-10, 500, 0, 500}}) {
    Ref<XEditablePhysicalAudioFile> f = open(in);
    auto p = function<XBatchProcessorLoopOffsetFuncPrms>(16);
    p->setLoopStartOffset(c.startOffset);
    p->setLoopEndOffset(c.endOffset);
    ASSERT_TRUE(p->process(f.get(), nullptr));
    // The loop is switched on even in the first case, where end 50 lies before start 100 and is
    // raised to it, leaving an empty loop. The second case lowers its end to 44100, and the third
    // raises a start of -10 to 0.
    EXPECT_TRUE(f->isAudioLoopOn());
    EXPECT_EQ(f->audioLoopStart(), c.start);
    EXPECT_EQ(f->audioLoopEnd(), c.end);
    EXPECT_EQ(f->numOfFrames(), 44100u);
    f->dispose();
  }
}

TEST_F(FunctionTest, SwapChannelsOnAMonoFileIsSkippedWithSuccess) {
  const std::string mono = dir.file("mono.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 1 -b 16 '" + mono + "' synth 0.2 sine 440"));
  Ref<XEditablePhysicalAudioFile> f = open(mono);
  const std::vector<float> before = samplesOf(*f);
  // A single channel has nothing to swap with. This must not count as an error, and the samples
  // must come back unchanged.
  EXPECT_TRUE(function<XBatchProcessorFuncPrms>(7)->process(f.get(), nullptr));
  EXPECT_EQ(samplesOf(*f), before);
  f->dispose();
}

TEST_F(FunctionTest, PlugInsRenderTheSwitchedOnEffectsOfTheChainInPlace) {
  // A 1000 Hz sine through the graphic equaliser's 1000 Hz band at +12 dB.
  const std::string in = dir.file("k.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + in + "' synth 1 sine 1000 gain -20"));
  Ref<XEditablePhysicalAudioFile> f = open(in);
  auto p = function<XBatchProcessorPluginsFuncPrms>(4);
  Ref<XAudioSendsManager> chain = p->audioSendsManager();
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(2, false), 0);
  auto* eq = dynamic_cast<XBREVEffectGraphicEQ*>(chain->slot(0)->audioEffect().get());
  ASSERT_TRUE(eq);
  eq->setEqGain(0, 3, 12.0f);
  // Both channels need the gain, since the level below is taken over both. With only one raised
  // the rise would be about 9.3 dB instead of 12.
  eq->setEqGain(1, 3, 12.0f);
  const auto rms = [](const std::vector<float>& v, size_t from) {
    double s = 0;
    for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
    // Ten times the logarithm of the mean square is the level in dB, so a gain of 12 dB shows as a
    // difference of 12.
    return 10.0 * std::log10(s / double(v.size() - from));
  };
  // Read before process(), which changes the same working file in place.
  const std::vector<float> before = samplesOf(*f);
  Ref<XError> error;
  ASSERT_TRUE(p->process(f.get(), &error));
  const std::vector<float> after = samplesOf(*f);
  ASSERT_EQ(after.size(), before.size());
  // Only the second half is measured, so the equaliser's settling at the start does not count. The
  // input at -20 dB leaves room for the added 12 dB without clipping.
  EXPECT_NEAR(rms(after, after.size() / 2) - rms(before, before.size() / 2), 12.0, 0.2);
  f->dispose();
}
