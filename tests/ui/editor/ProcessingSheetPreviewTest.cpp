// The processing sheets' preview on the null device: Play on the sheet's
// transport strip pulls the source through the processor on the output
// buses, every button of the sheet stops it, and once the sheet has ended
// and gone the preview is on no bus and its processor is never called again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "EditorPanesSupport.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioIOProcessor.h"
#include "engine/XAudioOutputManager.h"
#include "platform/coreaudio/AudioHardwareTypes.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XProcessingSheetDLG.h"

namespace {

// Shared between the test and the processor: the test reads the counters while the running driver
// may be pulling, hence the atomics. It is kept outside the processor so that the counts can still
// be read once the processor is gone.
struct Calls {
  std::atomic<uint64_t> gives{0};
  std::atomic<bool> alive{true};
  std::atomic<uint64_t> afterDeath{0};
};

// Halves what its feeder gives and counts its calls.
class CountingProcessor : public XAudioIOProcessor {
public:
  explicit CountingProcessor(Calls* calls) : XAudioIOProcessor(2), calls_(calls) {}
  // Pulls the frames from the feeder into the caller's own buffers, then halves them in place.
  // Only the frames really given are scaled and reported: asked for 512 at position 1000 with 300
  // given, it scales 300 per channel, records 1300 as the offset and returns 300.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position,
                            bool async) override {
    if (!calls_->alive) ++calls_->afterDeath;
    ++calls_->gives;
    // The pointer taken from it on the next line is a plain one, so this reference stays in scope
    // for the whole pull.
    CfRef feeder = sampleGiver();
    XSampleGiver* g = asSampleGiver(feeder);
    // Without a feeder the count is 0, the buffers are left as they came and the position does not
    // advance.
    const uint32_t got = g ? g->XSampleGiverGive(this, buffers, channels, frames, position, async) : 0;
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < got; ++i) buffers[c][i] *= 0.5f;
    setXSampleGiverLastNumOfFramesIGot(got);
    setXSampleGiverLastOffsetValue(position + got);
    return got;
  }

protected:
  // Clearing the flag is how the test learns that the last reference to the processor has been
  // dropped.
  ~CountingProcessor() override { calls_->alive = false; }

private:
  Calls* calls_;
};

// A sheet of the family with nothing of its own but the preview.
class PreviewSheet : public XProcessingSheetDLG<XAudioFilePlayerProcessorPrmsDLG> {
public:
  int saved = 0, closed = 0;

protected:
  QString nibName() const override { return QStringLiteral("PreviewSheet"); }
  bool hasTransportStrip() const override { return true; }
  QString otherButtonTitle() const override { return QStringLiteral("Other"); }
  void saveDefaults() override { ++saved; }
  void willClose() override { ++closed; }
};

// A file that cannot be opened reads as empty text and counts as no cards, as does a list that
// says there are none.
bool machineHasSoundCards() {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream s;
  s << cards.rdbuf();
  return !s.str().empty() && s.str().find("no soundcards") == std::string::npos;
}

// Runs the events until the condition holds, at most two seconds.
template <class F>
bool within2s(F condition) {
  // The steady clock keeps the limit at two seconds even if the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The test runs on the GUI thread, so without this the window's timers and posted events would
    // stand still during the wait.
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class SheetPreview : public panestest::PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    // A skip here leaves out the test body but not TearDown, which therefore has to cope with a
    // driver that was not yet fetched.
    if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards: the default device is one of them";
    // JACK clients take their default server's name from this variable. A name with the process id
    // in it matches no running server, and it is set before the driver is made so that the driver
    // sees it.
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
    ASSERT_EQ(driver->doOpenDriver(), 0);
    ASSERT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
    // Made after the driver is open, because the list gets its buses from an existing driver.
    list = makeRef<XAudioDocsListController>();
    ASSERT_TRUE(list->audioOutputManagerByIndex(0)) << "a list made with a driver brings its buses";
    ASSERT_EQ(driver->doStart(), 0);
  }
  // Goes backwards through SetUp: the driver stops before the list and its buses are let go, and
  // the static instance is disposed before the fixture drops its own reference.
  void TearDown() override {
    if (driver) driver->doStop();
    list = {};
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    PanesFixture::TearDown();
  }
  // Compares addresses without following the pointer, so it can be asked about a generator that
  // has already been destroyed.
  bool onAnyBus(const XAudioGenerator* g) const {
    for (uint64_t b = 0; b < 5; ++b)
      if (Ref<XAudioOutputManager> bus = list->audioOutputManagerByIndex(b))
        for (const Ref<XAudioGenerator>& s : bus->audioGeneratorList())
          if (s.get() == g) return true;
    return false;
  }

  Ref<XAudioDriver> driver;
  Ref<XAudioDocsListController> list;
};

}  // namespace

