// The project package against the real file system: a plain save links the
// copies and trashes only once the new package is in place; failures
// (steps failing, a full and a read-only file system, the edited copy's
// writer failing) leave the package and both file lists as they were;
// save as and save to leave the original byte for byte; damaged and hostile
// packages open with the error or the fallback and change nothing.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/documents/OpenDocuments.h"
#include "platform/foundation/KeyedArchiver.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XOverviewBuffer.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioProjectPackageWriter.h"
#include "core/RecordingAlertPresenter.h"
#include "support/FileSizeLimit.h"
#include "support/FileStepFaults.h"
#include "support/PcmSlices.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace fs = std::filesystem;
using brevtest::snapshot;
using Step = XAudioProjectPackageWriter::Step;

namespace {

// Gives each test a saved package with the project copies a, b and c in a temporary folder of its
// own. The data home lies in the same folder, so a test can read what reached the trash without
// seeing the user's own.
class ProjectPackageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The data home is redirected before the project is made, so nothing the project does can use
    // the real one.
    dataHome = dir.file("share");
    brevtest::useDataHome(dataHome);
    package = dir.file("Song.brevproject");
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
    // project for null.
    project = brevtest::makeSavedProject(package, {"a", "b", "c"}, dir.path().string(), 0.2);
    ASSERT_TRUE(project);
    list = project->docsListController();
  }
  void TearDown() override {
    // The hook and the refusal of links are static, so they outlive a test. Clearing them here
    // covers a test that an ASSERT ended before it could do so itself; otherwise the next test's
    // saves would fail or stream.
    XAudioProjectPackageWriter::setStepHook({});
    XAudioProjectPackageWriter::setLinksRefused(false);
    if (project) project->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
  }
  std::string copy(const std::string& name) const { return package + "/AudioFiles/" + name + ".caf"; }
  Ref<XAudioDocsListAudioFileItem> item(const std::string& name) const { return list->audioFileItemByFileName(name); }
  // Saves over the project's own URL and hands back the bare result. The test of the save command
  // goes through saveDocument instead, where a failure also raises an alert.
  bool save() { return project->saveToURL(project->fileURL().get(), Document::SaveOperation::save); }

  // Members are destroyed in reverse order, so the references to the list and the project go
  // first, then the driver, and the folder holding the package last.
  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  std::string dataHome;
  std::string package;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
};

// Returns 0 when the path cannot be read. lstat does not follow a symbolic link, so a link put
// where the copy was would show its own inode and not pass for the same file.
ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(ProjectPackageTest, APlainSaveLinksTheCopiesAndTrashesRemovedFilesOnlyOnceThePackageIsInPlace) {
  // The fixture's three copies still wait for a save to confirm them; the save below has to empty
  // this list.
  ASSERT_EQ(list->projectUrlsToConfirm().size(), 3u);
  // What a killed save left beside the package goes; a running writer's stays.
  const std::string prefix = dir.file(XAudioProjectPackageWriter::kAsidePrefix);
  // The number after the prefix stands for the writer's process id. This one is one below the
  // largest 32-bit signed value, far above the ids Linux hands out, so no running process can own
  // the folder.
  const std::string dead = prefix + "2147483646-1-Song.brevproject";
  // The parent process is alive while the test runs and is not the test itself, so its folder must
  // be taken for another writer's work in progress.
  const std::string live = prefix + std::to_string(::getppid()) + "-1-Song.brevproject";
  // The inner folder makes the leftover non-empty, so clearing it takes a recursive removal.
  fs::create_directories(dead + "/AudioFiles");
  fs::create_directories(live);
  const ino_t before = inodeOf(copy("a"));
  ASSERT_TRUE(save());
  EXPECT_FALSE(fs::exists(dead));
  ASSERT_TRUE(fs::exists(live));
  // Removed by hand because the scan below expects no name with the prefix at all, and the save
  // was right to keep this one.
  fs::remove_all(live);
  // The copies were linked, not copied: the same inode under the new package.
  EXPECT_EQ(inodeOf(copy("a")), before);
  EXPECT_TRUE(fs::is_regular_file(package + "/MetaData.plist"));
  EXPECT_TRUE(fs::is_directory(package + "/Overviews"));
  EXPECT_TRUE(list->projectUrlsToConfirm().empty());
  EXPECT_FALSE(project->isDocumentEdited());
  // Nothing hidden is left beside the package.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind(XAudioProjectPackageWriter::kAsidePrefix, 0), std::string::npos);

  // Removal waits for the save; the trash gets the file only then.
  ASSERT_TRUE(list->removeItem(4, item("b")));
  ASSERT_EQ(list->projectUrlsToDelete().size(), 1u);
  EXPECT_TRUE(fs::exists(copy("b")));
  EXPECT_TRUE(brevtest::trashedNames(dataHome).empty());
  ASSERT_TRUE(save());
  EXPECT_FALSE(fs::exists(copy("b")));
  EXPECT_EQ(brevtest::trashedNames(dataHome), std::vector<std::string>{"b.caf"});
  EXPECT_TRUE(list->projectUrlsToDelete().empty());

  // The package reads back with the two items left.
  std::string error;
  // Opens a second document on the same package, so the names come from what was written to disk
  // and not from the list in memory.
  Ref<XAudioProjectDocument> reread =
      XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get(), &error);
  ASSERT_TRUE(reread) << error;
  std::vector<std::string> names;
  for (const auto& i : reread->docsListController()->audioFileItems()) names.push_back(i->name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
  reread->dispose();
  // A second project was opened and disposed of, so the fixture's project is made the current one
  // again for what follows.
  XAudioProjectDocument::setCurrentAudioProject(project);
}

