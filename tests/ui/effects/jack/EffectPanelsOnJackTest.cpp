// The effect panels against real levels on a JACK dummy server: a player's
// insert chain holds the effect whose editor window is open, the strip is
// fed by the time poller, and the files are sox's. The held texts hold the
// peak sox reports, the clip LEDs light for runs of three full-scale samples
// and more, silence shows "-INF", an unchanged tick repaints nothing; one
// inverted channel cancels the other in jack_capture's recording; the send's
// routing menus offer one item per playback port jack_lsp prints and route
// the send to the port chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioOutputManagerGUI.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/controls/XMeterView.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

namespace {

using paneltest::app;
using paneltest::child;
using paneltest::keepScreenshot;

int sox(const std::string& args) { return brevtest::RunCommand("sox " + args + " 2>/dev/null"); }

double soxPeak(const std::string& path) {
  std::string stats;
  if (brevtest::RunCommand("sox " + path + " -n stats 2>&1", &stats) != 0) return 0;
  std::istringstream lines(stats);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Pk lev dB", 0) == 0) return std::stod(line.substr(9));
  return 0;
}

std::vector<std::vector<float>> readChannels(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<std::vector<float>> ch;
  if (!f) return ch;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  ch.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c) ch[size_t(c)][size_t(i)] = inter[size_t(i * info.channels + c)];
  return ch;
}

double rms(const std::vector<float>& x, size_t from, size_t n) {
  double s = 0;
  for (size_t i = from; i < from + n; ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / double(n));
}

// Counts the paint events of every widget below a root.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
  }
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Records our output ports with jack_capture while the loop turns.
bool capture(const std::vector<std::string>& ports, double seconds, const std::string& wav) {
  std::string cmd = "timeout 30 jack_capture --daemon -d " + std::to_string(seconds) + " -f wav";
  for (const std::string& p : ports) cmd += " -p " + p;
  cmd += " '" + wav + "' >/dev/null 2>&1";
  std::atomic<bool> done{false};
  int status = -1;
  std::thread t([&] {
    status = std::system(cmd.c_str());
    done = true;
  });
  for (int i = 0; i < 1600 && !done; ++i) brevtest::spinEvents(25);
  t.join();
  return status == 0;
}

class PanelsOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XAudioEffectEditorWindow::install();
    XBREVEffectEditorViews::install();
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
    keep = XAudioGenerator::keepValueOnPeak();
  }
  void TearDown() override {
    XAudioGenerator::setKeepValueOnPeak(keep);
    // The driver stops while the server runs; the server then goes before
    // the driver is released, as the audio layer's JACK client expects.
    if (driver) driver->doStop();
    server.reset();
    for (auto& p : players) p->dispose();
    players.clear();
    if (bus) bus->dispose();
    bus = {};
    XAudioEffectViewRegistry::unregisterAll();
    XAudioEffectWindowController::setFactory({});
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // A server with that many playback ports; false when jackd cannot start here.
  bool startServer(int playbackPorts = 0) {
    server = std::make_unique<JackTestServer>(48000, 256, 0, playbackPorts);
    return server->up();
  }
  bool startDriver() {
    if (!brevtest::openDriverOnJack(driver)) return false;
    bus = makeRef<XAudioOutputManager>(2, 8, 0);
    return bus->signInAudioDriver() == 0 && driver->doStart() == 0;
  }
  // A player of the file on the test's bus, with effect `id` in its first
  // slot and that slot's editor window open.
  QWidget* play(const std::string& path, int32_t id) {
    Ref<XAudioFilePlayer> p =
        XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get()), 2, 8);
    if (!p) return nullptr;
    players.push_back(p);
    p->setCycleON(false);
    p->addAudioOutputManager(bus);
    p->setIsON(true);
    slot = p->audioSendsManager()->slot(0);
    if (slot->loadInternalEfx(id, true) != 0) return nullptr;
    auto* w = dynamic_cast<XAudioEffectEditorWindow*>(slot->audioEffectWindowController());
    if (w) (void)QTest::qWaitForWindowExposed(w, 500);
    return w;
  }
  // Plays the last player to its end, calling `tick` between turns of the loop.
  void playToEnd(const std::function<void()>& tick = {}) {
    XAudioFilePlayer& p = *players.back();
    p.doPlay(1);
    for (int i = 0; i < 600 && p.isPlaying(); ++i) {
      brevtest::spinEvents(20);
      if (tick) tick();
    }
    // A few ticks more read what the last buffers left.
    brevtest::spinEvents(300);
  }

  // Plays the last player while jack_capture records two of our ports; the
  // middle second of each channel, empty when the capture failed.
  std::vector<std::vector<float>> playAndCapture(const std::string& portA, const std::string& portB) {
    players.back()->doPlay(1);
    brevtest::spinEvents(300);
    const std::string wav = dir.file("capture-" + portA.substr(portA.find(':') + 1) + ".wav");
    const bool ok = capture({portA, portB}, 2, wav);
    players.back()->doStop(false);
    std::vector<std::vector<float>> ch = ok ? readChannels(wav) : std::vector<std::vector<float>>{};
    if (ch.size() != 2 || ch[0].size() < 48000) return {};
    const size_t from = ch[0].size() / 2 - 24000;
    for (auto& c : ch) c = std::vector<float>(c.begin() + long(from), c.begin() + long(from) + 48000);
    return ch;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioOutputManager> bus;
  std::vector<Ref<XAudioFilePlayer>> players;
  Ref<XAudioEffectControl> slot;
  std::unique_ptr<JackTestServer> server;
  bool keep = true;
};

}  // namespace

