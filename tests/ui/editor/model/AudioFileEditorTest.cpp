// The editor's list of open files against sox-made files, a driver with two
// output buses and a project; alerts are answered by a recording presenter.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/RecordingAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XKeyboardUtilities.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

using Players = std::vector<Ref<XAudioFilePlayer>>;

// Every notification of the editor, in order, with its item.
struct EditorLog {
  // The item is a raw pointer that keeps nothing alive, so a test compares it while its own
  // Players vector or the editor still holds the player. It is null when the notification carries
  // no item, as with remove-all.
  struct Entry {
    std::string name;
    CfObject* item;
  };
  // The log hears only what is posted after it is built, so a test places it after the loads and
  // selections it does not want to see.
  explicit EditorLog(const XAudioFileEditor* editor) : editor(editor) {
    for (const char* n :
         {kXAudioFileEditorAddItem, kXAudioFileEditorSelItem, kXAudioFileEditorRemItem, kXAudioFileEditorRemAllItems})
      NotificationCenter::defaultCenter().addObserver(this, n, nullptr, [this](const Notification& note) {
        auto* d = dynamic_cast<CfDictionary*>(note.object.get());
        // The sender is an entry of the posted dictionary, so it is compared here by identity.
        // Without this check the notifications of a second editor would land in the same log.
        if (!d || d->objectForKey("sender") != static_cast<const CfObject*>(this->editor)) return;
        entries.push_back({note.name, d->objectForKey("item")});
      });
  }
  // The callbacks capture this log, so they have to be unregistered before it goes. The removal
  // test builds one log per case on the same editor and relies on it.
  ~EditorLog() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  }
  // Fixed for the log's lifetime. reopenProject() replaces the fixture's editor, so a log made
  // before that call would go on listening for the old one.
  const XAudioFileEditor* editor;
  std::vector<Entry> entries;
};

// The editor under test is the one the documents list hands out, so it is closed through the list.
// The three items are in the list before a test starts, but no file is open until the test loads
// it.
class AudioFileEditorTest : public ::testing::Test {
protected:
  // The order matters: the buses sign in to the driver, so its instance and buffers come first,
  // and the project is made current before the list and its editor exist.
  void SetUp() override {
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    ASSERT_EQ(driver->allocateAudioBuffers(2, 2, 4096, 4096), 0);
    for (int i = 0; i < 2; ++i) {
      buses.push_back(makeRef<XAudioOutputManager>(2, 8, 0));
      ASSERT_EQ(buses.back()->signInAudioDriver(), 0);
    }
    project = makeRef<XAudioProjectDocument>();
    // Restores open the project's copies, made in its "AudioFiles" folder.
    std::filesystem::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    XAudioProjectDocument::setCurrentAudioProject(project);
    list = makeRef<XAudioDocsListController>();
    editor = list->audioFileEditor();
    const char* tones[] = {"440", "660", "880"};
    for (int i = 0; i < 3; ++i) {
      const std::string name = "tone" + std::to_string(i);
      paths.push_back(dir.file(name + ".wav"));
      // One second at 44100 Hz gives every tone 44100 frames, the count the cut and paste test
      // starts from. The error output is dropped, so the exit status alone tells whether the file
      // was made.
      ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + paths.back() + " synth 1 sine " + tones[i] +
                                     " vol 0.5 2>/dev/null"),
                0);
      list->addAudioFileItem(makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8(name), url(i), Ref<CfURL>()));
    }
  }
  // Runs SetUp backwards: the editor closes while the project, the buses and the driver still
  // exist, and the buses are disposed before the driver instance they signed in to.
  void TearDown() override {
    list->closeAudioFileEditor();
    editor = {};
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    for (auto& b : buses) b->dispose();
    buses.clear();
    XAudioDriver::disposeXAudioDriverStaticInstance();
  }
  // The URL is built from the path on each call, so a test that loads the same file twice does not
  // depend on passing the same URL object.
  Ref<CfURL> url(int i) const { return CfURL::fromFilePath(paths[size_t(i)]); }
  // Where a restore puts its copy of item i: the name stays and the extension becomes caf, so
  // tone0.wav is expected as AudioFiles/tone0.caf.
  Ref<CfURL> projectCopy(int i) const {
    return CfURL::fromFilePath(dir.file("AudioFiles/tone" + std::to_string(i) + ".caf"));
  }
  // A new documents list over the same three items, as when a saved project opens.
  void reopenProject() {
    // Only the list and its editor are replaced. The current project and its AudioFiles folder
    // stay, so copies made by an earlier restore are still there for the next one.
    list->closeAudioFileEditor();
    list = makeRef<XAudioDocsListController>();
    editor = list->audioFileEditor();
    for (int i = 0; i < 3; ++i)
      list->addAudioFileItem(
          makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("tone" + std::to_string(i)), url(i), Ref<CfURL>()));
  }
  // Each file is loaded with selection, so afterwards the last one, tone2 at index 2, is current.
  // The returned vector keeps the players alive after the editor has let them go.
  Players loadAll() {
    Players out;
    for (int i = 0; i < 3; ++i) out.push_back(editor->loadAudioFileByURL(url(i), true));
    return out;
  }
  static bool onEveryBus(const XAudioFilePlayer& p, const std::vector<Ref<XAudioOutputManager>>& buses) {
    for (const auto& b : buses)
      if (!p.hasAudioOutputManager(b.get())) return false;
    return true;
  }

  // Declared first and therefore destroyed last, after the members that work with files below it.
  brevtest::TempDir dir;
  std::vector<std::string> paths;
  Ref<XAudioDriver> driver;
  std::vector<Ref<XAudioOutputManager>> buses;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFileEditor> editor;
};

}  // namespace

