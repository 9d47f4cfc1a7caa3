// Replacing a file through a hidden file beside it: every file-system step
// fails in turn and the path still names the whole old or the whole new
// content; the sweep removes only hidden files whose writer is gone.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/UserDefaults.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

size_t hiddenIn(const fs::path& folder) {
  size_t n = 0;
  for (const auto& name : namesIn(folder)) n += SafeFileReplace::isHiddenName(name);
  return n;
}

const std::string kOld(3000, 'o');
const std::string kNew = std::string(5000, 'n') + "end";

// The operations under test, each writing kNew over the file that holds kOld.
struct Operation {
  const char* name;
  int (*run)(const std::string& path, const std::string& scratch);
};

int writeSmallFile(const std::string& path, const std::string&) {
  return SafeFileReplace::writeFile(path, kNew.data(), kNew.size());
}

int copyOver(const std::string& path, const std::string& scratch) {
  put(scratch, kNew);
  return SafeFileReplace::copyFile(scratch, path);
}

// The save of a document: the old file is kept by a link while the new one
// goes in, and put back when the new one is refused.
int replaceKeepingOld(const std::string& path, const std::string&) {
  SafeFileReplace replace(path);
  int e = replace.create();
  if (e == 0) e = replace.write(kNew.data(), kNew.size());
  if (e) return e;
  std::string kept;
  if ((e = SafeFileReplace::keepOld(path, &kept)) != 0) return e;
  if ((e = replace.commit()) != 0) {
    SafeFileReplace::dropKept(kept);
    return e;
  }
  if (slurp(path) != kNew) {
    SafeFileReplace::restoreKept(kept, path);
    return EIO;
  }
  SafeFileReplace::dropKept(kept);
  return 0;
}

constexpr Operation kOperations[] = {
    {"writeFile", writeSmallFile}, {"copyFile", copyOver}, {"keepOldAndReplace", replaceKeepingOld}};

class SafeFileReplaceTest : public ::testing::Test {
protected:
  std::string path(const std::string& n) const { return dir_.file(n); }
  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(SafeFileReplaceTest, EveryFailingStepLeavesOldOrNewAndNoHiddenFile) {
  for (const Operation& op : kOperations) {
    const fs::path folder = dir_.path() / op.name;
    fs::create_directories(folder);
    const std::string file = (folder / "doc.plist").string();
    const std::string scratch = path(std::string(op.name) + "-source");
    put(file, kOld);
    std::array<int, brevtest::kFileSteps.size()> counts{};
    {
      FileStepFaults counting;
      ASSERT_EQ(0, op.run(file, scratch)) << op.name;
      for (FileStep s : brevtest::kFileSteps) counts[size_t(s)] = counting.count(s);
    }
    ASSERT_EQ(kNew, slurp(file));
    EXPECT_GE(counts[size_t(FileStep::rename)], 1) << op.name;
    EXPECT_GE(counts[size_t(FileStep::fsync)], 2) << op.name << ": the file and its folder";

    for (FileStep s : brevtest::kFileSteps) {
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(std::string(op.name) + " " + brevtest::fileStepName(s) + " #" + std::to_string(at));
        put(file, kOld);
        int e = 0;
        {
          FileStepFaults faults(s, at, FaultAction::fail);
          e = op.run(file, scratch);
          ASSERT_TRUE(faults.fired());
        }
        const std::string now = slurp(file);
        EXPECT_EQ(e != 0 ? kOld : kNew, now) << "a failure leaves the old file byte-identical";
        // Only a failed clean-up step may leave a hidden file, and the next write takes it.
        EXPECT_EQ(0u, s == FileStep::unlink ? 0u : hiddenIn(folder));
        ASSERT_EQ(0, op.run(file, scratch));
        EXPECT_EQ(0u, hiddenIn(folder));
        EXPECT_EQ(std::set<std::string>{"doc.plist"}, namesIn(folder));
      }
    }
  }
}

TEST_F(SafeFileReplaceTest, KilledAtEveryStepLeavesOldOrNewAndTheNextWriteSweeps) {
  // Counted once in this process; each child dies just before or just after the chosen call.
  const std::string file = path("doc.plist");
  const std::string scratch = path("scratch");
  put(file, kOld);
  std::array<int, brevtest::kFileSteps.size()> counts{};
  {
    FileStepFaults counting;
    ASSERT_EQ(0, replaceKeepingOld(file, scratch));
    for (FileStep s : brevtest::kFileSteps) counts[size_t(s)] = counting.count(s);
  }
  for (FaultAction action : {FaultAction::killBefore, FaultAction::killAfter}) {
    for (FileStep s : brevtest::kFileSteps) {
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(std::string(brevtest::fileStepName(s)) + " #" + std::to_string(at) +
                     (action == FaultAction::killBefore ? " before" : " after"));
        put(file, kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          FileStepFaults faults(s, at, action);
          replaceKeepingOld(file, scratch);
          _exit(3);  // not reached when the step came
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the step";
        const std::string now = slurp(file);
        EXPECT_TRUE(now == kOld || now == kNew) << now.size() << " bytes";
        // The next write into the folder sweeps what the child left.
        ASSERT_EQ(0, replaceKeepingOld(file, scratch));
        EXPECT_EQ(kNew, slurp(file));
        EXPECT_EQ(std::set<std::string>{"doc.plist"}, namesIn(dir_.path()));
      }
    }
  }
}

