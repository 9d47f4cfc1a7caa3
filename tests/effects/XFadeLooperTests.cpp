// The loop cross-fader on a dual player over one file: the played loop join
// equals a numpy cross-fade of the range before the loop end with the range
// before the loop start, before and after the loop moves; plus the geometry's
// limits, the control points and the remembered length.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "dsp/XFadeInEnvelope.h"
#include "dsp/XFadeOutEnvelope.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "effects/XBREVEffectsManager.h"
#include "players/PlayerTestSupport.h"
#include "players/XDualAudioFilePlayer.h"

using namespace playertest;

namespace {

void writeRaw(const std::string& path, const std::vector<float>& v, size_t from = 0) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data() + from), std::streamsize((v.size() - from) * sizeof(float)));
}

class XFadeLooper : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    // A sweep: every range of the file differs from every other.
    file = dir.file("sweep.wav");
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + file + " synth 2 sine 200-4000 sine 300-2000 vol 0.5"));
    dual = XDualAudioFilePlayer::initByAudioFile(openFile(file), 2, 0);
    aux = XAudioFilePlayer::initByAudioFile(openFile(file), 2, 0);
    dual->setAuxAudioFilePlayer(aux);
    dual->setIsON(true);
  }
  void TearDown() override {
    for (auto& e : effects) e->dispose();
    dual->dispose();
    aux->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XBREVEffectXFadeLooper> looper() {
    auto l = makeRef<XBREVEffectXFadeLooper>(2, dual);
    effects.push_back(l);
    return l;
  }
  // Plays from `from` for `frames` and answers the largest difference of the
  // left channel from numpy's rendering of the join: the file up to E - L,
  // the cross-fade of [E - L, E) into [S - L, S), then the file from S.
  double joinError(uint64_t from, uint64_t frames, uint64_t s, uint64_t e, uint64_t l) {
    constexpr uint32_t kBlock = 256;
    dual->doGoTo(from);
    dual->doPlay(1);
    Channels out;
    onAudioThread([&] {
      Renderer r(2, kBlock);
      r.render(*dual, 44100.0f, size_t(frames / kBlock) + 2, out);
    });
    dual->doStop(false);
    // The first fill ramps in from silence.
    const std::string ours = dir.file("ours.f32"), input = dir.file("in.f32");
    writeRaw(ours, out[0], kBlock);
    writeRaw(input, readChannels(file)[0]);
    std::string answer;
    EXPECT_EQ(0, brevtest::RunCommand(
                     "/usr/bin/python3 -c \"import numpy as np\n"
                     "x = np.fromfile('" +
                         input +
                         "', dtype=np.float32).astype(np.float64)\n"
                         "y = np.fromfile('" +
                         ours +
                         "', dtype=np.float32).astype(np.float64)\n"
                         "F, S, E, L, n = " +
                         std::to_string(from + kBlock) + ", " + std::to_string(s) + ", " + std::to_string(e) + ", " +
                         std::to_string(l) + ", " + std::to_string(frames) +
                         "\n"
                         "t = np.arange(L) / L\n"
                         "join = np.concatenate([x[F:E - L], x[E - L:E] * (1 - t) + x[S - L:S] * t, x[S:S + n]])[:n]\n"
                         "print(np.max(np.abs(y[:n] - join)))\"",
                     &answer));
    return answer.empty() ? 1.0 : std::stod(answer);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string file;
  Ref<XDualAudioFilePlayer> dual;
  Ref<XAudioFilePlayer> aux;
  std::vector<Ref<XBREVEffect>> effects;
};

}  // namespace

