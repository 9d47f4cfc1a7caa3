// The batch windows as a person sees them: the run's progress window with
// the file in work, the run's bar and Cancel pressed during the second file;
// the preview window with the preview's waveform and transport.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "BatchTestSupport.h"
#include "batch/gui/XBatchProcessorPreviewWindow.h"
#include "batch/gui/XBatchProcessorProgressDLG.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

using batchtest::BatchTest;

// Runs the batch on short WAV files and watches its windows from outside. In the first test
// processFiles blocks, so a timer firing while the run handles events finds the dialog by its
// object name, records what it shows and presses Cancel; the records are checked once the call has
// returned. The second test previews the same file twice and expects one window to take over each
// new player. Both windows come from static factories that have to be cleared afterwards. The
// lookup here gives null while no progress dialog is visible, which the last check uses to see
// that it was hidden.
QDialog* shownBatchProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "XBatchProcessorProgressDLG" && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// SetUp calls this first because Qt needs its application object before any widget is made.
QApplication& app() { return brevtest::testApplication("brev_batch_gui_tests"); }

struct BatchProgressWindowTest : BatchTest {
  void SetUp() override {
    app();
    BatchTest::SetUp();
    XBatchProcessorProgressDLG::install();
  }
  void TearDown() override {
    XBatchProcessorProgressWindow::setFactory({});
    BatchTest::TearDown();
  }
};

}  // namespace

TEST_F(BatchProgressWindowTest, CancelDuringTheSecondFileStopsTheRun) {
  for (const char* n : {"A", "B", "C", "D", "E"}) {
    addFile(std::string(n) + ".wav", 0.3);
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file(std::string(n) + ".wav")).get()));
  }
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  const std::string out = dir.file("out");
  fs::create_directories(out);

  // A person watching the window: when it names the second file, they look
  // at it and press Cancel.
  QStringList seenFiles;
  // pressed is also a latch: once it is set, later ticks return early, so the recorded values stay
  // those of the moment of the click.
  bool pressed = false, modal = false, cancelEnabled = false;
  int totalWhenPressed = -1;
  QTimer watcher;
  // With an interval of 0 the timer fires whenever the event loop is otherwise idle, so a short
  // file is less likely to slip past unseen.
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QDialog* d = shownBatchProgress();
    if (!d || pressed) return;
    const QString file = d->findChild<QLabel*>("currentFile")->text();
    // The label is polled many times per file, and only a changed text is added.
    if (!file.isEmpty() && (seenFiles.isEmpty() || seenFiles.back() != file)) seenFiles << file;
    // The text starts with a three-digit running number, as in "001 - A", so this picks the second
    // file whatever its name.
    if (!file.startsWith("002")) return;
    modal = d->windowModality() == Qt::ApplicationModal;
    auto* cancel = d->findChild<QPushButton*>("cancelButton");
    cancelEnabled = cancel->isVisible() && cancel->isEnabled();
    totalWhenPressed = d->findChild<QProgressBar*>("totalProgressBar")->value();
    d->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/batch-progress.png");
    // Set before the click, so that a tick arriving while the click is handled cannot press again.
    pressed = true;
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  watcher.start();
  const auto written = batch->processFiles(brevtest::fileURL(out).get(), nullptr, 1);
  watcher.stop();

  ASSERT_TRUE(pressed) << "the window named the second file";
  EXPECT_TRUE(modal);
  EXPECT_TRUE(cancelEnabled);
  // One file of five moves the bar by 200, so the full run corresponds to 1000.
  EXPECT_EQ(totalWhenPressed, 200) << "one file of five done";
  EXPECT_EQ(seenFiles.front(), "001 - A");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(fs::path(written[0]->path()).filename(), "001 A.wav");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file();
  // Counted on disk apart from the returned list: B was in work when Cancel came, and no partial
  // file of it may remain beside A's.
  EXPECT_EQ(files, 1u);
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, "Operation aborted.");
  EXPECT_EQ(shownBatchProgress(), nullptr) << "hidden at the end";
}

TEST_F(BatchProgressWindowTest, ThePreviewWindowShowsThePreviewAndFollowsViewSwitches) {
  XBatchProcessorPreviewWindow::install();
  addFile("Kick.wav", 1.0);
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Kick.wav")).get()));
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  batch->previewProcessing(0);
  auto* window = dynamic_cast<XBatchProcessorPreviewWindow*>(batch->previewFilePlayerWindow().get());
  ASSERT_TRUE(window);
  ASSERT_TRUE(batch->previewFilePlayer());
  EXPECT_TRUE(window->window()->isVisible());
  EXPECT_EQ(window->audioFilePlayer(), batch->previewFilePlayer().get());
  // The transport user is compared as an XAudioGenerator, so the player is cast to that base
  // first.
  EXPECT_EQ(window->audioFileEditorWaveformView()->audioTransportUser().get(),
            static_cast<XAudioGenerator*>(batch->previewFilePlayer().get()));
  // A second preview: the same window, the new player.
  batch->previewProcessing(0);
  EXPECT_EQ(dynamic_cast<XBatchProcessorPreviewWindow*>(batch->previewFilePlayerWindow().get()), window);
  EXPECT_EQ(window->audioFilePlayer(), batch->previewFilePlayer().get());
  QApplication::processEvents();
  window->window()->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/batch-preview.png");

  // The preview window takes part in the same hide and restore calls as the plug-in windows.
  batch->hideAllPlugInEditorWindows(true);
  EXPECT_FALSE(window->window()->isVisible());
  batch->restoreAllPlugInEditorWindowsState();
  EXPECT_TRUE(window->window()->isVisible());
  batch->showHidePreviewFilePlayerWindow(false);
  // The preview factory is static too, and TearDown clears only the progress window's, so this
  // test clears its own.
  XBatchProcessorPreviewWindowHost::setFactory({});
}
