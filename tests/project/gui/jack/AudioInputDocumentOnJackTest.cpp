// The stand-alone live-input document on a JACK server with its dummy
// backend: the input runs from the server's capture ports, its window shows
// the strip and four send slots with their titles, its archive goes round
// (and an input that cannot be archived is a failed write), and closing it
// turns the source off before disposing of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <filesystem>

#include "core/XError.h"
#include "core/XReceiver.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "project/XAudioInputDocument.h"
#include "project/gui/XAudioDocumentWindowController.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev_project_gui_jack_tests"); }

// Notes, when the input is turned off, whether it still had its sends (that
// is, had not been disposed of yet).
struct TurnOffWitness : XReceiver {
  Ref<XAudioInput> input;
  int turnedOff = 0;
  bool disposedFirst = false;
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    if (message == kXAudioGeneratorTurnedON_OFF && input && !input->isON()) {
      ++turnedOff;
      if (!input->audioSendsManager()) disposedFirst = true;
    }
    return 0;
  }
};

}  // namespace

TEST(AudioInputDocumentOnJack, TheDocumentRunsShowsItsSlotsAndTurnsItsSourceOffBeforeDisposing) {
  app();
  Ref<XAudioDriver> driver = brevtest::createDriverForJackServer(256);
  ASSERT_TRUE(driver);
  {
    JackTestServer server(48000, 256);
    if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
    ASSERT_TRUE(brevtest::openDriverOnJack(driver)) << "the driver did not open the JACK device";
    // The bus the document's input plays on.
    Ref<XAudioOutputManager> bus = makeRef<XAudioOutputManager>(2, 8, 0);
    bus->signInAudioDriver();
    ASSERT_EQ(driver->doCommand(kXAudioDriverStart), 0);
    XAudioDocumentWindowController::install();

    Ref<XAudioInputDocument> document = XAudioInputDocument::init();
    ASSERT_TRUE(document);
    Ref<XAudioInput> input = document->audioInput();
    ASSERT_TRUE(input);
    EXPECT_EQ(document->displayName(), "AudioInput");
    EXPECT_EQ(document->audioDocumentType(), 1);
    EXPECT_TRUE(input->isON());
    document->makeWindowControllers();
    document->showWindows();
    auto* window = dynamic_cast<XAudioDocumentWindowController*>(document->windowController().get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->audioInputGUI()->audioGenerator(), input);
    for (int n = 1; n <= 4; ++n) {
      XAudioEffectControlGUI* slot = window->audioEffectControlGUI(n);
      ASSERT_TRUE(slot);
      EXPECT_EQ(slot->audioEffectControlGUITitle(), "AudioInput - Efx" + std::to_string(n));
      EXPECT_EQ(slot->audioGenerator().get(), input->audioEffectControl(static_cast<uint32_t>(n - 1)).get()) << n;
      ASSERT_TRUE(window->backSquareContainer(n));
    }
    // The input is fed by the server's capture ports.
    for (int i = 0; i < 100 && input->numOfFramesIntoInputBuffers() == 0; ++i) QTest::qWait(20);
    EXPECT_GT(input->numOfFramesIntoInputBuffers(), 0u);

    window->window()->resize(760, 420);
    const QString png = QString(BREV_TEST_OUTPUT_DIR) + "/AudioInputDocument.png";
    ASSERT_TRUE(window->window()->grab().save(png));
    EXPECT_GT(QImage(png).width(), 0);

    // The archive goes round into another document; one of another source
    // leaves the document without one; bytes that are no archive change nothing.
    Ref<XError> error;
    std::optional<std::vector<uint8_t>> data = document->dataOfType(XAudioInputDocument::kDocumentType, &error);
    ASSERT_TRUE(data);
    Ref<XAudioInputDocument> restored = XAudioInputDocument::init();
    ASSERT_TRUE(restored->readFromData(*data, XAudioInputDocument::kDocumentType, &error));
    EXPECT_TRUE(restored->audioInput());
    EXPECT_NE(restored->audioInput(), input);
    const std::vector<uint8_t> slotArchive = KeyedArchiver::archivedData(makeRef<XAudioEffectControl>(2, 4));
    ASSERT_FALSE(slotArchive.empty());
    EXPECT_TRUE(restored->readFromData(slotArchive, XAudioInputDocument::kDocumentType, &error));
    EXPECT_FALSE(restored->audioInput());
    // Without a source there is nothing to write: a failed write, not empty data.
    error = {};
    EXPECT_FALSE(restored->dataOfType(XAudioInputDocument::kDocumentType, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), 512);
    error = {};
    EXPECT_FALSE(document->readFromData({1, 2, 3}, XAudioInputDocument::kDocumentType, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -4);
    EXPECT_EQ(document->audioInput(), input);

    Ref<TurnOffWitness> witness = makeRef<TurnOffWitness>();
    witness->input = input;
    input->addReceiver(witness);
    document->close();
    EXPECT_FALSE(document->audioInput());
    EXPECT_EQ(witness->turnedOff >= 1, true);
    EXPECT_FALSE(witness->disposedFirst) << "the source was disposed of before it was turned off";
    EXPECT_FALSE(input->isON());
    EXPECT_FALSE(input->audioSendsManager()) << "disposed of on close";
    witness->input = {};
    restored->close();
    driver->doStop();
    bus->dispose();
  }
  XAudioDriver::disposeXAudioDriverStaticInstance();
}
