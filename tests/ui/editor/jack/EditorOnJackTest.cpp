// The editor and its strips on a JACK server's dummy backend: the selected
// file is what our output carries (jack_capture and an FFT), its channel
// strip holds the peak sox reports, and the live input's menus list the
// server's capture ports as jack_lsp prints them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/XFrameworkManager.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-editor-jack-tests"); }

class EditorOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    if (driver) driver->doStop();
    if (list) list->closeAudioFileEditor();
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    if (bus) bus->dispose();
    bus = {};
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioDocsListController> list;
};

}  // namespace

TEST_F(EditorOnJack, TheSelectedFileAloneIsPlayedAndItsStripHoldsSoxsPeak) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(brevtest::openDriverOnJack(driver)) << "the driver did not open the JACK device";
  const std::string high = dir.file("high.wav"), low = dir.file("low.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 24 " + high + " synth 8 sine 1000 gain -6 2>/dev/null"), 0);
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 24 " + low + " synth 8 sine 500 gain -6 2>/dev/null"), 0);
  std::string stats;
  ASSERT_EQ(brevtest::RunCommand("sox " + low + " -n stats 2>&1", &stats), 0);
  double soxPeak = 0;
  {
    std::istringstream lines(stats);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Pk lev dB", 0) == 0) soxPeak = std::stod(line.substr(9));
  }
  ASSERT_LT(soxPeak, -5.0);

  auto project = makeRef<XAudioProjectDocument>();
  XAudioProjectDocument::setCurrentAudioProject(project);
  // A list made with a driver brings its buses; the main one is played on.
  list = makeRef<XAudioDocsListController>();
  bus = list->audioOutputManagerByIndex(0);
  ASSERT_TRUE(bus);
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  Ref<XAudioFilePlayer> first = editor->loadAudioFileByURL(CfURL::fromFilePath(high), true);
  Ref<XAudioFilePlayer> second = editor->loadAudioFileByURL(CfURL::fromFilePath(low), false);
  ASSERT_TRUE(first->hasAudioFile() && second->hasAudioFile());
  first->setCycleON(false);
  second->setCycleON(false);
  editor->setCurrentAudioFilePlayerIndex(1);
  ASSERT_TRUE(second->isON());
  ASSERT_FALSE(first->isON());

  // The strip of the current file, fed from its meters on every tick.
  auto gui = makeRef<XAudioGeneratorGUI>();
  XAudioGeneratorStripView view(gui, XAudioGeneratorStripView::kChannelMeters);
  gui->setAudioGenerator(second);
  XAudioGenerator::setKeepValueOnPeak(true);
  auto tick = [&] {
    for (uint32_t c = 0; c < 2; ++c) {
      const double amp = second->meterPeakValue(c);
      gui->channelGUI()[c]->setDBValue(amp > 0 ? 20.0 * std::log10(amp) : -128.0);
    }
  };

  ASSERT_EQ(driver->doStart(), 0);
  second->doPlay(1);
  for (int i = 0; i < 10; ++i) {
    brevtest::spinEvents(30);
    tick();
  }
  const std::string wav = dir.file("capture.wav");
  const std::string cmd =
      "timeout 30 jack_capture --daemon -d 2 -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
  // The level is read on the capture's longest stretch without a break (a
  // cycle a loaded machine lost, repeated or delayed): captured again, up to
  // three times, until one holds the window. (The stretch does not judge
  // what plays: a second file mixed in leaves it steady; the 1 kHz check
  // below is what sees that.)
  const size_t n = 32768;
  std::vector<float> cap;
  std::pair<size_t, size_t> steady{0, 0};
  for (int attempt = 0; attempt < 3 && steady.second - steady.first < n; ++attempt) {
    std::atomic<bool> done{false};
    int status = -1;
    std::thread t([&] {
      status = std::system(cmd.c_str());
      done = true;
    });
    for (int i = 0; i < 800 && !done; ++i) {
      brevtest::spinEvents(25);
      tick();
    }
    t.join();
    ASSERT_EQ(status, 0);
    cap = brevtest::readLeft(wav);
    ASSERT_GT(cap.size(), 48000u);
    steady = brevtest::longestSteadyStretch(cap, 4800, {500.0}, 48000.0);
  }
  second->doStop(false);
  driver->doStop();

  ASSERT_GE(steady.second - steady.first, n) << "no steady stretch of the file's tone in three captures";
  const size_t from = steady.first + (steady.second - steady.first - n) / 2;
  const double at500 = brevtest::magnitudeAt(cap, from, n, 500.0, 48000.0);
  const double at1000 = brevtest::magnitudeAt(cap, from, n, 1000.0, 48000.0);
  EXPECT_NEAR(20.0 * std::log10(at500), soxPeak, 0.2) << "the selected file plays at its own level";
  // A file mixed in would stand at the same level; 40 dB below leaves room
  // for the clicks of an xrun on a busy machine.
  EXPECT_LT(at1000, at500 * 1e-2) << "the other file is not heard";

  for (uint32_t c = 0; c < 2; ++c)
    EXPECT_NEAR(gui->channelGUI()[c]->lastValueReceived(), soxPeak, 0.1) << "channel " << c;
  XAudioGenerator::setKeepValueOnPeak(false);
}

TEST_F(EditorOnJack, TheLiveInputListsTheServersCapturePortsAsJackLspPrintsThem) {
  JackTestServer server(48000, 256, 4);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(brevtest::openDriverOnJack(driver)) << "the driver did not open the JACK device";
  std::string lsp;
  ASSERT_EQ(brevtest::RunCommand("jack_lsp", &lsp), 0);
  std::vector<std::string> capture;
  {
    std::istringstream lines(lsp);
    for (std::string line; std::getline(lines, line);)
      if (line.find(":capture_") != std::string::npos) capture.push_back(line);
  }
  ASSERT_EQ(capture.size(), 4u);

  auto input = makeRef<XAudioInput>(2, 0);
  auto gui = makeRef<XAudioInputGUI>();
  XAudioGeneratorStripView view(gui, XAudioGeneratorStripView::kInput);
  gui->setAudioGenerator(input);
  for (QComboBox* menu : {gui->leftInMenu(), gui->rightInMenu()}) {
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->count(), 2 + int(capture.size()));
    EXPECT_EQ(menu->itemText(0), "None");
    EXPECT_TRUE(menu->itemData(1, Qt::AccessibleDescriptionRole).toString() == "separator");
    for (size_t i = 0; i < capture.size(); ++i) EXPECT_EQ(menu->itemText(int(i) + 2).toStdString(), capture[i]);
  }
  // Choosing the third port routes device channel 2 into the left channel.
  gui->leftInMenu()->setCurrentIndex(4);
  gui->leftInMenu(gui->leftInMenu());
  EXPECT_EQ(input->audioInputManager()->inputRedirection(0), 2);
  EXPECT_EQ(gui->leftInName()->text().toStdString(), capture[2]);
  input->dispose();
}
