/*
 * Exercises the archived form of a project's document list from several sides. Outside tools read
 * the bytes and check classes and keys; then prepared, damaged and cut-off archives are unarchived
 * and either give a list with the expected roots, buses and files or are refused. The last tests
 * move the package between writing and reading, first within one process and then across two, and
 * check that names and order survive while IDs are new. The tests share a temporary folder per
 * test, small byte and snapshot helpers, and an alert presenter that records messages in place of
 * showing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DocsListTestSupport.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

namespace fs = std::filesystem;
using brevtest::DocsListProject;

// A file that cannot be opened gives an empty vector, because the stream's iterator then equals
// the end iterator at once.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed when the statement ends and another
// process can read the whole file straight after the call.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every file under the folder with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> snapshot(const std::string& folder) {
  // Two snapshots are equal when the same paths carry the same sizes and times. Folders are left
  // out, so a newly made empty folder would not show.
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}

// Being constructed installs it and being destroyed puts the previous presenter back, so its scope
// decides which alerts it collects. The members initialise in order of declaration, which means
// the message list exists before the presenter is installed.
struct QuietAlerts : XAlertPresenter {
  std::vector<std::string> messages;
  XAlertPresenter* previous = XAlertPresenter::Install(this);
  ~QuietAlerts() override { XAlertPresenter::Install(previous); }
  void runAlert(std::string_view m, std::string_view, OSStatus, std::string_view) override { messages.emplace_back(m); }
  // A question is answered with its first button, so a test never waits for a user.
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
    messages.emplace_back(m);
    return kAlertFirstButtonReturn;
  }
};

// The switches belong to the application and not to a list, so they are reset on both sides of a
// test: one that fails half way leaves nothing set for the next.
struct DocsListArchive : ::testing::Test {
  brevtest::TempDir dir;
  void SetUp() override { XAudioDocsListController::resetAppSwitches(); }
  void TearDown() override { XAudioDocsListController::resetAppSwitches(); }
};

TEST_F(DocsListArchive, PlistutilAndPythonReadTheArchivesClassesAndKeys) {
  DocsListProject project(dir.path());
  // The file is made inside the project's own audio folder, which is why the script below must
  // print it as imported, with a bare file name and no bookmark.
  const std::string copy = project.audioFiles + "/In.wav";
  ASSERT_TRUE(brevtest::makeSoxFile(copy));
  ASSERT_TRUE(project.list->addAudioFile(brevtest::fileURL(copy).get()));
  project.list->addDocItem(1, "Mic");
  std::string error;
  const std::vector<uint8_t> bytes = project.list->archivedData(&error);
  ASSERT_FALSE(bytes.empty()) << error;
  const std::string path = dir.file("MetaData.plist");
  writeBytes(path, bytes);

  // plistutil turns the binary list into XML.
  std::string xml;
  // The two commands are joined by "&&", so a failed conversion gives a non-zero status instead of
  // printing an old or absent file.
  ASSERT_EQ(
      brevtest::RunCommand("plistutil -i " + path + " -o " + dir.file("x.xml") + " && cat " + dir.file("x.xml"), &xml),
      0)
      << xml;
  ASSERT_NE(xml.find("<plist"), std::string::npos) << xml;
  for (const char* s : {"NSKeyedArchiver", "XAudioDocsListController", "XAudioDocsListRootItem",
                        "XAudioDocsListAudioFileItem", "XAudioDocsListAudioInputItem", "audioDriverProjectData"})
    EXPECT_NE(xml.find(s), std::string::npos) << s;

  // A keyed archive is a flat "$objects" table whose entries refer to each other by UID, and "d"
  // follows one such reference. Values such as "Version" and the root's "type" are stored in place
  // and are read without it. The last line drops keys starting with "$", which leaves out the
  // class reference.
  const std::string script =
      "import plistlib,sys\n"
      "p=plistlib.load(open(sys.argv[1],'rb'))\n"
      "o=p['$objects']\n"
      "d=lambda u: o[u.data]\n"
      "top=d(p['$top']['root'])\n"
      "print(d(top['$class'])['$classname'], top['Version'], top['numOfAuxBusses'])\n"
      "for k in ['Audio Editor','AudioCD Layout','Batch Processor','AudioFileItems','AudioInputs',"
      "'AudioInputRecorders','Virtual Instruments']:\n"
      "  r=d(top[k]); kids=[d(d(c)['$class'])['$classname'] for c in d(r['children'])['NS.objects']]\n"
      "  print(k, d(r['name']), r['type'], kids)\n"
      "f=d(d(d(top['AudioFileItems'])['children'])['NS.objects'][0])\n"
      "print(d(f['name']), f['importedIntoProject'], d(f['fileName']), 'audioFileBookmark' in f)\n"
      "print(sorted(k for k in top if not k.startswith('$')))\n";
  std::ofstream(dir.file("read.py")) << script;
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("/usr/bin/python3 " + dir.file("read.py") + " " + path, &out), 0) << out;
  // Each root line shows the key, the root's name, its type number and its children's classes. Key
  // and name can differ: the key "AudioFileItems" holds the root named "AudioFiles".
  EXPECT_EQ(out,
            "XAudioDocsListController 562 0\n"
            "Audio Editor Audio Editor 6 ['XAudioDocsListAudioEditorItem']\n"
            "AudioCD Layout AudioCD Layout 5 ['XAudioDocsListAudioCDLayoutItem']\n"
            "Batch Processor Batch Processor 7 ['XAudioDocsListBatchProcessorItem']\n"
            "AudioFileItems AudioFiles 4 ['XAudioDocsListAudioFileItem']\n"
            "AudioInputs AudioInputs 1 ['XAudioDocsListAudioInputItem']\n"
            "AudioInputRecorders AudioInputRecorders 3 []\n"
            "Virtual Instruments Virtual Instruments 2 []\n"
            "In True In.wav False\n"
            "['Audio Editor', 'AudioCD Layout', 'AudioFileItems', 'AudioInputRecorders', 'AudioInputs', 'Batch "
            "Processor', 'Version', 'Virtual Instruments', 'audioCDLayout', 'audioDriverData', "
            "'audioDriverProjectData', 'audioFileEditor', 'audioOutputManagersProjectRestores', 'batchProcessor', "
            "'numOfAuxBusses']\n");
}

TEST_F(DocsListArchive, ArchivesOtherWritersMakeAndDamagedOnesReadByTheRules) {
  const std::string archives = dir.file("archives");
  fs::create_directories(archives);
  ASSERT_EQ(brevtest::RunCommand(std::string("/usr/bin/python3 ") + BREV_PROJECT_TESTS_DIR + "/write_archives.py " +
                                 archives),
            0);
  DocsListProject project(dir.path(), false);
  ASSERT_TRUE(brevtest::makeSoxFile(project.audioFiles + "/ok.wav"));
  ASSERT_TRUE(brevtest::makeSoxFile(project.audioFiles + "/old.wav"));
  // This one lies outside the package's audio folder, unlike the two before it.
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("escape.wav")));
  // Taken before any archive is read, as it is the count expected where an archive's own number is
  // not used, such as the absurd and huge ones. A negative number gives 0 instead.
  const uint64_t appBuses = XAppGlobals::numOfAudioOutBusses();

  // For an archive that must be refused only "reads" matters, since the loop moves on before it
  // looks at the buses or files.
  struct Expect {
    bool reads;
    int64_t buses;  // -1: not checked
    std::vector<std::string> files;
  };
  const std::map<std::string, Expect> table = {
      {"old_layout", {true, int64_t(appBuses), {"Old"}}},
      {"v508_without_bus_count", {true, 1, {}}},
      {"v509_short_bus_list", {true, 3, {}}},
      {"missing_modules_and_roots", {true, 1, {"Only"}}},
      {"unused_kinds", {true, 1, {"Kept"}}},
      {"absurd_bus_count", {true, int64_t(appBuses), {}}},
      {"huge_bus_count", {true, int64_t(appBuses), {}}},
      {"negative_bus_count", {true, 0, {}}},
      {"foreign_root_type_and_children", {true, 1, {"Real"}}},
      {"wrong_value_types", {true, int64_t(appBuses), {}}},
      {"wrong_item_values", {true, 1, {"Numbered", "Untitled"}}},
      {"missing_keys", {true, 1, {}}},
      {"disallowed_class", {false, -1, {}}},
      {"reference_cycle", {false, -1, {}}},
      {"file_names_leaving_the_folder",
       {true,
        1,
        {"Hostile 0", "Hostile 1", "Hostile 2", "Hostile 3", "Hostile 4", "Hostile 5", "Hostile 6", "Hostile 7"}}},
      {"not_a_plist", {false, -1, {}}},
      {"file_name_with_nul", {false, -1, {}}},
  };
  // Together with the lookup below this ties table and folder both ways: an archive without an
  // expectation stops the test, and an expectation without an archive makes the final count fall
  // short.
  size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(archives)) {
    const std::string name = entry.path().stem().string();
    auto it = table.find(name);
    ASSERT_NE(it, table.end()) << "no expectation for " << name;
    ++seen;
    const Expect& e = it->second;
    // Compared again after a refusal, or after the list has been emptied and disposed, so reading
    // and tearing down are both covered.
    const auto before = snapshot(dir.path());
    // Made anew for each archive, so the messages searched below come from this one alone.
    QuietAlerts alerts;
    SystemLogCapture quiet;
    std::string error;
    Ref<XAudioDocsListController> list = XAudioDocsListController::unarchive(readBytes(entry.path().string()), &error);
    // The assertion ends the test on a mismatch, so the code below can rely on "list" agreeing
    // with the table.
    ASSERT_EQ(static_cast<bool>(list), e.reads) << name << ": " << error;
    if (!list) {
      EXPECT_FALSE(error.empty()) << name;
      // Damage found inside the list's own reading is told, and the list refused.
      if (name == "disallowed_class" || name == "reference_cycle") {
        EXPECT_NE(std::find(alerts.messages.begin(), alerts.messages.end(),
                            "Sorry, an internal error occurred. It was not possible to restore this Project."),
                  alerts.messages.end())
            << name;
      }
      EXPECT_EQ(snapshot(dir.path()), before) << name;
      continue;
    }
    // The roots of a new list, in order, each with its key's type.
    std::vector<int32_t> types;
    for (const auto& r : list->items()) types.push_back(r->type());
    EXPECT_EQ(types, (std::vector<int32_t>{6, 5, 7, 4, 1, 3, 2})) << name;
    // The editor item's name has no space, while the root above it is called "Audio Editor".
    EXPECT_EQ(list->rootItemByType(6)->children().at(0)->name(), "AudioEditor") << name;
    EXPECT_EQ(list->numOfItems(1), 0) << name << ": nothing foreign under the inputs";
    if (e.buses >= 0) {
      EXPECT_EQ(int64_t(list->numOfAudioOutputManagers()), e.buses) << name;
    }
    std::vector<std::string> names;
    for (const auto& f : list->audioFileItemsList()) {
      names.push_back(f->name());
      // No imported URL lies outside the package's "AudioFiles".
      if (Ref<CfURL> imported = f->importedFileURL()) {
        // Normalising works on the text of the path, so ".." steps are resolved even where the
        // file does not exist, and a path that climbs out of the folder fails the comparison.
        EXPECT_EQ(fs::path(imported->path()).parent_path().lexically_normal(), fs::path(project.audioFiles))
            << name << ": " << imported->path();
      }
    }
    EXPECT_EQ(names, e.files) << name;
    if (name == "file_names_leaving_the_folder") {
      size_t imported = 0;
      // All eight items stay in the list; the sum counts those still marked as imported. A
      // backslash is an ordinary character in a file name here, so "..\x.wav" does not leave the
      // folder.
      for (const auto& f : list->audioFileItemsList()) imported += f->importedIntoProject();
      EXPECT_EQ(imported, 2u) << "only \"ok.wav\" and \"..\\x.wav\" are plain names";
    }
    list->removeAllItems(false);
    // The parent is compared without normalising, so a path like "AudioFiles/../x.wav" fails here
    // too, its parent being "AudioFiles/..".
    for (const auto& u : list->projectUrlsToDelete())
      EXPECT_EQ(fs::path(u->path()).parent_path(), fs::path(project.audioFiles)) << name;
    // Disposed before the last snapshot, so that a file changed by the disposal would show as
    // well.
    list->dispose();
    EXPECT_EQ(snapshot(dir.path()), before) << name << ": no file is touched";
  }
  EXPECT_EQ(seen, table.size());
}

TEST_F(DocsListArchive, EveryPrefixOfAnArchiveFailsCleanly) {
  DocsListProject project(dir.path());
  const std::string f = dir.file("a.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(f));
  project.list->addAudioFile(brevtest::fileURL(f).get());
  const std::vector<uint8_t> bytes = project.list->archivedData();
  ASSERT_FALSE(bytes.empty());
  SystemLogCapture quiet;
  QuietAlerts alerts;
  // About a hundred cuts are tried whatever the size: 5000 bytes give a step of 51 and 99
  // prefixes, from 0 to 4998 bytes. The first is the empty archive, and the whole one is never
  // reached. A binary property list ends in a trailer that locates its tables, so even the longest
  // prefix lacks part of it.
  for (size_t n = 0; n < bytes.size(); n += std::max<size_t>(1, bytes.size() / 97)) {
    std::string error;
    Ref<XAudioDocsListController> list =
        XAudioDocsListController::unarchive(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(n)), &error);
    EXPECT_FALSE(list) << n;
  }
}

TEST_F(DocsListArchive, ARoundTripKeepsRootsItemsAndNamesWithNewIDs) {
  // Declared outside the block below, so that the first project is gone before its package is
  // renamed and its archive read.
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  std::vector<int64_t> ids;
  const std::string outsideFile = dir.file("Outside.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(outsideFile));
  {
    DocsListProject project(dir.path());
    const std::string copy = project.audioFiles + "/Copy.wav";
    ASSERT_TRUE(brevtest::makeSoxFile(copy));
    Ref<XAudioDocsListAudioFileItem> a = project.list->addAudioFile(brevtest::fileURL(outsideFile).get());
    Ref<XAudioDocsListAudioFileItem> b = project.list->addAudioFile(brevtest::fileURL(copy).get());
    project.list->renameItem(a, "Renamed");
    // Moves the second file to the front, so the expected order is the copy, then "Renamed". An
    // archive that kept the order of adding would fail.
    project.list->reorderAudioFileItem(b.get(), 0);
    project.list->addDocItem(3, "Rec");
    for (const auto& f : project.list->audioFileItemsList()) {
      names.push_back(f->name());
      ids.push_back(f->uniqueID());
    }
    bytes = project.list->archivedData();
    ASSERT_FALSE(bytes.empty());
  }
  // The package moves; the copy is found through the new "AudioFiles".
  fs::rename(dir.file("Song.brevproject"), dir.file("Moved.brevproject"));
  DocsListProject moved(dir.path(), false);
  moved.movePackageTo(dir.file("Moved.brevproject"));
  std::string error;
  Ref<XAudioDocsListController> list = XAudioDocsListController::unarchive(bytes, &error);
  ASSERT_TRUE(list) << error;
  std::vector<std::string> back;
  for (const auto& f : list->audioFileItemsList()) {
    back.push_back(f->name());
    // Both lists live in one process here, so no new ID may equal any old one. The test with two
    // processes can only compare item by item.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), f->uniqueID()), 0);
  }
  EXPECT_EQ(back, names);
  auto files = list->audioFileItemsList();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]->currentURL()->path(), moved.audioFiles + "/Copy.wav");
  EXPECT_EQ(files[0]->sourceFileURL()->path(), moved.audioFiles + "/Copy.wav");
  EXPECT_TRUE(files[0]->isValid());
  // The file that was never copied into the project keeps its full path, as the package's move
  // does not concern it.
  EXPECT_EQ(files[1]->currentURL()->path(), outsideFile);
  EXPECT_EQ(list->numOfItems(3), 1);
  EXPECT_EQ(list->itemByType(3, 0)->name(), "Rec");
  list->dispose();
}

}  // namespace

namespace {

// Lines of a printout with the unique IDs taken out, and the IDs alone.
std::pair<std::string, std::vector<std::string>> splitIDs(const std::string& out) {
  // For "item Mic id 7 current x" the ID is "7" and the text becomes "item Mic current x". Where
  // the ID ends the line, the search finds no space: the oversized length is clamped to the rest
  // of the line and the erase runs to its end. Only the first " id " in a line is taken.
  std::string text;
  std::vector<std::string> ids;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" id ");
    if (at != std::string::npos) {
      const size_t end = line.find(' ', at + 4);
      ids.push_back(line.substr(at + 4, end - at - 4));
      line.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    text += line + "\n";
  }
  return {text, ids};
}

TEST_F(DocsListArchive, ASecondProcessReadsTheListThroughTheMovedPackage) {
  const std::string first = dir.file("first"), second = dir.file("second");
  fs::create_directories(first);
  std::string log;
  ASSERT_EQ(
      brevtest::RunCommand(std::string(BREV_DOCSLIST_ROUNDTRIP) + " write " + first + " " + dir.file("w.txt"), &log), 0)
      << log;
  // The package keeps its name but gets another parent folder, so paths stored in full by the
  // first process no longer lead into it.
  fs::rename(first, second);
  ASSERT_EQ(
      brevtest::RunCommand(
          std::string(BREV_DOCSLIST_ROUNDTRIP) + " read " + second + "/Song.brevproject " + dir.file("r.txt"), &log),
      0)
      << log;
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string written = slurp(dir.file("w.txt")), read = slurp(dir.file("r.txt"));
  auto [w, wIDs] = splitIDs(written);
  auto [r, rIDs] = splitIDs(read);
  // The reader adds what its modules restored.
  EXPECT_EQ(r.substr(0, w.size()), w);
  // The printout writes "<package>" for the package's folder, which lets the lines of both
  // processes match although the folder has moved.
  EXPECT_NE(w.find("item Imported current <package>/AudioFiles/Imported.wav source <package>/AudioFiles/Imported.wav "
                   "valid 1"),
            std::string::npos)
      << w;
  // This file lies beside the renamed folder and not in it, so its full path holds for both
  // processes.
  EXPECT_NE(w.find("item Guitar current " + dir.file("InPlace.wav")), std::string::npos) << w;
  // One bus has a value other than 1. As the reader's text must begin with the writer's, a restore
  // that set every bus to 1 would fail.
  EXPECT_NE(w.find("buses 5 MainOUTs=1 AUX-1=1 AUX-2=0.5 AUX-3=1 AUX-4=1\n"), std::string::npos) << w;
  EXPECT_NE(r.find("restored XAudioCDLayout 1\n"), std::string::npos) << r;
  EXPECT_NE(r.find("restored XBatchProcessor 1\n"), std::string::npos) << r;
  // Has to hold before the loop indexes both vectors; it also means that the lines the reader adds
  // carry no ID.
  ASSERT_EQ(wIDs.size(), rIDs.size());
  // Each restored item has an ID of the reading process, not its archived one
  // (both processes count IDs from the same start, so the sets may meet).
  for (size_t i = 0; i < rIDs.size(); ++i) EXPECT_NE(rIDs[i], wIDs[i]) << "item " << i;
}

}  // namespace
