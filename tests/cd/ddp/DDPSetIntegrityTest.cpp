// A DDP set is checked against its own MD5 list before it is trusted: a
// commit cut off half way whose journal note is then damaged is told, by
// folder, at start-up (where the note still names it) and at the next
// export into it; the import and the burn of a set that fails its list name
// the failing files; a journal that cannot be written refuses the export
// before the folder changes, naming the journal's own file.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "DDPImageSetSupport.h"
#include "cd/ddp/XDDP_ChecksumLists.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/ddp/XDDP_StagingJournal.h"
#include "core/XError.h"
#include "support/FileStepFaults.h"
#include "support/PeakMemory.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The only regular file of a folder (the journal's note).
fs::path onlyFile(const fs::path& folder) {
  fs::path found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) found = e.path();
  return found;
}

void flipByte(const fs::path& file, std::streamoff at) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  char c = 0;
  f.seekg(at);
  f.get(c);
  f.seekp(at);
  f.put(char(c ^ 0x20));
}

class DDPSetIntegrity : public DDPImageSet {
protected:
  // A commit into `set` of a new image and list, killed once the image is
  // in place and before the list is: the set mixes the new image with the
  // old list.
  bool interruptHalfWay(const fs::path& set) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      XDDP_StagedImageSet staged(set.string());
      if (staged.create() != 0) ::_exit(1);
      std::ofstream(staged.stagedPath("IMAGE.DAT"), std::ios::binary) << std::string(2352 * 4, '\x11');
      std::ofstream(staged.stagedPath("MD5-Checksum.md5")) << "the new list\n";
      // Renames: the intent, the old image aside, the new image in, the old list aside.
      const FileStepFaults faults(FileStep::rename, 4, FaultAction::killBefore);
      (void)staged.commit({"IMAGE.DAT", "MD5-Checksum.md5"}, {});
      ::_exit(2);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

// Each damage of the note: no crash, no large read, the staging folder left
// as it is, and the person told of the folder.
TEST_F(DDPSetIntegrity, ADamagedNoteOfACutOffCommitIsToldByFolder) {
  const struct {
    const char* what;
    bool namesFolderAtStartUp;  // the note's bytes still hold the folder
  } cases[] = {
      {"truncated", true}, {"garbage", false}, {"flipped header byte", true}, {"100 MB", true}, {"empty", false}};
  const std::string data = render("old.raw", 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path place = dir.path() / c.what, set = place / "set", journal = place / "journal";
    fs::create_directories(set);
    const JournalFolder noted(journal);
    fs::copy_file(data, place / "old.raw");
    ASSERT_TRUE(exportSet(set, (place / "old.raw").string()));
    ASSERT_EQ(md5sumCheck(set), 0);
    ASSERT_TRUE(interruptHalfWay(set));
    ASSERT_NE(md5sumCheck(set), 0) << "the set is mixed";
    const fs::path note = onlyFile(journal);
    ASSERT_FALSE(note.empty());
    const std::string bytes = fileText(note.string());
    const std::string what = c.what;
    if (what == "truncated") {
      fs::resize_file(note, bytes.size() - 3);
    } else if (what == "garbage") {
      std::ofstream(note, std::ios::binary | std::ios::trunc) << "\x7f\x45garbage\x01\x02 not a note at all";
    } else if (what == "flipped header byte") {
      flipByte(note, 2);
    } else if (what == "100 MB") {
      // The note's bytes, then zeros.
      fs::resize_file(note, 100u << 20);
    } else {
      fs::resize_file(note, 0);
    }
    const auto staging = [&] {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(set))
        if (e.is_directory()) names.push_back(e.path().filename().string());
      return names;
    };
    const auto stagingBefore = staging();
    ASSERT_EQ(stagingBefore.size(), 1u);

    // Start-up.
    std::vector<std::string> notices;
    const PeakMemory peak;
    EXPECT_EQ(XDDP_StagedImageSet::recoverNoted(&notices), 0u);
    if (peak.ok()) {
      EXPECT_LT(peak.riseBytes(), uint64_t(16) << 20) << "the note is not read whole";
    }
    EXPECT_TRUE(fs::exists(note)) << "the damaged note stays";
    EXPECT_EQ(staging(), stagingBefore);
    if (c.namesFolderAtStartUp) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_TRUE(contains(notices[0], set.string())) << notices[0];
    } else {
      EXPECT_TRUE(notices.empty());
    }

    // The next export into the folder (and any road that asks).
    const std::string notice = XDDP_StagedImageSet::interruptedNotice(set.string());
    EXPECT_TRUE(contains(notice, "\"" + set.string() + "\"")) << notice;
    EXPECT_TRUE(contains(notice, "was interrupted")) << notice;
    EXPECT_TRUE(contains(notice, "does not verify")) << notice;
    EXPECT_TRUE(contains(notice, "IMAGE.DAT")) << notice;

    // A new export makes the set whole, and nothing is told any more.
    fs::copy_file(data, place / "again.raw");
    ASSERT_TRUE(exportSet(set, (place / "again.raw").string()));
    EXPECT_EQ(md5sumCheck(set), 0);
    EXPECT_EQ(XDDP_StagedImageSet::interruptedNotice(set.string()), "");
  }
}

