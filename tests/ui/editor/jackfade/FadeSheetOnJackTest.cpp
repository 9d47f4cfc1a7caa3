// The fade sheet's preview on a JACK server's dummy backend: Play on the
// sheet's transport strip puts the typed fade-in on a 1 kHz sox tone, as
// jack_capture records our output, and once the sheet has ended the preview
// is on no bus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <string>
#include <thread>
#include <vector>

#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioFilePlayerProcessorAHDFadeSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"

namespace {

// Returns the application already running, or makes one on first use. QApplication keeps
// references to argc and argv, so they are static and outlive this call, and the object is left
// undeleted for the life of the process.
QApplication& fadeSheetApp() {
  static int argc = 1;
  static char name[] = "brev-editor-jack-tests";
  static char* argv[] = {name, nullptr};
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Holds the engine for one test. The list, its buses and its players depend on the driver, which
// in turn is created after the framework manager.
class FadeSheetOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    fadeSheetApp();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
    XAudioFilePlayerSheetsMaker::install();
  }
  // Runs after a skip or a failed ASSERT too, when the driver or the list may still be null, hence
  // the checks. The driver is stopped before the list and its players are let go, and the manager
  // goes last.
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    if (driver) driver->doStop();
    if (list) list->closeAudioFileEditor();
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Compares addresses over bus indices 0 to 4 and passes over an index without a bus. The list
  // must exist.
  bool onAnyBus(const XAudioGenerator* g) const {
    for (uint64_t b = 0; b < 5; ++b)
      if (Ref<XAudioOutputManager> bus = list->audioOutputManagerByIndex(b))
        for (const Ref<XAudioGenerator>& s : bus->audioGeneratorList())
          if (s.get() == g) return true;
    return false;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioDocsListController> list;
};

}  // namespace

