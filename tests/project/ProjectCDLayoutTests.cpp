// The CD layout inside a saved project: its entry read back by plistlib,
// the layout rebuilt in a second process rendering byte for byte the same,
// a deleted file asked about, and damaged entries refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "batch/XBatchProcessor.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "cd/layout/LayoutTestSupport.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/documents/OpenDocuments.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/LegacyAppChunkBuilder.h"
#include "support/PeakMemory.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// These names hand the package path and the output path to the child process. DISABLED_Reopen
// skips itself unless both are set, so a plain run that includes disabled tests does not fail on
// it.
constexpr const char kPackageVar[] = "BREV_CDLAYOUT_PACKAGE";
constexpr const char kRenderVar[] = "BREV_CDLAYOUT_RENDER";

// The whole layout as a float CAF copied to the path.
void render(XAudioCDLayout& layout, const std::string& path) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, 2, 44100, -32, &asbd);
  Ref<XExtAFPhysicalFile> out = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
  // An ASSERT in a helper ends the helper and not the test that called it. After a failure here
  // the test goes on with the failure recorded and no file at the path.
  ASSERT_TRUE(out);
  Ref<XError> error;
  ASSERT_TRUE(layout.exportAsAudioFile(out.get(), nullptr, nullptr, 0, false, &error));
  // The path is copied into a string while the file object is still held, because the next
  // statement gives up the reference it is reached through.
  const std::string made = out->sourceFileURL()->path();
  // The writer's reference is released before the copy, so this function no longer holds the file
  // it wrote while its bytes are being read.
  out = {};
  // Without an error_code argument copy_file throws on failure, which gtest reports as a failed
  // test. Overwriting lets the same target be rendered to more than once.
  fs::copy_file(made, path, fs::copy_options::overwrite_existing);
}

class ProjectCDLayout : public ::testing::Test {
protected:
  void SetUp() override {
    // The data home is moved into the test's own directory before the manager is created, so
    // nothing the manager looks up there can come from the user's home.
    brevtest::useDataHome(dir.file("share"));
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  // The default manager is global to the process. Clearing it keeps the next test from starting
  // with this one; the fixture's own reference goes later, when the members are destroyed.
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  // A saved project of two one-second files, both on the layout with a
  // track each, titled, with a disc title, in Advanced mode.
  Ref<XAudioProjectDocument> makeProject() {
    // DISABLED_Reopen sets the opposite mode before it opens the package and still expects
    // editMode() 1, so the saved entry, and not the manager's current setting, must decide the
    // mode.
    manager->setAudioCDEasyMode(false);
    Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"One", "Two"}, dir.path(), 1.0);
    // An empty reference tells the caller that the project could not be made. Tests using this
    // helper therefore assert on the result before they touch it.
    if (!project) return {};
    Ref<XAudioDocsListController> list = project->docsListController();
    Ref<XAudioCDLayout> layout = list->audioCDLayout();
    // EXPECT is used in this loop because an ASSERT returns without a value, which does not
    // compile in a function that returns a Ref.
    for (const auto& item : list->audioFileItemsList())
      EXPECT_TRUE(layout->appendAudioCDRegionByURL(item->currentURL().get(), 500, nullptr, {}, true, nullptr, nullptr));
    // The title is made to differ from the file's name, so tests can tell them apart: after this
    // the first region is "Intro" while its item stays "One". The second region keeps "Two".
    layout->setAudioCDRegionTitle(layout->audioCDRegionAtIndex(0)->uniqueID(), "Intro");
    layout->setCdTrackTitle(1, "Second Song");
    layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("The Disc"));
    // No test reads the gain back by value. Only the byte comparison of the two renders can show
    // that it was lost in the save.
    layout->setAudioCDRegionGain(layout->audioCDRegionAtIndex(1)->uniqueID(), 0.5f);
    // Index 1 is neither the first region nor XAudioCDLayout::kNone, so a restore that fell back
    // to a default would be noticed.
    layout->setCurrentAudioCDRegionIndex(1);
    return project;
  }
  bool save(XAudioProjectDocument& project) {
    return project.saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::save);
  }
  // Callers dispose the project they saved before calling this, so two live documents do not share
  // the package.
  Ref<XAudioProjectDocument> reopen() {
    return XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  }
  // Edits an entry of the saved archive as another program would, the
  // layout's (its names and region entries) or the batch processor's (its
  // names and rows): "damage" adds a name without its entry (counts
  // differ), "repair" takes the last name away again, "repeat N" makes the
  // names and the entries N references to the first of each.
  int editEntry(const std::string& how, bool batch = false) {
    // A keyed archive is a flat '$objects' table in which containers refer to their members by
    // UID, an index into that table. The script finds the dictionary whose keys include the wanted
    // entry name, then follows the UIDs to its two arrays. With two names and two entries,
    // "damage" leaves three names against two entries, and "repair" brings back two and two.
    const std::string script = dir.file("edit_entry.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before python is started on it.
    std::ofstream(script) << R"(import plistlib, sys
path, entries, how = sys.argv[1], sys.argv[2], sys.argv[3]
with open(path, 'rb') as f:
    a = plistlib.load(f)
o = a['$objects']
def holds(x, name):
    return isinstance(x, dict) and any(o[k.data] == name for k in x.get('NS.keys', []))
entry = next(x for x in o if holds(x, entries))
def array(name):
    return next(o[v.data] for k, v in zip(entry['NS.keys'], entry['NS.objects']) if o[k.data] == name)
names, items = array('listOfItemNames'), array(entries)
if how == 'damage':
    o.append('Extra')
    names['NS.objects'].append(plistlib.UID(len(o) - 1))
elif how == 'repair':
    names['NS.objects'].pop()
else:
    n = int(sys.argv[4])
    names['NS.objects'] = names['NS.objects'][:1] * n
    items['NS.objects'] = items['NS.objects'][:1] * n
with open(path, 'wb') as f:
    plistlib.dump(a, f, fmt=plistlib.FMT_BINARY)
)";
    // The last argument is left unquoted on purpose: the shell splits "repeat 500" into two words,
    // which the script reads as argv[3] and argv[4]. If the entry or one of its arrays is not
    // found, next() raises and python exits with a nonzero status, so callers check for 0.
    return brevtest::RunCommand("/usr/bin/python3 '" + script + "' '" + package + "/MetaData.plist' " +
                                (batch ? "batchProcessorItemsProjectRestore " : "audioCDRegionProjectRestores ") + how);
  }
  int editLayoutEntry(const std::string& how) { return editEntry(how); }
  // A message counts as soon as it contains the text, so the wanted sentence may be followed or
  // preceded by other words.
  static bool told(const brevtest::AlertScript& alerts, const std::string& what) {
    for (const auto& m : alerts.messages())
      if (m.find(what) != std::string::npos) return true;
    return false;
  }

  // This member has to stay above the package path: members are initialised in the order of
  // declaration, and the path is built from the directory.
  brevtest::TempDir dir;
  std::string package = dir.file("Disc.brevproject");
  Ref<XFrameworkManager> manager;
};