TEST_F(AudioFileEditorTest, LoadsSelectAndAnnounceEachFileOnceOnEveryBus) {
  EditorLog log(editor.get());
  // With nothing loaded the current player is the placeholder and not null, so callers can use the
  // result without a check.
  EXPECT_EQ(editor->currentAudioFilePlayer(), editor->emptyAudioFilePlayer());
  Players p = loadAll();
  for (const auto& player : p) {
    ASSERT_TRUE(player->hasAudioFile());
    EXPECT_TRUE(onEveryBus(*player, buses));
    EXPECT_TRUE(player->useVMeters());
  }
  // For each file the add comes before the selection, so an observer already knows the item when
  // it is told to select it. Three loads make six entries.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"XAudioFileEditorAddItem", "XAudioFileEditorSelItem",
                                                   "XAudioFileEditorAddItem", "XAudioFileEditorSelItem",
                                                   "XAudioFileEditorAddItem", "XAudioFileEditorSelItem"}));
  EXPECT_EQ(editor->currentAudioFilePlayerIndex(), 2);
  // Only the current player is on: loading the third file has switched the first one off again.
  EXPECT_TRUE(p[2]->isON());
  EXPECT_FALSE(p[0]->isON());

  // An open file is not opened again; with selection it becomes current.
  log.entries.clear();
  EXPECT_EQ(editor->loadAudioFileByURL(url(0), true), p[0]);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"XAudioFileEditorSelItem"}));
  EXPECT_EQ(log.entries[0].item, p[0].get());
  EXPECT_TRUE(p[0]->isON());
  EXPECT_FALSE(p[2]->isON());
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 3u);

  // Out of range is ignored; NSNotFound selects the placeholder.
  log.entries.clear();
  // Three players are open, so the valid positions are 0 to 2 and 3 is the first one past the end.
  editor->setCurrentAudioFilePlayerIndex(3);
  EXPECT_TRUE(log.entries.empty());
  editor->setCurrentAudioFilePlayerIndex(XAudioFileEditor::kNotFound);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].item, editor->emptyAudioFilePlayer().get());
  // The first player was current until this selection, so choosing the placeholder must switch it
  // off as any other change does.
  EXPECT_FALSE(p[0]->isON());

  // A file that cannot be opened: no tab, nothing on the buses, the
  // fileless player handed back, the placeholder current.
  std::filesystem::path bad = dir.file("bad.wav");
  {
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("not audio", f);
    std::fclose(f);
  }
  // The placeholder is current from the step above. Selecting a real file first makes the fall
  // back to the placeholder a change that the log can show.
  editor->setCurrentAudioFilePlayerIndex(1);
  log.entries.clear();
  Ref<XAudioFilePlayer> none = editor->loadAudioFileByURL(CfURL::fromFilePath(bad.string()), true);
  // A failed load still answers with a player, so the caller has to ask hasAudioFile() and not
  // test for null.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->hasAudioFile());
  EXPECT_EQ(none->numOfAudioOutputManagers(), 0u);
  // No add is posted for the file that failed, just the selection of the placeholder.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"XAudioFileEditorSelItem"}));
  EXPECT_EQ(log.entries[0].item, editor->emptyAudioFilePlayer().get());
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 3u);
}