TEST_F(FadeSheetOnJack, PlayOnTheStripPutsTheFadeOnTheToneAndTheEndTakesThePreviewOff) {
  JackTestServer server(44100, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(brevtest::openDriverOnJack(driver)) << "the driver did not open the JACK device";
  const std::string tone = dir.file("tone.wav");
  // Twelve seconds outlast the ten-second fade, so the whole fade fits in the file.
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 12 sine 1000 gain -6 2>/dev/null"), 0);
  auto project = makeRef<XAudioProjectDocument>();
  XAudioProjectDocument::setCurrentAudioProject(project);
  list = makeRef<XAudioDocsListController>();
  Ref<XAudioFilePlayer> p = list->audioFileEditor()->loadAudioFileByURL(CfURL::fromFilePath(tone), true);
  ASSERT_TRUE(p && p->hasAudioFile());
  p->setCycleON(false);

  p->performAction("fadeInOutEditor:", {});
  auto* d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
  ASSERT_TRUE(d);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
  // A ten-second fade in, typed in milliseconds.
  XTextControl* field = d->dspEffectAHDEnvelopeGUI()->fade(0).valueCntrl;
  // The click opens the field's editor, which does not exist before. Selecting the old text makes
  // the digits replace it, and Return commits them: 10000 ms are 441000 frames.
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(field->editor());
  field->editor()->text1()->selectAll();
  QTest::keyClicks(field->editor()->text1(), "10000");
  QTest::keyClick(field->editor()->text1(), Qt::Key_Return);
  ASSERT_EQ(d->envelopeEffect()->fadeInLength(), 441000u);
  // The Ref keeps the preview alive past the sheet, so it can still be looked up on the buses at
  // the end.
  Ref<XEffectPreviewAudioFilePlayer> preview = d->effectPreviewAudioFilePlayer();
  ASSERT_TRUE(preview);
  preview->setCycleON(false);
  ASSERT_TRUE(onAnyBus(preview.get())) << "the preview plays on the output buses";

  ASSERT_EQ(driver->doStart(), 0);
  auto* play = d->window()->findChild<XToggleButton*>("playForwardButton");
  ASSERT_TRUE(play);
  QTest::mouseClick(play, Qt::LeftButton);
  const std::string wav = dir.file("capture.wav");
  // The timeout ends a capture that hangs; its non-zero status then fails the check below.
  const std::string cmd =
      "timeout 30 jack_capture --daemon -d 4 -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
  std::atomic<bool> done{false};
  int status = -1;
  // The capture blocks for seconds, so it runs beside the main thread, which goes on handling
  // events. The plain status is read only after the join.
  std::thread t([&] {
    status = std::system(cmd.c_str());
    done = true;
  });
  // 1200 turns of 25 ms make 30 s, the same limit as the command's timeout.
  for (int i = 0; i < 1200 && !done; ++i) brevtest::spinEvents(25);
  // The join has to precede the ASSERT: returning with a joinable thread would terminate the
  // program.
  t.join();
  ASSERT_EQ(status, 0);

  // The level of the tone rises along the fade: -6 dB full scale over ten
  // seconds, so each second adds a tenth of it. It is read on windows of
  // 0.1 s every quarter second from the second second on, leaving out those
  // a loaded machine broke (a cycle lost, repeated or late: see breaksIn),
  // and the rise is the slope of a line through what is left, which must
  // span two seconds.
  const std::vector<float> cap = brevtest::readLeft(wav);
  ASSERT_GT(cap.size(), 3u * 44100u);
  // 0.1 s, exactly 100 periods of the 1 kHz tone.
  const size_t n = 4410;
  const double full = std::pow(10.0, -6.0 / 20.0);
  const std::vector<bool> broken = brevtest::breaksIn(cap, {1000.0}, 44100.0);
  std::vector<double> at, level;
  // The windows start at 1.00 s, 1.25 s and so on; a full capture of 4 s gives twelve, the last at
  // 3.75 s.
  for (size_t from = 44100; from + n <= cap.size(); from += 44100 / 4) {
    // A find that stops at the window's end met no break, so the window counts.
    if (std::find(broken.begin() + long(from), broken.begin() + long(from + n), true) !=
        broken.begin() + long(from + n))
      continue;
    at.push_back(double(from) / 44100.0);
    level.push_back(brevtest::magnitudeAt(cap, from, n, 1000.0, 44100.0));
  }
  ASSERT_GE(at.size(), 4u);
  ASSERT_GE(at.back() - at.front(), 2.0) << "too few unbroken windows";
  // Least-squares line: the covariance of time and level over the variance of time. The span of
  // two seconds required above keeps the divisor from being zero.
  double mt = 0, ml = 0;
  for (size_t i = 0; i < at.size(); ++i) mt += at[i], ml += level[i];
  mt /= double(at.size()), ml /= double(at.size());
  double num = 0, den = 0;
  for (size_t i = 0; i < at.size(); ++i) num += (at[i] - mt) * (level[i] - ml), den += (at[i] - mt) * (at[i] - mt);
  const double perSecond = num / den;
  // The full level is about 0.501, so 0.050 per second is expected, give or take half. A tone
  // without the fade would have a slope near zero and fail.
  EXPECT_NEAR(perSecond, full / 10.0, full / 20.0);
  for (double l : level) EXPECT_LT(l, full * 0.6) << "the capture lies inside the fade: never the full tone";
  // A fortieth of the full level is what a straight ten-second fade reaches after 0.25 s, and the
  // first window starts at least 1 s into the capture.
  EXPECT_GT(level.front(), full / 40.0) << "the preview plays";

  QTest::mouseClick(d->window()->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(p->audioFilePlayerProcessorAHDFadeDLG());
  EXPECT_FALSE(onAnyBus(preview.get())) << "the preview is on no bus once the sheet has ended";
  EXPECT_FALSE(preview->isPlaying());
  // Stopped only now, so that the checks above show the sheet's end, not the driver's stop, taking
  // the preview off.
  driver->doStop();
}
