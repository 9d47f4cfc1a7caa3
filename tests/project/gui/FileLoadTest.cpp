// A long file opened from the documents pane of the project window, as a
// person double-clicks it, on the null device: the window keeps answering
// while the copy is made (and, for a compressed file, while it decodes), the
// copy holds the source's samples (sox reads both), its overview is the one a
// rebuild from the copy gives, and Cancel in the progress window leaves the
// project as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sndfile.h>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectWindows.h"
#include "support/DamagedEncodedFiles.h"
#include "support/TempDir.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/XProgressDLG.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// A 10 ms timer of the window's thread and the longest wait between two of
// its ticks, less the time the thread stood runnable waiting for a CPU (the
// machine's load, not the program's stall: /proc/thread-self/schedstat).
class WindowTicker {
public:
  WindowTicker() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.elapsed(), waited = runnableWaitMs();
      longest = std::max(longest, (now - last) - (waited - lastWaited));
      last = now;
      lastWaited = waited;
      ++ticks;
    });
  }
  void start() {
    clock.start();
    lastWaited = runnableWaitMs();
    timer.start();
  }
  void stop() { timer.stop(); }
  // How late the longest tick came, in ms.
  qint64 lateness() const { return longest - 10; }

  QTimer timer;
  int ticks = 0;

private:
  static qint64 runnableWaitMs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    unsigned long long onCpu = 0, waiting = 0;
    if (!(stat >> onCpu >> waiting)) return 0;
    return qint64(waiting / 1000000);
  }
  QElapsedTimer clock;
  qint64 last = 0, lastWaited = 0, longest = 0;
};

// The project package's files and the scratch overviews' when made;
// expectUnchanged() fails where either holds anything new.
class ProjectFiles {
public:
  explicit ProjectFiles(const std::string& package)
      : package_(package),
        scratch_(XAudioFileMasterFactory::tempOverviewFolderURL()->path()),
        packageBefore_(brevtest::snapshot(package_)),
        scratchBefore_(brevtest::snapshot(scratch_)) {}
  void expectUnchanged() const {
    EXPECT_EQ(brevtest::describe(brevtest::snapshot(package_)), brevtest::describe(packageBefore_));
    EXPECT_EQ(brevtest::describe(brevtest::snapshot(scratch_)), brevtest::describe(scratchBefore_));
  }

private:
  std::string package_, scratch_;
  brevtest::TreeSnapshot packageBefore_, scratchBefore_;
};

class FileLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "brev_project_window_tests", *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    XAudioProjectWindows::install();
    XProgressDLG::installAsDefaultWindow();
    previousProgress = XProgress::setDefaultProgress(makeRef<XProgress>());
    previousSettings = XFrameworkManager::defaultXFrameworkManager();
    settings = makeRef<XFrameworkManager>(2);
    settings->setRestoreProjectWindowSize(true);
    XFrameworkManager::setDefaultXFrameworkManager(settings);
    project = XAudioProjectDocument::init();
    project->setDocsListController(makeRef<XAudioDocsListController>());
    ASSERT_TRUE(project->writeUntitledPackage(CfURL::fromFilePath(package, true).get()));
    project->makeWindowControllers();
    auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(project->audioProjectMainWindowController().get());
    ASSERT_TRUE(wc);
    wc->window()->resize(1600, 900);
    project->showWindows();
    project->switchProjectMainView(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wc->window(), 2000));
    list = project->docsListController();
    outline = dynamic_cast<XOutlineViewControllerOutlineView*>(list->outlineTable());
    ASSERT_TRUE(outline);
    NotificationCenter::defaultCenter().addObserver(this, "kXAudioDocsListControllerLoadOnAudioEditor", nullptr,
                                                    [this](const Notification&) { ++loads; });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserversOf(this);
    XProgress::setDefaultProgress(previousProgress);
    XFrameworkManager::setDefaultXFrameworkManager(previousSettings);
    if (project) project->close();
    project = {};
  }

  // Twenty minutes of stereo 16-bit noise at 44.1 kHz.
  static void makeWav(const std::string& path) {
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + path + " synth 1200 whitenoise vol 0.5"), 0);
  }

  // The file listed, then double-clicked in the documents pane; answers
  // once the double-click is handled (the load done, the tab not yet painted).
  Ref<XAudioDocsListAudioFileItem> doubleClickNewItem() { return doubleClickNewItem(wav); }
  Ref<XAudioDocsListAudioFileItem> doubleClickNewItem(const std::string& path) {
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
    if (!item) return {};
    outline->expandItem(list->rootItemByType(4).get(), true);
    QApplication::processEvents();
    const QRect r = outline->visualRect(outline->indexForRow(outline->rowForItem(item.get())));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, r.center());
    return item;
  }
  // The same with the progress window shown at the first step and at every
  // step after, and a person who clicks its Cancel once it shows (atClick
  // runs just before); *clicks counts the clicks.
  Ref<XAudioDocsListAudioFileItem> doubleClickAndCancel(const std::string& path, int* clicks,
                                                        const std::function<void()>& atClick = {}) {
    Ref<XProgress> progress = XProgress::defaultProgress();
    progress->setShowWindowTime(0);
    progress->setRefreshTime(0);
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
      auto* dlg = dynamic_cast<XProgressDLG*>(progress->progressDLG().get());
      if (!dlg || !dlg->window()->isVisible() || *clicks > 0) return;
      ++*clicks;
      if (atClick) atClick();
      QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    person.start();
    Ref<XAudioDocsListAudioFileItem> item = doubleClickNewItem(path);
    person.stop();
    QApplication::processEvents();
    return item;
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  const std::string package = dir.file("Untitled.brevproject");
  const std::string wav = dir.file("long.wav");
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  XOutlineViewControllerOutlineView* outline = nullptr;
  Ref<XProgress> previousProgress;
  Ref<XFrameworkManager> settings, previousSettings;
  int loads = 0;
};

TEST_F(FileLoadTest, ALongFileOpensWhileTheWindowAnswersAndItsCopyAndOverviewAreTheFiles) {
  makeWav(wav);
  WindowTicker ticker;
  // An impatient person double-clicks the row again while the copy is made.
  int again = 0;
  const std::string copying = project->audioFilesFolderURL()->path() + "/long.caf";
  QObject::connect(&ticker.timer, &QTimer::timeout, [&] {
    if (again > 0 || loads > 0 || !std::filesystem::exists(copying)) return;
    ++again;
    const QModelIndex row = outline->currentIndex();
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(row).center());
  });
  ticker.start();
  Ref<XAudioDocsListAudioFileItem> item = doubleClickNewItem();
  ticker.stop();
  QApplication::processEvents();
  ASSERT_TRUE(item);
  EXPECT_EQ(again, 1);
  EXPECT_GT(ticker.ticks, 5) << "the load ended before the timer could tick";
  EXPECT_LE(ticker.lateness(), 100) << "the timer fired " << ticker.lateness() << " ms late";
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(item->importedIntoProject());
  Ref<CfURL> copy = item->currentURL();
  std::vector<std::string> copies;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(copy->path()).parent_path()))
    copies.push_back(e.path().filename().string());
  EXPECT_EQ(copies, std::vector<std::string>{"long.caf"}) << "one copy, made once";
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor && editor->audioFilePlayerByURL(copy.get()));

  // sox decodes the copy to the same samples as the source.
  const std::string a = dir.file("source.raw"), b = dir.file("copy.raw");
  ASSERT_EQ(brevtest::RunCommand("sox " + wav + " -t raw " + a), 0);
  ASSERT_EQ(brevtest::RunCommand("sox " + copy->path() + " -t raw " + b), 0);
  EXPECT_EQ(brevtest::RunCommand("cmp -s " + a + " " + b), 0);
  EXPECT_EQ(std::filesystem::file_size(a), uint64_t(1200) * 44100 * 4);

  // The overview the editor shows is the one a rebuild from the copy makes.
  EXPECT_EQ(brevtest::overviewDiffersFromRebuild(*project->audioFileFactory(), copy.get()), "");
  Ref<XPhysicalAudioFile> shown = project->audioFileFactory()->searchForPhysicalFile(copy.get());
  ASSERT_TRUE(shown);
  // The project keeps the overview under the copy's name, as a first open does.
  EXPECT_TRUE(project->audioFileFactory()->projectOverviewFilesExist(shown.get()));
}

