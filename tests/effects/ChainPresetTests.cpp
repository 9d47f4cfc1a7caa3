// Chain presets, the chain clipboard and single-effect preset files: the
// written format as Python's plistlib reads it, round trips, undo, and a
// table of damaged and foreign files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/CXException.h"
#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioSendsManagerClipboard.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "support/TempDir.h"

using namespace fxtest;

namespace {

// Reads a keyed archive with plistlib, resolves it to plain values and checks
// the chain preset's keys and types; prints OK or what is wrong.
constexpr const char kCheckScript[] = R"PY(
import plistlib, sys
top = plistlib.load(open(sys.argv[1], 'rb'))
objs = top['$objects']
def res(v):
    if isinstance(v, plistlib.UID):
        v = objs[v.data]
    if isinstance(v, dict) and '$class' in v:
        cls = objs[v['$class'].data]['$classname']
        if 'NS.keys' in v:
            return {res(k): res(o) for k, o in zip(v['NS.keys'], v['NS.objects'])}
        if 'NS.objects' in v:
            return [res(o) for o in v['NS.objects']]
        raise SystemExit('unexpected class ' + cls)
    return v
root = res(top['$top']['root'])
def need(c, what):
    if not c: raise SystemExit('bad: ' + what)
need(set(root) == {'plug-inDesc', 'plug-inPresets'}, 'root keys')
desc, presets = root['plug-inDesc'], root['plug-inPresets']
need(isinstance(desc, list) and isinstance(presets, list) and len(desc) == len(presets) == 8, 'two lists of 8')
for d, p in zip(desc, presets):
    need(set(d) == {'currentAudioEffectID', 'currentPluginName', 'currentManufacturerName'}, 'desc keys')
    need(type(d['currentAudioEffectID']) is int and type(d['currentPluginName']) is str
         and type(d['currentManufacturerName']) is str, 'desc types')
    for k, t in (('currentAudioEffectID', int), ('isAnEffect', bool), ('isON', bool),
                 ('currentPluginName', str), ('currentManufacturerName', str)):
        need(type(p.get(k)) is t, 'slot key ' + k)
    need(p['currentAudioEffectID'] == d['currentAudioEffectID'], 'same ID')
    if p['currentAudioEffectID'] > 0:
        e = p['XBREVEffect preset']
        need(type(e['effectID']) is str, 'effectID')
        for k in ('channelGainL', 'channelGainR', 'efxBalance'):
            need(type(e[k]) is float, k)
    else:
        need('XBREVEffect preset' not in p, 'no preset for an empty slot')
need([d['currentAudioEffectID'] for d in desc][:4] == [4, 14, 13, 0], 'IDs in order')
need(desc[0]['currentPluginName'] == 'Gainer/Phase Inverter' and desc[3]['currentPluginName'] == 'No Effect', 'names')
need(presets[0]['XBREVEffect preset']['efxBalance'] == 0.25, 'balance')
need(len(presets[2]['XBREVEffect preset']['audioEffectControlsPresets']) == 8, 'nested slots')
print('OK')
)PY";

// The stream is a temporary, so the file is flushed and closed before this returns and can be
// loaded at once. An existing file is truncated, which lets tests reuse one path for several
// contents.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators read raw bytes without skipping white space. A file that can't be opened
// gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The size check guards the indexing below. A fatal failure here only leaves this helper, so the
// calling test goes on with its next statement.
void expectEqualDictionaries(const std::vector<Ref<CfDictionary>>& a, const std::vector<Ref<CfDictionary>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(a[i]->isEqual(b[i].get()))
        << "slot " << i << ": " << a[i]->description() << " / " << b[i]->description();
}

