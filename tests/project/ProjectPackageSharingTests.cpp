// One package, two processes: the package open here is locked against
// every other process (util-linux flock(1) and a second process running the
// document), a crashed holder leaves no lock; a plain save over a package
// that changed on disk asks first, Cancel leaving it byte for byte, Save As
// keeping both processes' items, Replace leaving no orphan; a save keeps in
// "AudioFiles" only the files its archive names, as Python's plistlib reads
// the archive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioProjectPackageWriter.h"
#include "project/XProjectPackageLock.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// What flock(1) answers for a non-blocking exclusive lock of the package's
// lock file: 0 when it got it, 1 when another process holds it.
int flockTool(const std::string& package) {
  const int status = std::system(
      ("flock -n " + shellQuoted(package + "/" + XProjectPackageLock::kFileName) + " true 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file names the package's archive lists, read apart from our code.
std::set<std::string> archivedNames(const std::string& package) {
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 " +
                                     shellQuoted(std::string(BREV_PROJECT_TESTS_DIR) + "/list_archive_files.py") + " " +
                                     shellQuoted(package + "/MetaData.plist"),
                                 &out),
            0);
  std::set<std::string> names;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    if (end > start) names.insert(out.substr(start, end - start));
  return names;
}

std::set<std::string> audioFiles(const std::string& package) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(package + "/AudioFiles", ec)) names.insert(e.path().filename().string());
  return names;
}

std::string roundTrip(const std::string& args) { return std::string(BREV_PROJECT_ROUNDTRIP) + " " + args; }

// Another process with the package open through the document, until stop().
class HoldingProcess {
public:
  HoldingProcess(const std::string& package, const std::string& ready) : ready_(ready) {
    pipe_ = ::popen((roundTrip("hold " + shellQuoted(package) + " " + shellQuoted(ready)) + " >/dev/null 2>&1").c_str(),
                    "w");
  }
  ~HoldingProcess() { stop(); }
  // Its process id once it holds the package; 0 when it did not come up.
  long waitUntilHeld() {
    for (int i = 0; i < 3000 && pipe_; ++i) {
      std::ifstream in(ready_);
      long pid = 0;
      if (in >> pid && pid > 0) return pid;
      ::usleep(10000);
    }
    return 0;
  }
  void stop() {
    if (pipe_) ::pclose(pipe_);
    pipe_ = nullptr;
  }

private:
  std::string ready_;
  FILE* pipe_ = nullptr;
};

class ProjectPackageSharingTest : public ::testing::Test {
protected:
  void SetUp() override {
    brevtest::useDataHome(dir.file("share"));
    package = dir.file("shared.brevproject");
    project = brevtest::makeSavedProject(package, {"tone"}, dir.path().string(), 0.1);
    ASSERT_TRUE(project);
    ASSERT_TRUE(save());
  }
  void TearDown() override {
    XAudioProjectPackageWriter::setLinksRefused(false);
    if (project) project->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
  }
  bool save() { return project->saveToURL(project->fileURL().get(), Document::SaveOperation::save); }
  Ref<XAudioDocsListAudioFileItem> add(const std::string& name) {
    const std::string wav = dir.file(name + ".wav");
    if (!brevtest::makeSoxFile(wav, 0.1)) return {};
    return brevtest::addProjectCopy(*project->docsListController(), wav, name);
  }
  // Another process opens the package, adds the sound and saves, as a copy
  // that never asked about the lock would.
  void saveFromAnotherProcess(const std::string& name) {
    const std::string wav = dir.file(name + ".wav");
    ASSERT_TRUE(brevtest::makeSoxFile(wav, 0.1));
    ASSERT_EQ(
        std::system(
            (roundTrip("add-save " + shellQuoted(package) + " " + shellQuoted(wav)) + " >/dev/null 2>&1").c_str()),
        0);
    ASSERT_EQ(archivedNames(package).count(name + ".caf"), 1u);
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  std::string package;
  Ref<XAudioProjectDocument> project;
};

}  // namespace

