// The main road in one process on a JACK server's dummy backend, driven as a
// person drives it: the application launched with a sox WAV lists it in the
// documents pane; a double click on its row opens it in the editor (a tab
// and its waveform); Space plays it; jack_capture of our output holds the
// tone at its level and frequency (numpy's FFT).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/BREVApplication.h"
#include "app/BrevaneAppDelegate.h"
#include "app/XAppStartupServices.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "players/XAudioFilePlayer.h"
#include "project/ProjectTestSupport.h"
#include "project/gui/XAudioProjectMainWindow.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/controls/XTabControl.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"

namespace fs = std::filesystem;

namespace {

template <class Pred>
bool spinUntil(Pred pred, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QTest::qWait(20);
  return pred();
}

// The row of the documents pane showing the text, or an invalid index.
QModelIndex rowShowing(const QAbstractItemView& pane, const QString& text, const QModelIndex& parent = {}) {
  const QAbstractItemModel* model = pane.model();
  for (int r = 0; model && r < model->rowCount(parent); ++r) {
    const QModelIndex row = model->index(r, 0, parent);
    if (row.data(Qt::DisplayRole).toString() == text) return row;
    if (QModelIndex inner = rowShowing(pane, text, row); inner.isValid()) return inner;
  }
  return {};
}

XTabControl* fileTabs(QWidget& window) {
  for (QWidget* w : window.findChildren<QWidget*>())
    if (auto* tabs = dynamic_cast<XTabControl*>(w);
        tabs && dynamic_cast<XAudioFileEditorMainViewManager*>(tabs->dataSource()))
      return tabs;
  return nullptr;
}

QStringList tabTitles(XTabControl& tabs) {
  QStringList titles;
  XTabDataSource* source = tabs.dataSource();
  for (int64_t i = 0; i < source->tabControlNumberOfTabs(&tabs); ++i)
    titles << source->tabControlTitleForItem(&tabs, i);
  return titles;
}

// Peak frequency and RMS level (dBFS) of the capture's first channel, over
// its middle second, as numpy computes them.
bool analyse(const fs::path& wav, double* hz, double* dbfs) {
  const std::string script =
      "import sys, numpy as np\n"
      "from scipy.io import wavfile\n"
      "rate, x = wavfile.read(sys.argv[1])\n"
      "x = x[:, 0] if x.ndim > 1 else x\n"
      "x = x.astype(np.float64) / (32768.0 if x.dtype == np.int16 else 2147483648.0 if x.dtype == np.int32 else 1.0)\n"
      "mid = x[len(x) // 2 - rate // 2: len(x) // 2 + rate // 2]\n"
      "mags = np.abs(np.fft.rfft(mid * np.hanning(len(mid))))\n"
      "print('%.3f %.3f' % (np.argmax(mags) * rate / len(mid), 20 * np.log10(np.sqrt(np.mean(mid ** 2)) + 1e-12)))\n";
  const fs::path py = wav.parent_path() / "analyse.py";
  std::ofstream(py) << script;
  std::string out;
  const int status = brevtest::RunCommand("/usr/bin/python3 '" + py.string() + "' '" + wav.string() + "'", &out);
  // The last line holds the figures; warnings may come before it.
  const size_t last = out.find_last_of('\n', out.size() > 1 ? out.size() - 2 : 0);
  std::istringstream figures(last == std::string::npos ? out : out.substr(last + 1));
  if (status == 0 && figures >> *hz >> *dbfs) return true;
  ADD_FAILURE() << "numpy: " << out;
  return false;
}

}  // namespace