// Each test starts with a player whose eight-slot chain holds effects 4, 14 and 13 in its first
// three slots, the third with an effect nested inside. Other chains come from freshChain(). The
// contents set here are matched by the Python script, so a change to one needs a change to the
// other.
class ChainPresets : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // The default manager is set before the first player is made and cleared in TearDown() only
    // after that player is disposed.
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    player = makeRef<XAudioFilePlayer>(2, 8);
    chain = player->audioSendsManager();
    ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
    // The script looks for exactly 0.25 in the first slot's preset. A quarter is exact in binary,
    // so the comparison needs no tolerance.
    chain->slot(0)->audioEffect()->setEfxBalance(0.25f);
    ASSERT_EQ(chain->slot(1)->loadInternalEfx(14, false), 0);
    chain->slot(1)->setIsON(false);
    ASSERT_EQ(chain->slot(2)->loadInternalEfx(13, false), 0);
    // The nested chain belongs to the effect just loaded into slot 2, so it can be asked for only
    // after that load succeeded.
    XAudioSendsManager* nested = chain->slot(2)->audioEffect()->ownInsertChain();
    ASSERT_EQ(nested->slot(1)->loadInternalEfx(4, false), 0);
    nested->slot(1)->audioEffect()->setChannelGain(0, 0.5f);
    // Closing the group separates the set-up's undo steps from those of the test. Otherwise one
    // undo could also take back the effects loaded here.
    player->undoManager()->endEventGroup();
  }
  void TearDown() override {
    player->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Only the chain is returned. Its player is kept in `others`, so it lives until the fixture is
  // destroyed and is disposed there.
  Ref<XAudioSendsManager> freshChain() {
    auto p = makeRef<XAudioFilePlayer>(2, 8);
    others.push_back(p);
    return p->audioSendsManager();
  }
  // The destructor runs after TearDown(), so these players are disposed when the default manager
  // is already cleared. Its body still runs before the members are destroyed, while the references
  // are valid.
  ~ChainPresets() override {
    for (auto& p : others) p->dispose();
  }
  // Members are destroyed in reverse order, so the folder declared first outlives the manager, the
  // players and the chain.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioFilePlayer> player;
  Ref<XAudioSendsManager> chain;
  std::vector<Ref<XAudioFilePlayer>> others;
};

}  // namespace

TEST_F(ChainPresets, ASavedPresetHoldsThePartsKeysAndLoadsBackEqual) {
  const std::string file = dir.file("chain.brevFxPreset");
  ASSERT_EQ(chain->savePreset(CfURL::fromFilePath(file).get()), 0);
  const std::string script = dir.file("check.py");
  std::ofstream(script) << kCheckScript;
  std::string out;
  // The script reports a bad key or type through SystemExit, which prints to stderr and exits with
  // a nonzero code. Joining stderr to the output puts that reason into the failure message.
  EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 " + script + " " + file + " 2>&1", &out), 0) << out;
  EXPECT_EQ(out, "OK\n");

  // The alert script is in place before the load, so the check on its messages shows that a good
  // preset loads without asking or warning.
  ScriptedAlerts alerts;
  Ref<XAudioSendsManager> other = freshChain();
  ASSERT_EQ(other->loadPreset(CfURL::fromFilePath(file).get()), 0);
  // The loaded chain belongs to another player, so equal dictionaries can only come from the file
  // and not from shared effects.
  expectEqualDictionaries(slotDictionaries(*chain), slotDictionaries(*other));
  EXPECT_TRUE(alerts.messages.empty());
  XAudioSendsManager* nested = other->slot(2)->audioEffect()->ownInsertChain();
  EXPECT_EQ(nested->slot(1)->currentAudioEffectID(), 4) << "the nested effects come back";

  // Through the clipboard, the same.
  Ref<XAudioSendsManager> third = freshChain();
  // Copy and paste run on chains of two different players, so the clipboard used without an
  // argument has to be common to both.
  chain->copyPreset();
  third->pastePreset();
  expectEqualDictionaries(slotDictionaries(*chain), slotDictionaries(*third));
}

namespace {

// Gives null when the outer effect has no insert chain or the nested slot holds another kind of
// effect. The outer slot itself must hold an effect. The pointer is borrowed from the nested slot
// and is valid only while that slot keeps its effect.
XBREVEffectParametricFilterBank* nestedBank(XAudioSendsManager& chain, uint32_t i, uint32_t j) {
  XAudioSendsManager* nested = chain.slot(i)->audioEffect()->ownInsertChain();
  return nested ? dynamic_cast<XBREVEffectParametricFilterBank*>(nested->slot(j)->audioEffect().get()) : nullptr;
}

// A distinct value in 0...1 for each band of each nested bank.
double bandValue(uint32_t i, uint32_t j, uint32_t b, double step) {
  // The sum numbers the bands in a row, six to a bank and 48 to a nested chain, and adding one
  // keeps the first from being zero. For i 1, j 2, b 3 it is 48 + 12 + 3 + 1 = 64, and a step of
  // 0.1373 makes x 8.7872.
  const double x = step * double(i * 48 + j * 6 + b + 1);
  // The cast cuts off the fraction, so the difference is the fraction alone: 8.7872 gives 0.7872.
  // The result is at least 0 and below 1.
  return x - double(uint64_t(x));
}

}  // namespace

