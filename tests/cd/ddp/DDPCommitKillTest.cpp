// A DDP export killed before each of its renames (a child process stopped
// at that call) leaves, once the start-up, the next import or the next
// export has recovered the folder, the old set or the new one whole: md5sum
// checks it, and nothing hidden is left in the folder or the journal.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DDPImageSetSupport.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/ddp/XDDP_StagingJournal.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/FileStepFaults.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

std::vector<std::string> hiddenEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

enum class Recovery { startUp, import, nextExport };
const char* recoveryName(Recovery r) {
  return r == Recovery::startUp ? "start-up" : r == Recovery::import ? "import" : "next export";
}

}  // namespace

TEST_F(DDPImageSet, AKillBeforeAnyRenameOfTheExportLeavesOneWholeSetAndNothingHidden) {
  const std::string oldData = render("old.raw", 300), newData = render("new.raw", 500),
                    thirdData = render("third.raw", 700);
  // The new set as an export without faults makes it, beside the user's file.
  const fs::path expected = folder("expected");
  const fs::path newCopy = dir.path() / "new-copy.raw";
  fs::copy_file(newData, newCopy);
  ASSERT_TRUE(exportSet(expected, newCopy.string()));
  std::ofstream(expected / "notes.txt") << "the user's own";
  const auto newSet = snapshot(expected);

  bool sawOld = false, sawNew = false;
  int kills = 0;
  for (int n = 1;; ++n) {
    const Recovery recovery = Recovery(n % 3);
    SCOPED_TRACE("killed before rename " + std::to_string(n) + ", recovered by the " + recoveryName(recovery));
    const fs::path place = dir.path() / ("run" + std::to_string(n));
    const fs::path set = place / "set", journal = place / "journal";
    fs::create_directories(set);
    const JournalFolder noted(journal);
    fs::copy_file(oldData, place / "old.raw");
    ASSERT_TRUE(exportSet(set, (place / "old.raw").string()));
    std::ofstream(set / "SUBCODES.DAT") << "an old stream the new set does without";
    std::ofstream(set / "notes.txt") << "the user's own";
    const auto oldSet = snapshot(set);
    fs::copy_file(newData, place / "new.raw");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const FileStepFaults faults(FileStep::rename, n, FaultAction::killBefore);
      const bool ok = exportSet(set, (place / "new.raw").string());
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      // Past the last rename: the export ran to its end.
      ASSERT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(snapshot(set) == newSet);
      EXPECT_GT(kills, 10) << "the export renames fewer files than it writes";
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;

    std::string out;
    switch (recovery) {
      case Recovery::startUp: XDDP_StagedImageSet::recoverNoted(); break;
      case Recovery::import: {
        auto d = makeRef<XAudioCDTextRecord>();
        std::vector<Ref<XAudioCDTrack>> t;
        uint64_t offset = 0, frames = 0;
        EXPECT_TRUE(makeRef<XDDP_DDPFileManager>()->importDDPFiles(url(set, true).get(), d.get(), &t, &offset, &frames,
                                                                   nullptr));
        EXPECT_EQ(t.size(), 3u);
        break;
      }
      case Recovery::nextExport:
        fs::copy_file(thirdData, place / "third.raw");
        EXPECT_TRUE(exportSet(set, (place / "third.raw").string()));
        EXPECT_EQ(fileText((set / "IMAGE.DAT").string()), fileText(thirdData));
        break;
    }
    EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
    EXPECT_EQ(hiddenEntries(set), std::vector<std::string>{});
    if (recovery != Recovery::nextExport) {
      const auto now = snapshot(set);
      const bool isOld = now == oldSet, isNew = now == newSet;
      EXPECT_TRUE(isOld || isNew) << "the folder holds neither set whole";
      // Once the new set has stood, no kill brings the old one back.
      EXPECT_FALSE(isOld && sawNew);
      sawOld = sawOld || isOld;
      sawNew = sawNew || isNew;
    }
    // What the import or the export left noted, the start-up takes.
    XDDP_StagedImageSet::recoverNoted();
    EXPECT_TRUE(fs::is_empty(journal));
    if (HasFatalFailure() || n > 100) break;
  }
  EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(DDPImageSet, KeptFilesOfEarlierRunsGoWithTheNextExportAndARunningExportsFolderStays) {
  const fs::path set = folder("set");
  const JournalFolder noted(dir.path() / "journal");
  ASSERT_TRUE(exportSet(set, render("old.raw", 300)));
  // An earlier run's kept link, its writer gone.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string kept = ".brev-save-" + std::to_string(gone) + "-1-0-0000abcd.keep";
  std::ofstream(set / kept) << "an old image";
  // A noted staging folder whose writer still runs stays, intent and all.
  int tagPipe[2];
  ASSERT_EQ(::pipe(tagPipe), 0);
  const pid_t sleeper = ::fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    const std::string tag = SafeFileReplace::writerTag();
    (void)!::write(tagPipe[1], tag.data(), tag.size());
    ::close(tagPipe[1]);
    ::pause();
    ::_exit(0);
  }
  ::close(tagPipe[1]);
  char tag[64] = {};
  ASSERT_GT(::read(tagPipe[0], tag, sizeof tag - 1), 0);
  ::close(tagPipe[0]);
  const std::string running = std::string(XDDP_StagedImageSet::kFolderPrefix) + tag + "-Ab12Cd";
  fs::create_directories(set / running);
  std::ofstream(set / running / ".commit") << "+DDPID\n";
  std::ofstream(set / running / "DDPID") << "a staged identifier";
  ASSERT_EQ(XDDP_StagingJournal((dir.path() / "journal").string())
                .write(std::string(tag) + "-0", {tag, set.string(), running}),
            0);
  ASSERT_TRUE(exportSet(set, render("new.raw", 500)));
  EXPECT_EQ(hiddenEntries(set), std::vector<std::string>{running});
  EXPECT_EQ(fileText((set / running / "DDPID").string()), "a staged identifier");
  EXPECT_TRUE(fs::exists(dir.path() / "journal" / (std::string(tag) + "-0")));
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
}
