// Rendering through effect processors: a player (or a file) is pulled
// through built-in effects, slots and a recording processor into a new
// file, read back with libsndfile and checked against the lengths the
// render must give, the source frames, and a fade made with numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"
#include "editing/ProcessorFixtures.h"
#include "dsp/XFadeOutEnvelope.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XBREVEffectAUTimeStretcher.h"
#include "effects/XBREVEffectDelay.h"
#include "effects/XBREVEffectPitchChanger.h"
#include "engine/XAudioIOProcessor.h"
#include "players/PlayerEditTestSupport.h"
#include "players/PlayerTestSupport.h"
#include "platform/foundation/SystemLog.h"

namespace {

using playertest::Channels;
using playertest::readChannels;
using playertest::sox;

// Pulls from its giver at most `cap` frames a request and records every
// request; its tail is `tailFrames` frames of 0.5, then nothing.
class RecordingProcessor : public XAudioIOProcessor {
public:
  // With the defaults the cap equals the largest request the tests expect, 512 frames, so nothing
  // is cut short, and there is no tail.
  explicit RecordingProcessor(uint32_t channels, uint32_t cap = 512, uint64_t tailFrames = 0)
      : XAudioIOProcessor(channels), cap_(cap), tailLeft_(tailFrames) {}
  // The position goes to the giver unchanged, so the caller alone decides which source frames are
  // read. Without a giver the answer is 0 frames, which a render takes as the end of the source.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t position,
                            bool async) override {
    // Stored as asked, before the cap is applied, so that a test can check both the size of the
    // request and the position it resumed from.
    requests.push_back({position, frames});
    CfRef keep;
    XSampleGiver* g = sampleGiver(keep);
    // Asked for 512 frames with a cap of 300, it pulls 300 and returns what the giver gave. The
    // caller must go on from that count, not from the 512 it asked for.
    const uint32_t got = g ? g->XSampleGiverGive(this, b, ch, std::min(frames, cap_), position, async) : 0;
    setXSampleGiverLastNumOfFramesIGot(got);
    return got;
  }
  // With a tail of 300 frames, a first request for 512 gets 300 and the next gets 0. Frames past
  // the returned count are left untouched in the buffer.
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t, bool) override {
    const uint32_t n = uint32_t(std::min<uint64_t>(frames, tailLeft_));
    for (uint32_t c = 0; c < ch; ++c) std::fill(b[c], b[c] + n, 0.5f);
    // n is never above tailLeft_, so the unsigned count stops at 0 and cannot wrap.
    tailLeft_ -= n;
    // The request that gets 0 frames is recorded too, which shows how the render finds out that
    // the tail is over.
    tailRequests.push_back(frames);
    return n;
  }
  struct Request {
    uint64_t position;
    uint32_t frames;
  };
  std::vector<Request> requests;
  std::vector<uint32_t> tailRequests;

private:
  uint32_t cap_;
  // Counts down over the whole life of the processor and is never refilled: a second render with
  // the same object gets only what the first one left.
  uint64_t tailLeft_;
};

// Writes into its inner file until `failAt` frames are written, then fails
// every write with an I/O error.
class FailingWriter : public XPhysicalAudioFile {
public:
  // The render has to return this very value, which shows that the writer's own error reaches the
  // caller and is not replaced by another.
  static constexpr OSStatus kWriteFailure = -36;
  FailingWriter(const Ref<XPhysicalAudioFile>& inner, uint64_t failAt) : inner_(inner), failAt_(failAt) {}
  Ref<XAudioFilePrms> audioFilePrms() const override { return inner_->audioFilePrms(); }
  using XPhysicalAudioFile::writeSync;
  // A write is taken whole or refused whole. With a limit of 2048 and blocks of 512 the first four
  // pass, and the fifth is refused because 2048 + 512 exceeds the limit. A refused write does not
  // advance written_, so a later one small enough to fit would still pass.
  OSStatus writeSync(const float* const* b, uint32_t c, uint32_t n, uint32_t* out) override {
    if (written_ + n > failAt_) {
      *out = 0;
      return kWriteFailure;
    }
    // Counts the frames handed in, whatever the inner file then reports through out.
    written_ += n;
    return inner_->writeSync(b, c, n, out);
  }
  OSStatus startWriting() override { return inner_->startWriting(); }
  // Notes the length the render declares before passing it on, so a test can see both that the
  // file was completed and with how many frames.
  OSStatus endWriting(uint64_t n) override {
    ended = n;
    return inner_->endWriting(n);
  }
  // Starts at the largest 64-bit value, so that an endWriting that never came differs from one
  // with 0 frames.
  uint64_t ended = ~uint64_t(0);

private:
  Ref<XPhysicalAudioFile> inner_;
  uint64_t failAt_;
  uint64_t written_ = 0;
};