TEST_F(SafeFileReplaceTest, SweepRemovesOnlyLeftoversOfFinishedWriters) {
  const std::string file = path("a.wav");
  put(file, kOld);
  // Files of a user that merely look alike.
  const char* userNames[] = {"brev-save-1-2-3", ".brev-save", ".brev-sav-1-2", ".hidden", "b.wav.brev-tmp"};
  for (const char* n : userNames) put(path(n), "user");
  fs::create_directories(path(".brev-save-1-1-folder"));
  fs::create_symlink(file, path(".brev-save-1-1-link"));

  // A writer that is still running keeps its file.
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    SafeFileReplace r(file, ".wav");
    if (r.create() != 0) _exit(1);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{writer};
  char c = 0;
  ASSERT_EQ(1, ::read(ready[0], &c, 1));
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(3u, hiddenIn(dir_.path())) << "the writer's file, the folder and the link";

  // One of this process still in use, one it let go of, one of a process
  // that has ended; names with the prefix in no form this program gives
  // stay, however old.
  SafeFileReplace live(file);
  ASSERT_EQ(0, live.create());
  std::string kept;
  ASSERT_EQ(0, SafeFileReplace::keepOld(file, &kept));
  std::string dropped;
  ASSERT_EQ(0, SafeFileReplace::keepOld(file, &dropped));
  SafeFileReplace::Calls saved = SafeFileReplace::calls();
  SafeFileReplace::calls().unlink = [](const char*) {
    errno = EIO;
    return -1;
  };
  EXPECT_NE(0, SafeFileReplace::dropKept(dropped));
  SafeFileReplace::calls() = saved;
  put(path(".brev-save-old-format"), "x");
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(path(".brev-save-old-format"), past);
  put(path(".brev-save-new-format"), "x");  // younger than this process: may be another writer's
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  put(path(".brev-save-" + std::to_string(ended) + "-123-0-abc.wav"), "partial");
  put(path(".brev-save-1-5-0-abc.wav"), "pid 1 started at another time");
  const std::string notOurs[] = {".brev-save-" + std::to_string(ended) + "-123-0-xyz.wav",
                                 ".brev-save-" + std::to_string(ended) + "-123-0-abcwav",
                                 ".brev-save-" + std::to_string(ended) + "-123-abcd"};
  for (const std::string& n : notOurs) {
    put(path(n), "user");
    fs::last_write_time(path(n), past);
  }

  EXPECT_EQ(3u, SafeFileReplace::sweep(dir_.path().string()));
  std::set<std::string> names = namesIn(dir_.path());
  EXPECT_TRUE(names.count(fs::path(live.asidePath()).filename().string()));
  EXPECT_TRUE(names.count(fs::path(kept).filename().string()));
  EXPECT_FALSE(names.count(fs::path(dropped).filename().string()));
  EXPECT_TRUE(names.count(".brev-save-old-format"));
  EXPECT_TRUE(names.count(".brev-save-new-format"));
  for (const std::string& n : notOurs) EXPECT_TRUE(names.count(n)) << n;
  EXPECT_TRUE(names.count(".brev-save-1-1-folder"));
  EXPECT_TRUE(names.count(".brev-save-1-1-link"));
  for (const char* n : userNames) EXPECT_TRUE(names.count(n)) << n;
  EXPECT_EQ(kOld, slurp(file));
  // The running writer's, the live one, the kept one, the two of no form of
  // ours, the three lookalikes, the folder and the link.
  EXPECT_EQ(10u, hiddenIn(dir_.path()));

  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  reaper.pid = -1;
  SafeFileReplace::dropKept(kept);
  live.discard();
  EXPECT_EQ(1u, SafeFileReplace::sweep(dir_.path().string())) << "the ended writer's file";
  names = namesIn(dir_.path());
  EXPECT_TRUE(names.count(".brev-save-new-format"));
  EXPECT_EQ(7u, hiddenIn(dir_.path()));
}