// Sets up one pending entry in each list, b to delete and d to confirm, then fails the save at one
// step after another. Every failure must leave both entries, the files and the edited state alone,
// so that a later save can still settle them.
TEST_F(ProjectPackageTest, AFailedSaveLeavesThePackageAndBothListsAndTrashesNothing) {
  ASSERT_TRUE(save());
  ASSERT_TRUE(list->removeItem(4, item("b")));
  const std::string d = dir.file("d.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(d, 0.1));
  ASSERT_TRUE(brevtest::addProjectCopy(*list, d, "d"));
  // Taken after the removal and the addition, so whatever these did on disk belongs to the
  // starting state and only the save's own changes would show.
  const auto before = snapshot(package);
  const auto toDelete = list->projectUrlsToDelete().size();
  const auto toConfirm = list->projectUrlsToConfirm().size();
  ASSERT_EQ(toDelete, 1u);
  ASSERT_EQ(toConfirm, 1u);

  struct Case {
    const char* what;
    std::function<void()> arm;
  };
  // The hook is asked at each step and answers with the error number to fail with, or 0 to let the
  // step run. Each case therefore stops the save at one known step and lets the others pass.
  const Case cases[] = {
      {"the archives cannot be written",
       [] { XAudioProjectPackageWriter::setStepHook([](Step s) { return s == Step::files ? EIO : 0; }); }},
      {"the folders cannot be filled",
       [] { XAudioProjectPackageWriter::setStepHook([](Step s) { return s == Step::folders ? ENOSPC : 0; }); }},
      {"the flush fails",
       [] { XAudioProjectPackageWriter::setStepHook([](Step s) { return s == Step::flush ? EIO : 0; }); }},
      {"the exchange fails",
       [] { XAudioProjectPackageWriter::setStepHook([](Step s) { return s == Step::exchange ? EXDEV : 0; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arm();
    EXPECT_FALSE(save());
    // The hook is taken away before the checks; after the last case it would otherwise also fail
    // the saves further down.
    XAudioProjectPackageWriter::setStepHook({});
    EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(before));
    EXPECT_EQ(list->projectUrlsToDelete().size(), toDelete);
    EXPECT_EQ(list->projectUrlsToConfirm().size(), toConfirm);
    EXPECT_TRUE(brevtest::trashedNames(dataHome).empty());
    EXPECT_TRUE(project->isDocumentEdited());
  }
  // A streamed copy failing at its first fsync (the file system refusing links).
  {
    // Refusing links forces the copies to be streamed, which brings in their own writes and
    // flushes. The position counts from one, so the third fsync of this save is the one that
    // fails.
    XAudioProjectPackageWriter::setLinksRefused(true);
    brevtest::FileStepFaults faults(brevtest::FileStep::fsync, 3, brevtest::FaultAction::fail);
    EXPECT_FALSE(save());
    // Shows that the save got as far as the injected fault and did not fail earlier for some other
    // reason.
    EXPECT_TRUE(faults.fired());
    XAudioProjectPackageWriter::setLinksRefused(false);
    EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(before));
    EXPECT_TRUE(brevtest::trashedNames(dataHome).empty());
  }
  // Once the fault is gone the save goes through and settles the lists.
  ASSERT_TRUE(save());
  // Exactly one b.caf in the trash after several failed saves and one good one: the pending
  // removal was carried out once, neither lost nor repeated.
  EXPECT_EQ(brevtest::trashedNames(dataHome), std::vector<std::string>{"b.caf"});
  EXPECT_TRUE(list->projectUrlsToConfirm().empty());
}

TEST_F(ProjectPackageTest, AnEditedCopyIsWrittenIntoTheNewPackageAndAFailedWriteKeepsTheEdit) {
  ASSERT_TRUE(save());
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor);
  Ref<XAudioFilePlayer> player = editor->loadAudioFileByURL(CfURL::fromFilePath(copy("a")), true);
  ASSERT_TRUE(player);
  const uint64_t frames = player->numOfFrames();
  // The second value is a length: the selection takes 1000 frames from the start, so the cut must
  // leave frames - 1000, the number checked in the player and in the saved file.
  player->setAudioSelection(uint64_t{0}, uint64_t{1000});
  ASSERT_EQ(editor->cmdCut({}), 0);
  ASSERT_TRUE(player->edited());
  const auto before = snapshot(package);
  {
    // The file-size limit stands in for a full disk while the edited copy
    // is written (the other copies are links and take no space).
    brevtest::FileSizeLimit limit(4096);
    EXPECT_FALSE(save());
  }
  EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(before));
  EXPECT_TRUE(player->edited());
  // The failed save must not drop the edit or reload the old audio: the player still holds the
  // shortened take, and the next save can write it.
  EXPECT_EQ(player->numOfFrames(), frames - 1000);
  ASSERT_TRUE(save());
  EXPECT_FALSE(player->edited());
  // The length is read from the file by SoX, independently of the player that made the edit.
  EXPECT_EQ(brevtest::soxInfo("-s", copy("a")), long(frames - 1000));
  // The other copies were not touched.
  EXPECT_EQ(before.at("AudioFiles/b.caf"), snapshot(package).at("AudioFiles/b.caf"));
}

// The project's save writes an edited copy anew from its samples, in the
// copy's own format.
TEST_F(ProjectPackageTest, AnEditedFloatCopyIsSavedInItsOwnFloatFormat) {
  struct Case {
    const char* name;
    const char* soxFormat;
    int bits;
  };
  // The two cases differ in sample width and channel count, so a save that fell back to one fixed
  // format would fail at least one of them.
  const Case cases[] = {{"f32", "-c 2 -e float -b 32", 32}, {"f64", "-c 1 -e float -b 64", 64}};
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = dir.file(std::string(c.name) + ".wav");
    ASSERT_EQ(0, brevtest::RunCommand("sox -r 44100 -n " + std::string(c.soxFormat) + " " + wav +
                                      " synth 0.5 sine 440 sine 660 vol 0.5"));
    ASSERT_TRUE(brevtest::addProjectCopy(*list, wav, c.name));
    ASSERT_TRUE(save());
    // Checks the width before any edit, so a wrong width further down can only come from saving
    // the edited copy.
    ASSERT_EQ(brevtest::outputOf("soxi -V1 -b '" + copy(c.name) + "'"), std::to_string(c.bits) + "\n");
    Ref<XAudioFilePlayer> player = editor->loadAudioFileByURL(CfURL::fromFilePath(copy(c.name)), true);
    ASSERT_TRUE(player);
    // Cuts 2000 frames from frame 1000 on. Half a second at 44100 Hz is 22050 frames, so 20050
    // stay: 0 to 999 and 3000 to the end, the two slices compared with the WAV below.
    player->setAudioSelection(uint64_t{1000}, uint64_t{2000});
    ASSERT_EQ(editor->cmdCut({}), 0);
    ASSERT_TRUE(save());
    EXPECT_FALSE(player->edited());
    EXPECT_EQ(brevtest::outputOf("soxi -V1 -e '" + copy(c.name) + "'"), "Floating Point PCM\n");
    EXPECT_EQ(brevtest::outputOf("soxi -V1 -b '" + copy(c.name) + "'"), std::to_string(c.bits) + "\n");
    EXPECT_EQ("", brevtest::pcmSlicesDiffer(wav, copy(c.name), 0, "0:1000 3000:", dir.path().string()));
  }
}

