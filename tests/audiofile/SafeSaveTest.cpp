// Saving a file in place while file-system steps fail or the process dies:
// afterwards the path holds a complete file, sample for sample the old or
// the new content (read by sox and libsndfile), and the next open, save or
// start leaves nothing but the user's files in the folder.
//
// Kills happen in a child: this program run again with the SafeSaveChild
// test selected and the plan in its environment.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

constexpr const char kChildFile[] = "BREV_SAFE_SAVE_FILE";
constexpr const char kChildStep[] = "BREV_SAFE_SAVE_STEP";
constexpr const char kChildAt[] = "BREV_SAFE_SAVE_AT";
constexpr const char kChildAction[] = "BREV_SAFE_SAVE_ACTION";
constexpr const char kChildReadyFd[] = "BREV_SAFE_SAVE_READY_FD";
constexpr const char kChildLoopOnly[] = "BREV_SAFE_SAVE_LOOP_ONLY";
constexpr int kReadyFd = 100;

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every sample as 16-bit; empty when libsndfile cannot read the file.
std::vector<short> samplesOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<short> v(size_t(info.frames) * size_t(info.channels));
  const sf_count_t got = sf_readf_short(f, v.data(), info.frames);
  sf_close(f);
  if (got != info.frames) return {};
  return v;
}

bool soxReads(const std::string& path) { return brevtest::RunCommand("sox --i " + path) == 0; }

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The edit every save here writes: 0.1 s cut out after the first 0.1 s.
bool cutAndSave(const std::string& path, Ref<XError>* error, const std::function<void()>& beforeSave = {}) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  if (!a) return false;
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 4410, 4410);
  if (a->cut(sel.get(), true) != 0) return false;
  a->resetAudioBuffers();
  if (beforeSave) beforeSave();
  return a->saveChanges(error);
}

// The edit that changes no sample: a loop (the same bytes in every save,
// unlike a marker's ID), saved through the physical file, whose samples are
// copied as bytes.
bool loopAndSave(const std::string& path, Ref<XError>* error, const std::function<void()>& beforeSave = {}) {
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 3);
  if (!f) return false;
  f->setAudioLoop(makeRef<XAudioLoop>(2205, 4410, 0));
  if (beforeSave) beforeSave();
  const bool saved = f->saveChanges(error);
  f->dispose();
  return saved;
}

// Opening a file from the folder is what sweeps it.
void openOnce(const std::string& path) {
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  if (f) f->dispose();
}

using StepCounts = std::array<int, brevtest::kFileSteps.size()>;

// How often one save by `save` (cutAndSave or loopAndSave) of `path` takes
// each file-system step; the save must succeed.
template <class Save>
StepCounts stepsOfOneSave(const std::string& path, Save save) {
  StepCounts counts{};
  FileStepFaults counting;
  Ref<XError> error;
  StepCounts before{};
  const bool saved = save(path, &error, [&] {
    for (FileStep s : brevtest::kFileSteps) before[size_t(s)] = counting.count(s);
  });
  EXPECT_TRUE(saved);
  if (!saved) return counts;
  for (FileStep s : brevtest::kFileSteps) counts[size_t(s)] = counting.count(s) - before[size_t(s)];
  return counts;
}

struct Child {
  pid_t pid = -1;
  int ready = -1;  // read end: one byte just before the save starts
};