// The child shares no memory with this process, so what it renders can come only from the package
// and the files on disk, not from a layout or cache still alive here.
TEST_F(ProjectCDLayout, SavedLayoutRendersTheSameInASecondProcess) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  ASSERT_EQ(layout->numOfCDTracks(), 2);
  const std::string first = dir.file("first.caf"), second = dir.file("second.caf");
  // The reference render is taken from the live layout before the save, so it shows the state as
  // built and not as the save may have left it.
  render(*layout, first);
  ASSERT_TRUE(save(*project));
  project->dispose();

  // The documents list's archive holds the layout's entry.
  const std::string keys = brevtest::outputOf(
      "/usr/bin/python3 -c \"import plistlib,sys; a=plistlib.load(open(sys.argv[1],'rb')); o=a['\\$objects'];"
      " print(sorted(set(x for x in o if isinstance(x,str))))\" '" +
      package + "/MetaData.plist'");
  // Python prints the list with its strings in single quotes. Searching with the quotes included
  // matches a whole archived string: 'One' is not satisfied by a longer string that merely
  // contains it.
  for (const char* key : {"'XAudioCDLayout'", "'listOfItemNames'", "'audioCDRegionProjectRestores'",
                          "'cdTracksProjectRestores'", "'currentAudioCDRegionIndex'", "'editMode'", "'cursorMode'",
                          "'One'", "'Two'", "'Intro'", "'Second Song'", "'The Disc'"})
    EXPECT_NE(keys.find(key), std::string::npos) << key << " in " << keys;

  // /proc/self/exe names the running test binary, so the child is the same build. The assignments
  // in front of the command set the variables for the child alone. The filter by itself would not
  // run a test with the DISABLED_ prefix; the extra flag is needed too.
  const std::string command = std::string(kPackageVar) + "='" + package + "' " + kRenderVar + "='" + second + "' " +
                              fs::read_symlink("/proc/self/exe").string() +
                              " --gtest_also_run_disabled_tests --gtest_filter=ProjectCDLayout.DISABLED_Reopen";
  // The child's output goes to a log, and its tail is read only when this check fails, because
  // gtest evaluates streamed text only for a failing assertion.
  ASSERT_EQ(brevtest::RunCommand(command + " > '" + dir.file("child.log") + "' 2>&1"), 0)
      << brevtest::outputOf("tail -30 '" + dir.file("child.log") + "'");
  // A child whose test was skipped also exits with 0. The rendered file is the proof that it got
  // as far as rendering.
  ASSERT_TRUE(fs::exists(second));
  // cmp -s gives its answer in the exit status alone, 0 for identical files. The slower listing of
  // differing bytes runs only after a mismatch.
  EXPECT_EQ(brevtest::RunCommand("cmp -s '" + first + "' '" + second + "'"), 0) << brevtest::outputOf(
      "cmp -l '" + first + "' '" + second + "' | head -20; ls -l '" + first + "' '" + second + "'");
}