// A set that verifies, or has no list, tells nothing; one whose files
// differ from the list names them, and a list that cannot be read names
// itself.
TEST_F(DDPSetIntegrity, TheChecksumListNamesTheFilesThatFailIt) {
  const fs::path set = folder("set");
  ASSERT_TRUE(exportSet(set, render("disc.raw")));
  std::vector<std::string> failing;
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_TRUE(failing.empty());
  EXPECT_EQ(XDDP_StagedImageSet::damagedSetText(set.string()), "");

  // The same list with CR LF line ends, as another system may write it.
  const fs::path list = set / "MD5-Checksum.md5";
  std::string lines;
  {
    std::ifstream in(list, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines += line + "\r\n";
  }
  std::ofstream(list, std::ios::binary | std::ios::trunc) << lines;
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_TRUE(failing.empty()) << "a CR LF list verifies";

  flipByte(set / "IMAGE.DAT", 5000);
  fs::remove(set / "DDPID");
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_EQ(failing, (std::vector<std::string>{"IMAGE.DAT", "DDPID"}));
  const std::string text = XDDP_StagedImageSet::damagedSetText(set.string());
  EXPECT_EQ(text,
            "The DDP set in \"" + set.string() + "\" is damaged: IMAGE.DAT, DDPID do not match its MD5 checksum list.");
  std::string out;
  EXPECT_NE(md5sumCheck(set, &out), 0) << "md5sum agrees";

  // A line of no known form is passed over, as md5sum -c does.
  std::ofstream(set / "MD5-Checksum.md5", std::ios::app) << "not a checksum line\n";
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_EQ(failing, (std::vector<std::string>{"IMAGE.DAT", "DDPID"}));
  std::ofstream(set / "MD5-Checksum.md5", std::ios::trunc) << "0123456789abcdef0123456789abcdef *../outside\n";
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_EQ(failing, (std::vector<std::string>{"MD5-Checksum.md5"})) << "no name outside the folder is read";

  fs::remove(set / "MD5-Checksum.md5");
  EXPECT_FALSE(XDDP_ChecksumLists::verify(set.string(), &failing));
  EXPECT_EQ(XDDP_StagedImageSet::damagedSetText(set.string()), "") << "a set without a list is read as before";
}

// A journal that cannot be written (a read-only support folder, a journal
// folder that cannot be made) refuses the export before the folder changes;
// the error names the journal's file, not the DDP folder.
TEST_F(DDPSetIntegrity, AJournalThatCannotBeWrittenRefusesTheExportAndNamesItsFile) {
  const fs::path set = folder("set");
  const fs::path journal = dir.path() / "support" / "DDP exports";
  const JournalFolder noted(journal);
  ASSERT_TRUE(exportSet(set, render("old.raw", 300)));
  const auto oldSet = snapshot(set);
  const std::string data = render("new.raw", 500);
  {
    // The journal's folder on a read-only file system.
    const FileStepFaults faults(FileStep::open, 1, FaultAction::fail, EROFS);
    Ref<XError> error;
    EXPECT_FALSE(exportSet(set, data, &error));
    ASSERT_TRUE(error);
    const std::string text = error->localizedDescription();
    EXPECT_TRUE(contains(text, "The DDP export journal could not be written: " + journal.string() + "/")) << text;
    EXPECT_TRUE(contains(text, std::strerror(EROFS))) << text;
    EXPECT_FALSE(contains(text, set.string())) << text;
  }
  EXPECT_TRUE(snapshot(set) == oldSet);
  for (const auto& e : fs::directory_iterator(set)) EXPECT_FALSE(e.is_directory()) << e.path();
  EXPECT_TRUE(fs::exists(data));

  // A journal folder that cannot be made: under a plain file.
  std::ofstream(dir.path() / "support-file") << "x";
  const fs::path unmakeable = dir.path() / "support-file" / "DDP exports";
  XDDP_StagedImageSet::setJournalFolder(unmakeable.string());
  std::string notePath;
  EXPECT_EQ(XDDP_StagedImageSet::probeJournal(set.string(), &notePath), ENOTDIR);
  EXPECT_EQ(fs::path(notePath).parent_path(), unmakeable);
  Ref<XError> error;
  EXPECT_FALSE(exportSet(set, data, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(contains(error->localizedDescription(), unmakeable.string())) << error->localizedDescription();
  EXPECT_TRUE(snapshot(set) == oldSet);

  // A journal folder that is not there yet is made.
  XDDP_StagedImageSet::setJournalFolder((dir.path() / "fresh support" / "DDP exports").string());
  EXPECT_EQ(XDDP_StagedImageSet::probeJournal(set.string(), &notePath), ENOENT) << "its parent is not there either";
  fs::create_directories(dir.path() / "fresh support");
  EXPECT_EQ(XDDP_StagedImageSet::probeJournal(set.string(), &notePath), 0);
  EXPECT_FALSE(fs::exists(notePath)) << "the probe's note is dropped";
  EXPECT_TRUE(exportSet(set, data));
}

}  // namespace