TEST_F(XFadeLooper, TheLoopJoinEqualsACrossFadeOfTheTwoRangesAndFollowsTheLoop) {
  dual->setAudioLoop(true, 20000, 30000);
  auto l = looper();
  l->setXFadeLength(8000);
  l->setXFadeCntrlPoint(0.5f, 0.5f);
  EXPECT_EQ(l->xFadeLength(), 8000u);
  EXPECT_EQ(l->fadeOutEnv()->frameOffset(), 42000u);
  EXPECT_EQ(l->fadeInEnv()->frameOffset(), 12000u);
  EXPECT_EQ(l->fadeInEnv()->envelopeLength(), 8000u);
  EXPECT_EQ(dual->auxAudioFileStartOffset(), 30000);
  EXPECT_EQ(dual->ampEnvelope().get(), l->fadeOutEnv().get());
  EXPECT_EQ(dual->auxAmpEnvelope().get(), l->fadeInEnv().get());
  // Within the envelopes' curve table, as the players' own fades.
  EXPECT_LT(joinError(40000, 15000, 20000, 50000, 8000), 1e-3);
  EXPECT_GT(joinError(40000, 15000, 20000, 50000, 4000), 1e-2) << "a join of another length differs";

  // The loop end moves: the fade-out follows it with the same length, the auxiliary by the loop's length.
  dual->setAudioLoopEnd(45000, false);
  EXPECT_EQ(l->loopEnd(), 45000u);
  EXPECT_EQ(l->fadeOutEnv()->frameOffset(), 37000u);
  EXPECT_EQ(l->xFadeLength(), 8000u);
  EXPECT_EQ(dual->auxAudioFileStartOffset(), 25000);
  EXPECT_LT(joinError(35000, 15000, 20000, 45000, 8000), 1e-3);

  // The loop start moves below the length: the cross-fade shrinks to it.
  dual->setAudioLoopStart(5000, false);
  EXPECT_EQ(l->xFadeLength(), 5000u);
  EXPECT_EQ(l->fadeInEnv()->frameOffset(), 0u);
  EXPECT_EQ(l->fadeInEnv()->envelopeLength(), 5000u);
  EXPECT_EQ(l->fadeOutEnv()->frameOffset(), 40000u);
  EXPECT_EQ(dual->auxAudioFileStartOffset(), 40000);
  EXPECT_LT(joinError(38000, 12000, 5000, 45000, 5000), 1e-3);
}

TEST_F(XFadeLooper, TheGeometryHoldsTheLengthToTheLoopStartAndLength) {
  dual->setAudioLoop(true, 1000, 3000);
  auto l = looper();
  l->setXFadeLength(5000);
  EXPECT_EQ(l->maxXFadeLength(), 1000u);
  EXPECT_EQ(l->xFadeLength(), 1000u);
  EXPECT_EQ(l->fadeOutEnv()->frameOffset(), 3000u);
  EXPECT_EQ(l->fadeOutEnv()->envelopeTotLength(), 4000u);
  EXPECT_EQ(l->fadeInEnv()->frameOffset(), 0u);
  EXPECT_EQ(l->fadeInEnv()->envelopeTotLength(), 1000u);
  EXPECT_EQ(dual->auxAudioFileStartOffset(), 3000);
  EXPECT_EQ(XBREVEffectXFadeLooper::lastXFadeLength(), 1000u);
  // A drag of the fade length in the view is held at the maximum.
  EXPECT_EQ(l->envelopeWantsToSetFadeLength(*l->fadeOutEnv(), 0, 1000000, true), 1000u);
  EXPECT_EQ(l->envelopeWantsToSetFadeLength(*l->fadeOutEnv(), 0, 1000000, false), 1000000u);
  EXPECT_EQ(l->envelopeTotLengthMaxValue(*l->fadeInEnv()), dual->audioFileNumOfFrames());
  l->setXFadeCntrlPoint(0.3f, 0.8f);
  float x = 0, y = 0;
  l->fadeInEnv()->envelopeCntrlPoint(&x, &y);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_FLOAT_EQ(y, 0.2f);
  l->setXFadeCurveType(1);
  EXPECT_EQ(l->xFadeCurveType(), 1);
  EXPECT_EQ(l->fadeInEnv()->envelopeFadeCurveType(), 1);
  EXPECT_EQ(l->fadeEnvelope().get(), l->fadeOutEnv().get());
  // The next cross-fader of the run starts with the length last set.
  dual->setAudioLoop(true, 10000, 20000);
  auto next = looper();
  EXPECT_EQ(next->xFadeLength(), 1000u);
  // A loop starting at 0 allows no cross-fade.
  dual->setAudioLoop(true, 0, 20000);
  next->setXFadeLength(500);
  EXPECT_EQ(next->xFadeLength(), 0u);
}