// The second process of the test above.
TEST_F(ProjectCDLayout, DISABLED_Reopen) {
  const char* saved = std::getenv(kPackageVar);
  const char* out = std::getenv(kRenderVar);
  if (!saved || !out) GTEST_SKIP() << "run by SavedLayoutRendersTheSameInASecondProcess";
  // This is the reverse of what makeProject() set, so the mode checked below cannot be right by
  // accident.
  manager->setAudioCDEasyMode(true);
  // The fixture in this process has a temporary directory of its own, where nothing was saved. The
  // package path must therefore come from the environment and not from the package member.
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::openProject(CfURL::fromFilePath(saved, true).get());
  ASSERT_TRUE(project);
  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  // The counts are asserted before the regions are indexed, so a short layout ends the test here
  // instead of being read past its end.
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2);
  ASSERT_EQ(layout->numOfCDTracks(), 2);
  EXPECT_EQ(layout->editMode(), 1);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->title(), "Intro");
  EXPECT_EQ(layout->cdTrackTitle(1), "Second Song");
  EXPECT_EQ(layout->audioCDTextRecord()->cdTextTitle()->toUTF8(), "The Disc");
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  render(*layout, out);
  project->dispose();
}

// Restored regions open their files through the project, as added ones do:
// each has the overview the project's factory keeps for its file.
TEST_F(ProjectCDLayout, RestoredRegionsUseTheProjectsOverviewsAsAddedOnesDo) {
  // Gives one flag per region, in layout order. Comparing the whole vector with {true, true}
  // checks the number of regions as well as their overviews, and a failure shows which region
  // differs.
  auto overviewsOf = [](XAudioProjectDocument& p) {
    std::vector<bool> shared;
    Ref<XAudioFileFactory> factory = p.audioFileFactory();
    Ref<XAudioCDLayout> layout = p.docsListController()->audioCDLayout();
    for (int64_t i = 0; i < layout->numOfAudioCDRegions(); ++i) {
      Ref<XAudioFileRegionWAHDEnvPlayer> player = layout->audioCDRegionAtIndex(i)->audioCDRegionPlayer();
      // A region without a player gets an empty file, and the test of the file comes first in the
      // condition below. Short-circuiting then keeps a missing player from being dereferenced and
      // yields false.
      Ref<XAudioFile> file = player ? player->audioFile() : Ref<XAudioFile>();
      shared.push_back(file && player->hasGraphicOverview() && factory &&
                       factory->overview(file->physicalFile().get()));
    }
    return shared;
  };
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  // Checking the regions just added first sets the standard that the restored ones are held to.
  EXPECT_EQ(overviewsOf(*project), std::vector<bool>({true, true}));
  ASSERT_TRUE(save(*project));
  project->dispose();
  Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(overviewsOf(*reopened), std::vector<bool>({true, true}));
  reopened->dispose();
}

// The layout of a new project and of a reopened one knows its project: the
// file name and, without a disc title, the title come from the package.
TEST_F(ProjectCDLayout, TheLayoutKnowsItsProjectNewAndReopened) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  // The save has to come before the checks, because check() empties the disc title of the live
  // layout. The package still holds "The Disc" when it is reopened.
  ASSERT_TRUE(save(*project));
  auto check = [](XAudioProjectDocument& p, const char* when) {
    SCOPED_TRACE(when);
    // The ASSERT that follows leaves only this lambda, so the caller carries on and still disposes
    // the project.
    Ref<XAudioCDLayout> layout = p.docsListController()->audioCDLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->audioProject().get(), &p);
    EXPECT_EQ(layout->fileName(), "Disc.brevproject");
    EXPECT_EQ(layout->title()->toUTF8(), "The Disc");
    // With the disc title empty, the title falls back to the package name without its extension,
    // "Disc" from "Disc.brevproject", whereas fileName() keeps the extension.
    layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8(""));
    EXPECT_EQ(layout->title()->toUTF8(), "Disc");
  };
  check(*project, "new");
  project->dispose();
  Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(reopened);
  check(*reopened, "reopened");
  reopened->dispose();
}

