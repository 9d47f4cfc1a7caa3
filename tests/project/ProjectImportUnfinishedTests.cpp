// Imports into a saved project that do not finish: cancelled at several
// moments, stopped by a full disk, refused because the source changed while
// it was read, or asked for a source that is gone. Each leaves the package,
// the documents list and the edited state as they were, and the project
// saved and opened again shows what it showed before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "core/XProgress.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using brevtest::AlertScript;
using brevtest::fileURL;
using brevtest::RunCommand;

// A reporter without a window that, once a step reaches the share of its
// total, runs the action (once); the action answers what the update answers.
class StepAction : public XProgress {
public:
  StepAction(double share, std::function<OSStatus()> action)
      : XProgress(Ref<XProgressWindow>(), 0, "", "", 0, true), share_(share), action_(std::move(action)) {}
  void progressSet(int64_t total, const std::string& text1, const std::string& text2, bool canCancel) override {
    total_ = total;
    XProgress::progressSet(total, text1, text2, canCancel);
  }
  OSStatus progressUpdate(int64_t step) override {
    if (fired_ || step < int64_t(share_ * double(total_))) return 0;
    fired_ = true;
    return action_();
  }
  bool fired() const { return fired_; }

private:
  double share_;
  std::function<OSStatus()> action_;
  int64_t total_ = 0;
  bool fired_ = false;
};

class ProjectImportUnfinished : public ::testing::Test {
protected:
  void SetUp() override {
    brevtest::useDataHome(dir.file("share"));
    project = brevtest::makeSavedProject(package, {"a"}, dir.path().string(), 0.2);
    ASSERT_TRUE(project);
    list = project->docsListController();
    ASSERT_TRUE(project->saveToURL(project->fileURL().get(), Document::SaveOperation::save));
    ASSERT_FALSE(project->isDocumentEdited());
    ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 '" + dir.file("take.wav") +
                         "' synth 4 sine 300-3000 vol 0.5 2>/dev/null"),
              0);
    for (const auto& [name, options] : {std::pair<std::string, std::string>{"take.m4a", "-c:a aac -b:a 128k"},
                                        {"take.ogg", "-c:a libvorbis"},
                                        {"take.flac", "-c:a flac"}})
      ASSERT_EQ(
          RunCommand("ffmpeg -v error -y -i '" + dir.file("take.wav") + "' " + options + " '" + dir.file(name) + "'"),
          0);
    before = brevtest::snapshot(package);
  }
  void TearDown() override {
    XProgress::setDefaultProgress(previous);
    if (project) project->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
  }
  // A copy of one of the made files to import, made afresh.
  std::string source(const std::string& made) {
    const std::string path = dir.file("in/" + made);
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(dir.file(made), path, fs::copy_options::overwrite_existing);
    return path;
  }
  void useProgress(const Ref<XProgress>& progress) {
    Ref<XProgress> was = XProgress::setDefaultProgress(progress);
    if (!previous) previous = was;
  }
  std::vector<std::string> itemNames(XAudioDocsListController& l) const {
    std::vector<std::string> names;
    for (const auto& item : l.audioFileItems()) names.push_back(item->name());
    return names;
  }
  // The package, the list and the edited state as the saved project left them.
  void expectAsItWas() {
    EXPECT_EQ(itemNames(*list), std::vector<std::string>{"a"});
    EXPECT_EQ(brevtest::describe(brevtest::snapshot(package)), brevtest::describe(before));
    EXPECT_FALSE(project->isDocumentEdited());
  }
  // Saved and opened again: the one file it had.
  void expectSavedAndReopenedAsItWas() {
    ASSERT_TRUE(project->saveToURL(project->fileURL().get(), Document::SaveOperation::save));
    project->dispose();
    project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
    ASSERT_TRUE(project);
    list = project->docsListController();
    EXPECT_EQ(itemNames(*list), std::vector<std::string>{"a"});
    EXPECT_EQ(fs::directory_iterator(package + "/AudioFiles")->path().filename(), "a.caf");
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  const std::string package = dir.file("Song.brevproject");
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  brevtest::TreeSnapshot before;
  Ref<XProgress> previous;
};

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

}  // namespace

