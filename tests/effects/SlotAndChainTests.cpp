// The effect slot (loading, pull routing, presets, undo, copy) and the insert
// chain (pull, latency, structure, undo), with a ramp as the feeder.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/CXException.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XBREVEffectLatencyTester.h"
#include "effects/XAudioEffectProjectLink.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"

using namespace fxtest;

namespace {

struct ScriptedSource : XAUComponentSource {
  std::vector<CAComponent> effects;
  std::vector<CAComponent> components(uint32_t type) override {
    return type == kXPluginTypeEffect ? effects : std::vector<CAComponent>();
  }
};

// Counts the project-dirty notifications.
struct DirtyCounter {
  DirtyCounter() {
    id = NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectDocumentProjectSetDirty, nullptr,
                                                         [this](const Notification&) { ++count; });
  }
  ~DirtyCounter() { NotificationCenter::defaultCenter().removeObserver(id); }
  uint64_t id = 0;
  int count = 0;
};

std::vector<int32_t> ids(XAudioSendsManager& chain) {
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < chain.numOfEffects(); ++i) v.push_back(chain.slot(i)->currentAudioEffectID());
  return v;
}

std::vector<int64_t> indexes(XAudioSendsManager& chain) {
  std::vector<int64_t> v;
  for (uint32_t i = 0; i < chain.numOfEffects(); ++i) v.push_back(chain.slot(i)->audioEffectControlIndex());
  return v;
}

float balanceOf(XAudioEffectControl& slot) {
  Ref<XAudioEffect> e = slot.audioEffect();
  return e ? e->efxBalance() : -1.0f;
}

}  // namespace

TEST(EffectSlot, LoadsTheBuiltInEffectsOfThisBuildAndRefusesTheRest) {
  DirtyCounter dirty;
  FedChain fed(1);
  XAudioEffectControl& s = fed.slot(0);
  EXPECT_EQ(s.currentPluginName(), "No Effect");
  EXPECT_EQ(s.currentManufacturerName(), "None");
  struct Case {
    int32_t id;
    OSStatus status;
    const char* name;
  } cases[] = {{4, 0, "Gainer/Phase Inverter"},
               {13, 0, "8 FxSend Slots"},
               {14, 0, "LatencyTester"},
               {5, 0, "Chorus"},
               {7, 0, "Delay"},
               {8, 0, "Dual Delay"},
               {9, 0, "MultiTap Delay"},
               {10, 0, "Reverb 1"},
               {11, 0, "Reverb 2"},
               {15, -50, "No Effect"},
               {-1, -50, "No Effect"},
               {1, 0, "Parametric EQ"},
               {12, 0, "External Audio Send&Return"},
               {0, 0, "No Effect"}};
  for (const Case& c : cases) {
    ASSERT_EQ(s.loadInternalEfx(c.id, false), c.status) << c.id;
    EXPECT_EQ(s.currentPluginName(), c.name) << c.id;
    EXPECT_EQ(s.isPluginLoaded(), c.status == 0 && c.id != 0) << c.id;
    EXPECT_EQ(s.isON(), c.status == 0 && c.id != 0) << "loaded slots are on, the rest off: " << c.id;
    if (s.isPluginLoaded()) {
      EXPECT_EQ(s.currentManufacturerName(), "BREV");
    }
  }
  // The same ID again keeps the effect and its settings.
  ASSERT_EQ(s.loadInternalEfx(4, false), 0);
  Ref<XAudioEffect> first = s.audioEffect();
  first->setEfxBalance(0.25f);
  const int before = dirty.count;
  EXPECT_EQ(s.loadInternalEfx(4, false), 0);
  EXPECT_EQ(s.audioEffect(), first);
  EXPECT_EQ(dirty.count, before) << "nothing was loaded";
  // Without the live devices the external send and return is an empty slot.
  s.setAllowRealTimeFXs(false);
  EXPECT_EQ(s.loadInternalEfx(12, false), 0);
  EXPECT_FALSE(s.isPluginLoaded());
  EXPECT_EQ(s.currentPluginName(), "No Effect");
}