TEST_F(ProjectPackageSharingTest, TheOpenPackageIsLockedAgainstOtherProcessesUntilTheProjectCloses) {
  EXPECT_TRUE(project->holdsPackageLock());
  EXPECT_EQ(flockTool(package), 1) << "an open package must be locked";
  // A save puts a new package in place: the lock goes with it, also where
  // the files are streamed instead of linked.
  ASSERT_TRUE(add("second"));
  ASSERT_TRUE(save());
  EXPECT_EQ(flockTool(package), 1);
  XAudioProjectPackageWriter::setLinksRefused(true);
  ASSERT_TRUE(save());
  EXPECT_EQ(flockTool(package), 1);
  XAudioProjectPackageWriter::setLinksRefused(false);
  // Saved elsewhere: the new package is the locked one, the old is free.
  const std::string moved = dir.file("moved.brevproject");
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(moved, true).get(), Document::SaveOperation::saveAs));
  EXPECT_EQ(flockTool(moved), 1);
  EXPECT_EQ(flockTool(package), 0);
  // A copy saved to a third place is open nowhere.
  const std::string copy = dir.file("copy.brevproject");
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(copy, true).get(), Document::SaveOperation::saveTo));
  EXPECT_EQ(flockTool(copy), 0);
  EXPECT_EQ(flockTool(moved), 1);
  project->willCloseProject({});
  EXPECT_FALSE(project->holdsPackageLock());
  EXPECT_EQ(flockTool(moved), 0) << "a closed project keeps no lock";
}

TEST_F(ProjectPackageSharingTest, AnotherProcessHoldingThePackageIsNamedAndItsCrashLeavesNoLock) {
  project->willCloseProject({});
  XProjectPackageLock::Holder holder;
  EXPECT_FALSE(XProjectPackageLock::heldElsewhere(package, &holder));

  HoldingProcess other(package, dir.file("ready"));
  const long pid = other.waitUntilHeld();
  ASSERT_GT(pid, 0) << "the second process did not open the package";
  ASSERT_TRUE(XProjectPackageLock::heldElsewhere(package, &holder));
  EXPECT_EQ(holder.pid, pid);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(holder.host, host);
  XProjectPackageLock mine;
  EXPECT_EQ(mine.acquire(package), XProjectPackageLock::Result::heldElsewhere);
  EXPECT_FALSE(mine.held());

  // Killed outright: nothing of it is left to refuse the package.
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  other.stop();
  EXPECT_FALSE(XProjectPackageLock::heldElsewhere(package));
  EXPECT_EQ(mine.acquire(package), XProjectPackageLock::Result::acquired);
  // Our own lock is no other copy's.
  EXPECT_FALSE(XProjectPackageLock::heldElsewhere(package));
  EXPECT_EQ(flockTool(package), 1);
}

TEST_F(ProjectPackageSharingTest, ASaveOverAPackageChangedOnDiskAsksAndCancelLeavesItAsItWas) {
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"another process saved it", [&] { saveFromAnotherProcess("third"); }},
      {"its archive was rewritten in place",
       [&] { ASSERT_EQ(std::system(("touch " + shellQuoted(package + "/MetaData.plist")).c_str()), 0); }},
      {"it was put back from a copy with the same times",
       [&] {
         const std::string q = shellQuoted(package), aside = shellQuoted(package + ".aside");
         ASSERT_EQ(std::system(("cp -a " + q + " " + aside + " && rm -rf " + q + " && mv " + aside + " " + q).c_str()),
                   0);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    brevtest::AlertScript alerts;
    brevtest::ScriptedPanels panels;
    // Unchanged on disk: a save asks nothing.
    project->setProjectDirty(true);
    ASSERT_TRUE(project->saveDocument());
    EXPECT_TRUE(alerts.alerts.empty());

    change.make();
    const auto before = brevtest::snapshot(package, true);
    project->setProjectDirty(true);
    alerts.answers = {kAlertThirdButtonReturn};
    EXPECT_FALSE(project->saveDocument());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_NE(alerts.alerts[0].message.find("changed on disk"), std::string::npos) << alerts.alerts[0].message;
    EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Save As...", "Replace", "Cancel"}));
    EXPECT_EQ(brevtest::snapshot(package, true), before) << "Cancel must change nothing on disk";
    EXPECT_TRUE(project->isDocumentEdited());
    EXPECT_TRUE(panels.requests.empty());

    // Replace: this project's list, and nothing in the package it does not name.
    alerts.answers = {kAlertSecondButtonReturn};
    ASSERT_TRUE(project->saveDocument());
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(archivedNames(package), std::set<std::string>{"tone.caf"});
    EXPECT_EQ(audioFiles(package), std::set<std::string>{"tone.caf"});
  }
}