// Each render helper writes a new CAF file, disposes of the writer and reads the file back, so the
// checks see what reached the disk and not what the processor held in memory.
class FxRender : public playertest::PlayerEditFixture {
protected:
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  // A file of n frames whose frame i holds (i + 1) / 2^20 (negated on the
  // second channel): every frame tells where it came from.
  std::string ramp(const std::string& name, uint32_t channels, size_t n) {
    Channels ch(channels, std::vector<float>(n));
    // Dividing a whole number this small by a power of two is exact in a float, which is why the
    // tests may compare samples with plain equality. Starting at i + 1 keeps frame 0 apart from
    // silence, and the longest ramp here, 20000 frames, peaks near 0.019, far from clipping.
    for (size_t i = 0; i < n; ++i)
      for (uint32_t c = 0; c < channels; ++c) ch[c][i] = float(i + 1) / 1048576.0f * (c == 0 ? 1.0f : -1.0f);
    EXPECT_TRUE(playertest::writeWav(path(name), ch, 44100));
    return path(name);
  }

  // Renders the player through the processor (first form) into out.caf.
  Channels renderFirst(XAudioFilePlayer& source, XAudioIOProcessor& processor, const XAudioSelection* s,
                       uint32_t outChannels, OSStatus* status = nullptr) {
    // The counter gives every render its own file, so several renders in one test do not overwrite
    // each other.
    const std::string out = path("out" + std::to_string(++renders_) + ".caf");
    Ref<XPhysicalAudioFile> dest = proctest::newDestination(out, outChannels, 44100);
    const OSStatus st = XAudioFileProcessor::processFx(&source, &processor, dest.get(), s, false, 0);
    // The writer is disposed of before readChannels opens the same path; the read must not meet a
    // file still being written.
    dest->dispose();
    // A caller that passes status takes over the check of the result; otherwise a nonzero status
    // fails the test here.
    if (status)
      *status = st;
    else
      EXPECT_EQ(st, 0);
    return readChannels(out);
  }

  // The second form of the render: it takes an audio file instead of a player, and can add a tail
  // and fade it. The destination gets as many channels as the source file.
  Channels renderSecond(XAudioFilePlayer& source, XAudioIOProcessor& processor, uint64_t tail, bool fade,
                        const XAudioSelection* s) {
    const std::string out = path("tail" + std::to_string(++renders_) + ".caf");
    Ref<XPhysicalAudioFile> dest = proctest::newDestination(out, source.audioFileNumOfChannels(), 44100);
    // This form is handed only the file, so the processor must already be connected to the player
    // it pulls from. The first form needs no such step: renderFirst sets no giver and still gets
    // its frames.
    processor.setSampleGiver(CfRef::retain(&source));
    EXPECT_EQ(XAudioFileProcessor::processFx(source.audioFile().get(), &processor, tail, fade, dest.get(), s), 0);
    dest->dispose();
    return readChannels(out);
  }

  // Shared by both helpers, so a test that calls one and then the other gets out1.caf and
  // tail2.caf.
  int renders_ = 0;
};