// A layout of the most regions and CD tracks it holds (an older disc image
// of 2,000 tracks): the import undone and redone brings each state back,
// a region's title stays the region's, and the project saves and opens
// again whole.
TEST_F(ProjectCDLayout, ALayoutOfTheMostRegionsAndTracksUndoesSavesAndOpensAgain) {
  constexpr int64_t kRegions = XAudioCDLayout::kMaxNumOfAudioCDRegions;
  // The image gives one track per region, so a single count can fill both limits only while they
  // are equal. If one limit is changed, the build stops here instead of the test quietly covering
  // just one of them.
  static_assert(XAudioCDLayout::kMaxNumOfCDTracks == kRegions, "one track per region fills both");
  // The project starts without files, so the layout is empty before the import and undoing it must
  // lead back to zero regions, zero tracks and zero length.
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {}, dir.path(), 1.0);
  ASSERT_TRUE(project);
  const std::string image = dir.file("disc.aiff");
  ASSERT_TRUE(brevtest::writeOlderDiscImage(image, uint32_t(kRegions), 600));
  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  ASSERT_TRUE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(image).get()));
  ASSERT_EQ(layout->numOfAudioCDRegions(), kRegions);
  ASSERT_EQ(layout->numOfCDTracks(), kRegions);
  // The offset of the last region and the total length are kept from the first import. The same
  // values are compared after the redo and again after reopening.
  const uint64_t lastOffset = layout->audioCDRegionAtIndex(kRegions - 1)->offset();
  const uint64_t length = layout->audioCDLength();
  Ref<UndoManager> undo = layout->undoManager();
  // The group is closed before undo() is called, so that one undo takes back the whole import.
  undo->endEventGroup();
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(layout->numOfAudioCDRegions(), 0);
  EXPECT_EQ(layout->numOfCDTracks(), 0);
  EXPECT_EQ(layout->audioCDLength(), 0u);
  ASSERT_TRUE(undo->redo());
  ASSERT_EQ(layout->numOfAudioCDRegions(), kRegions);
  EXPECT_EQ(layout->numOfCDTracks(), kRegions);
  // Titles in the image are numbered from zero, so the last of 2,000 regions is "t1999".
  EXPECT_EQ(layout->audioCDRegionAtIndex(kRegions - 1)->title(), "t" + std::to_string(kRegions - 1));
  EXPECT_EQ(layout->audioCDRegionAtIndex(kRegions - 1)->offset(), lastOffset);
  EXPECT_EQ(layout->audioCDLength(), length);

  Ref<XAudioCDAudioRegion> last = layout->audioCDRegionAtIndex(kRegions - 1);
  layout->setAudioCDRegionTitle(last->uniqueID(), "Last");
  // This text record is reached through the player and belongs to the file behind the region.
  // Since the regions share that file, a title written there would show up beyond the one region
  // renamed.
  Ref<XAudioCDTextRecord> file = last->audioCDRegionPlayer()->audioCDTextRecord();
  ASSERT_TRUE(file);
  // The file's title may be null, which is treated as an empty string here so that the comparison
  // stays valid.
  EXPECT_NE(file->cdTextTitle() ? file->cdTextTitle()->toUTF8() : std::string(), "Last")
      << "the file all regions share keeps its own title";
  ASSERT_TRUE(save(*project));
  project->dispose();

  Ref<XAudioProjectDocument> reopened = reopen();
  ASSERT_TRUE(reopened);
  // The variable is pointed at the reopened project's layout, which also drops the reference to
  // the layout of the disposed project.
  layout = reopened->docsListController()->audioCDLayout();
  ASSERT_EQ(layout->numOfAudioCDRegions(), kRegions);
  EXPECT_EQ(layout->numOfCDTracks(), kRegions);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->title(), "t0");
  // First, middle and last are sampled: this shows that the order held throughout, without
  // comparing thousands of titles.
  EXPECT_EQ(layout->audioCDRegionAtIndex(kRegions / 2)->title(), "t" + std::to_string(kRegions / 2));
  EXPECT_EQ(layout->audioCDRegionAtIndex(kRegions - 1)->title(), "Last");
  EXPECT_EQ(layout->audioCDRegionAtIndex(kRegions - 1)->offset(), lastOffset);
  EXPECT_EQ(layout->audioCDLength(), length);
  reopened->dispose();
}

