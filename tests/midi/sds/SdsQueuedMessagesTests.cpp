// What the MIDI thread hands the sampler's main thread: a message queued for
// a dump that has ended, and the reference to the sampler it takes.
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "midi/XMIDISDSHeader.h"
#include "midi/XMIDISDSPacket.h"
#include "midi/XMainThreadDelegateReceiver.h"
#include "midi/sds/SdsFixture.h"

using namespace sdstest;

namespace {

constexpr uint32_t kAIFF = 0x41494646u;

Ref<XMIDISDSHeader> monoHeader(uint32_t length) {
  return makeRef<XMIDISDSHeader>(0, 0, 16, 44100, length, 0, length, kXMIDISDSLoopOff);
}

Ref<CfURL> folderURL(const brevtest::TempDir& dir) { return CfURL::fromFilePath(dir.path().string(), true); }

// Holds the thread that hands it a message until the test lets it go, and
// notes the thread it ends on.
class HoldingDelegate : public CfObject, public XReceiverDelegate {
public:
  struct Record {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    std::thread::id endedOn;
  };
  explicit HoldingDelegate(Record& r) : r_(r) {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view, const CfRef&) override {
    r_.entered = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r_.release && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }

protected:
  ~HoldingDelegate() override {
    r_.endedOn = std::this_thread::get_id();
    r_.ended = true;
  }

private:
  Record& r_;
};

}  // namespace

// The first reception ends while the header that came for it is still
// queued; the second takes only its own header, so its file has its length.
TEST(SdsQueuedMessages, AHeaderQueuedForAnEndedReceptionIsNotTakenByTheNext) {
  guiApp();
  XMIDIClient::setSharedMIDIClient({});
  brevtest::RecordingAlertPresenter alerts;
  auto sampler = makeRef<XSDSSampler>();
  brevtest::TempDir first, second;

  QTimer::singleShot(1, [&] {
    sampler->midiPacketReceived(monoHeader(40)->midiMessage());
    sampler->cancelRx(sampler->midiSDSProgressDlg());
  });
  EXPECT_FALSE(sampler->SDSMidiRX(kAIFF, 16, folderURL(first).get(), "MIDI SDS"));

  std::vector<float> samples(120);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::round(std::sin(0.1 * double(i)) * 16000.0) / 32768.0f;
  QTimer::singleShot(1, [&] {
    sampler->midiPacketReceived(monoHeader(120)->midiMessage());
    for (uint16_t k = 0; k < 3; ++k) {
      auto packet = makeRef<XMIDISDSPacket>(0, k);
      packet->setDataPacket(samples.data() + 40 * k, 40, 16);
      sampler->midiPacketReceived(packet->midiMessage());
    }
  });
  const Ref<CfURL> url = sampler->SDSMidiRX(kAIFF, 16, folderURL(second).get(), "MIDI SDS");
  ASSERT_TRUE(url);
  const Channels got = readFile(url->path());
  ASSERT_EQ(got.data.size(), 1u);
  ASSERT_EQ(got.data[0].size(), samples.size()) << "the dump took the ended dump's header";
  // Within the two 16-bit steps our packets carry, as a transmitted dump.
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(got.data[0][i], samples[i], 2.0 / 32768) << i;
  EXPECT_TRUE(alerts.alerts.empty());
}

// A delegate whose last reference the MIDI thread holds ends on the main
// thread, once the MIDI thread has let it go.
TEST(SdsQueuedMessages, TheLastReferenceTheMidiThreadHoldsEndsOnTheMainThread) {
  guiApp();
  HoldingDelegate::Record record;
  auto receiver = makeRef<XMainThreadDelegateReceiver>();
  auto delegate = makeRef<HoldingDelegate>(record);
  receiver->setDelegate(delegate);
  std::thread midi([&] { receiver->listenToMessageFromController(CfRef(), "message", CfRef()); });
  ASSERT_TRUE(brevtest::spinUntil([&] { return record.entered.load(); }));
  delegate = Ref<HoldingDelegate>();
  record.release = true;
  midi.join();
  EXPECT_FALSE(record.ended) << "it ended on the MIDI thread";
  ASSERT_TRUE(brevtest::spinUntil([&] { return record.ended.load(); }));
  EXPECT_EQ(record.endedOn, std::this_thread::get_id());
}
