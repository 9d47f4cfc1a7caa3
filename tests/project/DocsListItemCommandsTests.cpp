// The documents pane's row and selection commands on a fixture list (a file
// used in place, an imported one, one whose source was deleted, live
// inputs) over an outline whose selection the test sets: the widening to
// the selection and its stop rules, removal with its confirmations, the
// selection commands' alerts, and the validation of every entry as one
// table of cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

#include "DocsListTestSupport.h"
#include "core/XAlertPresenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "project/XAudioDocsListItemCommands.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

namespace fs = std::filesystem;

namespace {

using Alerts = brevtest::AlertScript;

// The editor as a recording double: what it was handed, in order.
struct EditorLoader : XAudioDocsListEditorLoader {
  std::vector<std::string> loaded;
  // Returns 0, the success status, for each item it gets, so a run of loads that stops early was
  // stopped before it reached this double. That is why a missing file is expected to leave no name
  // in the record.
  OSStatus loadAudioFileItemIntoAudioEditor(const Ref<XAudioDocsListAudioFileItem>& item) override {
    loaded.push_back(item->name());
    return 0;
  }
};

// The fixture owns the outline and the loader by value and hands the list their plain addresses.
// Each test works on the same six rows: four audio files, of which one was imported and one has
// lost its source, and two live inputs.
class DocsListItemCommands : public ::testing::Test {
protected:
  void SetUp() override {
    project.emplace(dir.path());
    list = project->list;
    outline.list = list.get();
    list->setOutlineTable(&outline);
    list->setAudioEditorLoader(&loader);
    commands.setDocsListController(list);
    // The files have to be on disk before they are listed, including the one that is deleted
    // further down. A failed ASSERT here ends SetUp, and gtest then skips the test body.
    for (const char* name : {"inplace", "imported", "deleted", "other"})
      ASSERT_TRUE(brevtest::makeSoxFile(dir.file(std::string(name) + ".wav")));
    inPlace = list->addAudioFile(brevtest::fileURL(dir.file("inplace.wav")).get());
    // Importing reports only success or failure, so the item itself is fetched by the next call,
    // which returns the list's item for that file despite its yes-or-no name.
    ASSERT_TRUE(list->importAudioFileIntoProject(brevtest::fileURL(dir.file("imported.wav")).get()));
    imported = list->isAudioFileImportedIntoProject(brevtest::fileURL(dir.file("imported.wav")).get());
    deleted = list->addAudioFile(brevtest::fileURL(dir.file("deleted.wav")).get());
    other = list->addAudioFile(brevtest::fileURL(dir.file("other.wav")).get());
    // Deleted only after the list took it, which leaves a listed item whose source file is gone.
    // Removing the file earlier would test a refused add instead.
    fs::remove(dir.file("deleted.wav"));
    input1 = list->addDocItem(1, "Mic");
    input2 = list->addDocItem(1, "Line");
    ASSERT_TRUE(inPlace && imported && deleted && other && input1 && input2);
    // Adding an input can raise the mute warning. Whatever the setup raised is dropped here, so
    // the tests can count alerts from zero.
    alerts.alerts.clear();
  }
  // The list is unhooked from the loader and the outline first, because the fixture's own
  // reference keeps it alive after the project is gone, while those two members are destroyed
  // before that reference is.
  void TearDown() override {
    list->setAudioEditorLoader(nullptr);
    list->setOutlineTable(nullptr);
    project.reset();
  }
  int64_t row(const CfObject* item) const { return outline.rowForItem(item); }
  // The selection is stored as row numbers, in the order given, worked out at the time of the
  // call. Adding or removing items can shift the rows, so a test that changes the list selects
  // again before the next command.
  void select(std::initializer_list<const CfObject*> items) {
    outline.selected.clear();
    for (const CfObject* i : items) outline.selected.push_back(row(i));
  }
  size_t inputs() const { return size_t(list->numOfItems(1)); }

  brevtest::TempDir dir;
  Alerts alerts;
  std::optional<brevtest::DocsListProject> project;
  Ref<XAudioDocsListController> list;
  brevtest::ScriptedOutline outline;
  EditorLoader loader;
  XAudioDocsListItemCommands commands;
  Ref<XAudioDocsListAudioFileItem> inPlace, imported, deleted, other;
  Ref<XAudioDocsListItem> input1, input2;
};

}  // namespace

