// Damaged and hostile packages, the guards of the passes that settle the
// deferred file lists, and those lists through orders of import, removal,
// save and close.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using brevtest::describe;
using brevtest::snapshot;

namespace {

// Holds a saved project with three copies, a, b and c, beside an "outside" folder that no pass may
// touch. Both sit in one temporary folder, so relative links can lead from one to the other. The
// data home is redirected there too, which lets a test read the trash under it and wipe it.
class DamagedPackageTest : public ::testing::Test {
protected:
  void SetUp() override {
    dataHome = dir.file("share");
    outside = dir.file("outside");
    brevtest::useDataHome(dataHome);
    fs::create_directories(outside);
    ASSERT_TRUE(brevtest::makeSoxFile(outside + "/outside.wav", 0.1));
    package = dir.file("Song.brevproject");
    project = brevtest::makeSavedProject(package, {"a", "b", "c"}, dir.path().string(), 0.1);
    ASSERT_TRUE(project);
    list = project->docsListController();
    ASSERT_TRUE(save());
  }
  // googletest runs this even when an ASSERT stopped SetUp, so the project may be null here; it is
  // also null after closeProject(). The current project is process-wide and is cleared for the
  // next test.
  void TearDown() override {
    if (project) project->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
  }
  bool save() { return project->saveToURL(project->fileURL().get(), Document::SaveOperation::save); }
  std::string copy(const std::string& name) const { return package + "/AudioFiles/" + name + ".caf"; }
  // Closes without saving, so whatever was still waiting for a save meets the close instead. The
  // reference is dropped to keep TearDown from disposing a closed project; save() must not be
  // called afterwards, as it goes through that reference.
  void closeProject() {
    project->willCloseProject({});
    project = {};
  }

  // Declared first and so destroyed last: the folder outlives the driver, the project and the list
  // that use files in it.
  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  std::string dataHome, outside, package;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
};

// Rewrites the package's "MetaData.plist" with a few lines of Python over
// plistlib (`a` is the archive, `o` its object table).
void editArchive(const std::string& package, const std::string& python) {
  // References in the archive are plistlib UIDs, whose `.data` is an index into `o`; an edit
  // follows them to reach the object behind a key. The result is written back as a binary property
  // list.
  const std::string script = "import plistlib,sys\np=sys.argv[1]\na=plistlib.load(open(p,'rb'))\no=a['$objects']\n" +
                             python + "\nplistlib.dump(a,open(p,'wb'),fmt=plistlib.FMT_BINARY)\n";
  const std::string file = package + "/../edit.py";
  std::ofstream(file) << script;
  // ASSERT returns from this helper only: the caller goes on with an unedited package, though the
  // test is already marked as failed.
  ASSERT_EQ(brevtest::RunCommand("/usr/bin/python3 '" + file + "' '" + package + "/MetaData.plist'"), 0) << python;
  fs::remove(file);
}

}  // namespace