// The largest preset a chain takes: eight nested chains of eight equaliser
// banks. Every band, gain and switch comes back as it was saved, and the
// loaded chain sounds as the saved one.
TEST_F(ChainPresets, EveryBandOfEveryNestedBankComesBackExactly) {
  // Two separate chains of the same size, so that after the load both can be compared value by
  // value and by the sound they give.
  FedChain saved(8), loaded(8);
  for (uint32_t i = 0; i < 8; ++i) {
    ASSERT_EQ(saved.slot(i).loadInternalEfx(XAudioEffectControl::kNestedChainID, false), 0);
    XAudioSendsManager* nested = saved.slot(i).audioEffect()->ownInsertChain();
    for (uint32_t j = 0; j < 8; ++j) {
      ASSERT_EQ(nested->slot(j)->loadInternalEfx(1, false), 0);
      XBREVEffectParametricFilterBank* bank = nestedBank(*saved.chain, i, j);
      // Stops here if the loaded effect is not an equaliser bank. The comparison further down
      // relies on this for the saved side and checks only the loaded one.
      ASSERT_TRUE(bank);
      for (uint32_t b = 0; b < bank->numOfFilters(); ++b) {
        // Gain, Q and frequency use different steps, so a load that mixes up two of them, or two
        // bands, shows as a wrong value.
        bank->setEqFilterGainNormalizedValue(b, bandValue(i, j, b, 0.1373));
        bank->setEqFilterQNormalizedValue(b, bandValue(i, j, b, 0.0711));
        // Scaling and shifting keep the frequency from 0.001 to below 0.401. The very first band
        // gets 0.001 + 0.4 * 0.0537 = 0.02248.
        bank->setEqFilterFreqNormalizedValue(b, 0.001 + 0.4 * bandValue(i, j, b, 0.0537));
      }
      // The first channel's gain rises with the nested slot from 0.50 to 0.57 and the second's
      // falls with the outer slot from 0.90 to 0.83, so swapped channels or swapped indexes are
      // noticed.
      bank->setChannelGain(0, 0.5f + 0.01f * float(j));
      bank->setChannelGain(1, 0.9f - 0.01f * float(i));
      // Only the diagonal is switched off, one bank in each nested chain. The check after the load
      // expects on exactly where i differs from j.
      if (i == j) nested->slot(j)->setIsON(false);
    }
  }
  const std::string file = dir.file("largest.brevFxPreset");
  ASSERT_EQ(saved.chain->savePreset(CfURL::fromFilePath(file).get()), 0);
  ScriptedAlerts alerts;
  ASSERT_EQ(loaded.chain->loadPreset(CfURL::fromFilePath(file).get()), 0);
  EXPECT_TRUE(alerts.messages.empty());

  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8; ++j) {
      XBREVEffectParametricFilterBank* was = nestedBank(*saved.chain, i, j);
      XBREVEffectParametricFilterBank* is = nestedBank(*loaded.chain, i, j);
      ASSERT_TRUE(is) << i << "/" << j;
      ASSERT_EQ(is->numOfFilters(), was->numOfFilters());
      for (uint32_t b = 0; b < is->numOfFilters(); ++b) {
        // Compared for exact equality, with no tolerance: the archive must keep the full precision
        // of each value.
        EXPECT_EQ(is->eqFilterGainNormalizedValue(b), was->eqFilterGainNormalizedValue(b)) << i << j << b;
        EXPECT_EQ(is->eqFilterQNormalizedValue(b), was->eqFilterQNormalizedValue(b)) << i << j << b;
        EXPECT_EQ(is->eqFilterFreqNormalizedValue(b), was->eqFilterFreqNormalizedValue(b)) << i << j << b;
      }
      EXPECT_EQ(is->channelGain(0), was->channelGain(0));
      EXPECT_EQ(is->channelGain(1), was->channelGain(1));
      EXPECT_EQ(loaded.chain->slot(i)->audioEffect()->ownInsertChain()->slot(j)->isON(), i != j);
    }
  expectEqualDictionaries(slotDictionaries(*saved.chain), slotDictionaries(*loaded.chain));

  // Offline and as the audio thread pulls, block after block.
  for (bool async : {false, true})
    for (uint64_t at = async ? 4096 : 0; at < (async ? 8192u : 4096u); at += 512) {
      // The offline pass pulls from 0 to 4096 and the other goes on from there to 8192, in blocks
      // of 512 frames. A filter's output depends on the samples before, so both chains must get
      // the same blocks in the same order.
      const auto want = saved.pull(at, 512, 2, async);
      ASSERT_EQ(saved.got, 512u);
      const auto got = loaded.pull(at, 512, 2, async);
      ASSERT_EQ(loaded.got, 512u);
      ASSERT_EQ(got, want) << "from " << at;
      // Equal output would also come from two chains that pass the input through. Comparing frame
      // 100 of the first channel with the ramp fed in rules that out.
      EXPECT_NE(want[0][100], RampGiver::value(at + 100, 0)) << "the banks filter";
    }
}