// The largest magnitude the waveform overview shows over its first pixels
// (64 frames each); -1 when the player gives no overview.
namespace {
float overviewPeak(XAudioFilePlayer& player, uint32_t pixels) {
  const uint32_t channels = player.numOfChannels();
  // At 64 frames a pixel, the 4 pixels the tests ask for cover the first 256 frames.
  Ref<XOverviewBuffer> buffer = makeRef<XOverviewBuffer>(channels, pixels, 0, 64);
  if (player.getOverviews(buffer.get(), pixels) != 0) return -1;
  float peak = 0;
  // The buffer has two rows for each channel, four for a stereo file. The absolute value lets
  // negative rows count towards the peak as well.
  for (uint32_t k = 0; k < 2 * channels; ++k)
    for (uint32_t i = 0; i < pixels; ++i) peak = std::max(peak, std::fabs(buffer->bufferArray()[k][i]));
  return peak;
}
}  // namespace

TEST_F(ProjectPackageTest, TheStoredOverviewFollowsTheSavedAudioIntoTheReopenedProject) {
  ASSERT_TRUE(save());
  Ref<XAudioFilePlayer> player = list->audioFileEditor()->loadAudioFileByURL(CfURL::fromFilePath(copy("a")), true);
  ASSERT_TRUE(player);
  // The loud start is checked first; without it, the low values after the fade would prove
  // nothing.
  EXPECT_GT(overviewPeak(*player, 4), 0.5f) << "the sine as imported";
  // A fade in over the whole take: the first pixels fall to almost nothing.
  ASSERT_EQ(player->fadeInSelection(makeRef<XAudioSelection>(-1, 0, player->numOfFrames()).get()), 0);
  ASSERT_LT(overviewPeak(*player, 4), 0.05f);
  ASSERT_TRUE(save());
  EXPECT_LT(overviewPeak(*player, 4), 0.05f) << "after the save";
  // With two interleaved channels, index 400 is the first sample of frame 200, which lies within
  // the 256 frames the four pixels cover.
  EXPECT_LT(brevtest::soxFloats(copy("a"))[2 * 200], 0.05f) << "the saved audio carries the fade";

  // The old project is closed before the package is opened again, so the overview has to come from
  // the package. The new document takes its place in the fixture, and TearDown disposes of that
  // one.
  project->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(project);
  XAudioProjectDocument::setCurrentAudioProject(project);
  // The list has to be fetched again, since the old one belongs to the disposed project.
  list = project->docsListController();
  Ref<XAudioFilePlayer> reopened = list->audioFileEditor()->loadAudioFileByURL(CfURL::fromFilePath(copy("a")), true);
  ASSERT_TRUE(reopened);
  // The old player is still referenced here, so its address cannot be reused; a different pointer
  // really means a newly loaded player.
  ASSERT_NE(reopened.get(), player.get());
  EXPECT_LT(overviewPeak(*reopened, 4), 0.05f) << "the reopened overview is the saved audio's";
}