// Each case damages its own copy of the closed project's package and opens it. A refused package
// must give an error containing `why`; one that opens must match both counts, start unedited and
// get through a save and a close. Either way, opening must change nothing in the package or in the
// outside folder.
TEST_F(DamagedPackageTest, DamagedAndHostilePackagesGiveTheirErrorOrFallbackAndStayAsTheyWere) {
  closeProject();
  struct Case {
    const char* what;
    std::function<void(const std::string& pkg)> damage;
    bool opens;
    // For a package that opens: the audio-file items and how many use a copy.
    size_t items, imported;
    // For one refused: what the error says.
    const char* why = "";
  };
  // Opening a FIFO for reading normally blocks until a writer comes, so code that opened one of
  // these would hang the test instead of failing it.
  auto fifo = [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)) << path; };
  const std::string outsideOverview = outside + "/victim.overview";
  std::ofstream(outsideOverview) << "the user's file";
  const std::string outsideWav = outside + "/outside.wav";
  const Case cases[] = {
      {"MetaData.plist is not an archive",
       [](const std::string& p) { std::ofstream(p + "/MetaData.plist", std::ios::trunc) << "not a property list"; },
       false, 0, 0},
      {"MetaData.plist is cut in half",
       [](const std::string& p) { fs::resize_file(p + "/MetaData.plist", fs::file_size(p + "/MetaData.plist") / 2); },
       false, 0, 0},
      {"the root is a dictionary, not a documents list",
       [](const std::string& p) {
         // A dictionary put through the real archiver, so that the type of the root is what is
         // wrong here, not the format of the file.
         Ref<CfDictionary> d = CfDictionary::make(true);
         d->setObject("x", CfString::fromUTF8("y"));
         const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(d);
         std::ofstream(p + "/MetaData.plist", std::ios::binary | std::ios::trunc)
             .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
       },
       false, 0, 0},
      {"an item of a class no project holds",
       [](const std::string& p) {
         editArchive(
             p,
             "for x in o:\n  if isinstance(x,dict) and x.get('$classname')=='XAudioDocsListAudioFileItem': x['$classname']='XHostileClass'");
       },
       false, 0, 0},
      {"the root's keys are missing",
       [](const std::string& p) {
         // The keys are gathered into a list first because Python does not allow deleting from a
         // dictionary while iterating over it. With only its class left, the root opens as an
         // empty list.
         editArchive(p, "r=o[a['$top']['root'].data]\nfor k in [k for k in r if k!='$class']: del r[k]");
       },
       true, 0, 0},
      {"MetaData.plist is missing", [](const std::string& p) { fs::remove(p + "/MetaData.plist"); }, true, 0, 0},
      // The items keep their copies' names and count as not valid (their
      // files are missing) until the user replaces them.
      {"AudioFiles is missing", [](const std::string& p) { fs::remove_all(p + "/AudioFiles"); }, true, 3, 3},
      {"a fileName leaves the folder",
       [](const std::string& p) {
         // Overwrites the string each fileName refers to, not the reference. All three items
         // survive, but none may count as having a copy.
         editArchive(
             p,
             "for x in o:\n  if isinstance(x,dict) and 'fileName' in x: o[x['fileName'].data]='../../outside/outside.wav'");
       },
       true, 3, 0},
      {"a copy is a link leading outside",
       [outsideWav](const std::string& p) {
         fs::remove(p + "/AudioFiles/a.caf");
         fs::create_symlink(outsideWav, p + "/AudioFiles/a.caf");
       },
       true, 3, 2},
      {"AudioFiles is a link leading outside",
       [this](const std::string& p) {
         // The real folder moves beside the package, out of it. A linked folder refuses the whole
         // package, while a single linked copy costs only its own item the copy.
         fs::rename(p + "/AudioFiles", p + "/../moved");
         fs::create_symlink(outside, p + "/AudioFiles");
       },
       false, 0, 0},
      {"MetaData.plist is a link",
       [this](const std::string& p) {
         fs::rename(p + "/MetaData.plist", outside + "/MetaData.plist");
         fs::create_symlink(outside + "/MetaData.plist", p + "/MetaData.plist");
       },
       false, 0, 0},
      {"an overview is a link leading outside",
       [outsideOverview](const std::string& p) {
         fs::create_symlink(outsideOverview, p + "/Overviews/a - 1.overview");
       },
       false, 0, 0, "\"Overviews/a - 1.overview\" leads out of the package"},
      {"an overview is a link to /dev/zero",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p + "/Overviews/a - 1.overview"); }, false, 0, 0,
       "\"Overviews/a - 1.overview\" leads out of the package"},
      {"an overview is a FIFO", [fifo](const std::string& p) { fifo(p + "/Overviews/a - 1.overview"); }, false, 0, 0,
       "\"Overviews/a - 1.overview\" is not a plain file"},
      {"an overview is a link through .. out of the package",
       [](const std::string& p) {
         // A relative link is resolved from the folder that holds it: from "Overviews", the first
         // .. gives the package, the second the case's folder and the third the temporary folder,
         // where "outside" lies.
         fs::create_symlink("../../../outside/victim.overview", p + "/Overviews/a - 2.overview");
       },
       false, 0, 0, "leads out of the package"},
      {"an overview links inside the package and a folder sits beside it",
       [](const std::string& p) {
         // The counterpart of the cases above: a link whose target stays in the package is
         // accepted, and so is a subfolder.
         fs::create_symlink("../AudioFiles/b.caf", p + "/Overviews/b - 1.overview");
         fs::create_directories(p + "/Overviews/notes");
       },
       true, 3, 3},
      {"projectDocumentData.plist is a FIFO",
       [fifo](const std::string& p) {
         // mkfifo fails on a path that exists, so the plain file has to go first.
         fs::remove(p + "/projectDocumentData.plist");
         fifo(p + "/projectDocumentData.plist");
       },
       false, 0, 0, "\"projectDocumentData.plist\" is not a plain file of the package"},
      {"a copy is a link to /dev/zero",
       [](const std::string& p) {
         fs::remove(p + "/AudioFiles/a.caf");
         fs::create_symlink("/dev/zero", p + "/AudioFiles/a.caf");
       },
       true, 3, 2},
      {"a copy is a FIFO",
       [fifo](const std::string& p) {
         // Unlike a copy that links outside, a FIFO lies in the folder under its own name, so its
         // item still counts as imported: 3, not 2.
         fs::remove(p + "/AudioFiles/a.caf");
         fifo(p + "/AudioFiles/a.caf");
       },
       true, 3, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case keeps the package's name the same and gives what a case moves beside
    // its package, such as "moved", a place of its own.
    const std::string pkg = dir.file("case" + std::to_string(++n)) + "/Song.brevproject";
    fs::create_directories(fs::path(pkg).parent_path());
    fs::copy(package, pkg, fs::copy_options::recursive);
    c.damage(pkg);
    const auto before = snapshot(pkg);
    // Taken after the damage, because one case moves "MetaData.plist" into the outside folder; an
    // earlier snapshot would blame the open for that.
    const auto outsideBefore = snapshot(outside);
    std::string error;
    Ref<XAudioProjectDocument> d = XAudioProjectDocument::openProject(CfURL::fromFilePath(pkg, true).get(), &error);
    // The setting belongs to the class, not to one document, so a refused open that left it off
    // would affect projects opened later.
    EXPECT_TRUE(XAudioProjectDocument::undoRedoEnabled());
    EXPECT_EQ(describe(snapshot(pkg)), describe(before));
    ASSERT_EQ(bool(d), c.opens) << error;
    EXPECT_EQ(describe(snapshot(outside)), describe(outsideBefore));
    if (!d) {
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      continue;
    }
    EXPECT_FALSE(d->isDocumentEdited());
    size_t imported = 0;
    const auto items = d->docsListController()->audioFileItems();
    for (const auto& i : items) {
      if (!i->importedIntoProject()) continue;
      ++imported;
      // Compares paths only, so it also holds where "AudioFiles" is missing and the items merely
      // keep their names.
      EXPECT_EQ(fs::path(i->importedFileURL()->path()).parent_path(), fs::path(pkg + "/AudioFiles"));
    }
    EXPECT_EQ(items.size(), c.items);
    EXPECT_EQ(imported, c.imported);
    // A save and a close write nothing outside the package.
    EXPECT_TRUE(d->saveToURL(d->fileURL().get(), Document::SaveOperation::save));
    d->willCloseProject({});
    EXPECT_EQ(describe(snapshot(outside)), describe(outsideBefore));
    // A link stays a link, never replaced by what it names.
    if (before.count("AudioFiles/a.caf") && before.at("AudioFiles/a.caf").rfind("link", 0) == 0) {
      EXPECT_EQ(fs::read_symlink(pkg + "/AudioFiles/a.caf"), fs::path(outsideWav));
    }
  }
}