TEST_F(FileLoadTest, CancelInTheProgressWindowLeavesTheProjectAsItWasAndNoFileBehind) {
  makeWav(wav);
  Ref<XProgress> progress = XProgress::defaultProgress();
  brevtest::AlertScript alerts;
  const ProjectFiles before(package);
  int clicks = 0;
  Ref<XAudioDocsListAudioFileItem> item = doubleClickAndCancel(wav, &clicks);
  ASSERT_TRUE(item);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message;
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 0u);
  EXPECT_FALSE(progress->progressDLG() &&
               dynamic_cast<XProgressDLG*>(progress->progressDLG().get())->window()->isVisible());
  // Nothing new in the package (no copy, no overview, no hidden file), nor among the scratch files.
  before.expectUnchanged();

  // A second double-click, left alone, opens the file.
  progress->setShowWindowTime(1000);
  progress->setRefreshTime(500);
  const QRect r = outline->visualRect(outline->indexForRow(outline->rowForItem(item.get())));
  QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, r.center());
  QApplication::processEvents();
  EXPECT_TRUE(item->importedIntoProject());
  EXPECT_EQ(loads, 1);
}

// Decodes in the temporary folder the test names.
class DecodingFileLoadTest : public FileLoadTest {
protected:
  void SetUp() override {
    FileLoadTest::SetUp();
    std::filesystem::create_directories(tmp);
    if (const char* t = std::getenv("TMPDIR")) previousTmp = t;
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    if (previousTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previousTmp.c_str(), 1);
    FileLoadTest::TearDown();
  }
  // What the decodes left in the temporary folder: its files and the
  // descriptors this process holds on files made there (unnamed ones too).
  std::vector<std::string> leftInTmp() const {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) left.push_back(e.path().string());
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      if (!ec && target.rfind(tmp + "/", 0) == 0) left.push_back("descriptor on " + target);
    }
    return left;
  }

  const std::string tmp = dir.file("tmp");
  std::string previousTmp;
};

// Five minutes of ffmpeg-made AAC in an M4A (its sample table after the
// samples, as ffmpeg writes it).
class CompressedFileLoadTest : public DecodingFileLoadTest {
protected:
  void SetUp() override {
    DecodingFileLoadTest::SetUp();
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 -t wav - synth 300 whitenoise vol 0.5 | "
                                   "ffmpeg -v error -y -i - -c:a aac -b:a 128k " +
                                   m4a),
              0);
  }
  const std::string m4a = dir.file("long.m4a");
};

TEST_F(CompressedFileLoadTest, AnM4AOpensWhileTheWindowAnswersThroughItsDecode) {
  WindowTicker ticker;
  ticker.start();
  Ref<XAudioDocsListAudioFileItem> item = doubleClickNewItem(m4a);
  // What the editor's tab does once it is handed the file is timed too.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  ticker.stop();
  QApplication::processEvents();
  ASSERT_TRUE(item);
  EXPECT_GT(ticker.ticks, 5) << "the load ended before the timer could tick";
  EXPECT_LE(ticker.lateness(), 100) << "the timer fired " << ticker.lateness() << " ms late";
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(item->importedIntoProject());
  // The copy holds the five minutes the container declares.
  SF_INFO info{};
  SNDFILE* copy = sf_open(item->currentURL()->path().c_str(), SFM_READ, &info);
  ASSERT_TRUE(copy);
  sf_close(copy);
  EXPECT_EQ(info.frames, 300 * 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
}

TEST_F(CompressedFileLoadTest, CancelWhileAnM4ADecodesLeavesTheProjectAsItWasAndNoFileBehind) {
  brevtest::AlertScript alerts;
  const ProjectFiles before(package);
  int clicks = 0;
  // The decode streams into the project's copy under a hidden name: while
  // it decodes, the folder holds the name kept for it and that copy.
  const std::string copies = project->audioFilesFolderURL()->path();
  size_t filesAtClick = 0;
  Ref<XAudioDocsListAudioFileItem> item = doubleClickAndCancel(m4a, &clicks, [&] {
    for (const auto& e : std::filesystem::directory_iterator(copies)) filesAtClick += e.is_regular_file() ? 1 : 0;
  });
  ASSERT_TRUE(item);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(filesAtClick, 2u) << "the Cancel came after the decode";
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_EQ(item->currentURL()->path(), m4a);
  EXPECT_EQ(list->audioFileItems().size(), 1u);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message;
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 0u);
  before.expectUnchanged();
  EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
}