// Runs this program's SafeSaveChild test on `file` under the given plan.
Child startChild(const std::string& file, const char* step, int at, const char* action, bool loopOnly = false) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return {};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "BREV_SAFE_SAVE_", 15) != 0 && std::strncmp(*e, "GTEST_", 6) != 0) env.emplace_back(*e);
  env.push_back(std::string(kChildFile) + "=" + file);
  env.push_back(std::string(kChildReadyFd) + "=" + std::to_string(kReadyFd));
  if (loopOnly) env.push_back(std::string(kChildLoopOnly) + "=1");
  if (step) {
    env.push_back(std::string(kChildStep) + "=" + step);
    env.push_back(std::string(kChildAt) + "=" + std::to_string(at));
    env.push_back(std::string(kChildAction) + "=" + action);
  }
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SafeSaveChild.SavesUnderThePlanOfItsEnvironment";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, p[1], kReadyFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Child c;
  if (posix_spawn(&c.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(p[1]);
  c.ready = p[0];
  return c;
}

bool waitReady(const Child& c) {
  char b = 0;
  const bool ok = ::read(c.ready, &b, 1) == 1;
  return ok;
}

// Waits for the child and removes the home folder a killed child leaves.
int reap(Child& c) {
  int status = 0;
  waitpid(c.pid, &status, 0);
  ::close(c.ready);
  std::error_code ec;
  fs::remove_all(fs::temp_directory_path() / ("brevhome-" + std::to_string(c.pid)), ec);
  return status;
}

class SafeSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = dir_.file("old.wav");
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + old_ + " synth 0.5 sine 440 sine 660 vol 0.5"));
    oldBytes_ = bytesOf(old_);
    oldSamples_ = samplesOf(old_);
    ASSERT_FALSE(oldSamples_.empty());
  }

  // Runs `attempt(file, step, at)` once for every counted occurrence of each
  // file-system step, each time on a fresh copy of the old file.
  template <class Attempt>
  void atEveryStep(const StepCounts& counts, const std::string& label, Attempt attempt) {
    int iteration = 0;
    for (FileStep s : brevtest::kFileSteps) {
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(label + ": " + brevtest::fileStepName(s) + " #" + std::to_string(at));
        attempt(freshCopy(label + "-" + std::to_string(++iteration)), s, at);
      }
    }
  }

  // Fails each step in turn during `save` and checks the file it leaves
  // with `check(file, saved)`; a failed save reports its error.
  template <class Save, class Check>
  void failEveryStep(const StepCounts& counts, const std::string& label, Save save, Check check) {
    atEveryStep(counts, label, [&](const std::string& file, FileStep s, int at) {
      std::unique_ptr<FileStepFaults> faults;
      Ref<XError> error;
      const bool saved =
          save(file, &error, [&] { faults = std::make_unique<FileStepFaults>(s, at, FaultAction::fail); });
      ASSERT_TRUE(faults && faults->fired());
      faults.reset();
      EXPECT_EQ(!saved, bool(error));
      check(file, saved);
    });
  }

  // A folder of its own holding a copy of the old file; answers the file's path.
  std::string freshCopy(const std::string& folder) {
    const fs::path f = dir_.path() / folder;
    fs::create_directories(f);
    fs::copy_file(old_, f / "a.wav", fs::copy_options::overwrite_existing);
    return (f / "a.wav").string();
  }

  // The path names a complete file with the old or the new samples; after a
  // reported failure it is the old file byte for byte. Opening it then
  // leaves only the user's file in the folder.
  void expectOldOrNew(const std::string& file, const std::vector<short>& fresh, bool saved) {
    EXPECT_TRUE(soxReads(file));
    const std::vector<short> now = samplesOf(file);
    EXPECT_TRUE(now == oldSamples_ || now == fresh) << now.size() << " samples";
    if (!saved) {
      EXPECT_EQ(oldBytes_, bytesOf(file)) << "a failed save leaves the old file byte-identical";
    }
    openOnce(file);
    EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(file).parent_path()));
  }

  // As expectOldOrNew, for a save that changes no sample: the file is the
  // old one or the new one byte for byte.
  void expectOldOrNewBytes(const std::string& file, const std::vector<char>& fresh, bool saved) {
    EXPECT_TRUE(soxReads(file));
    const std::vector<char> now = bytesOf(file);
    EXPECT_TRUE(now == oldBytes_ || now == fresh) << now.size() << " bytes";
    if (!saved) {
      EXPECT_EQ(oldBytes_, now) << "a failed save leaves the old file byte-identical";
    }
    EXPECT_EQ(oldSamples_, samplesOf(file));
    openOnce(file);
    EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(file).parent_path()));
  }

  brevtest::TempDir dir_;
  std::string old_;
  std::vector<char> oldBytes_;
  std::vector<short> oldSamples_;
};

}  // namespace