// Starts from an unsaved cut in a and an unsaved removal of b. Both must show in the new packages
// but not in the original, which the two kinds of save treat alike; they differ in what becomes of
// the open project.
TEST_F(ProjectPackageTest, SaveAsAndSaveToLeaveTheOriginalByteForByteAndKeepRemovedFilesOut) {
  ASSERT_TRUE(save());
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  Ref<XAudioFilePlayer> player = editor->loadAudioFileByURL(CfURL::fromFilePath(copy("a")), true);
  ASSERT_TRUE(player);
  const uint64_t frames = player->numOfFrames();
  player->setAudioSelection(uint64_t{0}, uint64_t{500});
  ASSERT_EQ(editor->cmdCut({}), 0);
  ASSERT_TRUE(list->removeItem(4, item("b")));
  const auto original = snapshot(package);

  const std::string copyPackage = dir.file("Copy.brevproject");
  // Save to writes a copy and leaves the project where it was: still bound to the original, still
  // edited, with b still waiting to be deleted.
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(copyPackage, true).get(), Document::SaveOperation::saveTo));
  EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(original));
  EXPECT_EQ(project->fileURL()->path(), CfURL::fromFilePath(package, true)->path());
  EXPECT_TRUE(project->isDocumentEdited());
  EXPECT_TRUE(player->edited());
  EXPECT_EQ(list->projectUrlsToDelete().size(), 1u);
  EXPECT_FALSE(fs::exists(copyPackage + "/AudioFiles/b.caf"));
  EXPECT_EQ(brevtest::soxInfo("-s", copyPackage + "/AudioFiles/a.caf"), long(frames - 500));

  const std::string renamed = dir.file("Renamed.brevproject");
  // Save as moves the project to the new package and settles its state. The pending deletion of b
  // is dropped without trashing anything, because that file still belongs to the original package.
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(renamed, true).get(), Document::SaveOperation::saveAs));
  EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(original));
  EXPECT_TRUE(brevtest::trashedNames(dataHome).empty());
  EXPECT_FALSE(fs::exists(renamed + "/AudioFiles/b.caf"));
  EXPECT_EQ(brevtest::soxInfo("-s", renamed + "/AudioFiles/a.caf"), long(frames - 500));
  EXPECT_EQ(project->projectURL()->path(), CfURL::fromFilePath(renamed, true)->path());
  EXPECT_EQ(project->audioFilesFolderURL()->path(), CfURL::fromFilePath(renamed + "/AudioFiles", true)->path());
  EXPECT_TRUE(list->projectUrlsToDelete().empty());
  EXPECT_TRUE(list->projectUrlsToConfirm().empty());
  EXPECT_FALSE(player->edited());
  EXPECT_FALSE(project->isDocumentEdited());
}

