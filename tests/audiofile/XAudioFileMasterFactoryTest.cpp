/*
 * Tests the shared factory that sets up the application's folders, empties the temporary ones,
 * counts access requests to files and stores bookmark lists. It works on static state and on the
 * BREV_HOME variable, so the fixture releases the shared instance and switches to a temporary home
 * around each test. A lock file in the support folder decides which running instance may empty the
 * shared folders; the tests play a second instance by holding that lock. The bookmark tests add a
 * framework manager that supplies the limit of the recent list.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "audiofile/XAudioFileMasterFactory.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfData.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using MF = XAudioFileMasterFactory;

struct FolderRow {
  MF::Folder field;
  const char* parent;  // relative to the home folder
  const char* name;
};

// The expected layout on disk. The helpers loop over this table, so a folder without a row here is
// neither planted nor checked.
const FolderRow kRows[] = {
    {MF::Folder::temp, ".local/share/Brevane", "Temporary Files"},
    {MF::Folder::tempOverview, ".local/share/Brevane", "Overview Files"},
    {MF::Folder::rec, "Music/Brevane", "New Audio Files"},
    {MF::Folder::supp, ".local/share/Brevane", "Support Files"},
    {MF::Folder::batchProc, "Music/Brevane", "BatchProcessor Files"},
    {MF::Folder::projectDefault, "Music/Brevane", "Projects"},
    {MF::Folder::fxPresetsDefault, "Music/Brevane", "EffectsPresets"},
    {MF::Folder::tempProject, ".local/share/Brevane", "Temporary Projects"},
};

// Each test runs in its own home folder, so the instance lock and the
// folders are fresh.
class MasterFactoryTest : public ::testing::Test {
protected:
  // The instance is released before the home changes, so a factory set up for an earlier home is
  // not reused.
  void SetUp() override {
    MF::deallocAudioFileMasterFactoryStaticInstance();
    const char* old = std::getenv("BREV_HOME");
    oldHome = old ? old : "";
    setenv("BREV_HOME", home.path().c_str(), 1);
  }
  void TearDown() override {
    MF::deallocAudioFileMasterFactoryStaticInstance();
    // The access test installs handlers that capture its local variables, so they must not stay in
    // place once that test has ended.
    MF::resetPlatformAccessHandlers();
    // Undoes what the bookmark tests set, so that later tests do not see their manager.
    XFrameworkManager::setDefaultXFrameworkManager(nullptr);
    setenv("BREV_HOME", oldHome.c_str(), 1);
  }

  fs::path folder(const FolderRow& r) const { return home.path() / r.parent / r.name; }
  // A folder that has no row in the table gives an empty path.
  fs::path folder(MF::Folder f) const {
    for (const auto& r : kRows)
      if (r.field == f) return folder(r);
    return {};
  }
  // Plants one visible file in every folder.
  void plantEverywhere(const std::string& name) {
    for (const auto& r : kRows) {
      // Planting may happen before a factory has made the folders, so they are created here when
      // missing.
      fs::create_directories(folder(r));
      std::ofstream(folder(r) / name) << "left over";
    }
  }
  // Maps each folder name to whether the planted file is still there, so a test can plant, act and
  // compare.
  std::map<std::string, bool> survivors(const std::string& name) const {
    std::map<std::string, bool> m;
    for (const auto& r : kRows) m[r.name] = fs::exists(folder(r) / name);
    return m;
  }

  brevtest::TempDir home;
  std::string oldHome;
};

TEST_F(MasterFactoryTest, StartUpCreatesEveryFolderWithItsExactName) {
  Ref<MF> mf = MF::allocAudioFileMasterFactoryStaticInstance();
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(fs::is_directory(folder(r)));
    Ref<CfURL> url = mf->folderURL(r.field);
    ASSERT_TRUE(url);
    EXPECT_EQ(fs::path(url->path()), folder(r));
  }
  EXPECT_EQ(fs::path(MF::tempFolderURL()->path()), folder(MF::Folder::temp));
  EXPECT_EQ(fs::path(MF::fxPresetsDefaultFolder()->path()), folder(MF::Folder::fxPresetsDefault));
  // Asking for the shared factory returns the instance made above and does not build a second one.
  EXPECT_EQ(MF::audioFileMasterFactory().get(), mf.get());
}

TEST_F(MasterFactoryTest, StartEmptiesTheTemporaryFoldersAndQuitEmptiesWhatItShould) {
  plantEverywhere("old.caf");
  // A nested file and a hidden one test the edges of the emptying: the subfolder goes with its
  // content, the file whose name starts with a dot stays.
  fs::create_directories(folder(MF::Folder::temp) / "sub");
  std::ofstream(folder(MF::Folder::temp) / "sub" / "deep.caf") << "x";
  std::ofstream(folder(MF::Folder::temp) / ".hidden") << "x";

  MF::allocAudioFileMasterFactoryStaticInstance();
  std::map<std::string, bool> afterStart = survivors("old.caf");
  EXPECT_FALSE(afterStart["Temporary Files"]);
  EXPECT_FALSE(afterStart["Overview Files"]);
  // Temporary Projects is among the folders kept at the start, although quitting empties it.
  for (const char* kept :
       {"New Audio Files", "Support Files", "BatchProcessor Files", "Projects", "EffectsPresets", "Temporary Projects"})
    EXPECT_TRUE(afterStart[kept]) << kept;
  EXPECT_FALSE(fs::exists(folder(MF::Folder::temp) / "sub"));
  EXPECT_TRUE(fs::exists(folder(MF::Folder::temp) / ".hidden"));

  // The quit sequence of the application shell.
  plantEverywhere("session.caf");
  MF::deallocAudioFileMasterFactoryStaticInstance();
  // Called after the instance has been released, and it must still empty the three temporary
  // folders.
  MF::deleteAllTempFoldersContents();
  std::map<std::string, bool> afterQuit = survivors("session.caf");
  EXPECT_FALSE(afterQuit["Temporary Files"]);
  EXPECT_FALSE(afterQuit["Overview Files"]);
  EXPECT_FALSE(afterQuit["Temporary Projects"]);
  for (const char* kept : {"New Audio Files", "Support Files", "BatchProcessor Files", "Projects", "EffectsPresets"})
    EXPECT_TRUE(afterQuit[kept]) << kept;
}

TEST_F(MasterFactoryTest, OnlyTheLockHolderEmptiesTheSharedTemporaryFolders) {
  // Besides leaving files to check, this creates the support folder; opening the lock file with
  // O_CREAT would not make a missing directory.
  plantEverywhere("theirs.caf");
  const fs::path lock = folder(MF::Folder::supp) / kXAudioFileMasterFactoryLockFileName;
  // Another instance runs and holds the lock.
  const int other = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  // LOCK_NB fails at once when the lock is taken, so the test cannot hang here.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  EXPECT_FALSE(MF::ownsSharedTempFolders());
  MF::allocAudioFileMasterFactoryStaticInstance();
  MF::deallocAudioFileMasterFactoryStaticInstance();
  MF::deleteAllTempFoldersContents();
  // Neither starting nor quitting may delete anything while the lock is held elsewhere, so the
  // file must survive in all the folders.
  for (const auto& [name, present] : survivors("theirs.caf")) EXPECT_TRUE(present) << name;
  EXPECT_TRUE(MF::tempFolderURL());  // the folders are still answered

  // The other instance quits: the next start is the owner.
  close(other);
  // Closing the descriptor has freed the lock. Releasing the instance again makes the factory
  // decide anew who owns the folders.
  MF::deallocAudioFileMasterFactoryStaticInstance();
  ASSERT_TRUE(MF::ownsSharedTempFolders());
  MF::allocAudioFileMasterFactoryStaticInstance();
  EXPECT_FALSE(survivors("theirs.caf")["Temporary Files"]);

  // A second process cannot take the lock while we hold it.
  std::string out;
  // The flock command opens the file in its own process and, with -n, exits with 1 when the lock
  // is taken.
  EXPECT_EQ(brevtest::RunCommand("flock -n '" + lock.string() + "' true", &out), 1) << out;
}

TEST_F(MasterFactoryTest, FolderSetUpKeepsAGivenExistingFolderUnemptied) {
  Ref<MF> mf = MF::allocAudioFileMasterFactoryStaticInstance();
  brevtest::TempDir mine;
  std::ofstream(mine.path() / "keep.caf") << "x";
  Ref<CfURL> url = CfURL::fromFilePath(mine.path().string(), true);
  EXPECT_EQ(mf->initTempFolder(url.get()), 0);
  // The given URL object itself is kept, not a copy or a rebuilt path.
  EXPECT_EQ(mf->folderURL(MF::Folder::temp).get(), url.get());
  // Unlike the standard temporary folder, which is emptied at the start, a folder supplied by the
  // caller keeps its files.
  EXPECT_TRUE(fs::exists(mine.path() / "keep.caf"));

  // A URL that is not on disk falls back to the standard folder.
  Ref<CfURL> gone = CfURL::fromFilePath((mine.path() / "missing").string(), true);
  // The fallback counts as success, so the return value does not show that a different folder was
  // used.
  EXPECT_EQ(mf->initOvrwFolder(gone.get()), 0);
  EXPECT_EQ(fs::path(mf->folderURL(MF::Folder::tempOverview)->path()), folder(MF::Folder::tempOverview));
}

// A process that ends with the shared factory alive releases it before its
// statics go: the folders removed meanwhile are not made again at exit.
TEST_F(MasterFactoryTest, ExitReleasesTheFactoryWithoutRecreatingItsFolders) {
  const fs::path childHome = home.path() / "child";
  fs::create_directories(childHome);
  // The exit has to happen in a separate process, since it would end the test program. Assertions
  // in the child would not reach the parent, so the child reports through its exit code.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("BREV_HOME", childHome.c_str(), 1);
    MF::deallocAudioFileMasterFactoryStaticInstance();
    // The order matters: asking for the factory creates the folders, and the check on the right
    // then confirms they were really there before they are removed.
    const bool made = static_cast<bool>(MF::audioFileMasterFactory()) &&
                      fs::is_directory(childHome / ".local/share/Brevane/Support Files");
    std::error_code ec;
    // Removes the folders while the shared factory is still alive, so its release at exit finds
    // them gone.
    fs::remove_all(childHome, ec);
    // std::exit does not destroy the fixture object, so the child leaves the parent's temporary
    // home alone.
    std::exit(made && !ec ? 0 : 3);  // runs the exit handlers and static destructors
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Checked after the child has ended, when its exit handlers and static destructors have
  // finished.
  EXPECT_FALSE(fs::exists(childHome)) << "a folder was made again while the process ended";
}

TEST_F(MasterFactoryTest, AccessRegistryStartsAndStopsThePlatformOncePerURL) {
  std::map<std::string, int> starts, stops;
  bool refuse = false;
  // The handlers stand in for the platform and count its calls per path. They capture local
  // variables by reference, so the factory must be released before this test returns.
  MF::setPlatformAccessHandlers(
      [&](const CfURL* u) {
        ++starts[u->path()];
        return !refuse;
      },
      [&](const CfURL* u) { ++stops[u->path()]; });
  Ref<MF> mf = MF::allocAudioFileMasterFactoryStaticInstance();
  Ref<CfURL> a = CfURL::fromFilePath("/music/a.wav");
  Ref<CfURL> a2 = CfURL::fromFilePath("/music/a.wav");  // equal, not the same object
  Ref<CfURL> b = CfURL::fromFilePath("/music/b.wav");

  SystemLogCapture log;
  MF::startAccessingSecurityScopedResource(a.get());
  MF::startAccessingSecurityScopedResource(a2.get());
  // Both URLs have the same path and share one entry: the platform is started once while the
  // request count goes to 2.
  EXPECT_EQ(starts["/music/a.wav"], 1);
  EXPECT_EQ(mf->accessRequests(a.get()), 2);
  EXPECT_EQ(log.lines().at(0), "a.wav called startAccessingSecurityScopedResource");
  EXPECT_EQ(log.lines().at(1), "a.wav - numOfRequests: 2");

  MF::stopAccessingSecurityScopedResource(a.get());
  // The first stop lowers the count from 2 to 1, so the platform is not called yet; the second
  // stop brings it to 0 and ends the access.
  EXPECT_EQ(stops["/music/a.wav"], 0);
  EXPECT_TRUE(MF::hasAccessingSecurityScopedResource(a.get()));
  MF::stopAccessingSecurityScopedResource(a.get());
  EXPECT_EQ(stops["/music/a.wav"], 1);
  EXPECT_FALSE(MF::hasAccessingSecurityScopedResource(a.get()));
  EXPECT_EQ(log.lines().back(), "a.wav called stopAccessingSecurityScopedResource");

  // No entry: nothing happens.
  MF::stopAccessingSecurityScopedResource(b.get());
  MF::stopAccessingSecurityScopedResource(nullptr);
  EXPECT_EQ(stops["/music/b.wav"], 0);

  // Refused access is logged and not recorded.
  refuse = true;
  MF::startAccessingSecurityScopedResource(b.get());
  EXPECT_EQ(log.lines().back(), "startAccessingSecurityScopedResource FAILED");
  EXPECT_FALSE(MF::hasAccessingSecurityScopedResource(b.get()));
  refuse = false;

  // Destruction ends every access once, whatever its count.
  for (int i = 0; i < 3; ++i) MF::startAccessingSecurityScopedResource(a.get());
  MF::startAccessingSecurityScopedResource(b.get());
  EXPECT_EQ(mf->securityScopedResourceURLsArray()->count(), 2u);
  // Both this reference and the shared one have to go before the destructor can run and end the
  // open accesses.
  mf = nullptr;
  MF::deallocAudioFileMasterFactoryStaticInstance();
  // One stop from the matched pair earlier and one from the destruction, although three requests
  // were still open.
  EXPECT_EQ(stops["/music/a.wav"], 2);
  EXPECT_EQ(stops["/music/b.wav"], 1);
}

class BookmarksTest : public MasterFactoryTest {
protected:
  void SetUp() override {
    // The base set-up comes first, so the home folder is switched before anything here can touch
    // the factory.
    MasterFactoryTest::SetUp();
    manager = makeRef<XFrameworkManager>();
    // The limit of the recent list, which explains the 30 entries expected below.
    manager->setDefaultNumOfLastAudioFiles(30);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  // The end is not included: marks("old", 5, 6) makes the single entry "old5".
  static Ref<CfArray> marks(const std::string& prefix, int from, int to) {
    Ref<CfArray> list = CfArray::make();
    for (int i = from; i < to; ++i) {
      const std::string text = prefix + std::to_string(i);
      list->appendObject(CfData::make(text.data(), text.size()));
    }
    return list;
  }
  static std::vector<std::string> texts(const Ref<CfArray>& list) {
    std::vector<std::string> v;
    for (size_t i = 0; i < list->count(); ++i) {
      auto* d = dynamic_cast<CfData*>(list->objectAt(i));
      // An entry that is not data shows up as "?", so a wrong type fails the comparison instead of
      // crashing.
      v.push_back(d ? std::string(d->bytes().begin(), d->bytes().end()) : "?");
    }
    return v;
  }
  fs::path file(const char* name) const { return folder(MF::Folder::supp) / name; }
  Ref<XFrameworkManager> manager;
};

TEST_F(BookmarksTest, RecentListPutsNewEntriesFirstWithoutDuplicatesUpToTheLimit) {
  EXPECT_EQ(MF::getRecentAudioFileBookmarks()->count(), 0u);
  // Reading an absent list gives an empty one and must not create the file.
  EXPECT_FALSE(fs::exists(file(kXAudioFileMasterFactoryRecentFilesName)));

  MF::saveRecentAudioFileBookmarks(marks("old", 0, 40).get());
  std::vector<std::string> stored = texts(MF::getRecentAudioFileBookmarks());
  ASSERT_EQ(stored.size(), 30u);  // more than N keeps the first N
  EXPECT_EQ(stored.back(), "old29");

  MF::saveRecentAudioFileBookmarks(marks("new", 0, 3).get());
  std::vector<std::string> merged = texts(MF::getRecentAudioFileBookmarks());
  ASSERT_EQ(merged.size(), 30u);
  EXPECT_EQ(merged[0], "new0");
  EXPECT_EQ(merged[2], "new2");
  EXPECT_EQ(merged[3], "old0");
  // Three new entries and 27 old ones, old0 to old26, fill the limit; old27 to old29 drop off the
  // end.
  EXPECT_EQ(merged[29], "old26");

  // An entry already stored moves to the front once.
  MF::saveRecentAudioFileBookmarks(marks("old", 5, 6).get());
  merged = texts(MF::getRecentAudioFileBookmarks());
  // The entry was already in the list, so moving it to the front leaves the length at 30 and
  // pushes nothing out.
  ASSERT_EQ(merged.size(), 30u);
  EXPECT_EQ(merged[0], "old5");
  EXPECT_EQ(std::count(merged.begin(), merged.end(), "old5"), 1);
  EXPECT_EQ(merged[1], "new0");

  // A keyed archive, readable by another program.
  brevtest::TempDir scripts;
  const std::string script = scripts.file("read.py");
  std::ofstream(script) << "import plistlib, sys\n"
                           "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "print(a['$archiver'], len(a['$objects']))\n";
  std::string out;
  // The script fails with a non-zero status when the file is not a property list, so this also
  // checks the format.
  ASSERT_EQ(brevtest::RunCommand(
                "python3 " + script + " '" + file(kXAudioFileMasterFactoryRecentFilesName).string() + "'", &out),
            0)
      << out;
  EXPECT_NE(out.find("NSKeyedArchiver"), std::string::npos) << out;
}

TEST_F(BookmarksTest, LastProjectListIsReplacedWhole) {
  MF::saveLastProjectAudioFileBookmarks(marks("a", 0, 50).get());
  // All 50 entries are kept: the limit of 30 applies to the recent list, not to this one.
  EXPECT_EQ(texts(MF::getLastProjectAudioFileBookmarks()).size(), 50u);
  MF::saveLastProjectAudioFileBookmarks(marks("b", 0, 2).get());
  // Saving replaces the stored list; nothing of the fifty earlier entries is merged in.
  EXPECT_EQ(texts(MF::getLastProjectAudioFileBookmarks()), (std::vector<std::string>{"b0", "b1"}));
  // A damaged file reads as an empty list.
  std::ofstream(file(kXAudioFileMasterFactoryLastProjectFilesName), std::ios::trunc) << "not an archive";
  // Unreadable content is treated like an absent file, so callers still get a list they can count.
  EXPECT_EQ(MF::getLastProjectAudioFileBookmarks()->count(), 0u);
}

}  // namespace