TEST_F(ChainPresets, UndoOfAPresetLoadRestoresTheChain) {
  const std::string file = dir.file("other.brevFxPreset");
  Ref<XAudioSendsManager> source = freshChain();
  // The file holds effect 14 in its first slot where the fixture's chain holds 4, so the load
  // makes a visible change for the undo to take back.
  ASSERT_EQ(source->slot(0)->loadInternalEfx(14, false), 0);
  ASSERT_EQ(source->savePreset(CfURL::fromFilePath(file).get()), 0);
  // The snapshot covers all slots and must be taken before the load, since it is what the undo has
  // to bring back.
  auto before = slotDictionaries(*chain);
  ScriptedPanels panels;
  panels.answer = file;
  // Without a URL the chain asks the open panel, which the scripted panel answers with the path
  // set above.
  chain->loadPreset();
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_EQ(panels.requests[0].fileTypes, std::vector<std::string>{"brevFxPreset"});
  EXPECT_EQ(panels.requests[0].message, "Select a .brevFxPreset file:");
  EXPECT_EQ(chain->slot(0)->currentAudioEffectID(), 14);
  // Closes the group that holds the load, so the single undo below has to take back the whole
  // preset and not one slot of it.
  player->undoManager()->endEventGroup();
  ASSERT_TRUE(player->undoManager()->undo());
  expectEqualDictionaries(before, slotDictionaries(*chain));
  // The panel's folder is remembered for the next one.
  EXPECT_EQ(XAudioSendsManager::lastChainPresetFolder()->path(), dir.path().string());
}