TEST_F(FxRender, OutputLengthFollowsTheProcessorsRatio) {
  ASSERT_EQ(sox("-r 44100 -n -c 2 -b 32 -e float " + path("sine.wav") + " synth 10000s sine 440"), 0);
  Ref<XAudioFilePlayer> player = playerOn(path("sine.wav"));
  ASSERT_TRUE(player);

  // Holds a factory and not a processor, so the whole-file run and the selection run each start
  // with a fresh object that carries nothing over.
  struct Case {
    const char* name;
    std::function<Ref<XAudioIOProcessor>()> make;
  };
  const Case cases[] = {
      {"unity (empty slot)", [] { return Ref<XAudioIOProcessor>(makeRef<XAudioEffectControl>(2, 0)); }},
      {"pitch changer 0.5",
       [] {
         auto p = makeRef<XBREVEffectPitchChanger>(2);
         p->setRatio(0.5);
         p->setIsON(true);
         return Ref<XAudioIOProcessor>(p);
       }},
      {"pitch changer 2",
       [] {
         auto p = makeRef<XBREVEffectPitchChanger>(2);
         p->setRatio(2.0);
         p->setIsON(true);
         return Ref<XAudioIOProcessor>(p);
       }},
      {"time stretcher 0.5",
       [] {
         auto p = makeRef<XBREVEffectAUTimeStretcher>(2, 44100.0f);
         p->setRate(0.5f);
         p->setIsON(true);
         return Ref<XAudioIOProcessor>(p);
       }},
      {"time stretcher 2",
       [] {
         auto p = makeRef<XBREVEffectAUTimeStretcher>(2, 44100.0f);
         p->setRate(2.0f);
         p->setIsON(true);
         return Ref<XAudioIOProcessor>(p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool whole : {true, false}) {
      SCOPED_TRACE(whole ? "whole file" : "selection 1000 + 6000");
      Ref<XAudioIOProcessor> p = c.make();
      Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 1000, 6000);
      const uint64_t length = whole ? 10000 : 6000;
      p->cleanProcessorHistory();
      const double ratio = p->IORatio();
      // The ratio is input frames per output frame, and the cast drops any fraction. At a ratio of
      // 2 the whole file of 10000 frames gives 5000, and the selection of 6000 gives 3000.
      const uint64_t expected = uint64_t(double(length) / ratio);
      const Channels out = renderFirst(*player, *p, whole ? nullptr : s.get(), 2);
      ASSERT_EQ(out.size(), 2u);
      // The ratio's output count, unless the source ran out first (a pitch
      // changer may end a few frames short of its rounded ratio).
      EXPECT_LE(out[0].size(), expected);
      // Up to 8 frames may be missing: for 5000 expected, 4992 pass. The min keeps the unsigned
      // subtraction from wrapping if the expected length were below 8.
      EXPECT_GE(out[0].size(), expected - std::min<uint64_t>(expected, 8));
      p->dispose();
    }
  }
}

TEST_F(FxRender, RampPassesThroughEveryFrameOnceWhateverThePullsGive) {
  const std::string src = ramp("ramp.wav", 2, 20000);
  Ref<XAudioFilePlayer> player = playerOn(src);
  ASSERT_TRUE(player);
  const Channels in = readChannels(src);

  // A processor giving fewer frames than asked is asked again from where it
  // stopped; every request stays at 512 frames or below.
  for (uint32_t cap : {512u, 300u, 7u}) {
    SCOPED_TRACE("gives at most " + std::to_string(cap));
    Ref<RecordingProcessor> p = makeRef<RecordingProcessor>(2, cap);
    // Neither the start nor the length is a multiple of 512. 12345 frames are 24 blocks and 57
    // frames over, so the render also has to end correctly on a part block.
    Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 777, 12345);
    const Channels out = renderFirst(*player, *p, s.get(), 2);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 12345u);
    for (uint32_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < out[c].size(); ++i)
        ASSERT_EQ(out[c][i], in[c][777 + i]) << "channel " << c << " frame " << i;
    // Follows the position each request must have. With a cap of 300 they run 777, 1077, 1377; a
    // render that stepped by the 512 it asked for would show 1289 second and fail. The source goes
    // on well past the selection, so the cap and the request size alone decide how much each pull
    // gives.
    uint64_t next = 777;
    for (const auto& r : p->requests) {
      EXPECT_LE(r.frames, 512u);
      EXPECT_EQ(r.position, next);
      next += std::min(r.frames, cap);
    }
    p->dispose();
  }

  // The second form walks the same frames.
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>(2, 0);
  // No selection and no tail: comparing the whole vectors below checks the length as well as every
  // sample.
  const Channels body = renderSecond(*player, *slot, 0, false, nullptr);
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], in[0]);
  EXPECT_EQ(body[1], in[1]);
  slot->dispose();
}

