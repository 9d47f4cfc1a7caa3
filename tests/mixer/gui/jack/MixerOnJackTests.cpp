// The mixer's strips and transport bar on a JACK dummy server: two sources
// play different sox tones (the audio editor's file on its strip and a
// second file of the project); what reaches our outputs is read back with
// jack_capture and a DFT. Solo on the editor strip leaves its tone alone and
// its undo brings both back; mute silences it; mono makes its two channels
// equal; play on the mixer's transport bar moves the master transport; an
// input recorder whose strip is closed while it holds a take leaves the take
// in the project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <map>
#include <thread>

#include "DocsListTestSupport.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "editing/XMasterTransport.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "mixer/gui/XAudioMixerStripsViewController.h"
#include "mixer/gui/XAudioMixerViewController.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "project/XAudioProjectDocument.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/controls/XAlertBox.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/PanelTestSupport.h"

namespace {

using paneltest::app;

struct Capture {
  std::vector<float> left, right;
};

Capture readStereo(const std::string& path) {
  SF_INFO info{};
  Capture c;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f || info.channels < 2) return c;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  for (sf_count_t i = 0; i < info.frames; ++i) {
    c.left.push_back(inter[size_t(i * info.channels)]);
    c.right.push_back(inter[size_t(i * info.channels + 1)]);
  }
  return c;
}

// Hann-windowed DFT magnitude at one frequency over n samples from `from`.
double magnitudeAt(const std::vector<float>& x, size_t from, double hz, size_t n) {
  std::complex<double> s = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    s += w * double(x[from + i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / 48000.0);
  }
  return std::abs(s) * 4.0 / double(n);
}

// The tones' magnitudes on both sides, from the window of the capture that
// holds the most of them (a busy machine's dropouts spoil some windows).
struct Tones {
  std::map<int, double> left, right;
};
Tones tones(const Capture& c, std::initializer_list<int> hz) {
  constexpr size_t n = 8192;
  Tones best;
  double bestSum = -1;
  for (size_t from = 4800; from + n <= c.left.size(); from += n) {
    Tones t;
    double sum = 0;
    for (int f : hz) {
      sum += t.left[f] = magnitudeAt(c.left, from, f, n);
      sum += t.right[f] = magnitudeAt(c.right, from, f, n);
    }
    if (sum > bestSum) {
      bestSum = sum;
      best = t;
    }
  }
  return best;
}

class MixerOnJack : public ::testing::Test {
protected:
  // One server and one driver for the suite: the audio layer's JACK client
  // does not take a second server in the same process after this one.
  static void SetUpTestSuite() {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    if (!driver) return;
    server = std::make_unique<JackTestServer>(48000, 256, 4, 2);
    serverUp = server->up() && brevtest::openDriverOnJack(driver);
  }
  static void TearDownTestSuite() {
    // The driver stops while the server runs; the server goes before the
    // driver is released.
    if (driver) driver->doStop();
    server.reset();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
    manager = {};
  }
  void TearDown() override {
    window.reset();
    view = {};
    strips = {};
    for (const auto& p : {playerA, other})
      if (p) p->doStop(false);
    if (other) other->dispose();
    other = playerA = {};
    editor = {};
    if (project) {
      if (project->list) project->list->closeAudioFileEditor();
      project.reset();
    }
  }

  // The server, the driver on it, the project with the editor playing A
  // (500 Hz left, 700 Hz right) and the other file B (1000 Hz) on bus 0,
  // and the mixer's row in a shown window.
  bool start() {
    if (!serverUp) return false;
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
    bus = list->audioOutputManagerByIndex(0);
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    if (brevtest::RunCommand("sox -n -r 48000 -c 2 -b 24 " + a + " synth 120 sine 500 sine 700 gain -12") != 0 ||
        brevtest::RunCommand("sox -n -r 48000 -c 2 -b 24 " + b + " synth 120 sine 1000 gain -12") != 0)
      return fail("sox failed");
    editor = list->audioFileEditor();
    playerA = editor->loadAudioFileByURL(brevtest::fileURL(a), true);
    if (!playerA || !bus || (!driver->isRunning() && driver->doStart() != 0))
      return fail("the editor or the driver did not start");
    other = XAudioFilePlayer::initByAudioFile(playertest::openFile(b), 2, 0);
    if (!other) return fail("the second file did not open");
    other->setDocsListController(project->list);
    other->addAudioOutputManager(bus);
    other->setIsON(true);
    for (const auto& p : {playerA, other}) {
      p->setCycleON(true);
      p->doPlay(1);
    }
    window = std::make_unique<QWidget>();
    window->resize(1400, 900);
    strips = makeRef<XAudioMixerStripsViewController>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(strips->view(window.get()));
    window->show();
    strips->setDocsListController(project->list);
    brevtest::spinEvents(100);
    return true;
  }
  static bool fail(const char* why) {
    ADD_FAILURE() << why;
    return false;
  }
  XAudioMixerStereoStripViewController* editorStrip() const {
    auto placed = strips->placedStrips();
    return placed.empty() ? nullptr : placed.front()->stripViewController().get();
  }
  // Two seconds of our two outputs.
  Capture capture() {
    brevtest::spinEvents(150);
    const std::string wav = dir.file("capture-" + std::to_string(++captures) + ".wav");
    const std::string cmd =
        "timeout 30 jack_capture --daemon -d 2 -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
    std::atomic<bool> done{false};
    int status = -1;
    std::thread t([&] {
      status = std::system(cmd.c_str());
      done = true;
    });
    while (!done) brevtest::spinEvents(25);
    t.join();
    EXPECT_EQ(status, 0);
    return readStereo(wav);
  }
  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

