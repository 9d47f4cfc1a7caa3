// A player's chain pulled offline over sox-made files, written and read back
// with libsndfile; and a chain archived here and decoded in a second process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/TimeEffectTestSupport.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XBREVEffectLatencyTester.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"

using namespace fxtest;
using namespace playertest;

namespace {

// Gives each test a fresh directory, manager, click file and player, and keeps the chain the
// player owns. The manager is made the default before the player exists and is cleared only after
// the player is disposed of. Both tests compare render()'s output with input, the samples read
// from the click file.
class PlayerChain : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // The silence after the burst must be longer than the delay under test. At 44100 Hz the burst
    // begins near frame 22050, and a delay of 88200 frames moves it to about 110250, still inside
    // the roughly 176000 frames of the file.
    click = dir.file("click.wav");
    // A 2 ms burst half a second in, in four seconds of silence.
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + click + " synth 0.002 sine 1000 pad 0.5 3.5"));
    input = readChannels(click);
    ASSERT_EQ(input.size(), 2u);
    player = XAudioFilePlayer::initByAudioFile(openFile(click), 2, 8);
    ASSERT_TRUE(player);
    chain = player->audioSendsManager();
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp has failed, so the player may still be null here.
    if (player) player->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Renders the whole file through the chain offline, writes it with
  // libsndfile and answers what was read back.
  Channels render() {
    // The output is exactly as long as the input file, so sound that a delay pushes past the end
    // is not collected.
    const size_t n = input[0].size();
    Channels out(2, std::vector<float>(n, 0.0f));
    std::vector<float> l(1024), r(1024);
    float* at[2] = {l.data(), r.data()};
    for (size_t pos = 0; pos < n; pos += 1024) {
      // The last block is cut to the frames that remain, so the writes into out stay in range.
      const uint32_t k = uint32_t(std::min<size_t>(1024, n - pos));
      uint32_t got = 0;
      EXPECT_EQ(player->read(at, 2, k, &got, pos, false, 1, true, true), 0);
      // A short read is reported but does not stop the loop. The frames it did not deliver stay
      // zero in out, and the next block still starts at its own position.
      EXPECT_EQ(got, k) << pos;
      for (uint32_t i = 0; i < got; ++i) {
        out[0][pos + i] = l[i];
        out[1][pos + i] = r[i];
      }
    }
    const std::string path = dir.file("out.wav");
    EXPECT_TRUE(writeWav(path, out, 44100));
    return readChannels(path);
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string click;
  Channels input;
  Ref<XAudioFilePlayer> player;
  Ref<XAudioSendsManager> chain;
};

// Answers the index of the first sample that is not exactly zero, however faint, or the vector's
// size when there is none. Callers have to rule out the size before using the result as a
// position.
size_t firstSound(const std::vector<float>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] != 0.0f) return i;
  return v.size();
}

}  // namespace

// Renders the same click twice through effect 14. The first pass must match the input frame for
// frame, and the second, without compensation, must match it shifted by the latency the chain
// reports.
TEST_F(PlayerChain, TheLatencyTesterComesOutAlignedWithCompensationAndLateWithout) {
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(14, false), 0);
  const uint32_t latency = chain->IOLatency();
  EXPECT_EQ(latency, 88200u) << "two seconds at the file's rate";
  Channels out = render();
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0].size(), input[0].size());
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < input[c].size(); ++i) ASSERT_EQ(out[c][i], input[c][i]) << "channel " << c << " frame " << i;

  // Compensation is switched off before the effect is loaded again. Loading 0 in between makes the
  // second load of 14 a real change of effect and not a repeat of the id already in the slot.
  chain->setMustCompensateLatency(false);
  chain->slot(0)->loadInternalEfx(0, false);
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(14, false), 0);
  out = render();
  const size_t in0 = firstSound(input[0]);
  // For a silent input firstSound answers the frame count, and the comparison below would then say
  // nothing about a delay.
  ASSERT_LT(in0, input[0].size());
  EXPECT_EQ(firstSound(out[0]), in0 + latency) << "late by exactly the declared latency";
  // Only frames whose delayed copy still falls inside the file are compared. The last 88200 input
  // frames would come out after its end.
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i + latency < input[c].size(); ++i)
      ASSERT_EQ(out[c][i + latency], input[c][i]) << "channel " << c << " frame " << i;
}

// Covers three ways for a loaded slot to do nothing: slot 0 is off, slot 2 is on but bypassed, and
// slot 5 is on with its effect off.
TEST_F(PlayerChain, AChainOfOffBypassedAndEmptySlotsReturnsItsFeederBitForBit) {
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
  // The gain of 0.1 makes a slot that still processes visible, because its output could not equal
  // the input.
  chain->slot(0)->audioEffect()->setChannelGain(-1, 0.1f);
  chain->slot(0)->setIsON(false);
  ASSERT_EQ(chain->slot(2)->loadInternalEfx(14, false), 0);
  // Bypassing is not the same as switching off. The slot goes on counting its 88200 frames in
  // IOLatency until setIsON(false) below brings the sum to zero, and the render in between must
  // still come out aligned.
  chain->slot(2)->setEfxBypass(true);
  ASSERT_EQ(chain->slot(5)->loadInternalEfx(13, false), 0);
  chain->slot(5)->audioEffect()->setIsON(false);
  EXPECT_EQ(chain->IOLatency(), 88200u) << "the bypassed slot is on";
  Channels out = render();
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < input[c].size(); ++i) ASSERT_EQ(out[c][i], input[c][i]) << "channel " << c << " frame " << i;
  chain->slot(2)->setIsON(false);
  EXPECT_EQ(chain->IOLatency(), 0u);
}

