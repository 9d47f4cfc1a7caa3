// The effect base, the built-in effect base (processing, pull, pre-fill,
// preset files and clipboard) and the latency tester.
#include <gtest/gtest.h>

#include <fstream>

#include "core/CXException.h"
#include "effects/EffectTestSupport.h"
#include "effects/XAudioEffectParameterValue.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XBREVEffectLatencyTester.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "support/TempDir.h"

using namespace fxtest;

namespace {

// Processes one block of a known signal and answers the output.
std::vector<float> processed(XBREVEffect& e, uint32_t* made = nullptr) {
  // The outputs start at 7.0, a value the input cannot produce, so a caller can tell untouched
  // samples from processed ones.
  std::vector<float> l(64), r(64), ol(64, 7.0f), orr(64, 7.0f);
  for (uint32_t i = 0; i < 64; ++i) {
    // The left channel is a ramp and the right a constant of opposite sign, so a swap of channels
    // or a shift in time would be visible.
    l[i] = 0.5f * float(i) / 64.0f;
    r[i] = -0.25f;
  }
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  uint32_t n = e.processAudioBuffers(in, out, 2, 64, 64, false, false);
  if (made) *made = n;
  // Both channels come back in one vector, the left at 0 to 63 and the right at 64 to 127.
  ol.insert(ol.end(), orr.begin(), orr.end());
  return ol;
}

}  // namespace

TEST(EffectBase, PresetsOfOtherEffectsAreRefusedAndTheBaseOffersNoFiles) {
  auto e = makeRef<XBREVEffect>(2);
  EXPECT_EQ(e->effectID(), "XBREVEffect");
  EXPECT_EQ(e->setCurrentEffectPreset(nullptr), -50);
  // Starting from the effect's own preset leaves the foreign effectID as the only reason for
  // refusal. The balance of 0.25 is there to reveal a partial load, since the default is 1.0.
  Ref<CfDictionary> other = e->currentEffectPreset();
  other->setObject("effectID", CfString::fromUTF8("XBREVEffectDelay"));
  other->setObject("efxBalance", CfNumber::fromDouble(0.25));
  EXPECT_EQ(e->setCurrentEffectPreset(other.get()), kXAudioEffectPresetNotCompatible);
  EXPECT_EQ(e->efxBalance(), 1.0f) << "nothing applied";
  // A preset of the right effect with a value of the wrong type changes nothing either.
  Ref<CfDictionary> bad = e->currentEffectPreset();
  bad->setObject("channelGainL", CfString::fromUTF8("loud"));
  EXPECT_EQ(e->setCurrentEffectPreset(bad.get()), kXAudioEffectPresetNotCompatible);
  EXPECT_EQ(e->channelGain(0), 1.0f);

  brevtest::TempDir dir;
  Ref<CfURL> url = CfURL::fromFilePath(dir.file("x.aupreset"));
  // This is the plain base class, not the built-in one. It answers the same code for loading and
  // saving, and must not leave a file behind.
  auto plain = makeRef<XAudioEffect>(2);
  EXPECT_EQ(plain->currentEffectPreset()->count(), 1u) << "only effectID";
  EXPECT_EQ(plain->loadPreset(url.get()), 2394);
  EXPECT_EQ(plain->savePreset(url.get()), 2394);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.aupreset")));
  // A negative index gets this fixed name, unlike index 0 on the built-in effect, which has no
  // programs to name.
  EXPECT_EQ(plain->presetName(-3), "Internal Preset");
  EXPECT_EQ(e->presetName(0), "") << "no programs: the index equal to the count answers nothing";

  // Undo without the effect's entry fails with the unknown-error description.
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(e->prepareUndoState(*state, nullptr, nullptr));
  // The state was prepared correctly and then loses only this entry, so the failure below comes
  // from the missing entry and must fill in the error.
  state->removeObjectForKey("XAudioEffect");
  Ref<XError> error;
  EXPECT_FALSE(e->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "Unknown Error");
  e->dispose();
  plain->dispose();
}