// Not a test of its own: the child process of the tests below.
TEST(SafeSaveChild, SavesUnderThePlanOfItsEnvironment) {
  const char* file = std::getenv(kChildFile);
  if (!file) GTEST_SKIP() << "run by SafeSaveTest as a child";
  const char* readyFd = std::getenv(kChildReadyFd);
  const char* stepName = std::getenv(kChildStep);
  FileStep step = FileStep::open;
  const bool planned = stepName && brevtest::fileStepNamed(stepName, &step);
  const int at = planned ? std::atoi(std::getenv(kChildAt)) : 0;
  const bool after = planned && std::strcmp(std::getenv(kChildAction), "after") == 0;
  std::unique_ptr<FileStepFaults> faults;
  Ref<XError> error;
  auto beforeSave = [&] {
    if (planned)
      faults = std::make_unique<FileStepFaults>(step, at, after ? FaultAction::killAfter : FaultAction::killBefore);
    if (readyFd) {
      const char b = 1;
      (void)!::write(std::atoi(readyFd), &b, 1);
    }
  };
  const bool saved =
      std::getenv(kChildLoopOnly) ? loopAndSave(file, &error, beforeSave) : cutAndSave(file, &error, beforeSave);
  std::_Exit(saved ? 0 : 1);
}

TEST_F(SafeSaveTest, EveryFailingStepOfSaveAndExportLeavesOldOrNew) {
  // One save without faults gives the new content and the steps to fail.
  const std::string counted = freshCopy("count");
  const StepCounts counts = stepsOfOneSave(counted, [](auto&&... a) { return cutAndSave(a...); });
  if (HasFailure()) return;
  const std::vector<short> fresh = samplesOf(counted);
  ASSERT_EQ(oldSamples_.size() - 2 * 4410, fresh.size());
  ASSERT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(counted).parent_path()));
  for (FileStep s : brevtest::kFileSteps) std::printf("%s %d  ", brevtest::fileStepName(s), counts[size_t(s)]);
  std::printf("steps of one save\n");
  EXPECT_GE(counts[size_t(FileStep::link)], 1) << "the old file is kept by a link";
  EXPECT_GE(counts[size_t(FileStep::rename)], 1);
  EXPECT_GE(counts[size_t(FileStep::fsync)], 2);

  failEveryStep(
      counts, "save", [](auto&&... a) { return cutAndSave(a...); },
      [&](const std::string& file, bool saved) { expectOldOrNew(file, fresh, saved); });

  // Export over an existing file: the copy beside it takes the samples.
  const std::string source = dir_.file("source.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + source + " synth 0.3 square 220 vol 0.3"));
  Ref<XExtAFPhysicalFile> src = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(source).get(), 1);
  ASSERT_TRUE(src);
  const std::string exported = freshCopy("export-count");
  StepCounts exportCounts{};
  {
    FileStepFaults counting;
    ASSERT_EQ(0, src->exportFile(CfURL::fromFilePath(exported).get()));
    for (FileStep s : brevtest::kFileSteps) exportCounts[size_t(s)] = counting.count(s);
  }
  const std::vector<short> exportedSamples = samplesOf(exported);
  ASSERT_EQ(samplesOf(source), exportedSamples);
  EXPECT_GE(exportCounts[size_t(FileStep::write)], 1);
  atEveryStep(exportCounts, "export", [&](const std::string& file, FileStep s, int at) {
    OSStatus status = 0;
    {
      FileStepFaults faults(s, at, FaultAction::fail);
      status = src->exportFile(CfURL::fromFilePath(file).get());
      ASSERT_TRUE(faults.fired());
    }
    expectOldOrNew(file, exportedSamples, status == 0);
  });
  src->dispose();
}

