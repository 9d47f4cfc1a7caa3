/*
 * Exercises a project's documents list from creation to removal: its root rows, item names, order,
 * menus, renames, batch loads and instruments. The fixture builds a project in a temporary folder
 * for each test and the tests call the list directly, while an alert double answers its questions
 * and a notification log records what it posts. Name counters, mute warnings, app switches, the
 * plug-ins manager, the workspace and the rename sheet belong to the process and not to a list.
 * They outlive a project, so the fixture or the test that depends on them resets them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "DocsListTestSupport.h"
#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "effects/XVirtualInstrumentAudioEffectControl.h"
#include "engine/XAudioGenerator.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

using brevtest::DocsListProject;

// Answers alerts from a script (then the first button) and ticks the
// suppression box when told.
struct ScriptedAlerts : XAlertPresenter {
  // Here suppression records that the alert offered a box to silence it, not that the box was
  // ticked. It stays false for the overloads without a box.
  struct Alert {
    std::string message, explanation;
    std::vector<std::string> buttons;
    bool suppression = false;
  };
  std::vector<Alert> alerts;
  // Used from the front, one for each alert that returns a button. The alert with only an OK text
  // returns nothing and uses no answer, so it must not be counted when a script is written.
  std::deque<int> answers;
  bool tickBox = false;
  // Constructing the object puts it in place and keeps the presenter it displaced, which the
  // destructor restores. Two of these in one scope unwind correctly because the later one is
  // destroyed first. The member stands last so that the lists above exist before the first alert
  // can arrive.
  XAlertPresenter* previous = XAlertPresenter::Install(this);
  ~ScriptedAlerts() override { XAlertPresenter::Install(previous); }

  int next() {
    if (answers.empty()) return kAlertFirstButtonReturn;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void runAlert(std::string_view m, std::string_view e, OSStatus, std::string_view ok) override {
    alerts.push_back({std::string(m), std::string(e), {std::string(ok)}});
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b) override {
    alerts.push_back({std::string(m), std::string(i), b});
    return next();
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b, bool s,
               bool* ticked) override {
    alerts.push_back({std::string(m), std::string(i), b, s});
    // The caller may pass null for the result. A tick is reported only if the box was offered, so
    // tickBox can stay on across alerts that have none.
    if (ticked) *ticked = s && tickBox;
    return next();
  }
};

// The observers capture the object's address, so a log must stay where it was built and must not
// be copied. The item pointers are not owned: they serve for comparison, and an item may be gone
// by the time its note is read.
struct NoteLog {
  std::vector<std::pair<std::string, CfObject*>> notes;
  explicit NoteLog(std::vector<std::string> names) {
    for (const auto& n : names)
      NotificationCenter::defaultCenter().addObserver(this, n, nullptr, [this, n](const Notification& note) {
        // The list posts a dictionary with the item under this key. A note with another kind of
        // object is still recorded, with a null item, so counts by name stay right.
        auto* d = dynamic_cast<CfDictionary*>(note.object.get());
        notes.push_back({n, d ? d->objectForKey("item") : nullptr});
      });
  }
  // Without this the centre would go on calling a callback that writes to a destroyed log.
  ~NoteLog() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  size_t count(const std::string& name) const {
    return size_t(std::count_if(notes.begin(), notes.end(), [&](const auto& p) { return p.first == name; }));
  }
};

// The folder is declared before the project and so outlives it. The list pointer is borrowed from
// the project: a test that replaces the project has to fetch it again before using it.
struct DocsList : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<DocsListProject> project;
  XAudioDocsListController* list = nullptr;

  void SetUp() override {
    // The switches are read when a list is built, so they have to be back at their defaults before
    // the project is made.
    XAudioDocsListController::resetAppSwitches();
    XAudioDocsListController::resetMuteWarnings();
    project = std::make_unique<DocsListProject>(dir.path());
    list = project->list.get();
  }
  void TearDown() override {
    project.reset();
    XAudioDocsListController::resetAppSwitches();
  }
  // Makes a real audio file next to the project and not in its package, so the list takes it as a
  // file used in place.
  std::string outside(const std::string& name) {
    const std::string p = dir.file(name);
    EXPECT_TRUE(brevtest::makeSoxFile(p));
    return p;
  }
  // Makes the file in the project's own audio folder. The list treats a file found there as
  // already imported, which the tests on the confirm and delete lists build on.
  std::string inside(const std::string& name) {
    const std::string p = project->audioFiles + "/" + name;
    EXPECT_TRUE(brevtest::makeSoxFile(p));
    return p;
  }
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& i : list->audioFileItemsList()) names.push_back(i->name());
    return names;
  }
};

// Writes each root as its name and its number of children, as in "Audio Editor:1", so one
// comparison checks the order, the names and the counts.
std::vector<std::string> rootNames(const XAudioDocsListController& l) {
  std::vector<std::string> names;
  for (const auto& r : l.items()) names.push_back(r->name() + ":" + std::to_string(r->children().size()));
  return names;
}

TEST_F(DocsList, ANewListHasTheSevenRootsInOrderAndHiddenRootsStayReachable) {
  EXPECT_EQ(rootNames(*list),
            (std::vector<std::string>{"Audio Editor:1", "AudioCD Layout:1", "Batch Processor:1", "AudioFiles:0",
                                      "AudioInputs:0", "AudioInputRecorders:0", "Virtual Instruments:0"}));
  // Type numbers do not follow the order of the rows: type 6 is the editor, the first root.
  EXPECT_EQ(list->rootItemByType(6)->children()[0]->name(), "AudioEditor");
  EXPECT_TRUE(list->audioFileEditor());
  EXPECT_TRUE(list->audioCDLayout());
  EXPECT_TRUE(list->batchProcessor());
  EXPECT_TRUE(list->audioMixer());

  project.reset();
  // As the checks below show, the second argument keeps the module and the third gives it a
  // visible root. Types 6 and 7 are kept without a row, while type 2 is switched off altogether.
  // The switches affect the next list built, hence the new project.
  XAudioDocsListController::setAppUse(6, true, false);
  XAudioDocsListController::setAppUse(7, true, false);
  XAudioDocsListController::setAppUse(2, false, false);
  project = std::make_unique<DocsListProject>(dir.path());
  list = project->list.get();
  EXPECT_EQ(rootNames(*list),
            (std::vector<std::string>{"AudioCD Layout:1", "AudioFiles:0", "AudioInputs:0", "AudioInputRecorders:0"}));
  // The hidden root is absent from the items but is still found by its type, and the editor is
  // reached as before.
  ASSERT_TRUE(list->rootItemByType(6));
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(list->batchProcessor()) << "the processor held without a root";
  EXPECT_FALSE(list->rootItemByType(2));
  // The hidden editor root is not searched by the lookups over all kinds.
  EXPECT_FALSE(list->itemByUniqueID(static_cast<int64_t>(editor->uniqueID())));
}

TEST_F(DocsList, UniqueNamesUsePerTypeSeedsThatRunAcrossProjects) {
  // The counters run on for the whole process, so the exact numbers below hold only after a reset,
  // whatever other tests have named before.
  XAudioDocsListController::resetDocsSeedIDs();
  EXPECT_EQ(list->itemUniqueName(nullptr, 1), "AudioInput - 1");
  EXPECT_EQ(list->itemUniqueName(nullptr, 1), "AudioInput - 2") << "a seed is used whether or not the name was";
  EXPECT_EQ(list->itemUniqueName(nullptr, 2), "INST - 1");
  std::string take = "Take";
  EXPECT_EQ(list->itemUniqueName(&take, 4), "Take") << "a free name uses no seed";
  list->addAudioFile(brevtest::fileURL(outside("Take.wav")).get());
  // The name is now taken, so the first seed of type 4 is used and gives "Take - 1". The unnamed
  // request after it draws the second seed from the same counter and gives "AudioFile - 2".
  EXPECT_EQ(list->itemUniqueName(&take, 4), "Take - 1");
  EXPECT_EQ(list->itemUniqueName(nullptr, 4), "AudioFile - 2");
  const int64_t big = XAudioDocsListController::numOfDocsSeedIDByDocType(99);
  EXPECT_GT(big, 0) << "a type beyond 7 draws a unique ID";

  // A new project continues the counters.
  project.reset();
  project = std::make_unique<DocsListProject>(dir.path());
  // Type 1 gave out 1 and 2 in the first project, and the fourth type's requests did not touch its
  // counter, so the next number is 3.
  EXPECT_EQ(project->list->itemUniqueName(nullptr, 1), "AudioInput - 3");
}

TEST_F(DocsList, AddingFilesNamesThemUniquelyAndTakesPackageFilesAsImported) {
  NoteLog log({kXOutlineViewListControllerAddItemNotificationID});
  const std::string a = outside("Drums.wav");
  std::filesystem::create_directories(dir.file("other"));
  // The same base name in another folder and with another extension: a different file, so it is
  // accepted, but its item needs a different name.
  const std::string b = dir.file("other/Drums.aif");
  ASSERT_TRUE(brevtest::makeSoxFile(b));
  Ref<XAudioDocsListAudioFileItem> first = list->addAudioFile(brevtest::fileURL(a).get());
  ASSERT_TRUE(first);
  EXPECT_FALSE(list->addAudioFile(brevtest::fileURL(a).get())) << "a listed file is not added twice";
  // The index 99 is far past the end and the item is simply put last, as the order checked below
  // shows.
  Ref<XAudioDocsListAudioFileItem> second = list->insertAudioFile(brevtest::fileURL(b).get(), 99);
  ASSERT_TRUE(second);
  const std::string recorded = inside("Take 1.caf");
  Ref<XAudioDocsListAudioFileItem> third = list->insertAudioFile(brevtest::fileURL(recorded).get(), 0);
  ASSERT_TRUE(third);
  // The third file went in at index 0, which moved the two earlier ones down by one. The later
  // checks by index count from this order.
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"Take 1", "Drums", second->name()}));
  // The exact name is left open because the seed counters are not reset in this test, and the
  // number added depends on what ran before.
  EXPECT_NE(second->name(), "Drums");
  // Four adds were tried and three posted: the refused duplicate announces nothing.
  EXPECT_EQ(log.count(kXOutlineViewListControllerAddItemNotificationID), 3u);

  EXPECT_TRUE(third->importedIntoProject());
  // The file was in the package already, so the imported URL is the file itself and no second copy
  // is made. It is also put on the list of files to confirm.
  EXPECT_EQ(third->importedFileURL()->path(), recorded);
  ASSERT_EQ(list->projectUrlsToConfirm().size(), 1u);
  EXPECT_EQ(list->projectUrlsToConfirm()[0]->path(), recorded);
  EXPECT_FALSE(first->importedIntoProject());
  // Lookups by either URL.
  EXPECT_EQ(list->audioFileItemByURL(brevtest::fileURL(recorded).get()), third);
  EXPECT_EQ(list->audioFileItemByImportedURL(brevtest::fileURL(recorded).get()), third);
  EXPECT_FALSE(list->audioFileItemByImportedURL(brevtest::fileURL(a).get()));
  EXPECT_EQ(list->audioFileItemBySourceURL(brevtest::fileURL(a).get()), first);
  EXPECT_EQ(list->audioFileItemByFileName("Drums"), first);
  EXPECT_EQ(list->audioFileItemIndex(second.get()), 2);
  EXPECT_EQ(list->audioFileURL(1)->path(), a);
  EXPECT_FALSE(list->audioFileURL(3));
  EXPECT_EQ(list->itemType(third.get()), 4);
  // A root is not a document, so its type is -1, the same answer as for null, although it can be
  // looked up by type 4.
  EXPECT_EQ(list->itemType(list->rootItemByType(4).get()), -1);
  EXPECT_EQ(list->itemType(nullptr), -1);
}

TEST_F(DocsList, ReorderingMovesWithinTheAudioFilesRootOnly) {
  struct Case {
    int from;
    int64_t dest;
    std::vector<std::string> expect;
    bool posted;
  };
  // Each case starts from A, B, C. Destination 2 is the place before C, so A lands between B and
  // C, one place earlier than the number suggests, because its own row is taken out. Both 3, the
  // count, and -1 mean the end. A destination of 4 is past the count, so nothing moves and nothing
  // is posted.
  const std::vector<Case> cases = {
      {0, 2, {"B", "A", "C"}, true},  // counted in the order before the move
      {0, 3, {"B", "C", "A"}, true},  {2, 0, {"C", "A", "B"}, true},
      {0, -1, {"B", "C", "A"}, true}, {0, 4, {"A", "B", "C"}, false},
  };
  for (const std::string n : {"A", "B", "C"}) list->addAudioFile(brevtest::fileURL(outside(n + ".wav")).get());
  // Sending A, B and C to the end one after the other restores the order from whatever the last
  // case left. From C, A, B it goes C, B, A, then C, A, B, then A, B, C.
  for (const auto& c : cases) {
    // Back to A, B, C.
    for (const std::string n : {"A", "B", "C"}) list->reorderAudioFileItem(list->audioFileItemByFileName(n).get(), -1);
    // Made after the order is restored, so the posts of those moves are not counted.
    NoteLog log({kXAudioDocsListControllerReorderedItem});
    auto item = list->audioFileItemsList()[size_t(c.from)];
    list->reorderAudioFileItem(item.get(), c.dest);
    EXPECT_EQ(fileNames(), c.expect) << c.from << "->" << c.dest;
    EXPECT_EQ(log.count(kXAudioDocsListControllerReorderedItem), c.posted ? 1u : 0u);
  }
  // An item that was never listed must be ignored, also when the destination is a valid one.
  auto stranger = makeRef<XAudioDocsListAudioFileItem>(std::string("X"), brevtest::fileURL(dir.file("x.wav")));
  NoteLog log({kXAudioDocsListControllerReorderedItem});
  list->reorderAudioFileItem(stranger.get(), 0);
  EXPECT_EQ(log.count(kXAudioDocsListControllerReorderedItem), 0u);
}

TEST_F(DocsList, MuteWarningsShowUntilTheirBoxIsTickedEachOnItsOwn) {
  ScriptedAlerts alerts;
  ASSERT_TRUE(list->addDocItem(1));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "The new Input module will be MUTED to avoid unwanted audio feedbacks");
  EXPECT_EQ(alerts.alerts[0].explanation, "Go to the Mixer to turn the Mute OFF");
  EXPECT_TRUE(alerts.alerts[0].suppression);
  // The second input still shows the warning, and the tick it gets silences the third. Three
  // inputs therefore raise two alerts.
  alerts.tickBox = true;
  ASSERT_TRUE(list->addDocItem(1));
  alerts.tickBox = false;
  ASSERT_TRUE(list->addDocItem(1));
  EXPECT_EQ(alerts.alerts.size(), 2u) << "the ticked box silences the inputs' warning for the run";
  // Recorders keep their own switch: the tick given for inputs does not silence this warning,
  // which brings the count to three.
  Ref<XAudioDocsListItem> rec = list->addDocItem(3);
  ASSERT_TRUE(rec);
  ASSERT_EQ(alerts.alerts.size(), 3u);
  EXPECT_EQ(alerts.alerts[2].message, "The new Input Recorder module will be MUTED to avoid unwanted audio feedbacks");
  EXPECT_EQ(list->numOfItems(1), 3);
  EXPECT_EQ(list->numOfItems(3), 1);
  // The module is muted but switched on, so turning off the mute in the mixer is enough to hear
  // it.
  EXPECT_TRUE(rec->audioGenerator()->muted());
  EXPECT_TRUE(rec->audioGenerator()->isON());
  EXPECT_FALSE(list->addDocItem(4, "no")) << "only inputs and recorders";
  EXPECT_EQ(list->itemByAudioGenerator(rec->audioGenerator().get()), rec);
  EXPECT_EQ(list->itemByUniqueID(rec->uniqueID()), rec);
}

TEST_F(DocsList, RemovalsConfirmFreeWhatTheyHeldAndRefuseModules) {
  ScriptedAlerts alerts;
  // Nothing to remove: the alert, nothing changes.
  list->removeAllItems(true);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, there are not items to remove");
  EXPECT_EQ(alerts.alerts[0].explanation, "First select one or more items to remove");
  // With false the list asks nothing, and with nothing to remove it stays silent too.
  list->removeAllItems(false);
  EXPECT_EQ(alerts.alerts.size(), 1u);

  const std::string kept = outside("Kept.wav");
  Ref<XAudioDocsListAudioFileItem> inPlace = list->addAudioFile(brevtest::fileURL(kept).get());
  // This file lies in the package and the one before it does not. The difference decides at the
  // end which of them is queued for the Trash.
  const std::string copy = inside("Copy.wav");
  Ref<XAudioDocsListAudioFileItem> imported = list->addAudioFile(brevtest::fileURL(copy).get());
  list->addDocItem(1, "In");
  list->addDocItem(3, "Rec");
  // The source is taken while its item is still listed, so that its state can be read after the
  // removal. If the first input were not the one added above, the reference would stay null and
  // the ASSERT would stop the test.
  Ref<XAudioGenerator> input = list->itemByType(1, 0)->name() == "In"
                                   ? static_cast<XAudioDocsListItem*>(list->itemByType(1, 0).get())->audioGenerator()
                                   : Ref<XAudioGenerator>();
  ASSERT_TRUE(input);

  // One item, then many: the messages; Cancel keeps everything.
  alerts.alerts.clear();
  alerts.answers = {kAlertSecondButtonReturn, kAlertSecondButtonReturn};
  // There is one input, so the question is in the singular. The call after it covers all kinds and
  // counts 4: two files, one input and one recorder.
  list->removeAllItemsByType(1, true);
  list->removeAllItems(true);
  ASSERT_EQ(alerts.alerts.size(), 2u);
  EXPECT_EQ(alerts.alerts[0].message, "Do you want to remove the item?");
  EXPECT_EQ(alerts.alerts[1].message, "Do you want to remove 4 items?");
  EXPECT_EQ(alerts.alerts[1].explanation, "It won't be possibile to Undo this command");
  EXPECT_EQ(alerts.alerts[1].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
  // The editor, the layout and the batch processor sit in the list as items too, but they are not
  // counted as removable.
  EXPECT_EQ(list->numOfRemovableItems(), 4);

  // Modules are refused, non-items are let be.
  EXPECT_FALSE(list->removeItem(5, list->rootItemByType(5)->children()[0]));
  EXPECT_FALSE(list->removeItem(6, list->rootItemByType(6)->children()[0]));
  // A plain outline item is no document of the list, and the call reports true for it, while the
  // modules above report false. A true result therefore does not prove that something was taken
  // out.
  EXPECT_TRUE(list->removeItem(1, makeRef<XOutlineViewListItem>("plain")));
  // The mixer is a generator but belongs to no item, so there is nothing to remove.
  EXPECT_FALSE(list->removeItemByAudioGenerator(list->audioMixer().get()));

  NoteLog log({kXOutlineViewListControllerRemoveItemNotificationID});
  const uint64_t clears = list->audioCDLayout()->undoHistoryClears();
  // Both scripted answers were used by the cancelled calls, so this question gets the first
  // button, which is Remove.
  list->removeAllItems(true);  // answered Remove
  EXPECT_EQ(list->numOfRemovableItems(), 0);
  ASSERT_EQ(log.notes.size(), 4u);
  EXPECT_FALSE(input->isON()) << "the input's source is switched off and disposed";
  // A lower bound and not an exact count: two audio files went, and the layout's undo history has
  // to have been cleared at least twice.
  EXPECT_GE(list->audioCDLayout()->undoHistoryClears(), clears + 2);
  // Only the package copy waits for the Trash; no file is touched now.
  ASSERT_EQ(list->projectUrlsToDelete().size(), 1u);
  EXPECT_EQ(list->projectUrlsToDelete()[0]->path(), copy);
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(kept));
  // Removing everything leaves the modules in place, each under its root.
  EXPECT_EQ(rootNames(*list)[0], "Audio Editor:1");
}

TEST_F(DocsList, ACopyRemovedAndAddedBackLeavesTheDeleteListInsteadOfJoiningTheConfirmList) {
  const std::string copy = inside("Saved.wav");
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(brevtest::fileURL(copy).get());
  ASSERT_TRUE(item);
  EXPECT_EQ(list->projectUrlsToConfirm().size(), 1u);
  // Taking the item out queues the package copy for deletion but leaves its entry in the confirm
  // list. Adding it back must undo the first without repeating the second: delete goes 1, 0 and
  // confirm stays at 1.
  ASSERT_TRUE(list->removeItem(4, item));
  ASSERT_EQ(list->projectUrlsToDelete().size(), 1u);
  ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(copy).get()));
  EXPECT_TRUE(list->projectUrlsToDelete().empty()) << "a save would trash a file in use";
  EXPECT_EQ(list->projectUrlsToConfirm().size(), 1u) << "still the one entry of the first add";
}

TEST_F(DocsList, LoadedAudioFilesMenusPerSelectorID) {
  SystemLogCapture capture;
  // With no files listed the menu is the same for each of these ids, also for 0 and 4, which turn
  // out below to be unknown: the id matters only once there is a file to make an entry for.
  for (int64_t id : {0, 1, 4, 7}) {
    XAudioDocsListMenu m = list->audioDocListControllerAudioFilesMenu(id);
    ASSERT_EQ(m.entries.size(), 1u);
    EXPECT_EQ(m.title, "Loaded Audio Files");
    EXPECT_EQ(m.entries[0].title, "None");
    EXPECT_FALSE(m.entries[0].enabled);
  }
  for (const std::string n : {"One", "Two"}) list->addAudioFile(brevtest::fileURL(outside(n + ".wav")).get());
  // An empty action marks an id the menu does not know.
  struct Case {
    int64_t id;
    std::string action;
  };
  const std::vector<Case> cases = {
      {1, "loadAudioFileIntoAudioEditorByMenuItemCmd:"},
      {2, "addAudioRegionToAudioCDLayoutFromFile:"},
      {3, "loadAudioFileIntoBatchProcessorByMenuItemCmd:"},
      {5, "addAudioRegionToAudioCDLayoutFromFile:"},
      {6, "addAudioRegionToAudioCDLayoutFromFile:"},
      {7, "loadAudioFileIntoAudioCDLayoutReplacingByMenuItemCmd:"},
      {0, ""},
      {4, ""},
      {8, ""},
  };
  for (const auto& c : cases) {
    // The log is cleared for each id, so the lines counted below come from this one menu.
    capture.clear();
    XAudioDocsListMenu m = list->audioDocListControllerAudioFilesMenu(c.id);
    if (c.action.empty()) {
      EXPECT_TRUE(m.entries.empty()) << c.id;
      size_t wrong = 0;
      for (const auto& l : capture.lines())
        if (l.find("WRONG selectorID in audioDocListControllerAudioFilesMenu") != std::string::npos) ++wrong;
      // The id is checked while each file's entry is made, so two files give two log lines and an
      // empty menu.
      EXPECT_EQ(wrong, 2u) << "one line per audio file, id " << c.id;
      continue;
    }
    ASSERT_EQ(m.entries.size(), 2u) << c.id;
    for (int64_t t = 0; t < 2; ++t) {
      EXPECT_EQ(m.entries[size_t(t)].action, c.action);
      // The tag is the file's index in the list, the link from a menu entry back to its file.
      EXPECT_EQ(m.entries[size_t(t)].tag, t);
      EXPECT_EQ(m.entries[size_t(t)].target.get(), list);
    }
    EXPECT_EQ(m.entries[1].title, "Two");
    // Replacing a region needs a region; the layout has none.
    EXPECT_EQ(list->validateMenuItem(m.entries[0]), c.id != 7) << c.id;
  }
  // The other overload takes the target and the action from the caller instead of a selector id,
  // here with a null target.
  XAudioDocsListMenu byAction = list->audioDocListControllerAudioFilesMenu(CfRef(), "pick:");
  ASSERT_EQ(byAction.entries.size(), 2u);
  EXPECT_EQ(byAction.entries[1].action, "pick:");
  EXPECT_FALSE(list->validateMenuItem({"", "closeAllAudioFilesOnAudioEditor:", {}, 0, true, ""}))
      << "the editor holds no file";
}

TEST_F(DocsList, RenamesKeepNamesUniquePerTypeAndAnnounceTheNewName) {
  ScriptedAlerts alerts;
  NoteLog log({kXAudioDocsListControllerRenameItem});
  // Needed for the exact "Mic - 1" below. The two files are added under free names and draw no
  // seed, so the first clash gets number 1.
  XAudioDocsListController::resetDocsSeedIDs();
  Ref<XAudioDocsListAudioFileItem> a = list->addAudioFile(brevtest::fileURL(outside("Lead.wav")).get());
  Ref<XAudioDocsListAudioFileItem> b = list->addAudioFile(brevtest::fileURL(outside("Bass.wav")).get());
  Ref<XAudioDocsListItem> in = list->addDocItem(1, "Mic");
  EXPECT_TRUE(list->renameItem(a, "Lead"));
  EXPECT_TRUE(alerts.alerts.empty()) << "its own name asks nothing";
  // Giving an item the name it already has is still a rename that succeeds and is announced.
  EXPECT_EQ(log.notes.size(), 1u);
  // The input is called "Mic" already, but it is of another type, so the file gets the name
  // without a question.
  EXPECT_TRUE(list->renameItem(a, "Mic")) << "names are unique per type";
  alerts.answers = {kAlertSecondButtonReturn};
  EXPECT_FALSE(list->renameItem(b, "Mic"));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Proceed", "Cancel"}));
  EXPECT_EQ(b->name(), "Bass");
  // The script is used up, so the first button, Proceed, is chosen. To proceed means to accept a
  // numbered variant, not to share the name.
  EXPECT_TRUE(list->renameItem(b, "Mic"));
  EXPECT_EQ(b->name(), "Mic - 1");
  // Three renames went through and one was cancelled, and the cancelled one posted nothing.
  EXPECT_EQ(log.notes.size(), 3u);
  EXPECT_EQ(log.notes.back().second, b.get());
  EXPECT_FALSE(list->renameItem(Ref<XOutlineViewListItem>(), "x"));
  // A source asks for its item's new name.
  EXPECT_TRUE(list->renameItemByAudioGenerator(in->audioGenerator().get(), CfString::fromUTF8("Vox")));
  EXPECT_EQ(in->name(), "Vox");
  // The mixer is no item's source, so no item is found to rename.
  EXPECT_FALSE(list->renameItemByAudioGenerator(list->audioMixer().get(), CfString::fromUTF8("x")));
}

TEST_F(DocsList, ABatchLoadAddsARowAndARefusedOneSetsTheStopFlagAndPostsNothing) {
  NoteLog log({kXAudioDocsListControllerLoadOnBatchProcessor});
  const std::string f = outside("Batch.wav");
  bool stop = false;
  // The file was not listed before. The load first makes an item for it and then gives that item
  // to the processor, which takes over the item's name for its row.
  ASSERT_TRUE(list->loadAudioFileIntoBatchProcessorByURL(brevtest::fileURL(f).get(), &stop, -1, nullptr));
  EXPECT_FALSE(stop);
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByURL(brevtest::fileURL(f).get());
  ASSERT_TRUE(item) << "the file was added first";
  ASSERT_EQ(log.notes.size(), 1u);
  EXPECT_EQ(log.notes[0].second, item.get());
  Ref<XBatchProcessor> batch = list->batchProcessor();
  ASSERT_EQ(batch->numOfAudioFiles(), 1u);
  EXPECT_TRUE(list->isAudioFileLoadedOnBatchProcessor(brevtest::fileURL(f).get()));
  EXPECT_EQ(batch->batchProcessorItemByIndex(0)->itemName()->toUTF8(), item->name());
  // A file gone from the disk since the list took it: the processor
  // refuses the row, the load stops and announces nothing.
  std::filesystem::remove(f);
  EXPECT_FALSE(list->loadAudioFileIntoBatchProcessorByURL(brevtest::fileURL(f).get(), &stop, -1, nullptr));
  // The flag tells a caller that loads several files to give up the rest, so it is set together
  // with the false result.
  EXPECT_TRUE(stop);
  EXPECT_EQ(log.notes.size(), 1u);
  EXPECT_EQ(batch->numOfAudioFiles(), 1u);
  ScriptedAlerts alerts;
  // Built by hand for a file that was never made, and not in the list. It reaches the item-based
  // load directly, where a missing file gets an alert and an error code.
  auto gone = makeRef<XAudioDocsListAudioFileItem>(std::string("Gone"), brevtest::fileURL(dir.file("gone.wav")));
  EXPECT_EQ(list->loadItemIntoBatchProcessor(gone), kCXErrParam);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, this audio file does not exists anymore.");
  // A null item has its own error code, so a caller can tell it from an item whose file is gone.
  EXPECT_EQ(list->loadItemIntoBatchProcessor(Ref<XAudioDocsListAudioFileItem>()), kCXErrNilP);
}

TEST_F(DocsList, TheSourceIsShownInTheFileManagerUnlessItWasImported) {
  struct Workspace : XAudioDocsListWorkspace {
    std::vector<std::string> shown;
    void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) override {
      for (const auto& u : urls) shown.push_back(u->path());
    }
  } workspace;
  // The workspace is shared by all lists and held by address. It is cleared at the end because the
  // double is a local of this test.
  XAudioDocsListController::setWorkspace(&workspace);
  ScriptedAlerts alerts;
  const std::string f = outside("Here.wav");
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(brevtest::fileURL(f).get());
  list->showSourceURLOnTheFinder(item.get());
  EXPECT_EQ(workspace.shown, (std::vector<std::string>{f}));
  // Marks the item as imported by setting its imported URL to the source itself. That URL alone
  // decides the case, so no copy in the package is needed.
  item->setImportedFileURL(item->sourceFileURL());
  list->showSourceURLOnTheFinder(item.get());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "The source audio file has been imported into the Project.");
  // The source now names a file that does not exist, while the item still counts as imported. The
  // call answers with a second alert, and the workspace has still been asked only once.
  item->setSourceFileURL(brevtest::fileURL(dir.file("moved.wav")));
  list->showSourceURLOnTheFinder(item.get());
  EXPECT_EQ(alerts.alerts.size(), 2u);
  EXPECT_EQ(workspace.shown.size(), 1u);
  XAudioDocsListController::setWorkspace(nullptr);
}

TEST_F(DocsList, InstrumentsComeOnlyFromThePluginsManagersListAndOwnAPlayingSlot) {
  ScriptedAlerts alerts;
  // The source is set before the manager builds its list, since the list is made from what the
  // source reports. The piano has to be installed as an LV2 plug-in, otherwise the ASSERTs below
  // end the test.
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList();
  // There is one menu for each maker, with the maker as its title and the instruments as entries.
  // That is why adding from an entry also needs the menu's title.
  std::vector<XAudioDocsListMenu> menus = list->virtualInstrumentsMenu();
  auto maker = std::find_if(menus.begin(), menus.end(), [](const auto& m) { return m.title == "David Robillard"; });
  ASSERT_NE(maker, menus.end());
  auto piano =
      std::find_if(maker->entries.begin(), maker->entries.end(), [](const auto& e) { return e.title == "MDA Piano"; });
  ASSERT_NE(piano, maker->entries.end());
  list->addVirtualInstruments(*piano, maker->title);
  // A name the manager does not list is dropped without an item and without an alert.
  list->addVirtualInstrument("Piano", "Maker");  // not installed
  ASSERT_EQ(list->numOfItems(2), 1);
  EXPECT_TRUE(alerts.alerts.empty());
  auto* inst = dynamic_cast<XAudioDocsListVirtualInstrumentItem*>(list->itemByType(2, 0).get());
  ASSERT_TRUE(inst);
  EXPECT_EQ(inst->plugInName(), "MDA Piano");
  EXPECT_EQ(inst->manufacturerName(), "David Robillard");
  EXPECT_EQ(project->document->requestedMainView(), 0) << "the mixer is shown";
  // The item owns an instrument slot that is on, holds the plug-in and is
  // known to the list.
  auto* slot = dynamic_cast<XVirtualInstrumentAudioEffectControl*>(inst->audioGenerator().get());
  ASSERT_TRUE(slot);
  EXPECT_TRUE(slot->isON());
  auto* plugin = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
  ASSERT_TRUE(plugin);
  EXPECT_FALSE(plugin->isAnEffect());
  EXPECT_EQ(slot->docsListController().get(), list);
  EXPECT_EQ(list->itemByAudioGenerator(inst->audioGenerator().get()).get(), inst);
  EXPECT_EQ(inst->openInstrument(), 0);

  // The project archive keeps the slot, its instrument and the instrument's state.
  plugin->setParameterValue(0, 0.25f);
  std::string error;
  const std::vector<uint8_t> bytes = list->archivedData(&error);
  ASSERT_FALSE(bytes.empty()) << error;
  Ref<XAudioDocsListController> back = XAudioDocsListController::unarchive(bytes, &error);
  ASSERT_TRUE(back) << error;
  auto* again = dynamic_cast<XAudioDocsListVirtualInstrumentItem*>(back->itemByType(2, 0).get());
  ASSERT_TRUE(again);
  auto* slotBack = dynamic_cast<XVirtualInstrumentAudioEffectControl*>(again->audioGenerator().get());
  ASSERT_TRUE(slotBack);
  EXPECT_TRUE(slotBack->isON());
  auto* pluginBack = dynamic_cast<XAUPlugin*>(slotBack->audioEffect().get());
  ASSERT_TRUE(pluginBack);
  EXPECT_EQ(again->plugInName(), "MDA Piano");
  EXPECT_FLOAT_EQ(pluginBack->parameterValue(0), 0.25f);
  // This second list was read from bytes and belongs to no project, so the test has to dispose of
  // it itself.
  back->dispose();

  // An instrument that is listed but cannot be opened makes no item, after its alert.
  struct Broken : XAUComponentSource {
    std::vector<CAComponent> components(uint32_t type) override {
      if (type != kXPluginTypeInstrument) return {};
      CAComponent c;
      c.type = type;
      // The full name carries the maker before the colon and the instrument after it, which is how
      // the call below finds it as "Organ" by "Maker".
      c.fullName = "Maker: Organ";
      return {c};
    }
  };
  XAUPluginsManager::setComponentSource(std::make_shared<Broken>());
  // The manager keeps the list it built before, so it has to build again to see the new source.
  XAUPluginsManager::defaultAUPluginsManager()->buildPluginList();
  list->addVirtualInstrument("Organ", "Maker");
  // The one instrument counted is the piano from before: the failed load left no item behind.
  EXPECT_EQ(list->numOfItems(2), 1);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, an error happened. It was not possible to load this AU plug-in.");

  // Removing the item switches its slot off and disposes of it.
  Ref<XAudioGenerator> held = inst->audioGenerator();
  list->removeItem(2, Ref<XOutlineViewListItem>::retain(inst));
  EXPECT_EQ(list->numOfItems(2), 0);
  EXPECT_FALSE(held->isON());
  // The manager and its source are shared by the whole process, so both are cleared before the
  // next test runs.
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

TEST_F(DocsList, RenameSheetAnswersDriveTheRenameAndPluginWindowsComeBack) {
  // Stands in for the rename dialog. 1000 is the accepting response, and only then is the typed
  // text handed back. It also notes, while it is up, whether the document has hidden its plug-in
  // and tool windows.
  struct Sheet : XAudioDocsListRenameSheet {
    int64_t response = 1000;
    std::string typed, prompt;
    bool hiddenDuring = false;
    XAudioProjectDocument* doc = nullptr;
    int64_t runRenameSheet(const std::string& p, std::string* title) override {
      prompt = p;
      hiddenDuring = doc->pluginAndToolWindowsHidden();
      if (response == 1000) *title = typed;
      return response;
    }
  } sheet;
  sheet.doc = project->document.get();
  // Held by address for all lists, so the local sheet is taken out again at the end of the test.
  XAudioDocsListController::setRenameSheet(&sheet);
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(brevtest::fileURL(outside("Old.wav")).get());
  sheet.typed = "New";
  list->renameItem(item);
  EXPECT_EQ(sheet.prompt, "New title for \"Old\":");
  // The windows are hidden only while the sheet is up: true when read from inside the sheet, false
  // again once the call has returned.
  EXPECT_TRUE(sheet.hiddenDuring);
  EXPECT_FALSE(project->document->pluginAndToolWindowsHidden());
  EXPECT_EQ(item->name(), "New");
  // A response other than 1000 keeps the name. The windows have to come back on this path as well.
  sheet.response = 1001;
  list->renameItem(item);
  EXPECT_EQ(item->name(), "New");
  EXPECT_FALSE(project->document->pluginAndToolWindowsHidden());
  XAudioDocsListController::setRenameSheet(nullptr);
}

}  // namespace