TEST_F(PanelsOnJack, TheGainersMetersHoldSoxsPeakLightForThreeFullScaleSamplesAndShowSilence) {
  if (!startServer()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(startDriver());

  // A sine at -6 dBFS, then silence: with keep-on-peak the texts keep the peak.
  const std::string sine = dir.file("sine.wav");
  ASSERT_EQ(sox("-n -r 48000 -c 2 -e float -b 32 " + sine + " synth 1.5 sine 1000 gain -6 pad 0 1.5"), 0);
  const double peak = soxPeak(sine);
  ASSERT_LT(peak, -5.5);
  XAudioGenerator::setKeepValueOnPeak(true);
  QWidget* w = play(sine, 4);
  ASSERT_TRUE(w);
  auto* max = child<QLabel>(w, "meterMaxValue");
  auto* left = child<QLabel>(w, "meterValueL");
  auto* right = child<QLabel>(w, "meterValueR");
  auto* ledL = child<QPushButton>(w, "peakLedL");
  auto* ledR = child<QPushButton>(w, "peakLedR");
  ASSERT_TRUE(max && left && right && ledL && ledR);
  EXPECT_EQ(max->text(), "-INF") << "before anything played";
  playToEnd();
  keepScreenshot(w, "gainer-after-sine");
  for (QLabel* t : {max, left, right}) EXPECT_NEAR(t->text().toDouble(), peak, 0.1) << t->objectName().toStdString();
  EXPECT_FALSE(ledL->isChecked());
  EXPECT_FALSE(ledR->isChecked());
  // Keep-on-peak: the ticks of the silence leave the held peak.
  brevtest::spinEvents(1200);
  EXPECT_NEAR(max->text().toDouble(), peak, 0.1);

  // A tick with unchanged levels repaints nothing: once the meters have
  // fallen to the bottom (each tick reports 0.8 of a higher last reading).
  {
    auto settled = [w] {
      for (const char* name : {"meterL", "meterR", "rmsMeterL", "rmsMeterR"})
        if (child<XMeterView>(w, name)->dBValue() > -128.0) return false;
      return true;
    };
    for (int i = 0; i < 100 && !settled(); ++i) brevtest::spinEvents(100);
    ASSERT_TRUE(settled());
    EXPECT_NEAR(max->text().toDouble(), peak, 0.1) << "still held";
    PaintCounter counter(w);
    brevtest::spinEvents(500);
    EXPECT_EQ(counter.paints, 0);
  }

  // Without keep-on-peak the held peak falls back to the level a second
  // after it was set, and the silence shows "-INF".
  XAudioGenerator::setKeepValueOnPeak(false);
  QWidget* w2 = play(sine, 4);
  ASSERT_TRUE(w2);
  auto* max2 = child<QLabel>(w2, "meterMaxValue");
  bool sawPeak = false;
  playToEnd([&] { sawPeak = sawPeak || std::fabs(max2->text().toDouble() - peak) < 0.1; });
  EXPECT_TRUE(sawPeak);
  EXPECT_NE(max2->text(), "-INF") << "the text follows the falling level";
  for (int i = 0; i < 100 && max2->text() != "-INF"; ++i) brevtest::spinEvents(100);
  EXPECT_EQ(max2->text(), "-INF");
  EXPECT_EQ(child<QLabel>(w2, "meterValueL")->text(), "-INF");

  // Full-scale clicks of one to four samples: the LEDs light for three and more.
  XAudioGenerator::setKeepValueOnPeak(true);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(testing::Message() << n << " full-scale samples");
    const std::string click = dir.file("click" + std::to_string(n) + ".wav");
    ASSERT_EQ(sox("-n -r 48000 -c 2 -e float -b 32 " + click + " synth " + std::to_string(n) +
                  "s square 1 vol 2 pad 0.3 0.5"),
              0);
    QWidget* wc = play(click, 4);
    ASSERT_TRUE(wc);
    playToEnd();
    if (n == 3) keepScreenshot(wc, "gainer-after-three-full-scale-samples");
    EXPECT_EQ(child<QPushButton>(wc, "peakLedL")->isChecked(), n >= 3);
    EXPECT_EQ(child<QPushButton>(wc, "peakLedR")->isChecked(), n >= 3);
    EXPECT_EQ(child<QLabel>(wc, "meterMaxValue")->text(), "0.00");
    // A click on a lit LED puts it out.
    if (n >= 3) {
      QTest::mouseClick(child<QPushButton>(wc, "peakLedL"), Qt::LeftButton);
      EXPECT_TRUE(brevtest::spinUntil([&] { return !child<QPushButton>(wc, "peakLedL")->isChecked(); }));
      EXPECT_TRUE(child<QPushButton>(wc, "peakLedR")->isChecked());
    }
  }

  // Without keep-on-peak a lit LED goes dark, but not within a second.
  XAudioGenerator::setKeepValueOnPeak(false);
  const std::string click = dir.file("click4.wav");
  QWidget* wc = play(click, 4);
  ASSERT_TRUE(wc);
  auto* led = child<QPushButton>(wc, "peakLedL");
  using Clock = std::chrono::steady_clock;
  Clock::time_point litAt{}, darkAt{};
  auto watch = [&] {
    if (led->isChecked() && litAt == Clock::time_point{}) litAt = Clock::now();
    if (!led->isChecked() && litAt != Clock::time_point{} && darkAt == Clock::time_point{}) darkAt = Clock::now();
  };
  playToEnd(watch);
  for (int i = 0; i < 100 && darkAt == Clock::time_point{}; ++i) {
    brevtest::spinEvents(20);
    watch();
  }
  ASSERT_NE(litAt, Clock::time_point{}) << "the LED lit";
  ASSERT_NE(darkAt, Clock::time_point{}) << "the LED went dark";
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(darkAt - litAt).count(), 900);
}