TEST_F(DocsListItemCommands, LoadsWidenToTheSelectionInOrderAndStopAtTheFirstFailure) {
  select({inPlace.get(), deleted.get(), other.get()});
  // The clicked row is part of the selection, so the command takes all three rows in their
  // selected order: the first loads, the second fails with one alert, and the third would appear
  // in the record if the run went on.
  commands.itemOpenEditor(row(inPlace.get()));
  // The deleted file's load fails (after its alert): the one after it is not tried.
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"inplace"}));
  EXPECT_EQ(alerts.alerts.size(), 1u);

  // A row outside the selection loads that row alone.
  loader.loaded.clear();
  select({inPlace.get(), imported.get()});
  commands.itemOpenEditor(row(other.get()));
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"other"}));
  loader.loaded.clear();
  // The selection form takes no row. It loads the two files still selected from above, although
  // the last row command was aimed at a third one.
  commands.selItemOpenEditor();
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"inplace", "imported"}));

  // Rows of other kinds, and rows with no item, do nothing.
  loader.loaded.clear();
  commands.itemOpenEditor(row(input1.get()));
  // Both -1 and 10000 are outside the list's rows, below and above, so a row number needs no check
  // by the caller.
  commands.itemOpenEditor(-1);
  commands.itemOpenEditor(10000);
  EXPECT_TRUE(loader.loaded.empty());
}

TEST_F(DocsListItemCommands, ImportOnASelectedRowSkipsImportedFilesAndImportsTheOthers) {
  select({imported.get(), inPlace.get(), other.get()});
  // The clicked row is itself the imported file. It is passed over without an alert and without
  // ending the run, unlike the failed load in the test above.
  commands.itemImportIntoProject(row(imported.get()));
  EXPECT_TRUE(inPlace->importedIntoProject());
  EXPECT_TRUE(other->importedIntoProject());
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DocsListItemCommands, RemoveAsksOnAnUnselectedRowAndUsesTheListsWarningOnASelectedOne) {
  select({input2.get(), inPlace.get()});
  // One answer is scripted, the second button, which is Cancel here. The repeated call further
  // down finds the script used up, and its removal goes through.
  alerts.answers = {kAlertSecondButtonReturn};
  commands.itemRemove(row(input1.get()));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Do you really want to remove this item?");
  EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
  EXPECT_EQ(inputs(), 2u) << "Cancel removes nothing";
  commands.itemRemove(row(input1.get()));
  EXPECT_EQ(inputs(), 1u);
  // The four audio files stay, also the selected one: a click outside the selection does not widen
  // to it.
  EXPECT_EQ(list->numOfItems(4), 4);

  // A selected row: every selected input, through the list's own warning;
  // the selected audio file stays.
  select({input2.get(), inPlace.get()});
  alerts.alerts.clear();
  commands.itemRemove(row(input2.get()));
  EXPECT_EQ(inputs(), 0u);
  EXPECT_EQ(list->numOfItems(4), 4);
  ASSERT_FALSE(alerts.alerts.empty());
  // Different wording shows that the removal took the list's own path and not the single-row
  // question checked above.
  EXPECT_NE(alerts.alerts[0].message, "Do you really want to remove this item?");
}

