// The recovery of cut-off DDP exports acts only on the staging folders its
// journal names, and inside them only on a set's own file names: what a
// person keeps in the DDP folder, under names like the staging folders' or
// not, stays byte for byte on each road that runs it (start-up, import,
// next export), while an interrupted export of ours is still finished.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <sstream>

#include "DDPImageSetSupport.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/ddp/XDDP_StagingJournal.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/FileStepFaults.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

// Every folder, link and file under `root`, each file with its md5sum; the
// DDP set's own files at the top of `set` left out.
std::vector<std::string> tree(const fs::path& root, const fs::path& set) {
  std::string out;
  EXPECT_EQ(RunCommand("cd '" + root.string() +
                           "' && find . -type d -printf '%p/\\n' -o -type l -printf '%p -> %l\\n' -o -type f -exec "
                           "md5sum {} + | LC_ALL=C sort",
                       &out),
            0)
      << out;
  const std::string setPrefix = "./" + fs::relative(set, root).string() + "/";
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(setPrefix);
    if (at != std::string::npos && XDDP_StagedImageSet::isSetFileName(line.substr(at + setPrefix.size()))) continue;
    lines.push_back(line);
  }
  return lines;
}

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

void makeOld(const fs::path& path) {
  const struct utimbuf past { 1000000000, 1000000000 };
  ASSERT_EQ(::utime(path.c_str(), &past), 0);
}

// The process id of a child that has ended.
pid_t goneWriter() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

enum class Road { startUp, import, nextExport };

// A commit of ours into `set` of a new "MD5-Checksum.txt", cut off once its
// intent stands: killed before the old file moves aside.
bool interruptCommit(const fs::path& set, const std::string& text) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    XDDP_StagedImageSet staged(set.string());
    if (staged.create() != 0) ::_exit(1);
    std::ofstream(staged.stagedPath("MD5-Checksum.txt")) << text;
    const FileStepFaults faults(FileStep::rename, 2, FaultAction::killBefore);
    (void)staged.commit({"MD5-Checksum.txt"}, {});
    ::_exit(2);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST_F(DDPImageSet, TheRecoveryLeavesEveryFolderAndFileItDidNotWrite) {
  const std::string oldData = render("old.raw", 300), thirdData = render("third.raw", 700);
  for (Road road : {Road::startUp, Road::import, Road::nextExport}) {
    SCOPED_TRACE(road == Road::startUp ? "start-up" : road == Road::import ? "import" : "next export");
    const fs::path place = dir.path() / ("road" + std::to_string(int(road)));
    const fs::path set = place / "set", journal = place / "journal", outside = place / "outside";
    fs::create_directories(set);
    const JournalFolder noted(journal);
    fs::copy_file(oldData, place / "old.raw");
    ASSERT_TRUE(exportSet(set, (place / "old.raw").string()));
    write(set / "notes.txt", "the person's notes");
    write(set / "song.wav", "the person's song");
    write(set / "x", "the person's x");

    const std::string writer = std::to_string(goneWriter()) + "-1";
    const std::string prefix = XDDP_StagedImageSet::kFolderPrefix;
    // A staging-like folder from elsewhere, of a writer that is gone, not in the journal.
    const fs::path foreign = set / (prefix + writer + "-x");
    write(foreign / ".commit", "+song.wav\n-notes.txt\n+DDPID\n");
    write(foreign / "song.wav", "another song");
    write(foreign / "DDPID", "another identifier");
    fs::create_directories(foreign / ".old");
    // The person's own folders under the prefix, older than this run.
    write(set / ".brev-ddp-my-backups" / "IMAGE.DAT", "a backed-up image");
    write(set / ".brev-ddp-my-backups" / "notes.txt", "backed-up notes");
    write(set / ".brev-ddp-q1W2e3" / "DDPID", "an unparseable name's identifier");
    makeOld(set / ".brev-ddp-my-backups");
    makeOld(set / ".brev-ddp-q1W2e3");

    // Noted folders of a gone writer whose intent or place is not ours to act on.
    const XDDP_StagingJournal notes(journal.string());
    const std::string badIntent = prefix + writer + "-Ab12Cd", linked = prefix + writer + "-Lk34Mn";
    write(set / badIntent / ".commit", "+../x\n-notes.txt\n");
    write(set / badIntent / "DDPID", "a staged identifier");
    ASSERT_EQ(notes.write(writer + "-0", {writer, set.string(), badIntent}), 0);
    write(outside / ".commit", "-notes.txt\n+DDPID\n");
    write(outside / "DDPID", "an identifier outside");
    fs::create_directory_symlink(outside, set / linked);
    ASSERT_EQ(notes.write(writer + "-1", {writer, set.string(), linked}), 0);
    // Damaged notes: a staging name leading out of the folder, a relative
    // destination, a cut note, bytes of no note.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {writer + "-2", XDDP_StagingJournal::encode({writer, set.string(), "../outside"})},
             {writer + "-3", XDDP_StagingJournal::encode({writer, "set", badIntent})},
             {writer + "-4", XDDP_StagingJournal::encode({writer, set.string(), badIntent}).substr(0, 30)},
             {writer + "-5", set.string()}})
      write(journal / name, bytes);
    const auto before = tree(place, set);

    ASSERT_TRUE(interruptCommit(set, "ours\n"));

    switch (road) {
      case Road::startUp: EXPECT_EQ(XDDP_StagedImageSet::recoverNoted(), 1u); break;
      case Road::import: {
        auto d = makeRef<XAudioCDTextRecord>();
        std::vector<Ref<XAudioCDTrack>> t;
        EXPECT_TRUE(makeRef<XDDP_DDPFileManager>()->importDDPFiles(url(set, true).get(), d.get(), &t, nullptr, nullptr,
                                                                   nullptr));
        EXPECT_EQ(t.size(), 3u);
        break;
      }
      case Road::nextExport:
        fs::copy_file(thirdData, place / "third.raw");
        EXPECT_TRUE(exportSet(set, (place / "third.raw").string()));
        EXPECT_EQ(fileText((set / "IMAGE.DAT").string()), fileText(thirdData));
        break;
    }
    EXPECT_EQ(tree(place, set), before);
    if (road == Road::nextExport) {
      std::string out;
      EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
    } else {
      EXPECT_EQ(fileText((set / "MD5-Checksum.txt").string()), "ours\n");
    }
    if (HasFatalFailure()) break;
  }
}