TEST(EffectSlot, PlugInsNotInstalledKeepTheEffectAndOnesThatFailToOpenLeaveTheSlotEmpty) {
  auto source = std::make_shared<ScriptedSource>();
  CAComponent unit;
  unit.type = kXPluginTypeEffect;
  unit.fullName = "Maker: Echo";
  source->effects = {unit};
  XAUPluginsManager::setComponentSource(source);
  XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList();
  DirtyCounter dirty;
  FedChain fed(1);
  XAudioEffectControl& s = fed.slot(0);
  ASSERT_EQ(s.loadInternalEfx(4, false), 0);
  const std::string maker = "Maker", missing = "Nothing", echo = "Echo";
  EXPECT_EQ(s.loadEffectAUPlugIn(&maker, nullptr), -50);
  EXPECT_EQ(s.loadEffectAUPlugIn(&maker, &missing), kXAudioEffectPlugInNotInstalled);
  EXPECT_EQ(s.currentAudioEffectID(), 4) << "the effect stays";
  const int before = dirty.count;
  brevtest::RecordingAlertPresenter alerts;
  const OSStatus status = s.loadEffectAUPlugIn(&maker, &echo);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, kXAudioEffectPlugInNotInstalled);
  ASSERT_EQ(alerts.alerts.size(), 1u) << "the user is told why";
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, an error happened. It was not possible to load this AU plug-in.");
  EXPECT_EQ(alerts.alerts[0].err, status);
  EXPECT_FALSE(s.isPluginLoaded()) << "a plug-in that fails to open leaves the slot empty";
  EXPECT_EQ(dirty.count, before + 1) << "and still marks the project";
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

TEST(InsertChain, SlotsThatAreOffBypassedOrEmptyReturnTheFeederBitForBit) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "real time" : "offline");
    FedChain fed(4);
    ASSERT_EQ(fed.slot(0).loadInternalEfx(4, false), 0);
    fed.slot(0).setIsON(false);
    ASSERT_EQ(fed.slot(1).loadInternalEfx(4, false), 0);
    fed.slot(1).setEfxBypass(true);
    ASSERT_EQ(fed.slot(2).loadInternalEfx(14, false), 0);
    fed.slot(2).audioEffect()->setIsON(false);
    for (uint64_t at : {uint64_t(0), uint64_t(1000), uint64_t(1512), uint64_t(77)}) {
      auto out = fed.pull(at, 512, 2, async);
      ASSERT_EQ(fed.got, 512u);
      for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 512; ++i) ASSERT_EQ(out[c][i], RampGiver::value(at + i, c)) << at << " " << i;
    }
  }
  FedChain fed(1);
  // An off chain leaves the buffers alone and answers the frames asked.
  fed.chain->setIsON(false);
  auto out = fed.pull(0, 64);
  EXPECT_EQ(fed.got, 64u);
  EXPECT_EQ(out[0][0], 9.0f);
}

// In real time the gainers after the latency stage take the block where it
// lies; the stages up to it pull through each other. Both give what the
// offline pull gives, across a jump.
TEST(InsertChain, ARealTimePullGivesWhatAnOfflinePullGives) {
  std::vector<std::vector<float>> blocks[2];
  for (bool async : {false, true}) {
    FedChain fed(6);
    ASSERT_EQ(fed.slot(0).loadInternalEfx(4, false), 0);
    fed.slot(0).audioEffect()->setChannelGain(0, 0.5f);
    ASSERT_EQ(fed.slot(1).loadInternalEfx(14, false), 0);
    ASSERT_EQ(fed.slot(3).loadInternalEfx(4, false), 0);
    fed.slot(3).setEfxBypass(true);
    ASSERT_EQ(fed.slot(4).loadInternalEfx(4, false), 0);
    fed.slot(4).audioEffect()->setChannelPhaseInverted(1, true);
    ASSERT_EQ(fed.slot(5).loadInternalEfx(4, false), 0);
    fed.slot(5).audioEffect()->setChannelGain(1, 4.0f);
    for (uint64_t at : {0, 512, 1024, 50000, 50512}) {
      auto out = fed.pull(at, 512, 2, async);
      ASSERT_EQ(fed.got, 512u) << at;
      blocks[async].insert(blocks[async].end(), out.begin(), out.end());
    }
    // Past the gain ramps of the first blocks: the frames at the read
    // position, aligned behind the latency, through both gainers and clipped.
    const auto& last = blocks[async][blocks[async].size() - 2];
    const auto& right = blocks[async].back();
    for (uint32_t i = 0; i < 512; ++i) {
      ASSERT_EQ(last[i], RampGiver::value(50512 + i, 0) * 0.5f) << i;
      ASSERT_EQ(right[i], std::min(1.0f, -RampGiver::value(50512 + i, 1) * 4.0f)) << i;
    }
  }
  EXPECT_EQ(blocks[0], blocks[1]);
}