// The editor keeps its list on its placeholder: each file it opens takes
// that list, named after the list's item, and a new list reaches them all.
TEST_F(AudioFileEditorTest, OpenedFilesTakeTheEditorsListAndANewListReachesEveryOne) {
  Players p = loadAll();
  for (const auto& player : p) EXPECT_EQ(player->docsListController(), list);
  EXPECT_EQ(editor->emptyAudioFilePlayer()->docsListController(), list);
  EXPECT_EQ(p[1]->title()->toUTF8(), "tone1");
  auto other = makeRef<XAudioDocsListController>();
  editor->setDocsListController(other);
  for (const auto& player : p) EXPECT_EQ(player->docsListController(), other);
  // This file is an item of neither list and is opened after the change, so it can only have the
  // new list from the editor itself.
  Ref<CfURL> late = CfURL::fromFilePath(dir.file("late.wav"));
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + late->path() + " synth 0.1 sine 220 2>/dev/null"), 0);
  EXPECT_EQ(editor->loadAudioFileByURL(late, true)->docsListController(), other);
  // Puts the fixture's list back before TearDown closes the editor through it.
  editor->setDocsListController(list);
}

// Each case starts from three open files A, B and C. The removed player stays in the vector, so it
// can still be examined after the editor has dropped it.
TEST_F(AudioFileEditorTest, RemovalsMoveTheSelectionAndTakeThePlayerOffEveryBus) {
  struct Case {
    int current;
    int removed;
    int wantIndex;    // position afterwards
    int wantCurrent;  // which of A, B, C is current afterwards
  };
  // In turn: removing C behind the current B changes nothing; removing A in front of it moves B
  // from 1 to 0; removing the current B selects A before it; removing the current A, with none
  // before it, selects B, which slides into position 0.
  const Case cases[] = {{1, 2, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    Players p = loadAll();
    editor->setCurrentAudioFilePlayerIndex(c.current);
    EditorLog log(editor.get());
    ASSERT_TRUE(editor->removeByAudioFilePlayer(p[size_t(c.removed)]));
    EXPECT_EQ(editor->currentAudioFilePlayerIndex(), c.wantIndex) << c.current << " " << c.removed;
    EXPECT_EQ(editor->currentAudioFilePlayer(), p[size_t(c.wantCurrent)]);
    EXPECT_TRUE(editor->currentAudioFilePlayer()->isON());
    // The selection is announced after every removal, even in the first case, where both the
    // current player and its index stay the same.
    ASSERT_EQ(log.names(), (std::vector<std::string>{"XAudioFileEditorRemItem", "XAudioFileEditorSelItem"}));
    EXPECT_EQ(log.entries[0].item, p[size_t(c.removed)].get());
    EXPECT_EQ(log.entries[1].item, p[size_t(c.wantCurrent)].get());
    EXPECT_EQ(p[size_t(c.removed)]->numOfAudioOutputManagers(), 0u) << "a removed player is on no bus";
    EXPECT_FALSE(p[size_t(c.removed)]->isON());
    // The count above is the player's own view. The buses' generator lists are searched too, so a
    // player that forgot a bus which still holds it would be found.
    for (const auto& b : buses)
      for (const auto& g : b->audioGeneratorList()) EXPECT_NE(g.get(), p[size_t(c.removed)].get());
    EXPECT_FALSE(editor->removeByAudioFilePlayer(p[size_t(c.removed)])) << "no longer in the list";
    // Empties the editor for the next case. A file left open would be handed back as the same
    // player in its old position and the start would no longer be A, B, C.
    editor->removeAllAudioFilePlayers();
  }

  // The last player removed leaves the placeholder current; remove-all
  // announces once and takes every player off the buses.
  Players p = loadAll();
  EditorLog log(editor.get());
  editor->removeAudioFileByURL(url(0).get());
  editor->removeAudioFileByURL(url(1).get());
  editor->removeAudioFileByURL(url(2).get());
  // Three removals post a removal and a selection each, so entry 5 is the selection that follows
  // the last removal.
  ASSERT_EQ(log.entries.size(), 6u);
  EXPECT_EQ(log.entries[5].item, editor->emptyAudioFilePlayer().get());
  EXPECT_EQ(editor->currentAudioFilePlayerIndex(), XAudioFileEditor::kNotFound);
  log.entries.clear();
  // Removing from an empty editor still answers true; the silence of the log is what sets it
  // apart.
  EXPECT_TRUE(editor->removeAllAudioFilePlayers());
  EXPECT_TRUE(log.entries.empty()) << "an empty editor posts nothing";
  p = loadAll();
  EXPECT_TRUE(editor->removeAllAudioFilePlayers());
  // The log has also recorded the adds and selections of the reload just above, so only its last
  // entry is checked.
  ASSERT_EQ(log.names().back(), "XAudioFileEditorRemAllItems");
  EXPECT_EQ(log.entries.back().item, nullptr);
  for (const auto& player : p) EXPECT_EQ(player->numOfAudioOutputManagers(), 0u);
  EXPECT_EQ(editor->currentAudioFilePlayerIndex(), XAudioFileEditor::kNotFound);
  EXPECT_EQ(editor->currentAudioFilePlayer(), editor->emptyAudioFilePlayer());
}

TEST_F(AudioFileEditorTest, CommandZUndoesAndCommandShiftZRedoesInTheCurrentFile) {
  Players p = loadAll();
  editor->setCurrentAudioFilePlayerIndex(1);
  const uint64_t cmd = XKeyboardUtilities::kCommandKeyFlag, shift = XKeyboardUtilities::kShiftKeyFlag;
  // A false answer means the key was not used. Here the current file has no undo step yet.
  EXPECT_FALSE(editor->keyDown({}, {"z", cmd})) << "nothing to undo";
  Ref<UndoManager> u = editor->undoManager();
  // The editor has no undo history of its own to offer: it answers with the current player's
  // manager, which is why the keys act on one file only.
  ASSERT_EQ(u, p[1]->undoManager());
  p[1]->setupUndo("Mute", nullptr);
  p[1]->setMuted(true);
  // Closes the group before any key is sent, so the mute stands as one finished undo step.
  u->endEventGroup();
  // Option or Control added to Command makes it a different key, so the undo must not run and the
  // player stays muted.
  EXPECT_FALSE(editor->keyDown({}, {"z", cmd | XKeyboardUtilities::kOptionKeyFlag}));
  EXPECT_FALSE(editor->keyDown({}, {"z", cmd | XKeyboardUtilities::kControlKeyFlag}));
  EXPECT_TRUE(p[1]->muted());
  EXPECT_TRUE(editor->keyDown({}, {"z", cmd}));
  EXPECT_FALSE(p[1]->muted());
  // With Shift held the character arrives as a capital Z, so the redo has to be recognised in that
  // form.
  EXPECT_TRUE(editor->keyDown({}, {"Z", cmd | shift}));
  EXPECT_TRUE(p[1]->muted());
  EXPECT_FALSE(p[0]->muted());
}

TEST_F(AudioFileEditorTest, ProjectStateComesBackWithEachFilesOwnStateWhenOneFileIsGone) {
  Players p = loadAll();
  // Each file gets its own selection and gain, so a mix-up shows. Were states matched by position
  // after the gap, tone2, now at index 1, would come back with tone1's 5000, 100 and 0.5.
  p[0]->setAudioSelection(1000, 2000);
  p[0]->setGain(0.25f);
  p[1]->setAudioSelection(5000, 100);
  p[1]->setGain(0.5f);
  p[2]->setAudioSelection(3000, 4000);
  p[2]->setGain(0.75f);
  editor->setCurrentAudioFilePlayerIndex(2);
  Ref<CfDictionary> state = CfDictionary::make();
  // The editor writes its state into the caller's dictionary, under its own key, so one dictionary
  // can carry the state of several objects.
  ASSERT_TRUE(editor->prepareProjectRestore(*state, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioFileEditor"));
  ASSERT_TRUE(mine);
  auto* names = dynamic_cast<CfArray*>(mine->objectForKey("listOfAudioFilePlayerNames"));
  ASSERT_TRUE(names);
  ASSERT_EQ(names->count(), 3u);
  EXPECT_EQ(dynamic_cast<CfString*>(names->objectAt(1))->toUTF8(), "tone1");

  // A new project: the second file is gone.
  std::filesystem::remove(paths[1]);
  reopenProject();
  brevtest::RecordingAlertPresenter alerts(kAlertFirstButtonReturn);  // "Continue"
  // The answer is false although the user chose to continue and two files came back: the result
  // reports that the restore was not complete.
  EXPECT_FALSE(editor->projectRestore(*state, nullptr));
  // The failed copy into the project warns first, then the restore asks.
  ASSERT_EQ(alerts.alerts.size(), 2u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to import the audio file into the project.");
  EXPECT_EQ(alerts.alerts[1].message,
            "Sorry, an error happened loading the file titled \"tone1\" into the AudioEditor. Do you wish to "
            "continue loading the other files?");
  EXPECT_EQ(alerts.alerts[1].buttons, (std::vector<std::string>{"Continue", "Cancel"}));
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 2u);
  // The list closes up over the missing file, so tone2 is now found at index 1.
  Ref<XAudioFilePlayer> first = editor->audioFilePlayerByIndex(0), third = editor->audioFilePlayerByIndex(1);
  // The restored players work on the project's copies and not on the source files named by the
  // items.
  EXPECT_TRUE(XFileUtilities::compareURLs(first->audioFileURL().get(), projectCopy(0).get()));
  EXPECT_TRUE(XFileUtilities::compareURLs(third->audioFileURL().get(), projectCopy(2).get()));
  EXPECT_EQ(first->audioSelectionStart(), 1000u);
  EXPECT_EQ(first->audioSelectionLength(), 2000u);
  EXPECT_FLOAT_EQ(first->gain(), 0.25f);
  EXPECT_EQ(third->audioSelectionStart(), 3000u);
  EXPECT_EQ(third->audioSelectionLength(), 4000u);
  EXPECT_FLOAT_EQ(third->gain(), 0.75f);
  // The saved index was 2, which is past the end of two players, so the selection has to follow
  // the saved file and not the bare number.
  EXPECT_EQ(editor->currentAudioFilePlayer(), third) << "the saved current file";
  EXPECT_TRUE(onEveryBus(*first, buses));
}

// The question after a file that cannot be loaded: only "Cancel" stops the
// restore; any other answer loads the rest and selects the saved file.
TEST_F(AudioFileEditorTest, OnlyCancelOnTheFileNotFoundQuestionStopsTheRestore) {
  Players p = loadAll();
  p[0]->setGain(0.25f);
  editor->setCurrentAudioFilePlayerIndex(2);
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(editor->prepareProjectRestore(*state, nullptr));
  // The file stays missing for all four cases, and the one saved state serves them all.
  std::filesystem::remove(paths[1]);

  struct Case {
    const char* what;
    int answer;
    std::vector<std::string> open;  // the items the players' files were copied from
    std::string current;
    bool restored;  // the first file has its saved state
  };
  // tone1 raises the question after tone0 has been opened. Cancel therefore leaves tone0 open but
  // without its saved gain, and tone2 is not reached. The other three answers, including 0, which
  // matches no button, go on to tone2.
  const Case cases[] = {
      {"Continue", kAlertFirstButtonReturn, {"tone0", "tone2"}, "tone2", true},
      {"Cancel", kAlertSecondButtonReturn, {"tone0"}, "tone0", false},
      {"a third answer", kAlertThirdButtonReturn, {"tone0", "tone2"}, "tone2", true},
      {"an alert closed without a button", 0, {"tone0", "tone2"}, "tone2", true},
  };
  auto itemOf = [](const Ref<XAudioFilePlayer>& player) {
    // The five letters of the item's name are enough. Copies from earlier cases still lie in the
    // folder, so a later case can get a numbered file name.
    return player->audioFileName().substr(0, 5);  // "tone0.caf", "tone0 - 1.caf"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reopenProject();
    brevtest::RecordingAlertPresenter alerts(c.answer);
    editor->projectRestore(*state, nullptr);
    ASSERT_EQ(alerts.alerts.size(), 2u) << "the copy's warning, then the question";
    EXPECT_EQ(alerts.alerts[1].buttons, (std::vector<std::string>{"Continue", "Cancel"}));
    std::vector<std::string> open;
    for (size_t i = 0; i < editor->numOfAudioFilePlayers(); ++i)
      open.push_back(itemOf(editor->audioFilePlayerByIndex(i)));
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(itemOf(editor->currentAudioFilePlayer()), c.current);
    // Compares two truth values, so the one line demands the saved gain where it is expected and
    // its absence after Cancel. 0.25 is exact in a float, so equality is sound here.
    EXPECT_EQ(editor->audioFilePlayerByIndex(0)->gain() == 0.25f, c.restored);
  }
}

TEST_F(AudioFileEditorTest, AbandonedAndCancelledRestoresAndTheStoredNames) {
  Players p = loadAll();
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(editor->prepareProjectRestore(*state, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioFileEditor"));
  // Saved with tone2 current, the last file loaded, hence 2.
  EXPECT_EQ(dynamic_cast<CfNumber*>(mine->objectForKey("audioEditorCurrentIndex"))->int64Value(), 2);
  auto* restores = dynamic_cast<CfArray*>(mine->objectForKey("audioFilePlayerProjectRestores"));
  ASSERT_EQ(restores->count(), 3u);
  // The second player's state is damaged: its restore fails.
  dynamic_cast<CfDictionary*>(restores->objectAt(1))->removeAll();

  // "Cancel" on the second alert abandons the pass: announced as remove-all.
  reopenProject();
  {
    brevtest::RecordingAlertPresenter alerts(kAlertSecondButtonReturn);
    // Made after reopenProject(), because the log has to listen to the new editor.
    EditorLog log(editor.get());
    editor->projectRestore(*state, nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message,
              "WARNING: an error happened restoring the audio file \"tone1.caf\", the project may result "
              "corrupted. Do you wish to continue?");
    EXPECT_EQ(log.names().back(), "XAudioFileEditorRemAllItems");
    // Abandoning also drops tone0, which had been opened before the damaged state was met.
    EXPECT_EQ(editor->numOfAudioFilePlayers(), 0u);
    EXPECT_EQ(editor->currentAudioFilePlayerIndex(), XAudioFileEditor::kNotFound);
  }
  // "Continue" drops only that player; the saved current one stays current.
  {
    brevtest::RecordingAlertPresenter alerts(kAlertFirstButtonReturn);
    // Runs on the same editor without reopening, which shows that an abandoned restore leaves it
    // empty and ready for another pass.
    editor->projectRestore(*state, nullptr);
    // tone0 and tone2 remain. The saved index 2 now belongs to position 1, and the file compared
    // below is still tone2.caf, not a numbered second copy.
    ASSERT_EQ(editor->numOfAudioFilePlayers(), 2u);
    EXPECT_TRUE(
        XFileUtilities::compareURLs(editor->currentAudioFilePlayer()->audioFileURL().get(), projectCopy(2).get()));
  }
  // Without a documents list nothing happens.
  auto orphan = makeRef<XAudioFileEditor>(2, 0);
  // Filled in by the failing call; the code is a four-character constant held in one integer.
  Ref<XError> err;
  EXPECT_FALSE(orphan->projectRestore(*state, &err));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code(), 'iErr');
  EXPECT_EQ(orphan->numOfAudioFilePlayers(), 0u);
  // This editor was made directly and belongs to no list, so TearDown does not reach it and the
  // test disposes it.
  orphan->dispose();
}

TEST_F(AudioFileEditorTest, TheArchiveHoldsTheCountsAndThePositionButNoPlayers) {
  auto e = makeRef<XAudioFileEditor>(2, 3);
  // One open file gives the archive a position of 0 to carry, while the player itself must stay
  // behind.
  e->loadAudioFileByURL(url(0), true);
  std::string err;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(e, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  // Registered before reading, so that the class name in the archive can be turned back into an
  // object.
  XAudioFileEditor::registerArchiveClass();
  CfRef back = KeyedUnarchiver::unarchive(bytes, {XAudioFileEditor::kClassName}, &err);
  // A borrowed pointer: the reference above keeps the object alive while it is used.
  auto* f = dynamic_cast<XAudioFileEditor*>(back.get());
  ASSERT_TRUE(f) << err;
  EXPECT_EQ(f->numOfChannels(), 2u);
  EXPECT_EQ(f->numOfSendEfx(), 3u);
  // The position comes back although the list is empty, so an index of 0 alone does not prove that
  // there is a player at it.
  EXPECT_EQ(f->currentAudioFilePlayerIndex(), 0);
  EXPECT_EQ(f->numOfAudioFilePlayers(), 0u);
  EXPECT_NE(f->uniqueID(), e->uniqueID());
  EXPECT_EQ(f->currentAudioFilePlayer(), f->emptyAudioFilePlayer()) << "an empty list answers the placeholder";
  f->dispose();
  e->dispose();
}

TEST_F(AudioFileEditorTest, CutCopyAndPasteWorkOnTheCurrentFile) {
  Players p = loadAll();
  ASSERT_EQ(editor->currentAudioFilePlayer(), p[2]);
  const uint64_t frames = p[2]->numOfFrames();
  ASSERT_EQ(frames, 44100u);
  p[2]->setAudioSelection(uint64_t{1000}, uint64_t{500});
  // The clipboard now holds the 500 frames from 1000 on, and both pastes below use it.
  editor->cmdCopy({});
  EXPECT_TRUE(editor->canPaste());
  // A selection is replaced by the clipboard: same length here.
  p[2]->setAudioSelection(uint64_t{3000}, uint64_t{200});
  ASSERT_EQ(editor->cmdPaste({}), 0);
  // The 200 selected frames go and the 500 copied ones come in: 44100 - 200 + 500 = 44400.
  EXPECT_EQ(p[2]->numOfFrames(), frames - 200 + 500);
  // Without a selection the clipboard is inserted.
  p[2]->cleanAudioSelection();
  ASSERT_EQ(editor->cmdPaste({}), 0);
  // Nothing is taken out this time, so the file grows by the whole clipboard: 44400 + 500 = 44900.
  EXPECT_EQ(p[2]->numOfFrames(), frames + 300 + 500);
  // Cut takes the selection; the other files are untouched.
  p[2]->setAudioSelection(uint64_t{0}, uint64_t{100});
  ASSERT_EQ(editor->cmdCut({}), 0);
  // The cut removes the 100 selected frames: 44900 - 100 = 44800.
  EXPECT_EQ(p[2]->numOfFrames(), frames + 800 - 100);
  EXPECT_EQ(p[1]->numOfFrames(), 44100u);
}
