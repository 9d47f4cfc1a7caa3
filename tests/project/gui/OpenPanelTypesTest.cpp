// The panels through which files are added, as a person uses them: each
// shows the files of every type File > Open reads (made by sox, lame and
// ffmpeg) beside a text file it leaves out, and hands the chosen ones on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../DocsListTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessor.h"
#include "cd/ui/XAudioCDReplaceByURLDialogs.h"
#include "core/XFrameworkManager.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"
#include "project/gui/XDocumentOpenPanel.h"
#include "support/DocumentsPaneWithPanel.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-project-gui-tests"); }

// Serves as both the expected listing and the names typed into the panel, so SetUp must make
// exactly one file for each entry. A file the panel should hide does not belong here.
const std::vector<std::string>& broughtNames() {
  static const std::vector<std::string> names = {"take.wav",  "disc.flac", "interview.mp3", "tune.ogg",
                                                 "tune.opus", "tune.m4a",  "lossless.m4a",  "radio.aac"};
  return names;
}

// The names the panel shows in its folder once the folder is read.
std::vector<std::string> shownNames(QFileDialog* d) {
  // The model belongs to Qt's own widget dialog. Without it the empty result fails the caller's
  // comparison instead of crashing.
  auto* model = d->findChild<QFileSystemModel*>();
  std::vector<std::string> names;
  if (!model) return names;
  const QModelIndex folder = model->index(d->directory().absolutePath());
  // The folder is read in the background, and qWait runs the event loop that delivers the rows.
  // 300 rounds of 10 ms bound the wait to about three seconds.
  for (int i = 0; i < 300 && model->canFetchMore(folder); ++i) {
    model->fetchMore(folder);
    QTest::qWait(10);
  }
  // Waits for at least as many rows as there are brought files, again for about three seconds; if
  // some never come, the short list fails the comparison.
  for (int i = 0; i < 300 && model->rowCount(folder) < int(broughtNames().size()); ++i) QTest::qWait(10);
  for (int r = 0; r < model->rowCount(folder); ++r)
    names.push_back(model->index(r, 0, folder).data().toString().toStdString());
  // The order of the model's rows is not relied on; callers sort their expected names the same
  // way.
  std::sort(names.begin(), names.end());
  return names;
}

// Joins the test fixture with the pane helper, which supplies open, close, throughPanel and list.
// The audio sits in its own subfolder, so the project's files in the parent never appear in the
// panel's listing.
struct OpenPanelTypes : ::testing::Test, brevtest::DocumentsPaneWithPanel {
  brevtest::TempDir dir;
  std::string folder;

  void SetUp() override {
    app();
    // Has to be in place before open() builds the project; TearDown undoes the two in reverse
    // order.
    XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
    folder = dir.file("brought");
    std::filesystem::create_directories(folder);
    const std::string wav = folder + "/take.wav";
    // Comes first because every other audio file is encoded from this one. A fatal failure here
    // keeps the test body from running.
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 0.5 sine 440 vol 0.5"), 0);
    // The .m4a extension appears twice on purpose, once with AAC and once with ALAC inside, and
    // radio.aac is a bare ADTS stream with no container.
    const std::vector<std::pair<const char*, const char*>> encoded = {
        {"disc.flac", "-c:a flac"}, {"tune.ogg", "-c:a libvorbis"}, {"tune.opus", "-c:a libopus"},
        {"tune.m4a", "-c:a aac"},   {"lossless.m4a", "-c:a alac"},  {"radio.aac", "-c:a aac -f adts"}};
    for (const auto& [name, codec] : encoded)
      ASSERT_EQ(brevtest::RunCommand("ffmpeg -v error -y -i '" + wav + "' " + codec + " '" + folder + "/" + name + "'"),
                0)
          << name;
    ASSERT_EQ(brevtest::RunCommand("lame --quiet '" + wav + "' '" + folder + "/interview.mp3'"), 0);
    // The ninth file: the panel must show eight, so a filter that lets it through fails the
    // comparison of names.
    std::ofstream(folder + "/notes.txt") << "not audio";

    open(dir.path().string());
  }
  void TearDown() override {
    close();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  // Chooses the pane's menu entry; `use` sees the panel in the folder.
  void inFolder(const char* entryName, const std::function<void(QFileDialog*)>& use) {
    // The dialog exists only once the menu entry has been chosen, so the folder is set inside the
    // callback, before the test's own steps.
    throughPanel(entryName, [&](QFileDialog* d) {
      d->setDirectory(QString::fromStdString(folder));
      use(d);
    });
  }
};

// Every brought file, quoted, as the panel's file name field takes several.
QString allChosen() {
  // Gives "take.wav" "disc.flac" and so on, each in quotes with a space between; trimming drops
  // the last space.
  QString names;
  for (const std::string& n : broughtNames()) names += "\"" + QString::fromStdString(n) + "\" ";
  return names.trimmed();
}

}  // namespace

TEST_F(OpenPanelTypes, TheDocumentsPaneAndTheBatchPanelsShowAndAddEveryReadableType) {
  std::vector<std::string> audio = broughtNames();
  std::sort(audio.begin(), audio.end());
  struct Case {
    const char* entry;
    // A function and not a number, since the count is read both before and after the panel.
    std::function<size_t()> added;
  } cases[] = {
      {"openAudioFile:", [&] { return list->audioFileItemsList().size(); }},
      {"openAudioFileOnBatchProcessor:", [&] { return size_t(list->batchProcessor()->numOfAudioFiles()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const size_t before = c.added();
    inFolder(c.entry, [&](QFileDialog* d) {
      EXPECT_EQ(d->nameFilters().value(0).toStdString(), XAudioFileFactory::audioFilesNameFilter());
      // Equality, not mere inclusion, so it fails on a missing type as well as on the text file
      // showing.
      EXPECT_EQ(shownNames(d), audio);
      d->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/open-panel-types.png"));
      // The object name Qt gives the name field of its own dialog.
      auto* field = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(field);
      field->setFocus();
      QTest::keyClicks(field, allChosen());
      QTest::keyClick(field, Qt::Key_Return);
    });
    // Each pass must add all eight files to its own target, counted from what was there before.
    EXPECT_EQ(c.added(), before + broughtNames().size());
  }
}

TEST_F(OpenPanelTypes, FileOpenAndTheCDLayoutsReplacePanelOfferTheSameTypes) {
  // This local hides the fixture's open(), which SetUp has already called.
  XDocumentOpenPanel open;
  const QString projects = open.nameFilters().value(0);
  EXPECT_EQ(projects.toStdString(),
            "Projects and audio files (*.brevproject " + XAudioFileFactory::openPanelNamePatterns() + ")");
  // The completion does nothing, since this test only looks at what is offered and then rejects
  // the panel.
  XAudioCDReplaceByURLDialogs::beginPanel("Replace", [](int64_t, const Ref<CfURL>&, const auto&) {});
  QFileDialog* replace = XAudioCDReplaceByURLDialogs::openPanel();
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->nameFilters().value(0).toStdString(), XAudioFileFactory::audioFilesNameFilter());
  replace->setDirectory(QString::fromStdString(folder));
  std::vector<std::string> audio = broughtNames();
  std::sort(audio.begin(), audio.end());
  EXPECT_EQ(shownNames(replace), audio);
  replace->reject();
}