TEST_F(SheetPreview, PlayPullsThroughTheProcessorEveryButtonStopsItAndTheEndTakesItOffTheBuses) {
  Ref<XAudioFilePlayer> source = player(sox("tone.wav", "-r 48000 -c 2 -b 16", "20 sine 440 vol 0.5"));
  for (const char* button : {"okButton", "cancelButton", "otherButton"}) {
    SCOPED_TRACE(button);
    // Declared before the sheet, so it outlives the sheet and the processor even when a failed
    // ASSERT leaves the loop early.
    Calls calls;
    Ref<PreviewSheet> sheet = makeRef<PreviewSheet>();
    sheet->setAudioFilePlayerProcessorPrmsDLGOwner(source.get());
    {
      // The inner scope drops the test's own reference to the preview; held any longer, it would
      // keep the preview alive after the sheet is released.
      Ref<XEffectPreviewAudioFilePlayer> preview =
          XEffectPreviewAudioFilePlayer::init(source, nullptr, makeRef<CountingProcessor>(&calls));
      ASSERT_TRUE(preview);
      // Handed over before the window exists: the strip takes it when it loads.
      sheet->setEffectPreviewAudioFilePlayer(preview);
    }
    // A plain pointer on purpose: a Ref would keep the preview from being destroyed with the
    // sheet.
    XAudioGenerator* previewAt = sheet->effectPreviewAudioFilePlayer().get();
    EXPECT_TRUE(onAnyBus(previewAt));
    int64_t answered = 0;
    sheet->beginSheet([&] { answered = sheet->response(); });
    XProcessingSheetWindow* w = sheet->window();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(sheet->response(), kXSheetResponseCancel);
    XAudioTransportUserGUI* strip = w->sourceAudioFilePlayerTransportGUI();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->audioGenerator().get(), previewAt);

    QTest::mouseClick(strip->outlets().playForwardButton, Qt::LeftButton);
    // More than 20 calls show a continuing pull, not a single request at the start.
    ASSERT_TRUE(within2s([&] { return calls.gives.load() > 20; })) << "the buses pull the preview";
    EXPECT_TRUE(sheet->effectPreviewAudioFilePlayer()->isPlaying());

    QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(sheet->effectPreviewAudioFilePlayer()->isPlaying()) << "the button stopped it";
    EXPECT_EQ(sheet->closed, 1);
    EXPECT_EQ(sheet->saved, std::string(button) == "okButton" ? 1 : 0);
    EXPECT_EQ(answered, std::string(button) == "okButton"       ? kXSheetResponseOK
                        : std::string(button) == "cancelButton" ? kXSheetResponseCancel
                                                                : kXSheetResponseOther);

    sheet = {};
    EXPECT_FALSE(onAnyBus(previewAt)) << "disposed with the sheet";
    const uint64_t after = calls.gives.load();
    EXPECT_FALSE(calls.alive.load()) << "the processor went with the preview";
    // The driver is still running here, so a preview left on a bus would be pulled again within
    // this time and raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls.gives.load(), after);
    EXPECT_EQ(calls.afterDeath.load(), 0u);
  }
}