// The recovery finishes our staging folder and drops its note, but what a
// person put into the folder stays, and with it the folder.
TEST_F(DDPImageSet, AFinishedStagingFolderKeepsWhatItDidNotWrite) {
  const fs::path set = folder("set"), journal = dir.path() / "journal";
  const JournalFolder noted(journal);
  ASSERT_TRUE(exportSet(set, render("old.raw", 300)));
  ASSERT_TRUE(interruptCommit(set, "ours\n"));
  fs::path staging;
  for (const auto& e : fs::directory_iterator(set))
    if (e.path().filename().string().rfind(XDDP_StagedImageSet::kFolderPrefix, 0) == 0) staging = e.path();
  ASSERT_FALSE(staging.empty());
  write(staging / "keep.txt", "the person's");
  write(staging / ".old" / "mine.txt", "the person's too");

  EXPECT_EQ(XDDP_StagedImageSet::recoverNoted(), 1u);
  EXPECT_EQ(fileText((set / "MD5-Checksum.txt").string()), "ours\n");
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(staging)) left.push_back(fs::relative(e.path(), staging));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".old", ".old/mine.txt", "keep.txt"}));
  EXPECT_EQ(fileText((staging / "keep.txt").string()), "the person's");
  EXPECT_TRUE(fs::is_empty(journal));
  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
}