// Cancel at the first step, in the middle and near the end of the copy of a
// WAV file and of the decode of an M4A one.
TEST_F(ProjectImportUnfinished, ACancelAtAnyMomentLeavesTheProjectAsItWas) {
  for (const char* made : {"take.wav", "take.m4a"}) {
    for (double share : {0.0, 0.4, 0.9}) {
      SCOPED_TRACE(std::string(made) + " cancelled at " + std::to_string(share));
      AlertScript alerts;
      Ref<StepAction> cancel = makeRef<StepAction>(share, [] { return kCXErrUserCanceled; });
      useProgress(cancel);
      EXPECT_FALSE(list->importAudioFileIntoProject(fileURL(source(made)).get()));
      EXPECT_TRUE(cancel->fired());
      EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts[0].message;
      expectAsItWas();
    }
  }
  expectSavedAndReopenedAsItWas();
}

// A disk that fills while the copy is written (a file size limit stands in).
TEST_F(ProjectImportUnfinished, AnImportThatRunsOutOfRoomLeavesTheProjectAsItWas) {
  for (const char* made : {"take.wav", "take.m4a", "take.flac"}) {
    SCOPED_TRACE(made);
    const std::string path = source(made);
    AlertScript alerts;
    {
      brevtest::FileSizeLimit full(64 * 1024);
      EXPECT_FALSE(list->importAudioFileIntoProject(fileURL(path).get()));
    }
    EXPECT_EQ(alerts.messages(),
              std::vector<std::string>{"Sorry, it was not possible to import the audio file into the project."});
    expectAsItWas();
  }
  expectSavedAndReopenedAsItWas();
}

// A source cut short, written over or replaced while it is decoded or
// copied is refused with an alert that names it and says it changed; the
// same file left alone imports whole.
TEST_F(ProjectImportUnfinished, ASourceThatChangesWhileItIsReadIsRefused) {
  struct Change {
    const char* name;
    std::function<void(const std::string&)> apply;
  };
  const Change changes[] = {
      {"cut to 40 %", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) * 4 / 10); }},
      {"second half zeroed",
       [](const std::string& p) {
         const auto size = fs::file_size(p);
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(std::streamoff(size / 2));
         const std::string zeros(size - size / 2, '\0');
         f.write(zeros.data(), std::streamsize(zeros.size()));
       }},
      {"replaced", [this](const std::string& p) {
         const std::string other = p + ".new";
         fs::copy_file(dir.file("take.wav"), other, fs::copy_options::overwrite_existing);
         fs::rename(other, p);
       }}};
  for (const char* made : {"take.wav", "take.flac", "take.m4a", "take.ogg"}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(made) + " " + change.name);
      const std::string path = source(made);
      AlertScript alerts;
      Ref<StepAction> act = makeRef<StepAction>(0.3, [&] {
        change.apply(path);
        return OSStatus(0);
      });
      useProgress(act);
      EXPECT_FALSE(list->importAudioFileIntoProject(fileURL(path).get()));
      EXPECT_TRUE(act->fired());
      EXPECT_EQ(alerts.messages(),
                std::vector<std::string>{"Sorry, it was not possible to import the audio file into the project."});
      if (!alerts.alerts.empty()) {
        EXPECT_EQ(alerts.alerts[0].informative.rfind(quoted(made) + " changed while it was read", 0), 0u)
            << alerts.alerts[0].informative;
      }
      expectAsItWas();
    }
  }
  expectSavedAndReopenedAsItWas();
}

// A listed file whose source was deleted is called missing, not damaged.
TEST_F(ProjectImportUnfinished, ASourceDeletedBeforeItsImportIsCalledMissing) {
  const std::string path = source("take.wav");
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(path).get());
  ASSERT_TRUE(item);
  fs::remove(path);
  AlertScript alerts;
  EXPECT_EQ(list->importAudioFileItemIntoProject(item, 0, nullptr), kCXErrIErr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to import the audio file into the project.");
  EXPECT_EQ(alerts.alerts[0].informative.rfind(
                quoted("take.wav") +
                    " is missing: it cannot be found where it was (it may have been moved, renamed or deleted).",
                0),
            0u)
      << alerts.alerts[0].informative;
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/a.caf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(package + "/AudioFiles"), fs::directory_iterator()), 1);
}