// Four removals queue four files, and the save then decides on each. Only c's entry, a link
// directly in "AudioFiles", may reach the trash.
TEST_F(DamagedPackageTest, TheSettlingPassesSkipFilesInUseOrOutsideAudioFilesAndTrashLinksAsLinks) {
  // a: its copy claimed to lie outside; b: in a subfolder of AudioFiles;
  // c: a link in AudioFiles to a file outside; d: a copy another item uses.
  const std::string outsideFile = outside + "/outside.wav";
  fs::create_directories(package + "/AudioFiles/sub");
  fs::copy_file(copy("b"), package + "/AudioFiles/sub/b.caf");
  fs::remove(copy("c"));
  fs::create_symlink(outsideFile, copy("c"));
  auto item = [&](const char* n) { return list->audioFileItemByFileName(n); };
  item("a")->setImportedFileURL(CfURL::fromFilePath(outsideFile));
  item("b")->setImportedFileURL(CfURL::fromFilePath(package + "/AudioFiles/sub/b.caf"));
  const std::string dWav = dir.file("d.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(dWav, 0.1));
  Ref<XAudioDocsListAudioFileItem> d = brevtest::addProjectCopy(*list, dWav, "d");
  ASSERT_TRUE(d);
  // The twin shares d's copy, so removing the twin queues a file that d still needs.
  auto twin = makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("twin"), CfURL::fromFilePath(dWav), Ref<CfURL>());
  twin->setImportedFileURL(d->importedFileURL());
  list->addAudioFileItem(twin);
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(list->removeItem(4, item(n))) << n;
  ASSERT_TRUE(list->removeItem(4, twin));
  // All four are queued, even those that must survive: the guards under test act during the save,
  // not at the removal.
  ASSERT_EQ(list->projectUrlsToDelete().size(), 4u);
  ASSERT_TRUE(save());
  EXPECT_TRUE(fs::exists(outsideFile));
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/sub/b.caf"));
  EXPECT_TRUE(fs::exists(d->importedFileURL()->path()));
  EXPECT_EQ(brevtest::trashedNames(dataHome), std::vector<std::string>{"c.caf"});
  EXPECT_TRUE(fs::is_symlink(dataHome + "/Trash/files/c.caf"));
  // Skipped entries leave the queue as well, so a later save does not take them up again.
  EXPECT_TRUE(list->projectUrlsToDelete().empty());

  // The close deletes a link that entered since the save, not what it names.
  fs::create_symlink(outsideFile, package + "/AudioFiles/linked.wav");
  ASSERT_TRUE(list->addAudioFile(CfURL::fromFilePath(package + "/AudioFiles/linked.wav").get()));
  ASSERT_EQ(list->projectUrlsToConfirm().size(), 1u);
  closeProject();
  // symlink_status looks at the link itself, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(package + "/AudioFiles/linked.wav")));
  EXPECT_TRUE(fs::exists(outsideFile));
}