TEST_F(DocsListItemCommands, SelectionCommandsTellWhenTheSelectionDoesNotFit) {
  struct Case {
    const char* action;
    std::vector<const CfObject*> selection;
    const char* text;
  };
  // Rows count only if the command applies to them. One selected input gives the reload command
  // nothing to reload, so it gets the empty-selection text, while an input plus an audio file are
  // two items to rename.
  const Case cases[] = {
      {"selItemRename:", {}, "Sorry, there are not selected items to rename"},
      {"selItemRename:", {input1.get(), inPlace.get()}, "Sorry, only one item can be renamed at a time"},
      {"selItemReloadSourceFile:", {input1.get()}, "Sorry, there are not selected items to reload"},
      {"selItemReloadSourceFile:",
       {inPlace.get(), other.get()},
       "Sorry, it is possible to apply this function to only one item at a time"},
      {"selItemShowOnTheFinder:", {}, "Error: first select an audio file item on the table"},
      {"selItemShowOnTheFinder:",
       {inPlace.get(), other.get()},
       "Sorry, it is possible to apply this function to only one item at a time"},
      {"selItemReplaceProjectFile:", {input1.get()}, "Error: first select an audio file item on the table"},
      {"selItemReplaceProjectFile:",
       {inPlace.get(), other.get()},
       "Sorry, it is possible to apply this function to only one item at a time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.text);
    outline.selected.clear();
    for (const CfObject* i : c.selection) outline.selected.push_back(row(i));
    alerts.alerts.clear();
    // The result tells whether the action name is known, not whether the work was done: each case
    // here is refused with an alert and still returns true. The row is -1 because these commands
    // read the selection.
    EXPECT_TRUE(commands.perform(c.action, -1));
    EXPECT_EQ(alerts.messages(), (std::vector<std::string>{c.text}));
  }
  EXPECT_FALSE(commands.perform("noSuchCommand:", 0));
}

TEST_F(DocsListItemCommands, SaveReplacingAsksAfterAFailureButTheLastAndNOStops) {
  select({deleted.get(), inPlace.get(), other.get()});
  // The buttons run NO, YES, so the first return code is the refusal, whereas in the removal
  // alerts it is the consent.
  alerts.answers = {kAlertFirstButtonReturn};
  commands.selItemSaveReplacingSourceFile();
  const auto m = alerts.messages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back(), "Do you wish to continue?");
  // Two files follow the failed one. A single question that is also the last message shows that
  // the answer ended the run.
  EXPECT_EQ(std::count(m.begin(), m.end(), "Do you wish to continue?"), 1);
  EXPECT_EQ(alerts.alerts.back().buttons, (std::vector<std::string>{"NO", "YES"}));
}

TEST_F(DocsListItemCommands, EntriesAreEnabledByTheirRowAndTheSelection) {
  const int64_t rootRow = row(list->items().front().get());
  struct Case {
    const char* action;
    const CfObject* rowItem;  // null: the first root
    std::vector<const CfObject*> selection;
    bool enabled;
  };
  // The item entries are judged by their row, the selItem entries by the selection. One missing
  // file among two disables opening for both. Enabled does not mean the command will go through:
  // with two files selected, showing in the Finder stays enabled, and the command then answers
  // with its one-at-a-time alert.
  const Case cases[] = {
      {"itemImportIntoProject:", inPlace.get(), {}, true},
      {"itemImportIntoProject:", imported.get(), {}, false},
      {"itemImportIntoProject:", deleted.get(), {}, false},
      {"itemExport:", inPlace.get(), {}, true},
      {"itemOpenEditor:", deleted.get(), {}, false},
      {"itemShowOnTheFinder:", input1.get(), {}, false},
      {"itemReloadSourceFile:", imported.get(), {}, true},
      {"itemSaveReplacingSourceFile:", inPlace.get(), {}, false},  // not edited
      {"itemRename:", nullptr, {}, true},
      {"itemRename:", input1.get(), {}, true},
      {"itemRename:", deleted.get(), {}, false},
      {"closeAllAudioFilesOnAudioEditor:", nullptr, {}, true},
      {"removeAllItems:", nullptr, {}, true},
      {"selItemRemove:", nullptr, {}, false},
      {"selItemRemove:", nullptr, {input1.get()}, true},
      {"selItemRename:", nullptr, {input1.get()}, true},
      {"selItemRename:", nullptr, {input1.get(), inPlace.get()}, false},
      {"selItemRename:", nullptr, {deleted.get()}, false},
      {"selItemExport:", nullptr, {}, false},
      {"selItemExport:", nullptr, {inPlace.get(), other.get()}, true},
      {"selItemOpenEditor:", nullptr, {inPlace.get(), deleted.get()}, false},
      {"selItemShowOnTheFinder:", nullptr, {inPlace.get(), other.get()}, true},
      {"selItemReplaceProjectFile:", nullptr, {inPlace.get(), other.get()}, false},
      {"selItemReplaceProjectFile:", nullptr, {inPlace.get()}, true},
      {"anyOtherAction:", nullptr, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    outline.selected.clear();
    for (const CfObject* i : c.selection) outline.selected.push_back(row(i));
    // Cases without a row item are asked on a root row, a valid row that holds no document, so the
    // result depends on the action and the selection.
    EXPECT_EQ(commands.validateMenuItem(c.action, c.rowItem ? row(c.rowItem) : rootRow), c.enabled);
  }
  // Detached, the commands change nothing.
  commands.setDocsListController({});
  // The outline still knows the list, so the row passed is a real one. Only the missing controller
  // keeps the input from being removed.
  commands.itemRemove(row(input1.get()));
  EXPECT_EQ(inputs(), 2u);
}