TEST_F(SafeSaveTest, LibsndfileWriteFailuresLeaveTheOldFile) {
  // The writer's own writes stop at a file-size limit (EFBIG) at several
  // points of the new file: header, samples, the end.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, sigaction(SIGXFSZ, &ignore, &previous));
  for (rlim_t limit : {rlim_t(20), rlim_t(4096), rlim_t(40000), rlim_t(70000)}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const std::string file = freshCopy("limit-" + std::to_string(limit));
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    Ref<XError> error;
    bool ok = cutAndSave(file, &error, [&] {
      rlimit small = saved;
      small.rlim_cur = limit;
      setrlimit(RLIMIT_FSIZE, &small);
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error);
    expectOldOrNew(file, oldSamples_, false);
  }
  sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(SafeSaveTest, KilledAtEveryStepLeavesOldOrNew) {
  const std::string counted = freshCopy("count");
  const StepCounts counts = stepsOfOneSave(counted, [](auto&&... a) { return cutAndSave(a...); });
  if (HasFailure()) return;
  const std::vector<short> fresh = samplesOf(counted);
  for (const char* action : {"before", "after"}) {
    atEveryStep(counts, std::string("kill-") + action, [&](const std::string& file, FileStep s, int at) {
      Child c = startChild(file, brevtest::fileStepName(s), at, action);
      ASSERT_GT(c.pid, 0);
      const int status = reap(c);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the step";
      expectOldOrNew(file, fresh, true);
    });
  }
}

TEST_F(SafeSaveTest, FiftyRandomKillsOfASixtySecondSave) {
  const std::string base = dir_.file("long.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + base + " synth 60 sine 300-3000 sine 500 vol 0.4"));
  const std::vector<char> longBytes = bytesOf(base);
  oldBytes_ = longBytes;
  oldSamples_ = samplesOf(base);
  ASSERT_EQ(size_t(60 * 44100 * 2), oldSamples_.size());

  const fs::path folder = dir_.path() / "user";
  fs::create_directories(folder);
  const std::string file = (folder / "a.wav").string();
  auto restore = [&] { fs::copy_file(base, file, fs::copy_options::overwrite_existing); };

  // A child that is left to finish gives the new content and the length of a save.
  restore();
  Child first = startChild(file, nullptr, 0, nullptr);
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(waitReady(first));
  const auto start = std::chrono::steady_clock::now();
  const int status = reap(first);
  const auto span = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<short> fresh = samplesOf(file);
  ASSERT_EQ(oldSamples_.size() - 2 * 4410, fresh.size());

  std::mt19937 random(20261217);
  std::uniform_int_distribution<int64_t> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
  int oldCount = 0, newCount = 0;
  bool changed = true;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    if (changed) restore();  // every child saves over the old content
    Child c = startChild(file, nullptr, 0, nullptr);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(waitReady(c));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(c.pid, SIGKILL);
    reap(c);
    const std::vector<short> now = samplesOf(file);
    changed = now != oldSamples_;
    oldCount += !changed;
    newCount += now == fresh;
    expectOldOrNew(file, fresh, true);
    if (HasFailure()) break;
  }
  std::printf("after 50 kills in a %lld ms save: %d old, %d new\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()), oldCount,
              newCount);
  // A save in this process sweeps the folder too.
  Ref<XError> error;
  restore();
  ASSERT_TRUE(cutAndSave(file, &error));
  EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(folder));
}

// The save that copies the samples' bytes (no sample changed) fails or
// stops at each of its file-system steps with the same outcome.
TEST_F(SafeSaveTest, EveryFailingOrKilledStepOfAByteCopySaveLeavesOldOrNew) {
  const std::string counted = freshCopy("count");
  const StepCounts counts = stepsOfOneSave(counted, [](auto&&... a) { return loopAndSave(a...); });
  if (HasFailure()) return;
  const std::vector<char> fresh = bytesOf(counted);
  ASSERT_NE(oldBytes_, fresh);
  ASSERT_EQ(oldSamples_, samplesOf(counted));
  ASSERT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(counted).parent_path()));
  EXPECT_GE(counts[size_t(FileStep::link)], 1) << "the old file is kept by a link";
  EXPECT_GE(counts[size_t(FileStep::rename)], 1);
  EXPECT_GE(counts[size_t(FileStep::fsync)], 2) << "the new file and its folder";

  failEveryStep(
      counts, "fail", [](auto&&... a) { return loopAndSave(a...); },
      [&](const std::string& file, bool saved) { expectOldOrNewBytes(file, fresh, saved); });
  for (const char* action : {"before", "after"}) {
    atEveryStep(counts, std::string("kill-") + action, [&](const std::string& file, FileStep s, int at) {
      Child c = startChild(file, brevtest::fileStepName(s), at, action, true);
      ASSERT_GT(c.pid, 0);
      const int status = reap(c);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the step";
      expectOldOrNewBytes(file, fresh, true);
    });
  }
}