namespace {

// A small tmpfs of its own (as root); mounted() false where mounting is not
// allowed.
class TmpfsMount {
public:
  // The folder is created even when the mount is refused, and the test then uses it as an ordinary
  // folder.
  TmpfsMount(const std::string& at, const char* options) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  }
  // Changes the flags of the existing mount, so it only works after the constructor's mount has
  // succeeded.
  bool remountReadOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  ~TmpfsMount() {
    // MNT_DETACH takes the mount out of the tree even while something still uses it, so the
    // temporary folder can be removed afterwards.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

private:
  std::string at_;
  bool mounted_ = false;
};

}  // namespace

TEST_F(ProjectPackageTest, AFullOrReadOnlyDestinationFailsTheSaveAndLeavesEverythingAsItWas) {
  ASSERT_TRUE(save());
  ASSERT_TRUE(list->removeItem(4, item("b")));
  const auto original = snapshot(package);
  const auto toDelete = list->projectUrlsToDelete().size();
  struct Case {
    const char* what;
    std::string folder;
  };
  TmpfsMount full(dir.file("full"), "size=64k");
  TmpfsMount readOnly(dir.file("readonly"), "size=1m");
  // All three calls have to succeed for the mounts to be used; if one fails, both cases take the
  // substitutes below.
  const bool mounted = full.mounted() && readOnly.mounted() && readOnly.remountReadOnly();
  if (!mounted) {
    // Without mounts: a size limit stands in for the full disk (links are
    // refused, so the copies stream and hit it), and the folder's mode for
    // the read-only file system (honoured for a user who is not root).
    fs::permissions(dir.file("readonly"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  for (const Case& c :
       {Case{"a full file system", dir.file("full")}, Case{"a read-only file system", dir.file("readonly")}}) {
    SCOPED_TRACE(c.what);
    const std::string destination = c.folder + "/Elsewhere.brevproject";
    bool saved = false;
    // With mounts, the destination itself makes both saves fail. Without them, only the read-only
    // case can save plainly, as its folder mode does the work; the full disk needs the size limit
    // of the other branch.
    if (mounted || std::string(c.what) == "a read-only file system") {
      saved = project->saveToURL(CfURL::fromFilePath(destination, true).get(), Document::SaveOperation::saveAs);
    } else {
      XAudioProjectPackageWriter::setLinksRefused(true);
      brevtest::FileSizeLimit limit(4096);
      saved = project->saveToURL(CfURL::fromFilePath(destination, true).get(), Document::SaveOperation::saveAs);
      XAudioProjectPackageWriter::setLinksRefused(false);
    }
    EXPECT_FALSE(saved);
    // Neither a partial package nor a working folder may stay at the destination after the
    // failure.
    EXPECT_TRUE(snapshot(c.folder).empty()) << brevtest::describe(snapshot(c.folder));
    EXPECT_EQ(brevtest::describe(snapshot(package)), brevtest::describe(original));
    EXPECT_EQ(project->fileURL()->path(), CfURL::fromFilePath(package, true)->path());
    EXPECT_EQ(list->projectUrlsToDelete().size(), toDelete);
    EXPECT_TRUE(brevtest::trashedNames(dataHome).empty());
  }
  // Write permission has to come back before the fixture removes the temporary folder. The loop
  // has no fatal checks, so this line is reached even when an expectation fails.
  if (!mounted) fs::permissions(dir.file("readonly"), fs::perms::owner_all);
  std::cout << (mounted ? "note: tmpfs mounts used\n" : "note: no mounts here; a size limit and folder modes used\n");
}

// File > Save with one write, flush or rename failing with a full disk or an
// I/O error: the package stays as it was, nothing hidden stays beside it,
// and the alert names the package and the cause.
TEST_F(ProjectPackageTest, TheSaveCommandFailingAtAnyStepKeepsThePackageAndSaysWhy) {
  using brevtest::FileStep;
  const FileStep failing[] = {FileStep::write, FileStep::fsync, FileStep::rename};
  // Streamed copies: their writes and flushes are steps too.
  XAudioProjectPackageWriter::setLinksRefused(true);
  // Indexed by the value of the step; only the three steps in failing are filled in.
  std::array<int, brevtest::kFileSteps.size()> counts{};
  {
    // Without arguments the object injects nothing and only counts. One good save thus tells how
    // many writes, flushes and renames there are to fail, one by one, below.
    brevtest::FileStepFaults counting;
    project->updateChangeCount(Document::ChangeType::done);
    ASSERT_TRUE(project->saveDocument());
    for (FileStep s : failing) counts[size_t(s)] = counting.count(s);
  }
  // Three streamed copies need at least one write and one flush each; a lower count would mean
  // they were linked after all.
  EXPECT_GE(counts[size_t(FileStep::write)], 3);
  EXPECT_GE(counts[size_t(FileStep::fsync)], 3);
  const auto before = brevtest::describe(snapshot(package));
  for (int error : {ENOSPC, EIO}) {
    for (FileStep s : failing) {
      // Each counted position gets its own save: with 5 writes counted, at runs from 1 to 5, which
      // makes 10 saves over the two errors.
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(std::string(brevtest::fileStepName(s)) + " #" + std::to_string(at) +
                     (error == ENOSPC ? " ENOSPC" : " EIO"));
        // An earlier round may have saved and cleared the edited state, so each round marks the
        // document as changed again.
        project->updateChangeCount(Document::ChangeType::done);
        // A new presenter for each round, so the expected single alert cannot be one left from the
        // round before.
        brevtest::RecordingAlertPresenter alerts;
        bool saved = false;
        {
          // The inner block ends the fault before the package is read and compared.
          brevtest::FileStepFaults faults(s, at, brevtest::FaultAction::fail, error);
          saved = project->saveDocument();
          ASSERT_TRUE(faults.fired());
        }
        EXPECT_EQ(brevtest::describe(snapshot(package)), before);
        for (const auto& e : fs::directory_iterator(dir.path()))
          EXPECT_EQ(e.path().filename().string().rfind(".brev-", 0), std::string::npos) << e.path();
        // Some faults may not fail the save as a whole. The command must then stay silent, and the
        // package must still match, as nothing in the project has changed.
        if (saved) {
          EXPECT_TRUE(alerts.alerts.empty());
          continue;
        }
        EXPECT_TRUE(project->isDocumentEdited());
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, "The project “Song.brevproject” could not be saved.");
        // A full disk has a sentence of its own, while EIO is reported with the system's text for
        // the error. Only a part is searched for, so the alert may say more around it.
        EXPECT_NE(alerts.alerts[0].informativeText.find(
                      error == ENOSPC ? "The disk is full." : "The file could not be written: Input/output error."),
                  std::string::npos)
            << alerts.alerts[0].informativeText;
      }
    }
  }
}