// A removed copy goes to the trash only at a save; an added one stays only if a save follows,
// otherwise the close deletes it without the trash. So "import, close" loses d with an empty
// trash, while "import, save, remove, close" keeps d, because the last save still lists it.
TEST_F(DamagedPackageTest, TheDeferredListsThroughOrdersOfImportRemovalSaveAndClose) {
  closeProject();
  enum Op { importD, removeA, removeD, saveIt, closeIt };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    bool aKept, dKept;
    std::vector<std::string> trashed;
  };
  const Case cases[] = {
      {"import, close", {importD, closeIt}, true, false, {}},
      {"import, save, close", {importD, saveIt, closeIt}, true, true, {}},
      {"remove, close", {removeA, closeIt}, true, false, {}},
      {"remove, save", {removeA, saveIt, closeIt}, false, false, {"a.caf"}},
      {"import, remove, save", {importD, removeD, saveIt, closeIt}, true, false, {"d.caf"}},
      {"import, remove, close", {importD, removeD, closeIt}, true, false, {}},
      {"import, save, remove, close", {importD, saveIt, removeD, closeIt}, true, true, {}},
  };
  const std::string saved = dir.file("saved.brevproject");
  // The closed package becomes the template. Each case copies it back to the original path, which
  // is where copy() looks.
  fs::rename(package, saved);
  const std::string dWav = dir.file("d.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(dWav, 0.1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(package);
    // Without this, the "a.caf" trashed by "remove, save" would still be there when the next case
    // is checked.
    fs::remove_all(dataHome + "/Trash");
    fs::copy(saved, package, fs::copy_options::recursive);
    Ref<XAudioProjectDocument> doc = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
    ASSERT_TRUE(doc);
    Ref<XAudioDocsListController> l = doc->docsListController();
    for (Op op : c.ops) {
      switch (op) {
        case importD: ASSERT_TRUE(brevtest::addProjectCopy(*l, dWav, "d")); break;
        case removeA: ASSERT_TRUE(l->removeItem(4, l->audioFileItemByFileName("a"))); break;
        case removeD: ASSERT_TRUE(l->removeItem(4, l->audioFileItemByFileName("d"))); break;
        case saveIt: ASSERT_TRUE(doc->saveToURL(doc->fileURL().get(), Document::SaveOperation::save)); break;
        case closeIt: doc->willCloseProject({}); break;
      }
    }
    // Checked on disk once the sequence is over; each one ends in a close, which may itself delete
    // files.
    EXPECT_EQ(fs::exists(copy("a")), c.aKept);
    EXPECT_EQ(fs::exists(copy("d")), c.dKept);
    EXPECT_EQ(brevtest::trashedNames(dataHome), c.trashed);
  }
}