TEST(BuiltInEffect, BalanceGainsPhaseAndOffFollowTheirRules) {
  struct Case {
    float balance;
    float gainL;
    bool invertR;
    bool on;
  } cases[] = {
      {1.0f, 1.0f, false, true}, {0.0f, 1.0f, false, true}, {0.5f, 0.5f, true, true}, {1.0f, 1.0f, false, false}};
  for (const Case& c : cases) {
    // Each case gets a new effect, so no gain or phase carries over from the case before.
    auto e = makeRef<XBREVEffect>(2);
    e->setIsON(c.on);
    e->setEfxBalance(c.balance);
    e->setChannelGain(0, c.gainL);
    e->setChannelPhaseInverted(1, c.invertR);
    uint32_t made = 0;
    // The gains glide to a new value over the first block: the second is steady.
    processed(*e, &made);
    std::vector<float> out = processed(*e, &made);
    if (!c.on) {
      // Zero frames made tells the caller that nothing was written, so the output buffer must not
      // be taken as the effect's result.
      EXPECT_EQ(made, 0u);
      EXPECT_EQ(out[0], 7.0f) << "an effect that is off leaves the output alone";
      e->dispose();
      continue;
    }
    ASSERT_EQ(made, 64u);
    for (uint32_t i = 0; i < 64; ++i) {
      // The base processes nothing: wet and dry are the input, so any balance gives it.
      EXPECT_FLOAT_EQ(out[i], 0.5f * float(i) / 64.0f * c.gainL) << "balance " << c.balance;
      // Inversion changes only the sign, and only on the right channel, where -0.25 becomes 0.25.
      EXPECT_FLOAT_EQ(out[64 + i], c.invertR ? 0.25f : -0.25f);
    }
    e->dispose();
  }
}

TEST(BuiltInEffect, AParameterChangeIsBroadcastAfterTheHook) {
  // A minimal receiver that keeps the index and value of each parameter change it hears and
  // ignores other messages.
  struct Listener : CfObject, XReceiverProtocol {
    void addController(XController*) override {}
    void removeController(XController*) override {}
    bool isReceiving() const override { return true; }
    OSStatus listenToMessageFromController(const CfRef&, std::string_view m, const CfRef& p) override {
      if (m == kXAudioEffectParameterChange) {
        // The payload arrives as a general object, so its type is checked before its fields are
        // read. A wrong type records nothing and fails the count below.
        auto* v = dynamic_cast<XAudioEffectParameterValue*>(p.get());
        if (v) heard.push_back({v->index, v->value});
      }
      return 0;
    }
    std::vector<std::pair<uint32_t, float>> heard;
  };
  auto e = makeRef<XAudioEffect>(2);
  auto l = makeRef<Listener>();
  e->addReceiver(l);
  e->setParameterValue(3, 0.75f);
  // One change must send exactly one message, and the size is asserted first because the next
  // lines index the list.
  ASSERT_EQ(l->heard.size(), 1u);
  EXPECT_EQ(l->heard[0].first, 3u);
  EXPECT_EQ(l->heard[0].second, 0.75f);
  e->dispose();
}