// Each row is loaded twice, first by URL for the returned code and then through the open panel for
// the alert. Slot 0 shows whether the chain was touched.
TEST_F(ChainPresets, DamagedAndForeignFilesGiveTheirCodesAndAlertsNeverACrash) {
  const std::string good = dir.file("good.brevFxPreset");
  ASSERT_EQ(chain->savePreset(CfURL::fromFilePath(good).get()), 0);
  const std::vector<uint8_t> goodBytes = readBytes(good);
  auto archive = [](const CfRef& root) { return KeyedArchiver::archivedData(root); };
  auto rootWith = [](const char* key, const CfRef& value) {
    Ref<CfDictionary> d = CfDictionary::make();
    d->setObject(key, value);
    return d;
  };
  // The ID is passed as an object so that a row can give it the wrong type while the other two
  // keys stay right.
  auto descEntry = [](const CfRef& id) {
    Ref<CfDictionary> e = CfDictionary::make();
    e->setObject("currentAudioEffectID", id);
    e->setObject("currentPluginName", CfString::fromUTF8("x"));
    e->setObject("currentManufacturerName", CfString::fromUTF8("y"));
    return e;
  };
  // Each of these entries is well formed and names no effect, so only their number can be the
  // reason for the refusal.
  Ref<CfArray> many = CfArray::make();
  for (int i = 0; i < 1500; ++i) many->appendObject(descEntry(CfNumber::fromInt64(0)));
  Ref<CfArray> badDesc = CfArray::make();
  badDesc->appendObject(descEntry(CfString::fromUTF8("4")));
  // A valid list of one, reused by several rows so that the only thing wrong in them is the
  // presets list.
  Ref<CfArray> oneDesc = CfArray::make();
  oneDesc->appendObject(descEntry(CfNumber::fromInt64(4)));
  Ref<CfDictionary> notAList = rootWith("plug-inDesc", CfString::fromUTF8("slots"));
  Ref<CfDictionary> presetsNotDicts = rootWith("plug-inDesc", oneDesc);
  Ref<CfArray> numbers = CfArray::make();
  numbers->appendObject(CfNumber::fromInt64(1));
  presetsNotDicts->setObject("plug-inPresets", numbers);
  // The ID has the right type and the switch is a string, so the damage is met only when the
  // slot's own values are read.
  Ref<CfDictionary> badSlot = CfDictionary::make();
  badSlot->setObject("currentAudioEffectID", CfNumber::fromInt64(4));
  badSlot->setObject("isON", CfString::fromUTF8("yes"));
  Ref<CfArray> badSlots = CfArray::make();
  badSlots->appendObject(badSlot);
  Ref<CfDictionary> badValues = rootWith("plug-inDesc", oneDesc);
  badValues->setObject("plug-inPresets", badSlots);
  auto foreign = makeRef<XAudioEffectControl>();
  std::vector<uint8_t> truncated(goodBytes.begin(), goodBytes.begin() + goodBytes.size() / 2);
  std::vector<uint8_t> noise(4096);
  // Multiplication binds before the shift and the cast keeps the low eight bits. For i 1,
  // 2654435761 >> 13 is 324027, whose low byte is 187. The bytes are the same on each run, so a
  // failure can be repeated.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    OSStatus code;
    const char* alert;  // null: none
    bool changes;
  } cases[] = {
      {"array root", archive(CfArray::make()), kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.",
       false},
      {"no description", archive(rootWith("plug-inPresets", CfArray::make())), kXAudioSendsNotAPreset,
       "Sorry, this is not a valid preset file.", false},
      {"description not a list", archive(notAList), kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.",
       false},
      {"ID of the wrong type", archive(rootWith("plug-inDesc", badDesc)), kXAudioSendsNotAPreset,
       "Sorry, this is not a valid preset file.", false},
      {"absurd count", archive(rootWith("plug-inDesc", many)), kXAudioSendsNotAPreset,
       "Sorry, this is not a valid preset file.", false},
      {"presets not dictionaries", archive(presetsNotDicts), kXAudioSendsNotAPreset,
       "Sorry, this is not a valid preset file.", false},
      {"other class", archive(foreign), kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.", false},
      {"truncated", truncated, kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.", false},
      {"noise", noise, kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.", false},
      {"empty file", {}, kXAudioSendsNotAPreset, "Sorry, this is not a valid preset file.", false},
      {"only descriptions", archive(rootWith("plug-inDesc", oneDesc)), 0, nullptr, false},
      {"slot values of the wrong type", archive(badValues), 0, "Sorry, there was an error loading a preset.", false},
  };
  ScriptedPanels panels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAlerts alerts;
    Ref<XAudioSendsManager> target = freshChain();
    // Effect 14 differs both from an empty slot and from the 4 that the files name, so an unwanted
    // load and an unwanted clearing are both seen.
    ASSERT_EQ(target->slot(0)->loadInternalEfx(14, false), 0);
    // The loop variable refers into the array, so the pointer difference is the row's index: the
    // first file is bad-0. It has to stay a reference for this to work.
    const std::string path = dir.file(std::string("bad-") + std::to_string(&c - cases) + ".brevFxPreset");
    writeBytes(path, c.bytes);
    // A code of 0 does not mean that something was loaded: the last two rows return 0 and leave
    // the slot as it was, one of them with an alert.
    EXPECT_EQ(target->loadPreset(CfURL::fromFilePath(path).get()), c.code);
    panels.answer = path;
    // Drops what the load by URL may have shown, so that the count below covers the panel's load
    // alone.
    alerts.messages.clear();
    // The open panel's path shows what the code means.
    target->loadPreset();
    if (c.alert) {
      ASSERT_EQ(alerts.messages.size(), 1u);
      EXPECT_EQ(alerts.messages[0], c.alert);
    } else {
      EXPECT_TRUE(alerts.messages.empty());
    }
    EXPECT_EQ(target->slot(0)->currentAudioEffectID(), c.changes ? 4 : 14);
  }
  foreign->dispose();
  // A file that does not exist gives a different code from an empty one, which counts as not a
  // preset.
  EXPECT_EQ(chain->loadPreset(CfURL::fromFilePath(dir.file("missing.brevFxPreset")).get()), kCXErrNilP);
}

TEST_F(ChainPresets, SlotCountsAndMissingPlugInsAskFirst) {
  // Ten entries into eight slots: "Continue" loads eight, "Abort" none.
  auto big = makeRef<XAudioFilePlayer>(2, 10);
  // Kept with the other players so that the fixture disposes it, though it has ten slots instead
  // of eight.
  others.push_back(big);
  for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(big->audioSendsManager()->slot(i)->loadInternalEfx(4, false), 0);
  const std::string ten = dir.file("ten.brevFxPreset");
  ASSERT_EQ(big->audioSendsManager()->savePreset(CfURL::fromFilePath(ten).get()), 0);
  for (int button : {kAlertSecondButtonReturn, kAlertFirstButtonReturn}) {
    ScriptedAlerts alerts;
    // One scripted answer: the button pressed and whether the box is ticked. The first button
    // continues and the second aborts.
    alerts.script = {{button, false}};
    Ref<XAudioSendsManager> target = freshChain();
    // Aborting is the user's choice and not an error, so both buttons give 0 and only the slots
    // tell them apart.
    ASSERT_EQ(target->loadPreset(CfURL::fromFilePath(ten).get()), 0);
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "ERROR: there are not enough Fx slots to load this file properly.");
    // Slot 7 is the last of the eight, so finding effect 4 there shows that the chain was filled
    // to its end.
    EXPECT_EQ(target->slot(7)->currentAudioEffectID(), button == kAlertFirstButtonReturn ? 4 : 0);
  }
  // Two plug-ins that are not installed.
  Ref<CfArray> desc = CfArray::make(), presets = CfArray::make();
  for (const char* name : {"One", "Two"}) {
    Ref<CfDictionary> d = CfDictionary::make();
    // With this ID the plug-in is known by its names only. The alert puts them together, so
    // "Maker" and "One" appear as Maker-One.
    d->setObject("currentAudioEffectID", CfNumber::fromInt64(-1));
    d->setObject("currentPluginName", CfString::fromUTF8(name));
    d->setObject("currentManufacturerName", CfString::fromUTF8("Maker"));
    desc->appendObject(d);
  }
  Ref<CfDictionary> gain = CfDictionary::make();
  // The presets list holds a saved slot with effect 4 while the descriptions name missing
  // plug-ins. The questions therefore come from the descriptions, and what is loaded after them
  // comes from the presets.
  chain->slot(0)->savePresetToDictionary(*gain);
  presets->appendObject(gain);
  Ref<CfDictionary> root = CfDictionary::make();
  root->setObject("plug-inDesc", desc);
  root->setObject("plug-inPresets", presets);
  const std::string plug = dir.file("plug.brevFxPreset");
  writeBytes(plug, KeyedArchiver::archivedData(root));
  {
    ScriptedAlerts alerts;
    alerts.script = {{kAlertSecondButtonReturn, false}};
    Ref<XAudioSendsManager> target = freshChain();
    EXPECT_EQ(target->loadPreset(CfURL::fromFilePath(plug).get()), 0);
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "ERROR: the plug-in  Maker-One  is not installed on this system.");
    EXPECT_EQ(target->slot(0)->currentAudioEffectID(), 0) << "Abort loads nothing";
  }
  {
    ScriptedAlerts alerts;
    // Only one answer is scripted for two missing plug-ins, since the ticked box has to settle the
    // second as well.
    alerts.script = {{kAlertFirstButtonReturn, true}};
    Ref<XAudioSendsManager> target = freshChain();
    EXPECT_EQ(target->loadPreset(CfURL::fromFilePath(plug).get()), 0);
    EXPECT_EQ(alerts.messages.size(), 1u) << "the ticked box skips the second";
    EXPECT_EQ(target->slot(0)->currentAudioEffectID(), 4);
  }
}