// A save whose archive would not be read back (bounds made smaller than
// the grown project needs) is refused with an alert that says why, and the
// package saved before stays byte for byte, and opens.
TEST_F(ProjectCDLayout, ASaveThatCouldNotBeReadBackIsRefusedAndTheSavedPackageStays) {
  // The limits are static and so apply to the whole process. Resetting them in a destructor covers
  // the early return of a failed ASSERT as well; otherwise later tests would run under this test's
  // small bound.
  struct Bounds {
    ~Bounds() { XAudioDocsListController::setArchiveLimits(nullptr); }
  } restore;
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  ASSERT_TRUE(save(*project));
  // The files are listed relative to the package and sorted by name, so the output is stable. It
  // changes if a file's content changes, or if a file is added, removed or renamed.
  const std::string hashes = "cd '" + package + "' && find . -type f -print0 | sort -z | xargs -0 md5sum";
  const std::string before = brevtest::outputOf(hashes);
  // The backslash survives into the shell command, where \$ inside double quotes stands for a
  // plain dollar sign. Without it the shell would replace $objects with a variable's value.
  const std::string objects = brevtest::outputOf(
      "/usr/bin/python3 -c \"import plistlib,sys; print(len(plistlib.load(open(sys.argv[1],'rb'))['\\$objects']))\" '" +
      package + "/MetaData.plist'");
  KeyedUnarchiver::Limits limits;
  // The bound is exactly the number of objects in the package just saved. That package still fits,
  // as the reopening at the end shows with the bound still in force, while the larger project no
  // longer does.
  limits.maxObjects = std::stoul(objects);
  XAudioDocsListController::setArchiveLimits(&limits);

  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  // Appending both files again takes the layout from two regions to four, which pushes the archive
  // above the bound.
  for (const auto& item : project->docsListController()->audioFileItemsList())
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(item->currentURL().get(), 500, nullptr, {}, true, nullptr, nullptr));
  brevtest::AlertScript alerts;
  project->setProjectDirty(true);
  EXPECT_FALSE(project->saveDocument());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].message.find("could not be saved"), std::string::npos) << alerts.alerts[0].message;
  EXPECT_NE(alerts.alerts[0].informative.find("can open again"), std::string::npos) << alerts.alerts[0].informative;
  EXPECT_NE(alerts.alerts[0].informative.find("archive objects"), std::string::npos) << alerts.alerts[0].informative;
  EXPECT_EQ(brevtest::outputOf(hashes), before);
  project->dispose();

  Ref<XAudioProjectDocument> reopened = reopen();
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->docsListController()->audioCDLayout()->numOfAudioCDRegions(), 2);
  reopened->dispose();
}

// Deletes the first region's file after the save and opens the package once per answer. The first
// button goes on with the remaining file, the second gives up the layout and leaves it without
// regions or tracks. Neither pass saves, so both start from the same package.
TEST_F(ProjectCDLayout, AMissingFileIsAskedAboutAndEachAnswerDoesWhatItSays) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  // The path is read while the project is still open; after dispose() there is only the saved
  // package.
  const std::string gone = layout->audioCDRegionAtIndex(0)->fileURL()->path();
  ASSERT_TRUE(save(*project));
  project->dispose();
  fs::remove(gone);
  struct Case {
    int answer;
    int64_t regions;
  };
  for (const Case& c : {Case{kAlertFirstButtonReturn, 1}, Case{kAlertSecondButtonReturn, 0}}) {
    brevtest::AlertScript alerts;
    alerts.answers = {c.answer};
    Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
    ASSERT_TRUE(reopened);
    Ref<XAudioCDLayout> again = reopened->docsListController()->audioCDLayout();
    const auto messages = alerts.messages();
    const std::string asked =
        "Sorry, an error happened loading the file titled \"One\" into the AudioCDLayout. Do you wish to continue "
        "loading the other files?";
    // The exact sentence must appear once, so asking twice about the same file fails too. It names
    // the file's item, "One", although the region itself is titled "Intro".
    EXPECT_EQ(std::count(messages.begin(), messages.end(), asked), 1);
    EXPECT_EQ(again->numOfAudioCDRegions(), c.regions);
    if (c.regions) {
      // The surviving region moves up: it was at index 1 when saved and is at index 0 now.
      EXPECT_EQ(again->audioCDRegionAtIndex(0)->title(), "Two");
      EXPECT_GE(again->numOfCDTracks(), 1) << "Continue loads the tracks";
    } else {
      EXPECT_EQ(again->numOfCDTracks(), 0) << "Cancel leaves the layout empty";
    }
    reopened->dispose();
  }
}

constexpr const char kLayoutRefused[] = "Sorry, it was not possible to restore the AudioCD Layout of this project.";