TEST_F(SafeFileReplaceTest, KeepsOldByLinkOrCopyAndKeepsPermissions) {
  const std::string file = path("a.wav");
  put(file, kOld);
  ASSERT_EQ(0, ::chmod(file.c_str(), 0640));
  struct stat before {};
  ASSERT_EQ(0, ::stat(file.c_str(), &before));

  std::string kept;
  ASSERT_EQ(0, SafeFileReplace::keepOld(file, &kept));
  struct stat k {};
  ASSERT_EQ(0, ::stat(kept.c_str(), &k));
  EXPECT_EQ(before.st_ino, k.st_ino) << "a hard link, not a copy";
  ASSERT_EQ(0, SafeFileReplace::writeFile(file, kNew.data(), kNew.size()));
  struct stat after {};
  ASSERT_EQ(0, ::stat(file.c_str(), &after));
  EXPECT_EQ(0640u, after.st_mode & 07777);
  EXPECT_EQ(kOld, slurp(kept)) << "the old content outlives the rename";
  ASSERT_EQ(0, SafeFileReplace::restoreKept(kept, file));
  EXPECT_EQ(kOld, slurp(file));
  EXPECT_EQ(0u, hiddenIn(dir_.path()));

  // A file system without links gets a copy.
  SafeFileReplace::calls().link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  const int e = SafeFileReplace::keepOld(file, &kept);
  SafeFileReplace::calls() = SafeFileReplace::systemCalls();
  ASSERT_EQ(0, e);
  ASSERT_EQ(0, ::stat(kept.c_str(), &k));
  EXPECT_NE(before.st_ino, k.st_ino);
  EXPECT_EQ(kOld, slurp(kept));
  EXPECT_EQ(0, SafeFileReplace::dropKept(kept));
  EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(dir_.path()));

  // Writing through a symbolic link replaces the file it names, not the link.
  fs::create_directories(path("real"));
  put(path("real/b.plist"), kOld);
  fs::create_symlink(path("real/b.plist"), path("link.plist"));
  ASSERT_EQ(0, SafeFileReplace::writeFile(path("link.plist"), kNew.data(), kNew.size()));
  EXPECT_TRUE(fs::is_symlink(path("link.plist")));
  EXPECT_EQ(kNew, slurp(path("real/b.plist")));
  EXPECT_EQ(0u, hiddenIn(dir_.path()) + hiddenIn(path("real")));
}

TEST_F(SafeFileReplaceTest, SettingsFileIsWrittenThroughTheHelper) {
  // The settings file goes through the same steps; a failed rename keeps the old file.
  UserDefaults d;
  d.reloadForTesting();
  d.setString("k", "first");
  ASSERT_TRUE(d.synchronize());
  const fs::path file = d.filePath();
  const std::string first = slurp(file.string());
  d.setString("k", "second");
  {
    FileStepFaults faults(FileStep::rename, 1, FaultAction::fail);
    EXPECT_FALSE(d.synchronize());
    EXPECT_TRUE(faults.fired());
  }
  EXPECT_EQ(first, slurp(file.string()));
  EXPECT_EQ(0u, hiddenIn(file.parent_path()));
}

TEST_F(SafeFileReplaceTest, DeferredCommitsAreFinishedByTheirFolderFlush) {
  // A replaced file and a new one, both renamed before either folder flush
  // (the second on a thread of its own); a failed flush puts the old file
  // back or takes the new one away and answers the error. A commit left
  // unfinished is finished by its destructor.
  const fs::path folder = dir_.path() / "rows";
  fs::create_directories(folder);
  const std::string a = (folder / "a.wav").string(), b = (folder / "b.wav").string();
  struct Case {
    const char* name;
    bool finish;
    int failedFsync;  // 1-2 the files', 3 the folder's for a, 4 for b
    int error;
  };
  for (const Case& c : {Case{"finished", true, 0, 0}, Case{"left to the destructor", false, 0, 0},
                        Case{"replaced file's folder", true, 3, EIO}, Case{"new file's folder", true, 4, ENOSPC}}) {
    SCOPED_TRACE(c.name);
    put(a, kOld);
    fs::remove(b);
    int ea = 0, eb = 0;
    {
      FileStepFaults faults(FileStep::fsync, c.failedFsync, c.failedFsync ? FaultAction::fail : FaultAction::none,
                            c.error);
      SafeFileReplace ra(a), rb(b);
      for (SafeFileReplace* r : {&ra, &rb}) {
        ASSERT_EQ(0, r->create());
        ASSERT_EQ(0, r->write(kNew.data(), kNew.size()));
        ASSERT_EQ(0, r->flush());
        r->setFolderFlushDeferred();
        ASSERT_EQ(0, r->commit());
      }
      EXPECT_EQ(kNew, slurp(a));
      EXPECT_TRUE(fs::exists(b));
      EXPECT_EQ(2, faults.count(FileStep::fsync)) << "no folder flush before the finish";
      if (c.finish) {
        ea = ra.finishCommit();
        std::thread([&] { eb = rb.finishCommit(); }).join();
        EXPECT_EQ(0, ra.finishCommit()) << "finished once";
      }
    }
    EXPECT_EQ(c.failedFsync == 3 ? c.error : 0, ea);
    EXPECT_EQ(c.failedFsync == 4 ? c.error : 0, eb);
    EXPECT_EQ(c.failedFsync == 3 ? kOld : kNew, slurp(a));
    EXPECT_EQ(c.failedFsync != 4, fs::exists(b));
    EXPECT_EQ(0u, hiddenIn(folder));
  }
}