TEST_F(ChainPresets, TheClipboardStartsEmptyAndEachCopyReplacesItsFile) {
  ScriptedAlerts alerts;
  // A clipboard of the test's own, so what other tests copied can't make it look filled.
  auto clip = makeRef<XAudioSendsManagerClipboard>();
  EXPECT_TRUE(clip->isClipboardEmpty());
  Ref<XAudioSendsManager> target = freshChain();
  target->pastePresetFromClipboard(*clip);
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "Sorry, the Insert FX clipboard is empty.");
  chain->copyPresetToClipboard(*clip);
  EXPECT_FALSE(clip->isClipboardEmpty());
  // The path is kept as a string because the next copy may replace the clipboard's file and its
  // URL.
  const std::string first = clip->fileURL()->path();
  EXPECT_EQ(std::filesystem::path(first).extension(), ".BIN");
  EXPECT_NE(first.find("audioSendsManagerClipboard"), std::string::npos);
  chain->copyPresetToClipboard(*clip);
  const std::string second = clip->fileURL()->path();
  // The second copy may reuse the name or take a new one. With a new name the old file must be
  // gone, so copies don't pile up.
  EXPECT_TRUE(second == first || !std::filesystem::exists(first)) << "the first file is gone";
  target->pastePresetFromClipboard(*clip);
  expectEqualDictionaries(slotDictionaries(*chain), slotDictionaries(*target));
  // Damage written by another program is refused like a bad preset file.
  writeBytes(second, {1, 2, 3, 4});
  target->pastePresetFromClipboard(*clip);
  EXPECT_EQ(alerts.messages.back(), "Sorry, this is not a valid preset file.");
  // Drops the only reference the test holds, which must delete the file. The path in `second` is a
  // separate string and stays usable.
  clip = {};
  EXPECT_FALSE(std::filesystem::exists(second)) << "a released clipboard deletes its file";
}