// A layout entry refused in whole: the person is told, the rest of the
// project opens, a Save keeps the entry as it was read (repaired, it opens
// whole again); once the layout is changed, a Save saves the change.
TEST_F(ProjectCDLayout, ARefusedLayoutEntryIsToldTheRestOpensAndASaveKeepsIt) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  ASSERT_TRUE(save(*project));
  project->dispose();
  ASSERT_EQ(editLayoutEntry("damage"), 0);
  {
    // The script lives inside the block, so messages from this opening cannot be mistaken for
    // those of a later one.
    brevtest::AlertScript alerts;
    Ref<XAudioProjectDocument> damaged = reopen();
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(told(alerts, kLayoutRefused)) << ::testing::PrintToString(alerts.messages());
    EXPECT_EQ(damaged->docsListController()->audioCDLayout()->numOfAudioCDRegions(), 0);
    EXPECT_EQ(damaged->docsListController()->audioFileItemsList().size(), 2u) << "the rest opens";
    // Nothing touched the layout since it was refused, so this save must write back the entry that
    // was read, with its surplus name, and not the empty live layout.
    ASSERT_TRUE(save(*damaged));
    damaged->dispose();
  }
  ASSERT_EQ(editLayoutEntry("repair"), 0);
  {
    brevtest::AlertScript alerts;
    Ref<XAudioProjectDocument> repaired = reopen();
    ASSERT_TRUE(repaired);
    EXPECT_FALSE(told(alerts, kLayoutRefused));
    Ref<XAudioCDLayout> layout = repaired->docsListController()->audioCDLayout();
    // Taking the surplus name away makes the counts agree again. Had the empty layout been saved
    // instead, there would be no regions to find here.
    ASSERT_EQ(layout->numOfAudioCDRegions(), 2) << "the Save kept the refused entry";
    EXPECT_EQ(layout->audioCDRegionAtIndex(0)->title(), "Intro");
    EXPECT_EQ(layout->cdTrackTitle(1), "Second Song");
    repaired->dispose();
  }
  ASSERT_EQ(editLayoutEntry("damage"), 0);
  {
    brevtest::AlertScript alerts;
    Ref<XAudioProjectDocument> changed = reopen();
    ASSERT_TRUE(changed);
    Ref<XAudioDocsListController> list = changed->docsListController();
    Ref<XAudioCDLayout> layout = list->audioCDLayout();
    // Adding one region to the empty layout counts as the person's own change, so the following
    // save replaces the refused entry. The last opening then finds one region and no alert, not
    // the two of the old entry.
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(list->audioFileItemsList()[1]->currentURL().get(), 500, nullptr, {},
                                                 true, nullptr, nullptr));
    ASSERT_TRUE(save(*changed));
    changed->dispose();
  }
  brevtest::AlertScript alerts;
  Ref<XAudioProjectDocument> last = reopen();
  ASSERT_TRUE(last);
  EXPECT_FALSE(told(alerts, kLayoutRefused));
  EXPECT_EQ(last->docsListController()->audioCDLayout()->numOfAudioCDRegions(), 1);
  last->dispose();
}

// The same for the batch processor's entry.
TEST_F(ProjectCDLayout, ARefusedBatchEntryIsToldTheRestOpensAndASaveKeepsIt) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  Ref<XBatchProcessor> batch = list->batchProcessor();
  ASSERT_TRUE(batch);
  for (const auto& item : list->audioFileItemsList())
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(item->currentURL().get()));
  ASSERT_TRUE(save(*project));
  project->dispose();
  const char refused[] = "Sorry, it was not possible to restore the Batch Processor of this project.";
  // The second argument points the edit at the batch processor's names and rows and leaves the
  // layout's entry alone, so the layout is expected to open with both regions.
  ASSERT_EQ(editEntry("damage", true), 0);
  {
    brevtest::AlertScript alerts;
    Ref<XAudioProjectDocument> damaged = reopen();
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(told(alerts, refused)) << ::testing::PrintToString(alerts.messages());
    EXPECT_EQ(damaged->docsListController()->batchProcessor()->numOfBatchProcessorItems(), 0u);
    EXPECT_EQ(damaged->docsListController()->audioCDLayout()->numOfAudioCDRegions(), 2) << "the rest opens";
    // As with the layout, an untouched batch processor must be saved as the entry that was read.
    // The repair and the count of two at the end depend on it.
    ASSERT_TRUE(save(*damaged));
    damaged->dispose();
  }
  ASSERT_EQ(editEntry("repair", true), 0);
  brevtest::AlertScript alerts;
  Ref<XAudioProjectDocument> repaired = reopen();
  ASSERT_TRUE(repaired);
  EXPECT_FALSE(told(alerts, refused));
  EXPECT_EQ(repaired->docsListController()->batchProcessor()->numOfBatchProcessorItems(), 2u)
      << "the Save kept the refused entry";
  repaired->dispose();
}