// The main thread loads, unloads and moves effects while another thread
// pulls the chain as the audio thread does: a pull gives the feeder's frames
// whole (the effects are at unity) or nothing, never a block torn by a change.
TEST(InsertChain, SlotChangesOnTheMainThreadNeverTearARealTimePull) {
  FedChain fed(8);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> full{0}, empty{0}, torn{0};
  std::thread audio([&] {
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    uint64_t at = 0;
    while (!stop.load()) {
      const uint32_t got = fed.chain->XSampleGiverGive(nullptr, out, 2, 256, at, true);
      if (got == 0) {
        ++empty;
        continue;
      }
      // A gainer clips the few ramp frames beyond full scale.
      auto same = [](float got, float v) { return got == v || got == std::clamp(v, -1.0f, 1.0f); };
      bool whole = got == 256;
      for (uint32_t i = 0; whole && i < 256; ++i)
        whole = same(l[i], RampGiver::value(at + i, 0)) && same(r[i], RampGiver::value(at + i, 1));
      ++(whole ? full : torn);
      at += 256;
      if (fed.feeder->requests.size() > 4096) fed.feeder->requests.clear();
    }
  });
  for (int round = 0; round < 300; ++round) {
    const uint32_t a = uint32_t(round % 8), b = uint32_t((round * 3 + 1) % 8);
    switch (round % 6) {
      case 0: fed.slot(a).loadInternalEfx(4, false); break;
      case 1: fed.slot(a).loadInternalEfx(13, false); break;
      case 2: fed.slot(a).disposeAudioEffect(); break;
      case 3: fed.chain->moveAudioEffectControls({a, b}, uint32_t((round * 7) % 9)); break;
      case 4: fed.chain->copyAudioEffectControlsFromArray({fed.chain->slot(b)}, a); break;
      case 5: fed.slot(a).setEfxBypass(!fed.slot(a).efxBypass()); break;
    }
    if (XAudioEffect* e = fed.slot(b).audioEffect().get())
      if (XAudioSendsManager* nested = e->ownInsertChain()) nested->slot(a)->loadInternalEfx(4, false);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(torn.load(), 0u);
  EXPECT_GT(full.load(), 300u) << "the pulls went on through the changes";
}

namespace {

// Pages of a source's input and output buffers (those it has) the kernel
// does not hold in memory now; SIZE_MAX for a source without buffers.
size_t pagesNotIn(XAudioGenerator& source) {
  if (source.audioBufferSize() == 0) return SIZE_MAX;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  size_t missing = 0;
  for (float* const* set : {source.inputAudioBuffers(), source.outputAudioBuffers()})
    for (uint32_t c = 0; set && c < source.numOfChannels(); ++c) {
      const uintptr_t from = reinterpret_cast<uintptr_t>(set[c]) & ~(page - 1);
      const uintptr_t to = reinterpret_cast<uintptr_t>(set[c] + source.audioBufferSize());
      std::vector<unsigned char> v((to - from + page - 1) / page);
      if (mincore(reinterpret_cast<void*>(from), to - from, v.data()) != 0) return SIZE_MAX;
      for (unsigned char in : v) missing += (in & 1) ? 0 : 1;
    }
  return missing;
}

}  // namespace

TEST(InsertChain, SlotsMakeTheirSourceStorageOnlyOnceTheyPlayAsSources) {
  FedChain fed(2);
  ASSERT_EQ(fed.slot(0).loadInternalEfx(4, false), 0);
  auto out = fed.pull(100, 512);
  ASSERT_EQ(fed.got, 512u);
  EXPECT_EQ(out[1][7], RampGiver::value(107, 1));
  // The pull runs in the consumer's buffers: the chain and the slots have
  // none of their own.
  EXPECT_EQ(fed.chain->audioBufferSize(), 0u);
  EXPECT_EQ(fed.slot(0).audioBufferSize(), 0u);
  EXPECT_EQ(fed.slot(1).audioBufferSize(), 0u);

  // Joining the buses makes them, zeroed and mapped in, before the audio
  // thread writes.
  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  fed.slot(0).addAudioOutputManager(bus);
  EXPECT_EQ(fed.slot(0).audioBufferSize(), XAudioGenerator::kDefaultAudioBufferSize);
  EXPECT_EQ(pagesNotIn(fed.slot(0)), 0u);
  EXPECT_EQ(fed.slot(0).inputAudioBuffers()[0][XAudioGenerator::kDefaultAudioBufferSize - 1], 0.0f);
  EXPECT_EQ(fed.slot(1).audioBufferSize(), 0u);
  // Storage made later comes at once as well.
  ASSERT_EQ(fed.slot(0).allocateAudioBuffers(2, XAudioGenerator::kDefaultAudioBufferSize), 0);
  EXPECT_EQ(pagesNotIn(fed.slot(0)), 0u);
  fed.slot(0).removeAudioOutputManager(bus);

  // A slot made on its own (an instrument's, a player's) is a source from
  // the start, and so is an effect: the buffers it pulls into are in before
  // any cycle; those it has use for only as a source come when it plays as one.
  auto own = makeRef<XAudioEffectControl>();
  EXPECT_EQ(pagesNotIn(*own), 0u);
  ASSERT_EQ(own->loadInternalEfx(1, false), 0);
  ASSERT_TRUE(own->audioEffect());
  XAudioEffect& eq = *own->audioEffect();
  EXPECT_EQ(pagesNotIn(eq), 0u);
  EXPECT_EQ(eq.outputAudioBuffers(), nullptr);
  eq.makeSourceStorage();
  ASSERT_NE(eq.outputAudioBuffers(), nullptr);
  EXPECT_EQ(pagesNotIn(eq), 0u);
  EXPECT_EQ(eq.outputAudioBuffers()[1][XAudioGenerator::kDefaultAudioBufferSize - 1], 0.0f);
  own->dispose();
  bus->dispose();
}

TEST(InsertChain, LatencyCountsOnlyTheSlotsThatAreOn) {
  FedChain fed(3);
  EXPECT_EQ(fed.chain->IOLatency(), 0u);
  ASSERT_EQ(fed.slot(0).loadInternalEfx(14, false), 0);
  ASSERT_EQ(fed.slot(2).loadInternalEfx(14, false), 0);
  const uint32_t one = fed.slot(0).IOLatency();
  ASSERT_GT(one, 0u);
  EXPECT_EQ(fed.chain->IOLatency(), 2 * one);
  fed.slot(2).setIsON(false);
  EXPECT_EQ(fed.chain->IOLatency(), one);
}

TEST(InsertChain, MovesCopiesAndRemovalsFollowTheirRules) {
  struct Move {
    std::vector<uint32_t> from;
    uint32_t to;
    std::vector<int64_t> order;  // by the slots' creation index
  } moves[] = {
      {{1}, 3, {1, 3, 2, 4, 5, 6, 7, 8}},
      {{3}, 0, {4, 1, 2, 3, 5, 6, 7, 8}},
      {{1}, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      // Several slots dropped at row 1: the block lands before slot 1.
      {{0, 5}, 1, {1, 6, 2, 3, 4, 5, 7, 8}},
      {{0, 5}, 8, {2, 3, 4, 5, 7, 8, 1, 6}},
      {{2, 6}, 4, {1, 2, 4, 3, 7, 5, 6, 8}},
      {{}, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Move& m : moves) {
    FedChain fed(8);
    fed.chain->moveAudioEffectControls(m.from, m.to);
    EXPECT_EQ(indexes(*fed.chain), m.order) << "to " << m.to;
    // Still wired: the chain passes the feeder through.
    auto out = fed.pull(0, 16);
    EXPECT_EQ(out[0][5], RampGiver::value(5, 0));
  }
  FedChain fed(8);
  ASSERT_EQ(fed.slot(0).loadInternalEfx(4, false), 0);
  ASSERT_EQ(fed.slot(1).loadInternalEfx(14, false), 0);
  std::vector<Ref<XAudioEffectControl>> three = {fed.chain->slot(0), fed.chain->slot(1), fed.chain->slot(0)};
  fed.chain->copyAudioEffectControlsFromArray(three, 6);
  EXPECT_EQ(ids(*fed.chain), (std::vector<int32_t>{4, 14, 0, 0, 0, 0, 4, 14})) << "the chain does not grow";
  EXPECT_EQ(indexes(*fed.chain)[6], 7) << "a copy keeps the index of the slot it replaces";
  EXPECT_NE(fed.chain->slot(6)->audioEffect(), fed.chain->slot(0)->audioEffect());
  fed.chain->removeAudioEffectControl(8);
  EXPECT_EQ(fed.chain->numOfEffects(), 8u);
  fed.chain->removeAudioEffectControl(0);
  fed.chain->appendAudioEffectControl();
  EXPECT_EQ(indexes(*fed.chain).back(), 8) << "the count plus one";
}

TEST(EffectSlot, ACopyHoldsAnIndependentEffectWithTheSameSettings) {
  for (int32_t id : {4, 13, 14, 5, 7, 8, 9, 10}) {
    auto s = makeRef<XAudioEffectControl>(2, 3);
    // Delay times are kept in frames: the copy needs the rate before the settings.
    s->setSampleRate(44100);
    ASSERT_EQ(s->loadInternalEfx(id, false), 0);
    s->audioEffect()->setEfxBalance(0.4f);
    s->setAudioEffectControlGUITitle("Insert 2");
    Ref<XAudioEffectControl> c = s->copy();
    ASSERT_TRUE(c->audioEffect());
    EXPECT_NE(c->audioEffect(), s->audioEffect());
    EXPECT_EQ(c->currentAudioEffectID(), id);
    EXPECT_TRUE(c->isON());
    EXPECT_EQ(c->audioEffectControlGUITitle(), "Insert 2");
    EXPECT_FLOAT_EQ(balanceOf(*c), 0.4f);
    Ref<CfDictionary> was = CfDictionary::make(), copied = CfDictionary::make();
    s->savePresetToDictionary(*was);
    c->savePresetToDictionary(*copied);
    EXPECT_TRUE(copied->isEqual(was.get())) << id << ": " << copied->description();
    EXPECT_EQ(c->numOfInsertEffects(), 3u);
    s->audioEffect()->setEfxBalance(0.9f);
    EXPECT_FLOAT_EQ(balanceOf(*c), 0.4f) << "independent";
    c->dispose();
    s->dispose();
  }
}

TEST(EffectSlot, SlotDictionariesRebuildTheSlot) {
  FedChain fed(2);
  XAudioEffectControl& a = fed.slot(0);
  XAudioEffectControl& b = fed.slot(1);
  Ref<CfDictionary> empty = CfDictionary::make();
  b.savePresetToDictionary(*empty);
  EXPECT_EQ(empty->count(), 5u) << "an empty slot writes the five slot keys only";
  ASSERT_EQ(a.loadInternalEfx(4, false), 0);
  a.audioEffect()->setEfxBalance(0.6f);
  Ref<CfDictionary> d = CfDictionary::make();
  a.savePresetToDictionary(*d);
  EXPECT_TRUE(b.loadPresetFromDictionary(*d));
  EXPECT_EQ(b.currentAudioEffectID(), 4);
  EXPECT_FLOAT_EQ(balanceOf(b), 0.6f);
  Ref<XAudioEffect> kept = b.audioEffect();
  a.audioEffect()->setEfxBalance(0.2f);
  d = CfDictionary::make();
  a.savePresetToDictionary(*d);
  EXPECT_TRUE(b.loadPresetFromDictionary(*d));
  EXPECT_EQ(b.audioEffect(), kept) << "the same effect stays and takes the settings";
  EXPECT_FLOAT_EQ(balanceOf(b), 0.2f);
  // A built-in ID without its preset loads the defaults and answers NO.
  d->removeObjectForKey(kXBREVEffectPresetKey);
  d->setObject("currentAudioEffectID", CfNumber::fromInt64(14));
  EXPECT_FALSE(b.loadPresetFromDictionary(*d));
  EXPECT_EQ(b.currentAudioEffectID(), 14);
  // Damaged values are refused before anything changes.
  d->setObject("currentAudioEffectID", CfString::fromUTF8("4"));
  EXPECT_FALSE(b.loadPresetFromDictionary(*d));
  EXPECT_EQ(b.currentAudioEffectID(), 14);
  d->setObject("currentAudioEffectID", CfNumber::fromInt64(1 << 30));
  EXPECT_FALSE(b.loadPresetFromDictionary(*d));
  EXPECT_EQ(b.currentAudioEffectID(), 14);
  // Compare on an empty slot sends nothing and answers NO.
  EXPECT_FALSE(fed.slot(0).canComparePreset());
}

TEST(NestedChainEffect, PassesItsInputThroughEmptySlotsAndItsPresetKeepsTheNestedEffects) {
  FedChain fed(1);
  XAudioEffectControl& s = fed.slot(0);
  ASSERT_EQ(s.loadInternalEfx(13, false), 0);
  auto nested = refCast<XBREVEffectAudioSendsManager>(s.audioEffect());
  ASSERT_TRUE(nested);
  XAudioSendsManager* inner = nested->ownInsertChain();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->numOfEffects(), 8u);
  auto out = fed.pull(0, 256);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(out[1][i], RampGiver::value(i, 1));
  inner->setIsON(false);
  out = fed.pull(256, 256);
  ASSERT_EQ(fed.got, 256u);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(out[0][i], RampGiver::value(256 + i, 0));
  inner->setIsON(true);
  // No live devices inside: the external send and return loads nothing.
  EXPECT_EQ(inner->slot(0)->loadInternalEfx(12, false), 0);
  EXPECT_FALSE(inner->slot(0)->isPluginLoaded());
  // A nested gainer that inverts the left channel acts on the pull.
  ASSERT_EQ(inner->slot(3)->loadInternalEfx(4, false), 0);
  inner->slot(3)->audioEffect()->setChannelPhaseInverted(0, true);
  inner->slot(3)->audioEffect()->setEfxBalance(0.5f);
  inner->slot(3)->audioEffect()->setChannelGain(1, 0.5f);
  fed.pull(512, 256);
  out = fed.pull(768, 256);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(out[0][i], -RampGiver::value(768 + i, 0)) << i;

  // The preset brings the nested effects back.
  Ref<CfDictionary> preset = CfDictionary::make();
  s.savePresetToDictionary(*preset);
  auto other = makeRef<XAudioEffectControl>();
  ASSERT_TRUE(other->loadPresetFromDictionary(*preset));
  auto copy = refCast<XBREVEffectAudioSendsManager>(other->audioEffect());
  ASSERT_TRUE(copy);
  XAudioSendsManager* copied = copy->ownInsertChain();
  EXPECT_EQ(copied->slot(3)->currentAudioEffectID(), 4);
  EXPECT_FLOAT_EQ(balanceOf(*copied->slot(3)), 0.5f);
  EXPECT_FLOAT_EQ(copied->slot(3)->audioEffect()->channelGain(1), 0.5f);
  // A preset without the nested key (an older one) leaves the nested slots empty.
  auto inside = dynamic_cast<CfDictionary*>(preset->objectForKey(kXBREVEffectPresetKey));
  ASSERT_TRUE(inside);
  inside->removeObjectForKey(XBREVEffectAudioSendsManager::kNestedSlotsKey);
  auto third = makeRef<XAudioEffectControl>();
  ASSERT_TRUE(third->loadPresetFromDictionary(*preset));
  auto plain = refCast<XBREVEffectAudioSendsManager>(third->audioEffect());
  EXPECT_EQ(plain->ownInsertChain()->slot(3)->currentAudioEffectID(), 0);
  other->dispose();
  third->dispose();
}

// ---------------------------------------------------------------------------
// Undo through the chain's owner

class ChainUndo : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    player = makeRef<XAudioFilePlayer>(2, 8);
    chain = player->audioSendsManager();
    ASSERT_TRUE(chain);
  }
  void TearDown() override {
    player->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  void endEvent() { player->undoManager()->endEventGroup(); }
  Ref<XFrameworkManager> manager;
  Ref<XAudioFilePlayer> player;
  Ref<XAudioSendsManager> chain;
};

TEST_F(ChainUndo, UndoOfAReorderAndACopyRestoresTheChain) {
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
  chain->slot(0)->audioEffect()->setEfxBalance(0.3f);
  ASSERT_EQ(chain->slot(1)->loadInternalEfx(14, false), 0);
  endEvent();
  chain->reorderInsertEffects({0}, 2);
  endEvent();
  EXPECT_EQ(ids(*chain)[0], 14);
  ASSERT_TRUE(player->undoManager()->undo());
  EXPECT_EQ(ids(*chain), (std::vector<int32_t>{4, 14, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(balanceOf(*chain->slot(0)), 0.3f);

  chain->copyInsertEffectsFromArray({chain->slot(0)}, 5);
  endEvent();
  EXPECT_EQ(ids(*chain)[5], 4);
  ASSERT_TRUE(player->undoManager()->undo());
  EXPECT_EQ(ids(*chain), (std::vector<int32_t>{4, 14, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ChainUndo, AnUndoStateOfAnotherSlotCountRestoresNothingAndSucceeds) {
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(chain->prepareUndoState(*state, nullptr, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioSendsManager"));
  ASSERT_TRUE(mine);
  mine->setObject("numOfEffects", CfNumber::fromInt64(7));
  chain->slot(0)->disposeAudioEffect();
  EXPECT_TRUE(chain->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(chain->slot(0)->currentAudioEffectID(), 0);
}

TEST_F(ChainUndo, RecoveryModesDecideWhatARestoreLoads) {
  ScriptedAlerts alerts;
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
  chain->slot(0)->audioEffect()->setEfxBalance(0.7f);
  chain->slot(0)->setAudioEffectControlIndex(5);
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(chain->slot(0)->prepareUndoState(*state, nullptr, nullptr));
  // A plug-in slot state beside it: a restore that cannot load it asks.
  Ref<CfDictionary> plugState = state->mutableCopy();
  auto* plugSlot = dynamic_cast<CfDictionary*>(plugState->objectForKey("XAudioEffectControl"));
  Ref<CfDictionary> plugMine = plugSlot->mutableCopy();
  plugMine->setObject("currentAudioEffectID", CfNumber::fromInt64(-1));
  plugMine->setObject("currentPluginName", CfString::fromUTF8("Echo"));
  plugMine->setObject("currentManufacturerName", CfString::fromUTF8("Maker"));
  plugState->setObject("XAudioEffectControl", plugMine);

  // Mode 1: the slot comes up empty but keeps its index and ON state.
  XAudioEffectProjectLink::setLoadInRecoveryMode(1);
  auto target = makeRef<XAudioEffectControl>();
  ASSERT_EQ(target->loadInternalEfx(14, false), 0);
  EXPECT_TRUE(target->doUndoState(*state, nullptr, nullptr));
  EXPECT_FALSE(target->isPluginLoaded());
  EXPECT_EQ(target->audioEffectControlIndex(), 5);
  EXPECT_TRUE(alerts.messages.empty());

  // Mode 2: asked before the plug-in; "Do not load" leaves the slot empty.
  XAudioEffectProjectLink::setLoadInRecoveryMode(2);
  alerts.script = {{kAlertSecondButtonReturn, false}};
  EXPECT_TRUE(target->doUndoState(*plugState, nullptr, nullptr));
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "RECOVERY MODE: load the plug-in  Echo?");
  EXPECT_FALSE(target->isPluginLoaded());
  // "Load": the plug-in is not installed, so the restore-error alert follows;
  // "Load without any plug-in" switches the rest of the load to mode 1.
  alerts.messages.clear();
  alerts.script = {{kAlertFirstButtonReturn, false}, {kAlertSecondButtonReturn, false}};
  EXPECT_TRUE(target->doUndoState(*plugState, nullptr, nullptr));
  ASSERT_EQ(alerts.messages.size(), 2u);
  EXPECT_EQ(alerts.messages[1], "WARNING: an error happened restoring the plug-in Echo do you wish to continue?");
  EXPECT_EQ(XAudioEffectProjectLink::loadInRecoveryMode(), 1u);
  EXPECT_TRUE(target->doUndoState(*state, nullptr, nullptr));
  EXPECT_FALSE(target->isPluginLoaded()) << "later slots of the same load come up empty";
  EXPECT_EQ(alerts.messages.size(), 2u) << "without further alerts";

  // Mode 0: the built-in effect and its settings come back.
  XAudioEffectProjectLink::setLoadInRecoveryMode(0);
  EXPECT_TRUE(target->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(target->currentAudioEffectID(), 4);
  EXPECT_FLOAT_EQ(balanceOf(*target), 0.7f);
  target->dispose();
}