// The sequence of two copies saving one project: the first copy's save
// after the other's asks, and Save As keeps every item of both.
TEST_F(ProjectPackageSharingTest, SaveAsFromTheQuestionKeepsTheItemsOfBothProcesses) {
  brevtest::AlertScript alerts;
  brevtest::ScriptedPanels panels;
  ASSERT_TRUE(add("second"));
  ASSERT_TRUE(project->saveDocument());
  saveFromAnotherProcess("third");
  ASSERT_TRUE(add("fourth"));
  const std::string elsewhere = dir.file("mine");
  panels.savePaths = {elsewhere};
  alerts.answers = {kAlertFirstButtonReturn};
  ASSERT_TRUE(project->saveDocument());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_EQ(panels.requests[0].title, "Save As");
  EXPECT_EQ(archivedNames(package), (std::set<std::string>{"second.caf", "third.caf", "tone.caf"}));
  EXPECT_EQ(audioFiles(package), (std::set<std::string>{"second.caf", "third.caf", "tone.caf"}));
  EXPECT_EQ(archivedNames(elsewhere + ".brevproject"), (std::set<std::string>{"fourth.caf", "second.caf", "tone.caf"}));
  EXPECT_EQ(audioFiles(elsewhere + ".brevproject"), (std::set<std::string>{"fourth.caf", "second.caf", "tone.caf"}));
  EXPECT_EQ(fs::path(project->fileURL()->path()), fs::path(elsewhere + ".brevproject"));
  EXPECT_EQ(flockTool(package), 0);
  EXPECT_EQ(flockTool(elsewhere + ".brevproject"), 1);
}

TEST_F(ProjectPackageSharingTest, ASaveKeepsInAudioFilesOnlyWhatItsArchiveNames) {
  ASSERT_TRUE(add("kept"));
  ASSERT_TRUE(add("removed"));
  ASSERT_TRUE(save());
  // A file no item names, a link, and a person's own folder.
  ASSERT_TRUE(brevtest::makeSoxFile(package + "/AudioFiles/stray.wav", 0.1));
  fs::create_symlink("kept.caf", package + "/AudioFiles/alias.caf");
  fs::create_directories(package + "/AudioFiles/mine");
  std::ofstream(package + "/AudioFiles/mine/notes.txt") << "mine\n";
  ASSERT_TRUE(
      project->docsListController()->removeItem(4, project->docsListController()->audioFileItemByFileName("removed")));

  ASSERT_TRUE(save());
  EXPECT_EQ(archivedNames(package), (std::set<std::string>{"kept.caf", "tone.caf"}));
  EXPECT_EQ(audioFiles(package), (std::set<std::string>{"kept.caf", "mine", "tone.caf"}));
  EXPECT_TRUE(fs::is_regular_file(package + "/AudioFiles/mine/notes.txt"));
  EXPECT_EQ(brevtest::trashedNames(dir.file("share")), std::vector<std::string>{"removed.caf"});

  // A copy saved elsewhere is as clean, and the package stays as it is.
  ASSERT_TRUE(brevtest::makeSoxFile(package + "/AudioFiles/late.wav", 0.1));
  const std::string copy = dir.file("copy.brevproject");
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(copy, true).get(), Document::SaveOperation::saveTo));
  EXPECT_EQ(audioFiles(copy), (std::set<std::string>{"kept.caf", "mine", "tone.caf"}));
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/late.wav"));
}