TEST_F(FxRender, MonoSourceFillsBothChannelsOfAStereoDestination) {
  const std::string src = ramp("mono.wav", 1, 5000);
  // Built directly with one channel, because playerOn gives a mono file a player with two
  // channels, and then the render would not have to spread one channel over two.
  Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(playertest::openFile(src), 1, 0);
  ASSERT_TRUE(player);
  players.push_back(player);
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>(1, 0);
  const Channels out = renderFirst(*player, *slot, nullptr, 2);
  const Channels in = readChannels(src);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], in[0]);
  // The second channel is a copy of the only source channel at full level, not silence and not a
  // halved share.
  EXPECT_EQ(out[1], in[0]);
  slot->dispose();
}

TEST_F(FxRender, TailIsRenderedAfterTheSelectionAndFadedPiecewiseLinearly) {
  ASSERT_EQ(sox("-r 44100 -n -c 2 -b 32 -e float " + path("burst.wav") + " synth 3000s sine 1000"), 0);
  Ref<XAudioFilePlayer> player = playerOn(path("burst.wav"));
  ASSERT_TRUE(player);
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 500, 2000);

  // A delay of 400 frames: its echoes ring on into the tail.
  auto delay = makeRef<XBREVEffectDelay>(2);
  delay->setIsON(true);
  delay->setSampleRate(44100.0);
  delay->setDelayTimeAsFrames(0, 400.0);
  delay->setDelayFeedbackGain(0.5);
  // The one delay serves all three renders and is not cleaned here in between. The script below
  // demands equal bodies from the first two, so a render must not start with echoes left by the
  // one before.
  const Channels plain = renderSecond(*player, *delay, 1000, false, s.get());
  const Channels faded = renderSecond(*player, *delay, 1000, true, s.get());
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(faded.size(), 2u);
  ASSERT_EQ(plain[0].size(), 3000u) << "the selection's 2000 frames and the 1000 of the tail";
  ASSERT_EQ(faded[0].size(), 3000u);
  // The fade is asked for here as well, to show that without a tail it neither adds frames nor
  // fails.
  const Channels none = renderSecond(*player, *delay, 0, true, s.get());
  EXPECT_EQ(none[0].size(), 2000u) << "no tail asked, none written";
  delay->dispose();

  // The tail has sound, and the faded one is the plain one under the ramp
  // numpy makes of the envelope's values at each 512-frame pull.
  double energy = 0;
  // The tail starts at output frame 2000, right after the selection. A sum above 1.0 over 1000
  // frames means an RMS level above about 0.03, so the fade is not tested on near silence.
  for (size_t i = 2000; i < 3000; ++i) energy += double(plain[0][i]) * plain[0][i];
  EXPECT_GT(energy, 1.0);
  // Written one whole channel after the other, not interleaved; the reshape(2,-1) in the script
  // relies on that order.
  for (const auto& [name, ch] : {std::pair{"plain.f32", plain}, std::pair{"faded.f32", faded}}) {
    std::ofstream f(path(name), std::ios::binary);
    for (size_t c = 0; c < 2; ++c)
      f.write(reinterpret_cast<const char*>(ch[c].data()), std::streamsize(ch[c].size() * 4));
  }
  // The segment ends are the fade-out envelope's own values (its curve is
  // close to a line, not exactly one); between them the ramp is linear.
  Ref<XFadeOutEnvelope> env = makeRef<XFadeOutEnvelope>(0, 1000);
  // A tail of 1000 frames is pulled as 512 and then 488, so the envelope is read at 0, 512 and
  // 1000. A straight line would be at 1 - 512/1000 = 0.488 in the middle.
  const float e0 = env->envelopeValue(0), e512 = env->envelopeValue(512), e1000 = env->envelopeValue(1000);
  EXPECT_FLOAT_EQ(e0, 1.0f);
  EXPECT_NEAR(e512, 0.488f, 0.01f);
  EXPECT_FLOAT_EQ(e1000, 0.0f);
  // Nine significant digits are enough to bring any float back unchanged, so the script works with
  // the same envelope values as the test.
  auto exact = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", double(v));
    return std::string(b);
  };
  // The script builds the gain g from two ramps. Each leaves out its end value, which the next
  // ramp starts with: the frame 256 into the tail gets the mean of the values at 0 and 512, about
  // 0.744. The first 2000 frames must be identical in both files, since the fade may touch only
  // the tail.
  const std::string script =
      "import numpy as np\n"
      "p=np.fromfile('" +
      path("plain.f32") +
      "',dtype=np.float32).reshape(2,-1)\n"
      "f=np.fromfile('" +
      path("faded.f32") +
      "',dtype=np.float32).reshape(2,-1)\n"
      "L=1000\n"
      "E={0:" +
      exact(e0) + ",512:" + exact(e512) + ",1000:" + exact(e1000) +
      "}\n"
      "env=lambda e: np.float32(E[e])\n"
      "g=np.concatenate([env(a)+np.arange(b-a)*(env(b)-env(a))/(b-a) for a,b in ((0,512),(512,1000))])\n"
      "want=np.concatenate([p[:,:2000],p[:,2000:]*g.astype(np.float32)],axis=1)\n"
      "assert np.array_equal(f[:,:2000],p[:,:2000]), 'body changed'\n"
      "d=np.max(np.abs(f-want)); print(d); assert d<1e-6, d\n";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python runs it.
  std::ofstream(path("fade.py")) << script;
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 " + path("fade.py") + " 2>&1", &out), 0) << out;
}