// ---------------------------------------------------------------------------
// Archive: written here, decoded by a second run of this program.

namespace {

// Describes a chain as plain data, one dictionary for each slot in slot order. Both processes
// build their lists with this function, so any difference between the lists comes from the
// archived chain and not from the way it is described.
Ref<CfArray> slotPresets(XAudioSendsManager& chain) {
  Ref<CfArray> list = CfArray::make();
  for (uint32_t i = 0; i < chain.numOfEffects(); ++i) {
    Ref<CfDictionary> d = CfDictionary::make();
    chain.slot(i)->savePresetToDictionary(*d);
    // The index is asked of the control and not taken from the loop, so a control that came back
    // with a wrong index makes the lists differ.
    d->setObject("index", CfNumber::fromInt64(chain.slot(i)->audioEffectControlIndex()));
    list->appendObject(d);
  }
  return list;
}

// A file that cannot be opened gives an empty vector, and the caller notices it when decoding
// fails.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before another process is started to read it.
void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// The second process: decodes the chain named by the environment and writes
// its slots' dictionaries back. Does nothing in a plain run.
TEST(ChainArchive, DecodeInSecondProcess) {
  const char* in = std::getenv("BREV_CHAIN_ARCHIVE_IN");
  const char* out = std::getenv("BREV_CHAIN_ARCHIVE_OUT");
  // Both variables must be set. A skipped test still ends the program with status 0.
  if (!in || !out) GTEST_SKIP() << "run by ChainArchive.SlotsComeBackEqualInASecondProcess";
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  // This process starts with nothing registered by the parent, so the class is registered before
  // the archive that names it is decoded.
  XAudioSendsManager::registerArchiveClass();
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(readAll(in),
                                          {XAudioSendsManager::kClassName, XAudioEffectControl::kClassName}, &error);
  Ref<XAudioSendsManager> chain = refCast<XAudioSendsManager>(root);
  // A failure here makes the process exit with a non-zero status, and the parent prints the error
  // from the captured log.
  ASSERT_TRUE(chain) << error;
  // The decoded chain is connected just as a newly made one is in the test below, before its slots
  // are read.
  chain->connectAudioEffectControlsChain();
  writeAll(out, KeyedArchiver::archivedData(slotPresets(*chain)));
  chain->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

// Builds a chain with another chain nested in slot 1, archives it, has a second run of this
// program decode it, and compares that run's slot list with one made from the chain still in
// memory.
TEST(ChainArchive, SlotsComeBackEqualInASecondProcess) {
  brevtest::TempDir dir;
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  auto chain = makeRef<XAudioSendsManager>(2, 4);
  chain->connectAudioEffectControlsChain();
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(4, false), 0);
  // 0.125, 0.75 and 0.5 are exact in binary, so they come through a conversion between float and
  // double unchanged and can be compared for equality.
  chain->slot(0)->audioEffect()->setEfxBalance(0.125f);
  chain->slot(0)->audioEffect()->setChannelGain(1, 0.75f);
  ASSERT_EQ(chain->slot(1)->loadInternalEfx(13, false), 0);
  XAudioSendsManager* nested = chain->slot(1)->audioEffect()->ownInsertChain();
  ASSERT_EQ(nested->slot(2)->loadInternalEfx(4, false), 0);
  nested->slot(2)->audioEffect()->setEfxBalance(0.5f);
  ASSERT_EQ(nested->slot(6)->loadInternalEfx(14, false), 0);
  ASSERT_EQ(chain->slot(2)->loadInternalEfx(14, false), 0);
  chain->slot(2)->setIsON(false);
  const std::string in = dir.file("chain.archive"), out = dir.file("slots.archive");
  std::string error;
  // An empty result means that archiving failed, with the reason in error.
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(chain, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  writeAll(in, bytes);
  // readlink does not terminate the path it writes. The zeroed buffer and the length of one less
  // than its size leave a zero at the end.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  std::string log;
  // The variables are set for this one command only. The filter picks the decoding test alone,
  // which keeps the child from running this test and starting a further process. The path is
  // quoted in case it contains spaces.
  const int status = brevtest::RunCommand("BREV_CHAIN_ARCHIVE_IN=" + in + " BREV_CHAIN_ARCHIVE_OUT=" + out + " '" +
                                              self + "' --gtest_filter=ChainArchive.DecodeInSecondProcess 2>&1",
                                          &log);
  ASSERT_EQ(status, 0) << log;
  CfRef back = KeyedUnarchiver::unarchive(readAll(out), {}, &error);
  // Status 0 does not prove that the child decoded anything, since a skipped test gives it too.
  // Without an output file the data is empty and the test stops here.
  ASSERT_TRUE(back) << error << log;
  Ref<CfArray> mine = slotPresets(*chain);
  EXPECT_TRUE(mine->isEqual(back.get())) << mine->description() << "\n" << back->description();
  auto* list = dynamic_cast<CfArray*>(back.get());
  ASSERT_TRUE(list);
  // Entry 1 belongs to the slot that holds the nested chain. Its inner list is looked at
  // separately because two lists that both lacked the nested slots would still be equal.
  auto* nestedSlot = dynamic_cast<CfDictionary*>(list->objectAt(1));
  auto* nestedPreset = dynamic_cast<CfDictionary*>(nestedSlot->objectForKey(kXBREVEffectPresetKey));
  auto* inner = dynamic_cast<CfArray*>(nestedPreset->objectForKey(XBREVEffectAudioSendsManager::kNestedSlotsKey));
  ASSERT_TRUE(inner);
  // Only nested slots 2 and 6 were loaded, so the count of 8 shows that empty slots are kept as
  // entries too.
  EXPECT_EQ(inner->count(), 8u) << "the nested slots come back with their effects";
  chain->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