TEST_F(SafeSaveTest, FiftyRandomKillsOfASixtySecondByteCopySave) {
  const std::string base = dir_.file("long.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 24 " + base + " synth 60 sine 300-3000 sine 500 vol 0.4"));
  oldBytes_ = bytesOf(base);
  oldSamples_ = samplesOf(base);
  const fs::path folder = dir_.path() / "user";
  fs::create_directories(folder);
  const std::string file = (folder / "a.wav").string();
  auto restore = [&] { fs::copy_file(base, file, fs::copy_options::overwrite_existing); };

  restore();
  Child first = startChild(file, nullptr, 0, nullptr, true);
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(waitReady(first));
  const auto start = std::chrono::steady_clock::now();
  const int status = reap(first);
  const auto span = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<char> fresh = bytesOf(file);
  ASSERT_NE(oldBytes_, fresh);

  std::mt19937 random(20261218);
  std::uniform_int_distribution<int64_t> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
  int oldCount = 0, newCount = 0;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    restore();
    Child c = startChild(file, nullptr, 0, nullptr, true);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(waitReady(c));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(c.pid, SIGKILL);
    reap(c);
    const std::vector<char> now = bytesOf(file);
    oldCount += now == oldBytes_;
    newCount += now == fresh;
    expectOldOrNewBytes(file, fresh, true);
    if (HasFailure()) break;
  }
  std::printf("after 50 kills in a %lld ms save: %d old, %d new\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()), oldCount,
              newCount);
}

TEST_F(SafeSaveTest, StartSweepsTheApplicationsFoldersOfLeftoversOnly) {
  Ref<XAudioFileMasterFactory> mf = XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance();
  Ref<CfURL> supp = XAudioFileMasterFactory::suppFolderURL();
  Ref<CfURL> temp = XAudioFileMasterFactory::tempFolderURL();
  ASSERT_TRUE(supp && temp);
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string leftover = std::string(SafeFileReplace::kPrefix) + std::to_string(ended) + "-1-0-0.wav";
  for (const Ref<CfURL>& f : {supp, temp}) {
    std::ofstream(fs::path(f->path()) / leftover) << "partial";
    std::ofstream(fs::path(f->path()) / "notes.txt") << "the user's";
  }
  mf = XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance();
  for (const Ref<CfURL>& f : {supp, temp}) EXPECT_FALSE(fs::exists(fs::path(f->path()) / leftover)) << f->path();
  EXPECT_TRUE(fs::exists(fs::path(supp->path()) / "notes.txt")) << "never a user's file";
  XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance();
}

TEST_F(SafeSaveTest, SavingThroughASymbolicLinkReplacesTheFileItNames) {
  const std::string target = freshCopy("real");
  const fs::path links = dir_.path() / "links";
  fs::create_directories(links);
  const std::string link = (links / "a.wav").string();
  fs::create_symlink(target, link);
  Ref<XError> error;
  ASSERT_TRUE(cutAndSave(link, &error));
  EXPECT_TRUE(fs::is_symlink(link)) << "the user's link stays a link";
  EXPECT_EQ(oldSamples_.size() - 2 * 4410, samplesOf(target).size());
  EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(target).parent_path()));
  EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(links));
}