TEST(MainRoadOnJack, AHandedOverWavOpensOnADoubleClickAndSpacePlaysItsTone) {
  brevtest::TempDir dir;
  // A home of its own: settings, support folders and the relaunch record.
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  for (const char* v : {"BREV_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(v);
  setenv("JACK_NO_START_SERVER", "1", 1);
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  const fs::path wav = dir.path() / "tone.wav";
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 16 '" + wav.string() + "' synth 12 sine 1000 gain -6"), 0);

  static int argc = 1;
  static char name[] = "brev_app_main_road_jack_tests";
  static char* argv[] = {name, nullptr};
  BREVApplication app(argc, argv);
  BrevaneAppDelegate::initializeClass();
  XAppStartupServices services;
  XFrameworkManagerServices::install(&services);
  brevtest::ScriptedPanels panels;
  BrevaneAppDelegate delegate;
  app.setDelegate(&delegate);
  ASSERT_TRUE(app.launch({QString::fromStdString(wav.string())}));

  // The project window holds the menu and lists the file.
  ASSERT_TRUE(spinUntil([&] { return dynamic_cast<XAudioProjectMainWindow*>(app.mainMenuHost()); }));
  QMainWindow* window = app.mainMenuHost();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  ASSERT_TRUE(driver && driver->outputAudioDevice());
  EXPECT_EQ(driver->outputAudioDevice()->deviceUID().rfind("JACK:", 0), 0u) << driver->outputAudioDevice()->deviceUID();
  auto* pane = window->findChild<QAbstractItemView*>("documentsTable");
  ASSERT_TRUE(pane);
  ASSERT_TRUE(spinUntil([&] { return rowShowing(*pane, "tone").isValid(); }));

  // A double click on the row opens it in the editor: its tab and waveform.
  const QModelIndex row = rowShowing(*pane, "tone");
  pane->scrollTo(row);
  const QPoint at = pane->visualRect(row).center();
  QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, at);
  XTabControl* tabs = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (tabs = fileTabs(*window)) && tabTitles(*tabs).join(",").contains("tone"); }))
      << (tabs ? tabTitles(*tabs).join(",").toStdString() : std::string("no tabs"));
  auto* manager = dynamic_cast<XAudioFileEditorMainViewManager*>(tabs->dataSource());
  XAudioFileEditorMainViewController* editor = manager->currentAudioFileEditorMainViewController();
  ASSERT_TRUE(editor && editor->bottomViewController());
  Ref<XAudioFilePlayer> player = editor->audioFilePlayer();
  ASSERT_TRUE(player && player->hasAudioFile());
  QWidget* waveform = editor->bottomViewController()->view();
  ASSERT_TRUE(spinUntil([&] { return waveform->isVisible() && waveform->width() > 100 && waveform->height() > 50; }));
  // The pane draws once the file's overview is read: wait for the trace.
  int traced = 0, width = 0;
  auto trace = [&] {
    const QImage drawn = waveform->grab().toImage();
    traced = 0;
    width = drawn.width();
    for (int x = 0; x < drawn.width(); x += 4)
      for (int y = 0; y < drawn.height(); ++y) traced += drawn.pixel(x, y) != drawn.pixel(0, 0) ? 1 : 0;
    return traced > width / 4;
  };
  EXPECT_TRUE(spinUntil(trace)) << "the waveform pane draws the file (" << traced << " traced)";

  // Space in the project window plays it.
  window->activateWindow();
  ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == window; }, 5000));
  QTest::keyClick(window, Qt::Key_Space);
  ASSERT_TRUE(spinUntil([&] { return player->currentPlayingState() == kXAudioTransportUserPlaying; }, 5000));

  const fs::path capture = dir.path() / "capture.wav";
  const std::string cmd = "timeout 30 jack_capture --daemon -d 3 -f wav -p brevane:out_0 -p brevane:out_1 '" +
                          capture.string() + "' >/dev/null 2>&1";
  std::atomic<bool> done{false};
  int status = -1;
  std::thread t([&] {
    status = std::system(cmd.c_str());
    done = true;
  });
  spinUntil([&] { return done.load(); }, 40000);
  t.join();
  ASSERT_EQ(status, 0);
  double hz = 0, dbfs = -200;
  ASSERT_TRUE(analyse(capture, &hz, &dbfs));
  RecordProperty("capture", std::to_string(hz) + " Hz, " + std::to_string(dbfs) + " dBFS");
  EXPECT_NEAR(hz, 1000.0, 2.0);
  // A sine peaking at -6 dBFS has an RMS level of -9.03 dBFS.
  EXPECT_NEAR(dbfs, -9.03, 1.0);

  // Space again stops it; the quit asks about the edited project: Don't Save.
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_TRUE(spinUntil([&] { return player->currentPlayingState() != kXAudioTransportUserPlaying; }, 5000));
  panels.saveAnswers.push_back(DocumentPanels::SaveChangesAnswer::dontSave);
  EXPECT_TRUE(app.terminate());
  app.setDelegate(nullptr);
  XFrameworkManagerServices::install(nullptr);
}