TEST_F(FxRender, TailEndsWhenTheProcessorHasNoMore) {
  ASSERT_EQ(sox("-r 44100 -n -c 2 -b 32 -e float " + path("short.wav") + " synth 2000s sine 300"), 0);
  Ref<XAudioFilePlayer> player = playerOn(path("short.wav"));
  ASSERT_TRUE(player);
  Ref<RecordingProcessor> p = makeRef<RecordingProcessor>(2, 512, 300);
  const Channels out = renderSecond(*player, *p, 1000, true, nullptr);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].size(), 2300u) << "300 tail frames although 1000 were allowed";
  // The first request gets the 300 frames there are. 700 of the allowed 1000 remain, so 512 are
  // asked for again, and the answer of 0 ends the tail.
  EXPECT_EQ(p->tailRequests, (std::vector<uint32_t>{512, 512})) << "asked again from where it stopped";
  // The first tail pull is ramped from 1 towards the envelope at 300.
  EXPECT_FLOAT_EQ(out[0][2000], 0.5f);
  Ref<XFadeOutEnvelope> env = makeRef<XFadeOutEnvelope>(0, 1000);
  const float g1 = env->envelopeValue(300);
  // The ramp spans the 300 frames received, not the 512 asked for, so its last frame is at step
  // 299 of 300. The envelope is still laid out over the allowed 1000 frames, so the output ends at
  // a gain near 0.7 and not at zero.
  EXPECT_NEAR(out[0][2299], 0.5f * (1.0f + 299.0f * (g1 - 1.0f) / 300.0f), 1e-6);
  p->dispose();
}

TEST_F(FxRender, AFailedWriteEndsTheRenderSkipsTheTailAndKeepsWhatWasWritten) {
  const std::string src = ramp("fail.wav", 2, 5000);
  Ref<XAudioFilePlayer> player = playerOn(src);
  ASSERT_TRUE(player);
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first form" : "second form");
    const std::string out = path(first ? "f1.caf" : "f2.caf");
    Ref<XPhysicalAudioFile> inner = proctest::newDestination(out, 2, 44100);
    // The limit is four blocks of 512, so the failure falls between blocks and exactly 2048 frames
    // should be in the file.
    Ref<FailingWriter> dest = makeRef<FailingWriter>(inner, 2048);
    // This processor has 1000 tail frames to give, so an empty tailRequests below comes from the
    // failed write and not from a lack of tail.
    Ref<RecordingProcessor> p = makeRef<RecordingProcessor>(2, 512, 1000);
    p->setSampleGiver(CfRef::retain(player.get()));
    const OSStatus s =
        first ? XAudioFileProcessor::processFx(player.get(), p.get(), dest.get(), nullptr, false, 0)
              : XAudioFileProcessor::processFx(player->audioFile().get(), p.get(), 1000, true, dest.get(), nullptr);
    EXPECT_EQ(s, FailingWriter::kWriteFailure);
    EXPECT_EQ(dest->ended, 2048u) << "completed with what was written";
    // Four blocks were pulled and written; the fifth was pulled before its write was refused. All
    // 5000 frames would have taken ten pulls.
    EXPECT_EQ(p->requests.size(), 5u) << "no pull after the failed write";
    EXPECT_TRUE(p->tailRequests.empty()) << "no tail after a failed write";
    inner->dispose();
    const Channels written = readChannels(out);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].size(), 2048u);
    p->dispose();
  }
}