  static inline Ref<XFrameworkManager> manager;
  static inline Ref<XAudioDriver> driver;
  static inline std::unique_ptr<JackTestServer> server;
  static inline bool serverUp = false;
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioFileEditor> editor;
  Ref<XAudioFilePlayer> playerA, other;
  std::unique_ptr<QWidget> window;
  Ref<XAudioMixerStripsViewController> strips;
  Ref<XAudioMixerViewController> view;
  brevtest::AlertScript alerts;
  int captures = 0;
};

TEST_F(MixerOnJack, SoloMuteAndMonoOnAStripChangeWhatOurOutputsCarry) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  XAudioMixerStereoStripViewController* s = editorStrip();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->audioGenerator().get(), static_cast<XAudioGenerator*>(playerA.get()));
  if (!playerA->undoManager()) playerA->setUndoManager(makeRef<UndoManager>());

  // A plays 500 Hz left and 700 Hz right, B 1000 Hz on both sides.
  Tones both = tones(capture(), {500, 700, 1000});
  ASSERT_GT(both.left[500], 0.05) << "the editor's file is heard";
  ASSERT_GT(both.left[1000], 0.05) << "the other file is heard";
  EXPECT_LT(both.right[500], both.right[700] * 0.1) << "A's left tone stays left";

  click(s->soloButton());
  EXPECT_TRUE(playerA->soloMode());
  Tones solo = tones(capture(), {500, 1000});
  EXPECT_GT(solo.left[500], 0.05) << "the soloed source plays on";
  EXPECT_LT(solo.left[1000], solo.left[500] * 1e-2) << "every other source is silent";

  ASSERT_TRUE(brevtest::spinUntil([&] { return playerA->undoManager()->canUndo(); })) << "solo registered its undo";
  playerA->undoManager()->undo();
  EXPECT_FALSE(playerA->soloMode());
  Tones undone = tones(capture(), {500, 1000});
  EXPECT_GT(undone.left[1000], undone.left[500] * 0.5) << "undo brings the other source back";
  EXPECT_LT(undone.left[1000], undone.left[500] * 2);

  click(s->muteButton());
  EXPECT_TRUE(playerA->muted());
  Tones muted = tones(capture(), {500, 1000});
  EXPECT_GT(muted.left[1000], 0.05);
  EXPECT_LT(muted.left[500], muted.left[1000] * 1e-2) << "mute silences its source";
  click(s->muteButton());

  click(s->monoButton());
  Tones mono = tones(capture(), {500, 700});
  EXPECT_GT(mono.right[500], mono.right[700] * 0.8) << "the left tone reaches the right";
  EXPECT_NEAR(mono.left[500], mono.right[500], mono.left[500] * 0.1) << "both sides equal";
  EXPECT_NEAR(mono.left[700], mono.right[700], mono.left[700] * 0.1);
}

TEST_F(MixerOnJack, PlayOnTheMixersTransportBarMovesTheMasterTransport) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  view = makeRef<XAudioMixerViewController>();
  QWidget* v = view->view();
  v->resize(1400, 900);
  v->show();
  view->setDocsListController(project->list);
  XAudioTransportUserGUI* bar = view->transportBar()->filePlayerGUI();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->audioGenerator().get(), static_cast<XAudioGenerator*>(list->audioMixer().get()));
  Ref<XMasterTransport> master = XMasterTransport::masterTransport();
  const uint64_t before = master->currentPosition();
  click(bar->outlets().playForwardButton);
  EXPECT_TRUE(brevtest::spinUntil([&] { return master->currentPosition() > before + 48000 / 4; }))
      << "the master transport plays";
  click(bar->outlets().stopButton);
  brevtest::spinEvents(100);
  const uint64_t stopped = master->currentPosition();
  brevtest::spinEvents(300);
  EXPECT_LT(master->currentPosition(), stopped + 2048) << "stop stops it";
}

TEST_F(MixerOnJack, ClosingARecorderStripThatHoldsATakeKeepsTheTake) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  Ref<XAudioDocsListItem> item = list->addDocItem(3);
  brevtest::spinEvents(XAudioMixerStripsViewController::kSlideMs + 100);
  auto* s = dynamic_cast<XAudioMixeInputRecorderStripViewController*>(
      strips->stripByAudioDocsListItem(item.get())->stripViewController().get());
  ASSERT_TRUE(s);
  XAudioRecorderGUI* rec = s->customViewController()->audioRecorderGUI();
  click(rec->recButton());
  auto recorder = refCast<XAudioInputRecorder>(item->audioGenerator());
  ASSERT_TRUE(recorder && recorder->onRecording());
  recorder->doPlay(1);
  brevtest::spinEvents(700);
  recorder->doStop(false);
  const size_t before = list->audioFileItems().size();
  // The strip's question first, then whatever the recorder asks: keep.
  QTimer::singleShot(50, [] {
    if (auto* box = dynamic_cast<XAlertBox*>(QApplication::activeModalWidget())) box->alertButtons()[0]->click();
  });
  alerts.answers = {kAlertFirstButtonReturn, kAlertFirstButtonReturn};
  click(s->closeButton());
  EXPECT_FALSE(list->itemByAudioGenerator(recorder.get())) << "the recorder left the project";
  EXPECT_EQ(list->audioFileItems().size(), before + 1) << "its take is a file of the project";
}

}  // namespace