// A small archive whose layout entry repeats one region entry: decoded once
// and refused with the alert (no saved layout holds one region twice), past
// the layout's bound of regions and below it, within a bounded memory.
TEST_F(ProjectCDLayout, ALayoutEntryRepeatingOneRegionEntryIsRefusedWithinBoundedMemory) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  ASSERT_TRUE(save(*project));
  project->dispose();
  // With a bound of 2,000 regions the first count is 60,000, far past it, and 500 lies below it.
  // The second pass shows that the refusal does not rest on the bound alone. The edits can follow
  // one another because each starts from the first name and the first entry.
  for (const int64_t repeats : {30 * XAudioCDLayout::kMaxNumOfAudioCDRegions, int64_t(500)}) {
    SCOPED_TRACE(repeats);
    ASSERT_EQ(editLayoutEntry("repeat " + std::to_string(repeats)), 0);
    brevtest::AlertScript alerts;
    // Measuring starts after the archive has been edited and the rise is read straight after
    // opening, so the figure covers the opening and not the preparation or the checks.
    brevtest::PeakMemory memory;
    ASSERT_TRUE(memory.ok());
    Ref<XAudioProjectDocument> opened = reopen();
    ASSERT_TRUE(opened);
    const uint64_t rise = memory.riseBytes();
    // The shift makes the limit 100 × 1,048,576 bytes. The message divides the rise by the same
    // unit.
    EXPECT_LT(rise, uint64_t(100) << 20) << rise / (1 << 20) << " MB";
    EXPECT_TRUE(told(alerts, kLayoutRefused));
    EXPECT_EQ(opened->docsListController()->audioCDLayout()->numOfAudioCDRegions(), 0);
    EXPECT_EQ(opened->docsListController()->audioFileItemsList().size(), 2u) << "the rest opens";
    opened->dispose();
  }
}

// A region past the layout's bound (at 2^62, or ending past it) is refused
// as a damaged file: the question about its file, the others load; in an
// undo state it fails the undo.
TEST_F(ProjectCDLayout, ARegionPastTheLayoutsBoundIsAskedAboutAndTheOthersLoad) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  Ref<XAudioCDLayout> layout = list->audioCDLayout();
  const std::string asked =
      "Sorry, an error happened loading the file titled \"Two\" into the AudioCDLayout. Do you wish to continue "
      "loading the other files?";
  // The first offset lies past the bound itself. The second starts 10 frames inside it, but a
  // region of one second runs on past it, so the check must look at the end and not just the
  // start.
  for (const uint64_t offset : {uint64_t(1) << 62, XAudioCDAudioRegion::kMaxLayoutFrames - 10}) {
    SCOPED_TRACE(offset);
    // The state is built anew on each pass, so the second offset is tried on an otherwise intact
    // entry.
    Ref<CfDictionary> state = CfDictionary::make(true);
    ASSERT_TRUE(layout->prepareProjectRestore(*state, nullptr));
    // The cast gives null both for a missing key and for a value of another type. The raw pointers
    // own nothing, so the state has to outlive them.
    auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey(XAudioCDLayout::kClassName));
    ASSERT_TRUE(mine);
    auto* entries = dynamic_cast<CfArray*>(mine->objectForKey("audioCDRegionProjectRestores"));
    ASSERT_TRUE(entries && entries->count() == 2);
    auto* second = dynamic_cast<CfDictionary*>(
        dynamic_cast<CfDictionary*>(entries->objectAt(1))->objectForKey(XAudioCDAudioRegion::kRestoreKey));
    ASSERT_TRUE(second);
    // 2^62 fits a signed 64-bit number, so the value arrives as a large positive offset and not as
    // a negative one.
    second->setObject("offset", CfNumber::fromInt64(int64_t(offset)));
    brevtest::AlertScript alerts;
    // Restoring into a separate layout leaves the project's own one intact as the source for the
    // next pass. It needs the documents list before projectRestore() is called, since a layout
    // without one refuses.
    auto fresh = makeRef<XAudioCDLayout>(2, 0);
    fresh->setDocsListController(list);
    // Losing one region does not fail the restore: it answers true with the other region loaded,
    // and refusedOnRestore() records that something was left out.
    EXPECT_TRUE(fresh->projectRestore(*state, nullptr));
    // The region's track, on no region now, is asked about after it.
    ASSERT_FALSE(alerts.messages().empty());
    EXPECT_EQ(alerts.messages().front(), asked);
    ASSERT_EQ(fresh->numOfAudioCDRegions(), 1);
    EXPECT_EQ(fresh->audioCDRegionAtIndex(0)->title(), "Intro");
    EXPECT_TRUE(fresh->refusedOnRestore());
    fresh->dispose();
  }
  // The same region in an undo state: the undo answers NO with its error.
  Ref<CfDictionary> state = CfDictionary::make(true);
  // An undo state uses keys of its own for the regions and is stricter than a project: one bad
  // region fails the whole undo, with an error and no question.
  ASSERT_TRUE(layout->prepareUndoState(*state, nullptr, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey(XAudioCDLayout::kClassName));
  ASSERT_TRUE(mine);
  auto* data = dynamic_cast<CfArray*>(mine->objectForKey("audioCDRegionsData"));
  ASSERT_TRUE(data && data->count() == 2);
  auto* second = dynamic_cast<CfDictionary*>(
      dynamic_cast<CfDictionary*>(data->objectAt(1))->objectForKey(XAudioCDAudioRegion::kUndoKey));
  ASSERT_TRUE(second);
  second->setObject("offset", CfNumber::fromInt64(int64_t(1) << 62));
  Ref<XError> error;
  EXPECT_FALSE(layout->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "Unknown Error");
  project->dispose();
}