TEST_F(FxRender, MissingArgumentsOrANullRatioAnswerMinus50) {
  ASSERT_EQ(sox("-r 44100 -n -c 2 -b 32 -e float " + path("s.wav") + " synth 100s sine 300"), 0);
  Ref<XAudioFilePlayer> player = playerOn(path("s.wav"));
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>(2, 0);
  Ref<XPhysicalAudioFile> dest = proctest::newDestination(path("d.caf"), 2, 44100);
  EXPECT_EQ(
      XAudioFileProcessor::processFx(static_cast<XAudioGenerator*>(nullptr), slot.get(), dest.get(), nullptr, false, 0),
      kCXErrParam);
  EXPECT_EQ(XAudioFileProcessor::processFx(player.get(), nullptr, dest.get(), nullptr, false, 0), kCXErrParam);
  EXPECT_EQ(XAudioFileProcessor::processFx(player.get(), slot.get(), nullptr, nullptr, false, 0), kCXErrParam);
  EXPECT_EQ(XAudioFileProcessor::processFx(player->audioFile().get(), nullptr, 0, false, dest.get(), nullptr),
            kCXErrParam);
  EXPECT_EQ(XAudioFileProcessor::processFx(player->audioFile().get(), slot.get(), 0, false, nullptr, nullptr),
            kCXErrParam);
  // A processor that asks for no input would divide the length by zero.
  auto stopped = makeRef<XBREVEffectPitchChanger>(2);
  stopped->setRatio(0.0);
  stopped->setIsON(true);
  EXPECT_EQ(XAudioFileProcessor::processFx(player.get(), stopped.get(), dest.get(), nullptr, false, 0), kCXErrParam);
  dest->dispose();
  stopped->dispose();
  slot->dispose();
}

// A processor that a render cannot take offline.
class RealTimeOnlyProcessor : public RecordingProcessor {
public:
  // Built on the recording processor so that the test can prove from its empty request list that
  // the render was refused before any pull.
  RealTimeOnlyProcessor() : RecordingProcessor(2) {}
  bool canRenderOffLine() const override { return false; }
};