// A recovery whose flush fails keeps the note, so that a folder the disk
// brings back is still finished; the next recovery drops it. The first run
// is undisturbed and counts the flushes.
TEST_F(DDPImageSet, ARecoveryWhoseFlushFailsKeepsItsNote) {
  const std::string oldData = render("old.raw", 300);
  int flushes = 0;
  for (int at = 0; at == 0 || at <= flushes; ++at) {
    SCOPED_TRACE("fsync " + std::to_string(at) + " of " + std::to_string(flushes) + " fails");
    const fs::path place = dir.path() / ("run" + std::to_string(at));
    const fs::path set = place / "set", journal = place / "journal";
    fs::create_directories(set);
    const JournalFolder noted(journal);
    fs::copy_file(oldData, place / "old.raw");
    ASSERT_TRUE(exportSet(set, (place / "old.raw").string()));
    ASSERT_TRUE(interruptCommit(set, "ours\n"));
    if (at == 0) {
      const FileStepFaults counting;
      EXPECT_EQ(XDDP_StagedImageSet::recoverNoted(), 1u);
      flushes = counting.count(FileStep::fsync);
      ASSERT_GE(flushes, 2);
    } else {
      {
        const FileStepFaults faults(FileStep::fsync, at, FaultAction::fail);
        (void)XDDP_StagedImageSet::recoverNoted();
        EXPECT_TRUE(faults.fired());
      }
      EXPECT_FALSE(fs::is_empty(journal));
      (void)XDDP_StagedImageSet::recoverNoted();
    }
    EXPECT_TRUE(fs::is_empty(journal));
    EXPECT_EQ(fileText((set / "MD5-Checksum.txt").string()), "ours\n");
    for (const auto& e : fs::directory_iterator(set)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    std::string out;
    EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
    if (HasFatalFailure()) break;
  }
}

// An export whose note cannot be written could not be finished after a
// kill: it fails before it touches the folder.
TEST_F(DDPImageSet, AnExportThatCannotBeNotedFailsAndLeavesTheOldSet) {
  const fs::path set = folder("set");
  ASSERT_TRUE(exportSet(set, render("old.raw", 300)));
  const auto oldSet = snapshot(set);
  const std::string data = render("new.raw", 500);
  const JournalFolder noted(dir.path() / "journal");
  // A journal folder that cannot be made (the support folder gone, say).
  const fs::path gone = dir.path() / "no such folder" / "DDP exports";
  XDDP_StagedImageSet::setJournalFolder(gone.string());
  Ref<XError> error;
  EXPECT_FALSE(exportSet(set, data, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(
      error->localizedDescription().rfind("The DDP export journal could not be written: " + gone.string() + "/", 0), 0u)
      << error->localizedDescription();
  EXPECT_TRUE(snapshot(set) == oldSet);
  EXPECT_TRUE(fs::exists(data));
}

TEST(XDDP_StagingJournal, ANoteReadsBackOnlyWholeAndConsistent) {
  const XDDP_StagingNote note{"4242-1700000000123", "/media/masters/Album DDP", ".brev-ddp-4242-1700000000123-Ab12Cd"};
  const std::string bytes = XDDP_StagingJournal::encode(note);
  XDDP_StagingNote back;
  ASSERT_TRUE(XDDP_StagingJournal::decode(bytes, &back));
  EXPECT_EQ(back.writer, note.writer);
  EXPECT_EQ(back.destination, note.destination);
  EXPECT_EQ(back.staging, note.staging);
  const XDDP_StagingNote fresh{note.writer, note.destination, XDDP_StagingJournal::newStagingName(note.writer)};
  EXPECT_TRUE(XDDP_StagingJournal::decode(XDDP_StagingJournal::encode(fresh), &back)) << fresh.staging;

  auto with = [&](std::string writer, std::string destination, std::string staging) {
    return XDDP_StagingJournal::encode({std::move(writer), std::move(destination), std::move(staging)});
  };
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"empty", ""},
      {"cut short", bytes.substr(0, bytes.size() - 1)},
      {"a field more", bytes + "more" + std::string(1, '\0')},
      {"another header", "brev-ddp-staging 2" + bytes.substr(bytes.find('\0'))},
      {"the destination alone", note.destination},
      {"a staging name out of the folder", with(note.writer, note.destination, "../elsewhere")},
      {"a staging name with a slash", with(note.writer, note.destination, ".brev-ddp-4242-1700000000123-Ab/2Cd")},
      {"another writer's staging name", with(note.writer, note.destination, ".brev-ddp-4243-1700000000123-Ab12Cd")},
      {"a staging name of no writer", with(note.writer, note.destination, ".brev-ddp-my-backups")},
      {"a relative destination", with(note.writer, "media/masters", note.staging)},
      {"a destination through ..", with(note.writer, "/media/../etc", note.staging)},
      {"process id 0", with("0-1700000000123", note.destination, ".brev-ddp-0-1700000000123-Ab12Cd")},
      {"a process id past 32 bits", with("4294967296-1", note.destination, ".brev-ddp-4294967296-1-Ab12Cd")},
      {"a start that is no number", with("4242-17x", note.destination, ".brev-ddp-4242-17x-Ab12Cd")},
  };
  for (const auto& c : damaged) EXPECT_FALSE(XDDP_StagingJournal::decode(c.bytes, &back)) << c.what;
}