TEST(SinglePresetFiles, DamagedAupresetFilesAreRefusedWithTheLoadAlert) {
  brevtest::TempDir dir;
  auto e = makeRef<XBREVEffect>(2);
  // Differs from the 1.0 a new effect starts with, so values taken over from a refused file would
  // show in the target.
  e->setEfxBalance(0.5f);
  Ref<CfDictionary> wrongTypes = CfDictionary::make();
  e->savePresetToDictionary(*wrongTypes);
  // The pointer leads into the dictionary just saved, so the next line changes that preset in
  // place. Only one value is spoilt and the rest stays as saved, which means a single wrong type
  // must refuse the whole file.
  auto* inner = dynamic_cast<CfDictionary*>(wrongTypes->objectForKey(kXBREVEffectPresetKey));
  inner->setObject("efxBalance", CfString::fromUTF8("half"));
  Ref<CfDictionary> notADict = CfDictionary::make();
  notADict->setObject(kXBREVEffectPresetKey, CfNumber::fromInt64(3));
  const std::string goodPath = dir.file("good.aupreset");
  ASSERT_EQ(e->savePreset(CfURL::fromFilePath(goodPath).get()), 0);
  std::vector<uint8_t> good = readBytes(goodPath);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 3);
  auto foreign = makeRef<XAudioEffectControl>();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"wrong value type", KeyedArchiver::archivedData(wrongTypes)},
               {"preset not a dictionary", KeyedArchiver::archivedData(notADict)},
               {"array root", KeyedArchiver::archivedData(CfArray::make())},
               {"other class", KeyedArchiver::archivedData(foreign)},
               {"truncated", truncated},
               {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAlerts alerts;
    // A new effect for each case, so its balance is the starting value whatever the case before
    // did.
    auto target = makeRef<XBREVEffect>(2);
    const std::string path = dir.file("bad.aupreset");
    writeBytes(path, c.bytes);
    EXPECT_EQ(target->loadPreset(CfURL::fromFilePath(path).get()), kXAudioEffectPresetNotCompatible);
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_TRUE(alerts.hasCode(0, kXAudioEffectPresetNotCompatible));
    EXPECT_EQ(target->efxBalance(), 1.0f) << "unchanged";
    target->dispose();
  }
  foreign->dispose();
  e->dispose();
}

namespace {
// The slot preset of a nested chain effect whose eight nested slots all hold
// the one given dictionary: the archive writes it once, however often it is used.
Ref<CfDictionary> nestedChainSlot(const Ref<CfDictionary>& shared) {
  Ref<CfArray> nested = CfArray::make();
  for (uint32_t i = 0; i < XBREVEffectAudioSendsManager::kNumOfNestedSlots; ++i) nested->appendObject(shared);
  Ref<CfDictionary> effect = CfDictionary::make();
  // The class name and the three levels are filled in as in a saved preset, so a refusal can't be
  // put down to a missing key. The one-level file, which loads, confirms it.
  effect->setObject("effectID", CfString::fromUTF8(XBREVEffectAudioSendsManager::kClassName));
  effect->setObject("channelGainL", CfNumber::fromDouble(1.0));
  effect->setObject("channelGainR", CfNumber::fromDouble(1.0));
  effect->setObject("efxBalance", CfNumber::fromDouble(1.0));
  effect->setObject(XBREVEffectAudioSendsManager::kNestedSlotsKey, nested);
  Ref<CfDictionary> slot = CfDictionary::make();
  slot->setObject("currentAudioEffectID", CfNumber::fromInt64(13, CfNumberType::SInt32));
  slot->setObject("isAnEffect", CfBoolean::from(true));
  slot->setObject("isON", CfBoolean::from(true));
  slot->setObject("currentPluginName", CfString::fromUTF8("8 FxSend Slots"));
  slot->setObject("currentManufacturerName", CfString::fromUTF8("BREV"));
  slot->setObject(kXBREVEffectPresetKey, effect);
  return slot;
}

// Nested chains `levels` deep, every level's slots sharing one entry.
Ref<CfDictionary> sharedNesting(int levels) {
  // The innermost slot names effect 4 and carries no preset of its own. With no levels this is
  // what comes back.
  Ref<CfDictionary> slot = CfDictionary::make();
  slot->setObject("currentAudioEffectID", CfNumber::fromInt64(4, CfNumberType::SInt32));
  slot->setObject("currentPluginName", CfString::fromUTF8("Gainer/Phase Inverter"));
  slot->setObject("currentManufacturerName", CfString::fromUTF8("BREV"));
  // Each turn wraps the slot so far in a new nested chain. Two levels give eight entries with
  // eight each, 64 innermost slots described by only three slot dictionaries.
  for (int i = 0; i < levels; ++i) slot = nestedChainSlot(slot);
  return slot;
}

std::vector<uint8_t> chainPresetOf(const Ref<CfDictionary>& slot, size_t count) {
  Ref<CfArray> desc = CfArray::make(), presets = CfArray::make();
  for (size_t i = 0; i < count; ++i) {
    // A slot's dictionary also has the three keys of a description, so the same object serves in
    // both lists and their IDs agree.
    desc->appendObject(slot);
    presets->appendObject(slot);
  }
  Ref<CfDictionary> root = CfDictionary::make();
  root->setObject("plug-inDesc", desc);
  root->setObject("plug-inPresets", presets);
  return KeyedArchiver::archivedData(root);
}
}  // namespace