TEST_F(FxRender, ProcessAudioEffectPutsTheRenderInPlaceWithOneUndoStep) {
  const std::string src = ramp("edit.wav", 2, 8000);
  Ref<XAudioFilePlayer> p = playerOn(src);
  ASSERT_TRUE(p);
  const Channels before = playertest::playerSamples(*p);

  // A selection rendered at twice the speed: the file shrinks by half the
  // selection, the frames after it follow on, and the selection stays.
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 1000, 4000);
  p->setAudioSelection(s.get());
  auto fast = makeRef<XBREVEffectPitchChanger>(2);
  fast->setRatio(2.0);
  fast->setIsON(true);
  ASSERT_EQ(p->processAudioEffect(p->audioSelectionToProcess().get(), fast.get()), 0);
  endEvent(*p);
  const Channels after = playertest::playerSamples(*p);
  // 8000 frames less the 4000 selected, plus the 2000 they become at twice the speed.
  ASSERT_EQ(after[0].size(), 6000u);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(after[0][i], before[0][i]);
  // Output frame i holds source frame 1000 + 2 * (i - 1000), so frame 1500 holds frame 2000. The
  // last ten rendered frames, where the selection runs out, are left unchecked.
  for (size_t i = 1000; i < 2990; ++i) ASSERT_NEAR(after[0][i], before[0][1000 + 2 * (i - 1000)], 1e-6) << i;
  // Frame 3000 must hold old frame 5000, the first one after the selection.
  for (size_t i = 3000; i < 6000; ++i) ASSERT_EQ(after[1][i], before[1][i + 2000]);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Process Audio Effect");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_EQ(playertest::playerSamples(*p), before);
  fast->dispose();

  // From another source into a range of another length: the range becomes
  // the whole rendered source.
  const std::string other = ramp("other.wav", 2, 3000);
  Ref<XAudioFilePlayer> q = playerOn(other);
  // The gainer at its defaults: unity gain, no phase change.
  Ref<XAudioEffectControl> unity = makeRef<XAudioEffectControl>(2, 0);
  ASSERT_EQ(unity->loadInternalEfx(4, false), 0);
  Ref<XAudioSelection> dest = makeRef<XAudioSelection>(-1, 500, 100);
  ASSERT_EQ(p->processAudioEffect(q.get(), nullptr, dest.get(), unity.get()), 0);
  endEvent(*p);
  const Channels spliced = playertest::playerSamples(*p);
  const Channels piece = readChannels(other);
  // The range of 100 frames gives way to all 3000 of the other file, so what followed it moves up
  // by 2900: old frame 600 is now at 3500.
  ASSERT_EQ(spliced[0].size(), 8000u - 100u + 3000u);
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(spliced[0][500 + i], piece[0][i]);
  for (size_t i = 600; i < 8000; ++i) ASSERT_EQ(spliced[1][i + 2900], before[1][i]);

  // After playing backwards the player still reads backwards: a render
  // reads forwards all the same, and the direction comes back.
  ASSERT_TRUE(p->undoManager()->undo());
  // The undo above has brought back the original samples. A unity render that followed this
  // direction would leave them reversed, and the comparison with before would fail.
  p->setPlaybackDirection(-1);
  ASSERT_EQ(p->processAudioEffect(nullptr, unity.get()), 0);
  EXPECT_EQ(playertest::playerSamples(*p), before);
  EXPECT_EQ(p->playbackDirection(), -1);
  unity->dispose();
}

TEST_F(FxRender, AMonoFileInTheEditorsStereoPlayerKeepsItsLevel) {
  const std::string src = ramp("mono-edit.wav", 1, 3000);
  Ref<XAudioFilePlayer> p = playerOn(src);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->numOfChannels(), 2u);
  const Channels before = playertest::playerSamples(*p);
  Ref<XAudioEffectControl> unity = makeRef<XAudioEffectControl>(2, 0);
  ASSERT_EQ(unity->loadInternalEfx(4, false), 0);
  ASSERT_EQ(p->processAudioEffect(nullptr, unity.get()), 0);
  const Channels after = playertest::playerSamples(*p);
  ASSERT_EQ(after.size(), 1u);
  // The player feeds the single channel to the effect as two, and the result goes back into a mono
  // file. Adding the two equal channels without halving them would double every sample.
  EXPECT_EQ(after, before);
  unity->dispose();
}

TEST_F(FxRender, AProcessorThatCannotRenderOfflineChangesNothing) {
  const std::string src = ramp("keep.wav", 2, 2000);
  Ref<XAudioFilePlayer> p = playerOn(src);
  ASSERT_TRUE(p);
  const Channels before = playertest::playerSamples(*p);
  Ref<RealTimeOnlyProcessor> rt = makeRef<RealTimeOnlyProcessor>();
  EXPECT_NE(p->processAudioEffect(nullptr, rt.get()), 0);
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0],
            "Sorry, there is one or more FXs or plug-ins which does not support offline rendering.");
  EXPECT_FALSE(p->undoManager()->canUndo());
  EXPECT_TRUE(rt->requests.empty());
  EXPECT_EQ(playertest::playerSamples(*p), before);
  rt->dispose();
}

}  // namespace