// Damages one value at a time and restores into a fresh layout. Damage to the entry or its lists
// fails the restore with an error and no regions, while a damaged mode or current index is dropped
// and the regions still load.
TEST_F(ProjectCDLayout, DamagedEntriesFailTheRestoreWithoutHarm) {
  Ref<XAudioProjectDocument> project = makeProject();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  Ref<XAudioCDLayout> layout = list->audioCDLayout();
  struct Case {
    const char* key;  // null: the whole entry
    int kind;         // as layouttest::damage
    int64_t value;
    OSStatus status;  // 0: restores
  };
  // A missing entry and a damaged list carry different error codes. The index cases cover a wrong
  // kind of value, one beyond the two regions (99) and a negative one (-5).
  const Case cases[] = {
      {nullptr, 0, 0, kCXErrIErr},
      {"editMode", 2, 0, 0},
      {"editMode", 1, 7, 0},
      {"listOfItemNames", 1, 3, kCXErrAsrt},
      {"audioCDRegionProjectRestores", 0, 0, kCXErrAsrt},
      {"audioCDRegionProjectRestores", 2, 0, kCXErrAsrt},
      {"cdTracksProjectRestores", 2, 0, kCXErrAsrt},
      {"currentAudioCDRegionIndex", 2, 0, 0},
      {"currentAudioCDRegionIndex", 1, 99, 0},
      {"currentAudioCDRegionIndex", 1, -5, 0},
  };
  brevtest::AlertScript alerts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "(entry)") + " " + std::to_string(c.kind));
    Ref<CfDictionary> state = CfDictionary::make(true);
    ASSERT_TRUE(layout->prepareProjectRestore(*state, nullptr));
    layouttest::damage(*state, XAudioCDLayout::kClassName, c.key, c.kind, c.value);
    auto fresh = makeRef<XAudioCDLayout>(2, 0);
    fresh->setDocsListController(list);
    Ref<XError> error;
    const bool ok = fresh->projectRestore(*state, &error);
    EXPECT_EQ(ok, c.status == 0);
    if (c.status) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), c.status);
      EXPECT_EQ(error->localizedDescription(), "Sorry, it was not possible to restore this project");
      // A failed restore must not leave some of the regions behind.
      EXPECT_EQ(fresh->numOfAudioCDRegions(), 0);
    } else {
      // A damaged value costs only itself.
      EXPECT_EQ(fresh->numOfAudioCDRegions(), 2);
      // Building a string from the key is valid here because the row with a null key expects an
      // error and takes the other branch. A new row with a null key and status 0 would construct a
      // string from null.
      const bool currentDamaged = std::string(c.key) == "currentAudioCDRegionIndex";
      // A damaged index ends as no current region and is not clamped to 0 or 1. Damage to the mode
      // leaves the saved index of 1 in place.
      EXPECT_EQ(fresh->currentAudioCDRegionIndex(), currentDamaged ? XAudioCDLayout::kNone : 1);
      EXPECT_FALSE(fresh->refusedOnRestore());
    }
    fresh->dispose();
  }
  // Names and entries of different counts.
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(layout->prepareProjectRestore(*state, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey(XAudioCDLayout::kClassName));
  ASSERT_TRUE(mine);
  // One name against two region entries: both lists are well formed by themselves, and only their
  // differing counts make the restore fail.
  Ref<CfArray> one = CfArray::make(true);
  one->appendObject(CfString::fromUTF8("One"));
  mine->setObject("listOfItemNames", one);
  auto fresh = makeRef<XAudioCDLayout>(2, 0);
  fresh->setDocsListController(list);
  Ref<XError> error;
  EXPECT_FALSE(fresh->projectRestore(*state, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrAsrt);
  fresh->dispose();
  // Without a documents list: NO, nothing else.
  auto orphan = makeRef<XAudioCDLayout>(2, 0);
  // The caller passes no place for an error, which is allowed even when the restore fails.
  EXPECT_FALSE(orphan->projectRestore(*state, nullptr));
  orphan->dispose();
  project->dispose();
}

}  // namespace