TEST_F(ChainPresets, ANestedChainHoldsNoOtherNestedChainWhateverTheFileSays) {
  // One level loads: the nested slots each get their own effect.
  const std::string one = dir.file("one.brevFxPreset");
  writeBytes(one, chainPresetOf(sharedNesting(1), 8));
  Ref<XAudioSendsManager> target = freshChain();
  ASSERT_EQ(target->loadPreset(CfURL::fromFilePath(one).get()), 0);
  XAudioSendsManager* nested = target->slot(7)->audioEffect()->ownInsertChain();
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->slot(7)->currentAudioEffectID(), 4);
  // All nested slots came from one shared entry in the file, yet each must own a separate effect,
  // or a change to one would change the others.
  EXPECT_NE(nested->slot(0)->audioEffect().get(), nested->slot(1)->audioEffect().get());

  // Deeper is refused before anything is built, shallow or (shared at every
  // level) a few kilobytes that would build 8^12 slots.
  for (int levels : {2, 12}) {
    SCOPED_TRACE(levels);
    const std::string deep = dir.file("deep.brevFxPreset");
    writeBytes(deep, chainPresetOf(sharedNesting(levels), 8));
    // Proves that the archive really shares the entries. Written out one by one, twelve levels
    // would not fit in this size.
    EXPECT_LT(readBytes(deep).size(), 8192u);
    // The load goes into the fixture's filled chain and not a fresh one, so a refusal that came
    // after clearing or replacing a slot would be seen.
    auto before = slotDictionaries(*chain);
    EXPECT_EQ(chain->loadPreset(CfURL::fromFilePath(deep).get()), kXAudioSendsNotAPreset);
    expectEqualDictionaries(before, slotDictionaries(*chain));

    // The same effect preset in a single preset file: the load alert, nothing built.
    ScriptedAlerts alerts;
    // Slot 2 holds the nested chain effect, the kind this preset belongs to, so the refusal is
    // about the depth and not about the wrong effect. The pointer is borrowed from the slot.
    XAudioEffect* effect = chain->slot(2)->audioEffect().get();
    Ref<CfDictionary> container = CfDictionary::make();
    Ref<CfDictionary> deepSlot = sharedNesting(levels);
    // Takes the effect's preset out of its slot, since a single preset file has no slot around it.
    // The lookup gives a plain pointer, so retain() makes the reference that the container stores.
    container->setObject(kXBREVEffectPresetKey, CfRef::retain(deepSlot->objectForKey(kXBREVEffectPresetKey)));
    const std::string single = dir.file("deep.aupreset");
    writeBytes(single, KeyedArchiver::archivedData(container));
    EXPECT_EQ(effect->loadPreset(CfURL::fromFilePath(single).get()), kXAudioEffectPresetNotCompatible);
    EXPECT_TRUE(alerts.hasCode(0, kXAudioEffectPresetNotCompatible));
    expectEqualDictionaries(before, slotDictionaries(*chain));
  }

  // Nor does an undo state or a project: a nested slot refuses the effect.
  XAudioSendsManager* inner = chain->slot(2)->audioEffect()->ownInsertChain();
  // The fixture fills only nested slot 1, so slot 0 is empty and must still be so after the
  // refusal, with no ID and no effect left behind.
  EXPECT_NE(inner->slot(0)->loadInternalEfx(13, false), 0);
  EXPECT_EQ(inner->slot(0)->currentAudioEffectID(), 0);
  EXPECT_FALSE(inner->slot(0)->audioEffect());
}