// Four minutes of ffmpeg-made Vorbis whose last page misleads about its
// length: a granule past any length the file can hold (libsndfile would read
// to the end to count it) or an unknown one (-1). Neither the open check nor
// the import may count it on the window's thread.
class DamagedOggFileLoadTest : public DecodingFileLoadTest {
protected:
  static constexpr int64_t kFrames = 240 * 44100;
  void SetUp() override {
    DecodingFileLoadTest::SetUp();
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 -t wav - synth 240 pinknoise vol 0.5 | "
                                   "ffmpeg -v error -y -i - -c:a libvorbis -q:a 2 " +
                                   made),
              0);
  }
  // The Ogg file with its last page's granule position set to the value.
  std::string withLastGranule(const std::string& name, uint64_t granule) const {
    brevtest::Bytes b = brevtest::readBytes(made);
    const brevtest::OggPage last = brevtest::oggPages(b).back();
    brevtest::putLE(b, last.at + 6, granule, 8);
    brevtest::fixOggChecksum(b, last);
    const std::string path = dir.file(name);
    brevtest::writeBytes(path, b);
    return path;
  }
  const std::string made = dir.file("made.ogg");
};

TEST_F(DamagedOggFileLoadTest, AnOggWithAMisleadingEndOpensWhileTheWindowAnswers) {
  // libsndfile finds no length in the first: counted as it decodes, it is
  // said to be truncated, as its last page claims more than it holds.
  struct Case {
    std::string name;
    uint64_t granule;
    bool saidTruncated;
  };
  const std::vector<Case> cases = {{"granule-max.ogg", uint64_t(INT64_MAX), true},
                                   {"granule-minus-1.ogg", ~uint64_t(0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = withLastGranule(c.name, c.granule);
    brevtest::AlertScript alerts;
    const int loadsBefore = loads;
    WindowTicker ticker;
    ticker.start();
    Ref<XAudioDocsListAudioFileItem> item = doubleClickNewItem(path);
    ticker.stop();
    QApplication::processEvents();
    ASSERT_TRUE(item);
    EXPECT_GT(ticker.ticks, 5) << "the load ended before the timer could tick";
    EXPECT_LE(ticker.lateness(), 100) << "the timer fired " << ticker.lateness() << " ms late";
    ASSERT_EQ(alerts.alerts.size(), c.saidTruncated ? 1u : 0u);
    if (c.saidTruncated) {
      EXPECT_EQ(alerts.alerts[0].message, "The file is truncated.");
    }
    EXPECT_EQ(loads, loadsBefore + 1);
    ASSERT_TRUE(item->importedIntoProject());
    // All of its audio, with at most the encoder's end padding.
    SF_INFO info{};
    SNDFILE* copy = sf_open(item->currentURL()->path().c_str(), SFM_READ, &info);
    ASSERT_TRUE(copy);
    sf_close(copy);
    EXPECT_GE(info.frames, kFrames);
    EXPECT_LE(info.frames, kFrames + 2048);
    EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
  }
}

TEST_F(DamagedOggFileLoadTest, CancelWhileADamagedOggIsCountedLeavesTheProjectAsItWasAndNoFileBehind) {
  const std::string path = withLastGranule("granule-max.ogg", uint64_t(INT64_MAX));
  brevtest::AlertScript alerts;
  const ProjectFiles before(package);
  int clicks = 0;
  Ref<XAudioDocsListAudioFileItem> item = doubleClickAndCancel(path, &clicks);
  ASSERT_TRUE(item);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_EQ(item->currentURL()->path(), path);
  EXPECT_EQ(loads, 0);
  // The listing's warning only: a Cancel is no failure.
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "The file is truncated.");
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 0u);
  before.expectUnchanged();
  EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
}

}  // namespace