// An MP3 export with the player's effects: the driver renders the file
// through the delay with its tail, and the encoder takes that rendering, as
// mpg123 decodes it back beside the driver's WAVE of the same rendering.
TEST_F(FxRender, AnMP3ExportThroughEffectsEncodesTheRenderingWithItsTail) {
  ASSERT_EQ(sox("-r 44100 -n -c 2 -b 16 " + path("tone.wav") + " synth 1 sine 1000 vol 0.5"), 0);
  Ref<XAudioFilePlayer> player = playerOn(path("tone.wav"));
  ASSERT_TRUE(player);
  auto delay = makeRef<XBREVEffectDelay>(2);
  delay->setIsON(true);
  delay->setSampleRate(44100.0);
  // A quarter of a second between echoes, so the half second of tail has room for two more repeats
  // after the tone ends.
  delay->setDelayTimeAsFrames(0, 11025.0);
  delay->setDelayFeedbackGain(0.5);
  delay->setSampleGiver(CfRef::retain(player.get()));
  Ref<XPhysicalAudioFile> source = player->audioFile()->physicalFile();
  ASSERT_TRUE(source);

  // Every export reads the same source file. With effects the processor pulls through the player
  // set as its giver above; without them the parameters carry no processor and the file is encoded
  // as it is.
  auto exportAs = [&](const std::string& name, uint32_t type, bool effects) {
    Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
    if (effects) {
      prms->setIoProcessor(CfRef::retain(delay.get()));
      prms->setProcessPluginsAddTail(true);
      prms->setProcessPluginsTailLength(22050);
      prms->setProcessPluginsFadeOutOnTail(false);
    }
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(type, 2, 44100, -32, &asbd);
    Ref<XError> error;
    EXPECT_TRUE(XAudioFileFactory::exportAudioFile(source.get(), nullptr, CfURL::fromFilePath(path(name)).get(), type,
                                                   &asbd, prms.get(), &error));
  };
  auto decoded = [&](const std::string& mp3) {
    EXPECT_EQ(brevtest::RunCommand("mpg123 -q -w '" + path(mp3 + ".wav") + "' '" + path(mp3) + "'"), 0);
    return readChannels(path(mp3 + ".wav"));
  };
  // Divides by the length asked for even if x is shorter, so a signal that is too short reads as
  // too quiet and never out of bounds. to must be greater than from.
  auto rms = [](const std::vector<float>& x, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) e += double(x[i]) * x[i];
    return std::sqrt(e / double(to - from));
  };

  exportAs("plain.mp3", uint32_t(FourCharCode("MPG3")), false);
  exportAs("fx.mp3", uint32_t(FourCharCode("MPG3")), true);
  // The same delay renders this file after the MP3, so the two can match only if each export
  // starts without the other's echoes.
  exportAs("fx.wav", uint32_t(FourCharCode("WAVE")), true);
  const Channels plain = decoded("plain.mp3"), fx = decoded("fx.mp3"), rendered = readChannels(path("fx.wav"));
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(fx.size(), 2u);
  ASSERT_EQ(rendered.size(), 2u);
  // The LAME tag gives the decoder the exact length: the source's, or the
  // rendering's with its half second of tail.
  EXPECT_NEAR(double(plain[0].size()), 44100.0, 1.0);
  EXPECT_EQ(rendered[0].size(), 44100u + 22050u);
  EXPECT_NEAR(double(fx[0].size()), double(rendered[0].size()), 1.0);
  // The tail carries the echoes, and the MP3 follows the rendering.
  EXPECT_GT(rms(rendered[0], 46000, 66000), 0.05);
  EXPECT_NEAR(rms(fx[0], 46000, 66000), rms(rendered[0], 46000, 66000), 0.01);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < std::min(fx[0].size(), rendered[0].size()); ++i) {
    ab += double(fx[0][i]) * rendered[0][i];
    aa += double(fx[0][i]) * fx[0][i];
    bb += double(rendered[0][i]) * rendered[0][i];
  }
  // This is the normalized correlation with no shift between the signals. It ignores a difference
  // in level, which the RMS check covers, but not one in time: a period of the tone is 44.1
  // frames, so an offset of two frames would already bring it down to about 0.96.
  EXPECT_GE(ab / std::sqrt(aa * bb), 0.99);
  delay->dispose();
}