TEST(LatencyTester, AnImpulseComesOutAfterTheLatencyAndTooManyChannelsGiveNothing) {
  auto t = makeRef<XBREVEffectLatencyTester>();
  EXPECT_EQ(t->IOLatency(), 2048u);
  // The buffers are twice the latency, so the impulse lands in the middle. The outputs start at
  // 5.0, so the silence before and after it has to be written by the tester.
  std::vector<float> a(4096, 0.0f), b(4096, 0.0f), oa(4096, 5.0f), ob(4096, 5.0f);
  a[0] = 1.0f;
  // Opposite signs on the two channels show that each is delayed on its own and not swapped.
  b[0] = -1.0f;
  float* in[2] = {a.data(), b.data()};
  float* out[2] = {oa.data(), ob.data()};
  // The whole block is processed at once, so the delay has to work inside a single call and not
  // only from one call to the next.
  ASSERT_EQ(t->processAudioBuffers(in, out, 2, 4096, 4096, true, false), 4096u);
  for (uint32_t i = 0; i < 4096; ++i) {
    EXPECT_EQ(oa[i], i == 2048 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(ob[i], i == 2048 ? -1.0f : 0.0f) << i;
  }
  float* three[3] = {a.data(), b.data(), a.data()};
  // A channel count or block size the tester cannot handle answers zero frames, not an error code.
  EXPECT_EQ(t->processAudioBuffers(three, three, 3, 64, 64, false, false), 0u);
  EXPECT_EQ(t->processAudioBuffers(in, out, 2, 64, 32, false, false), 0u) << "unequal block";
  t->dispose();
}

TEST(BuiltInEffect, APullPrimesTheLatencyInRequestsOf512AndReadsAhead) {
  FedChain fed(1);
  XAudioEffectControl& slot = fed.slot(0);
  ASSERT_EQ(slot.loadInternalEfx(14, false), 0);
  // The cast proves that this id loaded the latency tester, whose latency the rest of the test
  // relies on.
  auto tester = refCast<XBREVEffectLatencyTester>(slot.audioEffect());
  ASSERT_TRUE(tester);
  const uint32_t L = tester->latency();
  ASSERT_GT(L, 0u);
  // Requests made while the slot was being set up are dropped, so the list starts with the pull
  // under test.
  fed.feeder->requests.clear();
  auto out = fed.pull(0, 1024);
  ASSERT_EQ(fed.got, 1024u);
  // The pre-fill asked for exactly L frames from 0 in pieces of at most 512.
  uint64_t expect = 0;
  size_t k = 0;
  // The loop follows the pre-fill request by request. Each must start where the last ended, and k
  // stops at the first request after the latency is covered. A latency of 2048, for instance,
  // needs at least four requests.
  for (; k < fed.feeder->requests.size() && expect < L; ++k) {
    EXPECT_EQ(fed.feeder->requests[k].position, expect);
    EXPECT_LE(fed.feeder->requests[k].frames, 512u);
    expect += fed.feeder->requests[k].frames;
  }
  // Equality also catches a pre-fill that asks for too much, which would leave the sum above L.
  EXPECT_EQ(expect, L);
  ASSERT_LT(k, fed.feeder->requests.size());
  // Reading ahead by L cancels the delay inside the effect, so output frame 0 is source frame 0.
  EXPECT_EQ(fed.feeder->requests[k].position, L) << "then the upstream is read ahead by the latency";
  // The comparison is exact because the tester only delays the samples. The ramp is never zero, so
  // silence cannot pass for a correct frame.
  for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(out[0][i], RampGiver::value(i, 0)) << "aligned at " << i;
  // The next block continues without a new pre-fill.
  const size_t before = fed.feeder->requests.size();
  out = fed.pull(1024, 1024);
  // A single new request means that the delayed frames were kept from the first pull. A second
  // pre-fill would add more.
  EXPECT_EQ(fed.feeder->requests.size(), before + 1);
  for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(out[1][i], RampGiver::value(1024 + i, 1));
}

TEST(BuiltInEffect, PresetFilesAndTheClipboardRoundTripAndRefuseOtherEffects) {
  brevtest::TempDir dir;
  ScriptedAlerts alerts;
  XBREVEffectsManager::allocBREVEffectsManager();
  auto a = makeRef<XBREVEffect>(2), b = makeRef<XBREVEffect>(2);
  auto other = makeRef<XBREVEffectLatencyTester>();
  // Both values differ from the defaults of 1.0, so finding them in b proves that the file was
  // applied.
  a->setEfxBalance(0.3f);
  a->setChannelGain(1, 0.5f);
  Ref<CfURL> url = CfURL::fromFilePath(dir.file("gain.aupreset"));
  ASSERT_EQ(a->savePreset(url.get()), 0);
  ASSERT_EQ(b->loadPreset(url.get()), 0);
  EXPECT_FLOAT_EQ(b->efxBalance(), 0.3f);
  EXPECT_FLOAT_EQ(b->channelGain(1), 0.5f);
  EXPECT_EQ(other->loadPreset(url.get()), kXAudioEffectPresetNotCompatible);
  // The two successful steps before showed no alert, so the only message belongs to the refused
  // preset.
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(
      alerts.messages[0],
      "ERROR: it was not possible to load this fx preset. Please check if the file contains a compatible preset.");
  EXPECT_TRUE(alerts.hasCode(0, kXAudioEffectPresetNotCompatible));
  // A file that does not exist answers a different code from an incompatible one.
  EXPECT_EQ(b->loadPreset(CfURL::fromFilePath(dir.file("none.aupreset")).get()), kCXErrNilP);

  // Clipboard: empty pastes nothing; a copy pastes into the same kind only.
  alerts.messages.clear();
  // The balance goes back to 1.0 so that the pasted 0.3 can be told from the value loaded from the
  // file.
  b->setEfxBalance(1.0f);
  // Nothing has been copied yet, and pasting from an empty clipboard must not alarm the user.
  b->pasteClipboardToCurrentPreset();
  EXPECT_TRUE(alerts.messages.empty());
  a->copyCurrentPresetToClipboard();
  b->pasteClipboardToCurrentPreset();
  EXPECT_FLOAT_EQ(b->efxBalance(), 0.3f);
  // The clipboard still holds the preset of a, so pasting into another kind of effect is refused
  // with an alert.
  other->pasteClipboardToCurrentPreset();
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_NE(alerts.messages[0].find("paste the fx preset"), std::string::npos);
  XBREVEffectsManager::deallocBREVEffectsManager();
  // The conversions give all the list elements one type, which the loop's braced list requires.
  for (auto& e : {Ref<XBREVEffect>(a), b, Ref<XBREVEffect>(other)}) e->dispose();
}