TEST_F(PanelsOnJack, OneInvertedChannelCancelsTheOtherInTheCapture) {
  if (!startServer()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(startDriver());
  const std::string sine = dir.file("sine.wav");
  ASSERT_EQ(sox("-n -r 48000 -c 2 -e float -b 32 " + sine + " synth 8 sine 440 gain -6"), 0);
  QWidget* w = play(sine, 4);
  ASSERT_TRUE(w);
  QTest::mouseClick(child<XToggleButton>(w, "invertPhaseR"), Qt::LeftButton);
  EXPECT_TRUE(slot->audioEffect()->channelPhaseInverted(1));
  const auto ch = playAndCapture("brevane:out_0", "brevane:out_1");
  ASSERT_EQ(ch.size(), 2u) << "jack_capture recorded both channels";
  const size_t n = 48000, from = 0;
  const double each = rms(ch[0], from, n);
  EXPECT_NEAR(20 * std::log10(each), -6.0 - 3.01, 0.3) << "the sine plays";
  std::vector<float> sum(ch[0].size());
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = ch[0][i] + ch[1][i];
  EXPECT_LT(rms(sum, from, n), each * 1e-3) << "the inverted channel cancels the other";
}

TEST_F(PanelsOnJack, TheSendsMenusListThePlaybackPortsAndRouteTheSendThere) {
  if (!startServer(4)) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(startDriver());
  std::string lsp;
  ASSERT_EQ(brevtest::RunCommand("jack_lsp", &lsp), 0);
  std::vector<std::string> playback;
  {
    std::istringstream lines(lsp);
    for (std::string line; std::getline(lines, line);)
      if (line.find(":playback_") != std::string::npos) playback.push_back(line);
  }
  ASSERT_EQ(playback.size(), 4u);

  const std::string sine = dir.file("sine.wav");
  ASSERT_EQ(sox("-n -r 48000 -c 2 -e float -b 32 " + sine + " synth 8 sine 1000 gain -6"), 0);
  QWidget* w = play(sine, 12);
  ASSERT_TRUE(w);
  auto sr = refCast<XBREVEffectStereoIOSendReturn>(slot->audioEffect());
  ASSERT_TRUE(sr);
  auto* leftMenu = child<QComboBox>(w, "leftMenu");
  auto* rightMenu = child<QComboBox>(w, "rightMenu");
  ASSERT_TRUE(leftMenu && rightMenu);
  // One item per playback port, in the server's order, named after the port
  // each of our outputs feeds.
  const std::vector<std::string> names = driver->outputChannelsList();
  ASSERT_EQ(names, playback);
  for (QComboBox* menu : {leftMenu, rightMenu}) {
    ASSERT_EQ(menu->count(), 2 + int(playback.size()));
    EXPECT_EQ(menu->itemText(0), "None");
    EXPECT_EQ(menu->itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(menu->itemText(int(i) + 2).toStdString(), names[i]);
  }
  // The send on the third port alone, chosen as a person would.
  auto choose = [](QComboBox* menu, int index) {
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Home);
    while (menu->currentIndex() < index) QTest::keyClick(menu, Qt::Key_Down);
  };
  choose(leftMenu, 4);
  choose(rightMenu, 0);
  EXPECT_EQ(sr->audioOutputManager()->outputRedirection(0), 2);
  EXPECT_EQ(sr->audioOutputManager()->outputRedirection(1), -1);
  EXPECT_EQ(child<QLabel>(w, "leftName")->text().toStdString(), names[2]);
  // Device channel 2 is our third output port, wired to the third playback port.
  std::string wiring;
  ASSERT_EQ(brevtest::RunCommand("jack_lsp -c brevane:out_2", &wiring), 0);
  EXPECT_NE(wiring.find(playback[2]), std::string::npos) << wiring;
  EXPECT_EQ(child<QLabel>(w, "rightName")->text(), "None");

  const auto ch = playAndCapture("brevane:out_2", "brevane:out_3");
  ASSERT_EQ(ch.size(), 2u) << "jack_capture recorded both ports";
  const size_t n = 48000, from = 0;
  EXPECT_NEAR(20 * std::log10(rms(ch[0], from, n)), -6.0 - 3.01, 0.3) << "the send plays on the third port";
  EXPECT_LT(rms(ch[1], from, n), 1e-4) << "nothing on the fourth";

  // Another bus on the same device: the view shows that bus's channels.
  auto other = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(other->signInAudioDriver(), 0);
  ASSERT_EQ(other->redirectOutputTo(0, 3), 0);
  ASSERT_EQ(other->redirectOutputTo(1, 1), 0);
  QWidget host;
  auto view = makeRef<XAudioOutputManagerGUI>();
  view->buildControls(&host);
  view->setAudioGenerator(Ref<XAudioGenerator>(sr->audioOutputManager()));
  EXPECT_EQ(view->leftMenu()->currentIndex(), 4);
  EXPECT_EQ(view->rightMenu()->currentIndex(), 0);
  view->setAudioGenerator(Ref<XAudioGenerator>(other));
  EXPECT_EQ(view->leftMenu()->currentIndex(), 5);
  EXPECT_EQ(view->rightMenu()->currentIndex(), 3);
  EXPECT_EQ(view->leftName()->text().toStdString(), names[3]);
  // An object that is no bus is refused; the bus stays.
  view->setAudioGenerator(Ref<XAudioGenerator>(sr));
  EXPECT_EQ(view->audioOutputManager().get(), other.get());

  // The driver switches device: the menus list the new device's channels.
  Ref<XAudioDevice> null;
  for (const auto& d : driver->audioDeviceList())
    if (d->audioObjectID() == kAudioNullDeviceID) null = d;
  ASSERT_TRUE(null);
  ASSERT_EQ(driver->switchToDevice(null->audioObjectID(), null->audioObjectID(), 0.0, true), 0);
  brevtest::spinEvents(200);
  const std::vector<std::string> nullNames = driver->outputChannelsList();
  ASSERT_FALSE(nullNames.empty());
  ASSERT_NE(nullNames.size(), names.size()) << "the null device has other channels";
  for (QComboBox* menu : {leftMenu, view->leftMenu()}) {
    ASSERT_EQ(menu->count(), 2 + int(nullNames.size()));
    for (size_t i = 0; i < nullNames.size(); ++i) EXPECT_EQ(menu->itemText(int(i) + 2).toStdString(), nullNames[i]);
    EXPECT_GE(menu->currentIndex(), 0) << "the reset assignment is shown";
  }
  EXPECT_EQ(view->leftMenu()->currentIndex(), other->outputRedirection(0) < 0 ? 0 : other->outputRedirection(0) + 2);
  other->dispose();
}

TEST_F(PanelsOnJack, TheRoutingMenusNameEachOutputAfterThePortsItIsConnectedTo) {
  if (!startServer()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(startDriver());
  auto menuItems = [&](const char* screenshot = nullptr) {
    QWidget host;
    auto view = makeRef<XAudioOutputManagerGUI>();
    view->buildControls(&host);
    view->setAudioGenerator(Ref<XAudioGenerator>(bus));
    if (screenshot) {
      host.show();
      view->leftMenu()->showPopup();
      brevtest::spinEvents(100);
      keepScreenshot(view->leftMenu()->view()->window(), screenshot);
      view->leftMenu()->hidePopup();
    }
    std::vector<std::string> items;
    for (int i = 2; i < view->leftMenu()->count(); ++i) items.push_back(view->leftMenu()->itemText(i).toStdString());
    EXPECT_EQ(view->rightMenu()->count(), view->leftMenu()->count());
    return items;
  };
  EXPECT_EQ(menuItems(), (std::vector<std::string>{"system:playback_1", "system:playback_2"}));

  // Another client's input port: our first output moved there, as a person
  // would rewire it in a patchbay.
  const pid_t peer = fork();
  if (peer == 0) {
    setpgid(0, 0);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("jack_iodelay", "jack_iodelay", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(peer, 0);
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stop{peer};
  bool up = false;
  for (int i = 0; i < 50 && !up; ++i) {
    std::string lsp;
    up = brevtest::RunCommand("jack_lsp", &lsp) == 0 && lsp.find("jack_delay:in") != std::string::npos;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(up) << "jack_iodelay did not come up";
  ASSERT_EQ(brevtest::RunCommand("jack_disconnect brevane:out_0 system:playback_1"), 0);
  ASSERT_EQ(brevtest::RunCommand("jack_connect brevane:out_0 jack_delay:in"), 0);
  EXPECT_EQ(menuItems("routing-menu-rewired"), (std::vector<std::string>{"jack_delay:in", "system:playback_2"}));

  // An output connected nowhere has no name: the menus fall back to the
  // numbered names of the device's stereo stream.
  ASSERT_EQ(brevtest::RunCommand("jack_disconnect brevane:out_1 system:playback_2"), 0);
  EXPECT_EQ(menuItems(), (std::vector<std::string>{"Output-L", "Output-R"}));
}
