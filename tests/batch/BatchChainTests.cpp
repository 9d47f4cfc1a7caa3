// The batch processor's function chain, its destination settings, keys and
// the function parameters.
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XFrameworkManager.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "core/XForwardedSettings.h"
#include "core/XKeyboardUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListOpenPanel.h"

namespace {

using batchtest::BatchTest;
using K = XKeyboardUtilities;

// The function IDs of the chain, in order.
std::vector<int64_t> ids(const XBatchProcessor& b) {
  std::vector<int64_t> v;
  // The slot count is unsigned while the lookup takes a signed index, hence the cast.
  for (uint64_t i = 0; i < b.numOfFunctions(); ++i) v.push_back(b.funcIDByIndex(int64_t(i)));
  return v;
}

// Counts the notifications posted under one name while the object lives. The observer is
// registered under the object's own address and the callback captures this, so the destructor has
// to unregister before the counter goes away. A copy would not be registered under its own
// address, so keep it as a plain local.
struct Posted {
  explicit Posted(const char* name) {
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification&) { ++count; });
  }
  ~Posted() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  int count = 0;
};

}  // namespace

TEST_F(BatchTest, ANewModuleStartsFromTheDefaultsWithElevenEmptySlots) {
  // An assertion that stops the test, because the loop below asks for indexes 0 to 10 one by one.
  ASSERT_EQ(batch->numOfFunctions(), 11u);
  for (int64_t i = 0; i < 11; ++i) {
    EXPECT_EQ(batch->funcIDByIndex(i), -1);
    EXPECT_EQ(batch->funcNameByIndex(i)->toUTF8(), "None");
    EXPECT_FALSE(batch->isFuncON(i));
    EXPECT_FALSE(batch->hasFuncEditor(i));
  }
  EXPECT_EQ(batch->currentFuncEditorViewIndex(), 0);
  EXPECT_EQ(batch->destAudioFileTypeID(), uint32_t(FourCharCode("AIFF")));
  EXPECT_EQ(batch->destAudioFileBitDepth(), 0);
  EXPECT_EQ(batch->destAudioFileSampleRate(), 44100);
  // The rate can be read as the destination setting and as the module's own sampleRate. The two
  // have to agree, here at 44100 and in the setter test below at 96000.
  EXPECT_EQ(batch->sampleRate(), 44100.0);
  EXPECT_EQ(batch->destAudioFileSrcQuality(), 3);
  EXPECT_EQ(batch->destAudioFileNumOfChannels(), 0);
  EXPECT_EQ(batch->replaceOrKeepExistingFiles(), 1);
  EXPECT_TRUE(batch->addIDRowNumberToFileNames());
  EXPECT_FALSE(batch->loadAudioFilesAfterProcessing());
  EXPECT_FALSE(batch->destinationFolder());
  EXPECT_EQ(batch->numOfAudioFiles(), 0u);
  EXPECT_TRUE(batch->canRenderOffLine());

  // The class-wide defaults are the forwarded settings: a later module
  // starts from what the settings manager last set.
  XBatchProcessor::setDefaultDestAudioFileTypeID(FourCharCode("WAVE"));
  XBatchProcessor::setDefaultDestAudioFileSampleRate(48000);
  XBatchProcessor::setDefaultDestAudioFileBitDepth(24);
  EXPECT_EQ(XForwardedSettings::defaultDestAudioFileSampleRate(), 48000);
  // This module has to be made after the three default setters, as the test expects the defaults
  // to be taken up at construction: 48000 and 24 here, against the 44100 and 0 that batch began
  // with.
  Ref<XBatchProcessor> later = makeRef<XBatchProcessor>(2);
  EXPECT_EQ(later->destAudioFileTypeID(), uint32_t(FourCharCode("WAVE")));
  EXPECT_EQ(later->destAudioFileSampleRate(), 48000);
  EXPECT_EQ(later->destAudioFileBitDepth(), 24);
  // Modules that a test makes itself are disposed by hand; batch comes from the fixture and is
  // left alone.
  later->dispose();
}

// Slot 10 is filled so that the last valid index gives an answer clearly different from both an
// empty slot and index 11, the first one past the end.
TEST_F(BatchTest, ChainQueriesAnswerTheSlotOrNothingAtAndPastTheEnds) {
  batch->setItemFuncID(10, 6);
  // The slot flag says whether an item and a parameter object exist at the index. An empty slot
  // still has both: row 0 expects ID -1 and the name None, yet slot is true, whereas indexes -1
  // and 11 expect no objects at all.
  struct Case {
    int64_t index;
    int64_t id;
    const char* name;
    bool on, editor, slot;
  } cases[] = {
      {-1, XBatchProcessor::kNotFound, "", false, false, false},
      {0, -1, "None", false, false, true},
      {10, 6, "NormalizeTo", true, true, true},
      {11, XBatchProcessor::kNotFound, "", false, false, false},
      {INT64_MAX, XBatchProcessor::kNotFound, "", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(batch->funcIDByIndex(c.index), c.id) << c.index;
    EXPECT_EQ(batch->funcNameByIndex(c.index)->toUTF8(), c.name) << c.index;
    EXPECT_EQ(batch->isFuncON(c.index), c.on) << c.index;
    EXPECT_EQ(batch->hasFuncEditor(c.index), c.editor) << c.index;
    EXPECT_EQ(bool(batch->funcItemByIndex(c.index)), c.slot) << c.index;
    EXPECT_EQ(bool(batch->funcPrmsByIndex(c.index)), c.slot) << c.index;
  }
  // The reverse lookup goes by object identity, so index 10 has to survive the round trip through
  // its item and its parameter object. A null pointer answers kNotFound and does not match a slot.
  EXPECT_EQ(batch->funcItemIndex(batch->funcItemByIndex(10).get()), 10);
  EXPECT_EQ(batch->funcPrmsIndex(batch->funcPrmsByIndex(10).get()), 10);
  EXPECT_EQ(batch->funcItemIndex(nullptr), XBatchProcessor::kNotFound);
  // Drops the messages that filling slot 10 caused, so that an empty list below speaks for the
  // four out-of-range calls alone.
  messages->clear();
  batch->turnOnOffFunc(11, true);
  batch->setItemFuncID(11, 2);
  batch->setCurrentFuncEditorViewIndex(-1);
  batch->setCurrentFuncEditorViewIndex(11);
  EXPECT_TRUE(messages->seen.empty()) << "indexes outside the chain change nothing";
  // Choosing function 6 on slot 10 made that slot current. The value still being 10 shows that -1
  // was not clipped to 0 and that 11 was not accepted.
  EXPECT_EQ(batch->currentFuncEditorViewIndex(), 10);
}

// The rows pin one rule: the show-editor message is sent when the chosen function has an editor or
// when the slot was not the current one. Function 7 has no editor, so on current slot 0 it sends
// none, but on slot 3 it does, and slot 3 becomes current. The message falls between the ID
// message and the parameter message.
TEST_F(BatchTest, ChoosingAFunctionSwitchesTheSlotAndShowsItsEditorAsTheRuleSays) {
  // The rows run in order on the same module, and each uses a slot of its own, so that a function
  // left by an earlier row can't affect a later one. The number after the colon in a message is
  // the slot index.
  struct Case {
    const char* what;
    int64_t index, id;
    int64_t current;  // the current editor slot before
    std::vector<std::string> seen;
    bool on, editor;
    int64_t currentAfter;
    const char* title;
  } cases[] = {
      {"7 on the current slot: on, no editor message",
       0,
       7,
       0,
       {"kXBatchProcessorProcFuncIDChanged:0", "kXBatchProcessorProcFuncPrmsChanged:0"},
       true,
       false,
       0,
       "Swap Channels"},
      {"7 on another slot: that slot becomes current",
       3,
       7,
       0,
       {"kXBatchProcessorProcFuncIDChanged:3", "kXBatchProcessorProcFuncShowEditor:3",
        "kXBatchProcessorProcFuncPrmsChanged:3"},
       true,
       false,
       3,
       "Swap Channels"},
      {"a function with an editor on the current slot shows it",
       2,
       5,
       2,
       {"kXBatchProcessorProcFuncIDChanged:2", "kXBatchProcessorProcFuncShowEditor:2",
        "kXBatchProcessorProcFuncPrmsChanged:2"},
       true,
       true,
       2,
       "Fade In/Out"},
      {"-1 leaves the slot None and off",
       4,
       -1,
       4,
       {"kXBatchProcessorProcFuncIDChanged:4", "kXBatchProcessorProcFuncPrmsChanged:4"},
       false,
       false,
       4,
       "None"},
      {"13 has no function of its own: None and off",
       5,
       13,
       0,
       {"kXBatchProcessorProcFuncIDChanged:5", "kXBatchProcessorProcFuncShowEditor:5",
        "kXBatchProcessorProcFuncPrmsChanged:5"},
       false,
       false,
       5,
       "None"},
      {"an unknown ID is None too",
       6,
       99,
       6,
       {"kXBatchProcessorProcFuncIDChanged:6", "kXBatchProcessorProcFuncPrmsChanged:6"},
       false,
       false,
       6,
       "None"},
  };
  for (const auto& c : cases) {
    // The starting editor slot is set before the list is cleared, so that messages from this
    // preparation aren't counted with those of the choice itself.
    batch->setCurrentFuncEditorViewIndex(c.current);
    messages->clear();
    batch->setItemFuncID(c.index, c.id);
    EXPECT_EQ(messages->seen, c.seen) << c.what;
    EXPECT_EQ(batch->isFuncON(c.index), c.on) << c.what;
    EXPECT_EQ(batch->hasFuncEditor(c.index), c.editor) << c.what;
    EXPECT_EQ(batch->currentFuncEditorViewIndex(), c.currentAfter) << c.what;
    EXPECT_EQ(batch->funcNameByIndex(c.index)->toUTF8(), c.title) << c.what;
  }
  // Slot 5 was asked for function 13. It stores -1 rather than the ID it was given, so a reader of
  // the chain sees an ordinary empty slot.
  EXPECT_EQ(batch->funcIDByIndex(5), -1);

  // The same function keeps its settings; another one starts afresh.
  batch->setItemFuncID(1, 15);
  auto trim = refCast<XBatchProcessorTrimStartEndFuncPrms>(batch->funcPrmsByIndex(1));
  ASSERT_TRUE(trim);
  trim->setTrimStart(250);
  batch->setItemFuncID(1, 15);
  // The pointers are compared because choosing 15 again must keep the very same parameter object,
  // not build an equal one. That is how the 250 survives.
  EXPECT_EQ(batch->funcPrmsByIndex(1).get(), trim.get());
  EXPECT_EQ(trim->trimStart(), 250u);
  // Going through function 5 replaces the parameter object, so the return to 15 gets a new one
  // with a trim start of 0. The trim reference still holds the old object, which is why the new
  // one is fetched from the slot again.
  batch->setItemFuncID(1, 5);
  batch->setItemFuncID(1, 15);
  auto fresh = refCast<XBatchProcessorTrimStartEndFuncPrms>(batch->funcPrmsByIndex(1));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->trimStart(), 0u);
}

// A drop index names a gap in the order before the move. With {1, 2} dropped at 5 on abcde, taking
// out b and c leaves ade, the gap moves back by two to 3, and the result is adebc. For the same
// block, gaps 1, 2 and 3 all lead back to abcde, so they must count as no change.
TEST_F(BatchTest, SlotsMoveAsOneBlockAndADropInsideTheBlockChangesNothing) {
  // Function IDs stand for the slots a b c d e ... (2, 3, 5, 6, 8, ...).
  const int64_t letters[] = {2, 3, 5, 6, 8, 9, 10, 11, 12, 15, 16};
  // numSlots limits the comparison to the first letters of the chain, and recorded says whether
  // the move must leave an undo step. Every row that expects an unchanged order also expects no
  // step.
  struct Case {
    const char* what;
    int numSlots;
    XBatchProcessor::IndexSet moved;
    int64_t drop;
    std::string after;  // letters
    bool recorded;
  } cases[] = {
      {"{0} to 3", 5, {0}, 3, "bcade", true},
      {"{4} to 1", 5, {4}, 1, "aebcd", true},
      {"{1, 2} to 5", 5, {1, 2}, 5, "adebc", true},
      {"{1, 2} dropped at 2, inside its own span", 5, {1, 2}, 2, "abcde", false},
      {"{1, 2} dropped at its own start", 5, {1, 2}, 1, "abcde", false},
      {"{1, 2} dropped one past its end", 5, {1, 2}, 3, "abcde", false},
      {"{2, 3} to 0", 5, {2, 3}, 0, "cdabe", true},
      {"indexes past the chain are left out", 5, {3, 40}, 0, "dabce", true},
      {"only indexes past the chain: nothing", 5, {40}, 0, "abcde", false},
      {"a long block dropped inside itself", 11, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 5, "abcdefghijk", false},
      {"a long block dropped after the chain", 11, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 11, "jkabcdefghi", true},
      {"a drop far past the end is put at the end", 11, {0}, 400, "bcdefghijka", true},
  };
  for (const auto& c : cases) {
    // A fresh module for each row keeps the order and the undo steps of one move out of the next.
    Ref<XBatchProcessor> b = makeRef<XBatchProcessor>(2);
    b->setDocsListController(list);
    // All eleven slots get different IDs, since the check below recognises a slot by its function
    // ID alone.
    for (int i = 0; i < 11; ++i) b->setItemFuncID(i, letters[i]);
    // Filling the slots moves the current editor along with them, so it is put back to slot 0. The
    // item there is remembered as an object, because its index may change in the move.
    b->setCurrentFuncEditorViewIndex(0);
    Ref<XBatchProcessorFuncItem> current = b->funcItemByIndex(0);
    Ref<UndoManager> u = b->undoManager();
    // Filling the chain registered undo steps too. The open group is closed and everything is
    // removed, so that canUndo afterwards tells about the reorder only.
    u->endEventGroup();
    u->removeAllActions();
    // With 5 slots in play the slots after them take no part and stay.
    b->reorderBatchProcessorFuncItems(c.moved, c.drop);
    u->endEventGroup();
    std::string after;
    for (uint64_t i = 0; i < b->numOfFunctions(); ++i) {
      const int64_t id = b->funcIDByIndex(int64_t(i));
      // Turns an ID back into its letter: ID 5 stands at position 2 of the table and gives c.
      for (int l = 0; l < 11; ++l)
        if (letters[l] == id) after += char('a' + l);
    }
    EXPECT_EQ(after.substr(0, size_t(c.numSlots)), c.after) << c.what;
    EXPECT_EQ(b->numOfFunctions(), 11u) << c.what;
    EXPECT_EQ(u->canUndo(), c.recorded) << c.what;
    if (c.recorded) {
      EXPECT_EQ(u->undoActionName(), "Reorder Functions") << c.what;
    }
    // In the first row the item moves from index 0 to index 2, so the current index has to become
    // 2 as well. Comparing the items covers the rows where nothing moves with the same check.
    EXPECT_EQ(b->funcItemByIndex(b->currentFuncEditorViewIndex()).get(), current.get())
        << c.what << ": the shown editor follows its slot";
    b->dispose();
  }
}

TEST_F(BatchTest, ResettingTheChainEmptiesEverySlotAsOneStep) {
  batch->setItemFuncID(2, 6);
  batch->setItemFuncID(7, 4);
  // Closes the undo group of the two choices, so that the reset becomes a step of its own with its
  // own name.
  endEvent();
  messages->clear();
  batch->resetAllFunc();
  endEvent();
  EXPECT_EQ(ids(*batch), std::vector<int64_t>(11, -1));
  for (int64_t i = 0; i < 11; ++i) EXPECT_FALSE(batch->isFuncON(i));
  EXPECT_EQ(undo->undoActionName(), "Reset Processing Functions");
  // The reset sends one list message for the whole chain and no message per slot. The editor goes
  // back to slot 0, although choosing a function on slot 7 had made that one current.
  EXPECT_EQ(messages->seen,
            (std::vector<std::string>{"kXBatchProcessorProcFuncListChanged", "kXBatchProcessorProcFuncShowEditor:0"}));
}

// Each setter has to do three things: store the value, register a named undo step and post one
// notification. The rate row also checks sampleRate, which must follow the destination setting.
TEST_F(BatchTest, DestinationSettersRecordAStepAndPostExceptAZeroRate) {
  Posted posted(kXBatchProcessorUpdateAudioFileSettings);
  // The setters and checks are stored as functions so that the loop can run them one at a time and
  // close an undo group after each.
  struct Case {
    const char* undoText;
    std::function<void()> set;
    std::function<bool()> check;
  } cases[] = {
      {"Set Destination Audio File Type", [&] { batch->setDestAudioFileTypeID(FourCharCode("WAVE")); },
       [&] { return batch->destAudioFileTypeID() == uint32_t(FourCharCode("WAVE")); }},
      {"Set Destination Audio File Bit Depth", [&] { batch->setDestAudioFileBitDepth(24); },
       [&] { return batch->destAudioFileBitDepth() == 24; }},
      {"Set Destination Audio File Sample Rate", [&] { batch->setDestAudioFileSampleRate(96000); },
       [&] { return batch->destAudioFileSampleRate() == 96000 && batch->sampleRate() == 96000; }},
      {"Set SRC Quality", [&] { batch->setDestAudioFileSrcQuality(1); },
       [&] { return batch->destAudioFileSrcQuality() == 1; }},
      {"Set Destination Audio File Num of Channels", [&] { batch->setDestAudioFileNumOfChannels(1); },
       [&] { return batch->destAudioFileNumOfChannels() == 1; }},
      {"Set Save Extended Chuncks", [&] { batch->setSaveAIFFExtendedChunks(true); },
       [&] { return batch->saveAIFFExtendedChunks(); }},
      {"Set Save Extended Chuncks", [&] { batch->setSaveWAVEExtendedChunks(true); },
       [&] { return batch->saveWAVEExtendedChunks(); }},
  };
  // A running total of posts. It goes up by exactly one per row, so a setter that posts twice or
  // not at all fails at its own row.
  int expected = 0;
  for (const auto& c : cases) {
    c.set();
    endEvent();
    EXPECT_TRUE(c.check()) << c.undoText;
    EXPECT_EQ(undo->undoActionName(), c.undoText);
    EXPECT_EQ(posted.count, ++expected) << c.undoText;
  }
  // Taken after the last group is closed. Both the refused rates and the file options further down
  // are measured against this number.
  const size_t steps = undo->undoCount();
  batch->setDestAudioFileSampleRate(0);
  batch->setDestAudioFileSampleRate(-44100);
  endEvent();
  // The 96000 from the table is still there: the rates 0 and -44100 are ignored, not clipped to
  // some lowest rate.
  EXPECT_EQ(batch->destAudioFileSampleRate(), 96000);
  EXPECT_EQ(undo->undoCount(), steps) << "no step for a rate of 0 or less";
  EXPECT_EQ(posted.count, expected) << "and no notification";
  // The three file options store without a step.
  batch->setReplaceOrKeepExistingFiles(-1);
  batch->setAddIDRowNumberToFileNames(false);
  batch->setLoadAudioFilesAfterProcessing(true);
  endEvent();
  EXPECT_EQ(undo->undoCount(), steps);
  EXPECT_EQ(posted.count, expected);
}

// A false result from keyDown can mean two things here: the key is not handled by the module, or
// its action is refused at the moment. The test therefore looks at the number of rows as well.
TEST_F(BatchTest, KeysStartARunEmptyTheTableOrOpenFilesAndTheRestGoToTheBase) {
  batchtest::ScriptedOpenPanel panel;
  // The controller is given the address of a local object, so the panel has to be taken out again
  // before the test returns.
  XAudioDocsListController::setOpenPanel(&panel);
  const std::string take = dir.file("Take.wav");
  batchtest::soxFile(take, 0.2);
  // The scripted panel answers with this file when it is run, so no user is needed.
  panel.answer = {brevtest::fileURL(take)};
  auto key = [](const char* c, uint64_t mods) { return XKeyEvent{c, mods}; };
  const CfRef none;

  // Command-Shift-X on an empty table: refused by the action's validation.
  EXPECT_FALSE(batch->validateAction("batchProcessorRemoveAllAudioFiles:"));
  // Previewing is refused on the empty table just like removing, while importing stays allowed, as
  // it is what fills the table.
  EXPECT_FALSE(batch->validateAction("batchProcessorPreviewProcessing:"));
  EXPECT_TRUE(batch->validateAction("batchProcessorImportAudioFile:"));
  EXPECT_FALSE(batch->keyDown(none, key("X", K::kCommandKeyFlag | K::kShiftKeyFlag)));
  // Command-Shift-O runs the open panel; the chosen file becomes a row.
  EXPECT_TRUE(batch->keyDown(none, key("O", K::kCommandKeyFlag | K::kShiftKeyFlag)));
  EXPECT_EQ(panel.shown, 1);
  ASSERT_EQ(batch->numOfAudioFiles(), 1u);
  // The row takes its name from the file without the extension: Take.wav becomes Take.
  EXPECT_EQ(batch->batchProcessorItemByIndex(0)->itemName()->toUTF8(), "Take");
  EXPECT_TRUE(batch->validateAction("batchProcessorRemoveAllAudioFiles:"));
  // Command-Return and Command-Enter (both type a return) start the run,
  // which writes nothing without a destination folder; with Option they are
  // not ours.
  EXPECT_TRUE(batch->keyDown(none, key("\r", K::kCommandKeyFlag)));
  // The same return key with Option added, or with no Command at all, must not start a run, so the
  // modifiers are matched as a whole.
  EXPECT_FALSE(batch->keyDown(none, key("\r", K::kCommandKeyFlag | K::kOptionKeyFlag)));
  EXPECT_FALSE(batch->keyDown(none, key("\r", 0)));
  EXPECT_TRUE(batch->processAllFiles().empty());
  // Command-A and Command-Shift-X with Control pass to the base.
  EXPECT_FALSE(batch->keyDown(none, key("a", K::kCommandKeyFlag)));
  EXPECT_FALSE(batch->keyDown(none, key("X", K::kCommandKeyFlag | K::kShiftKeyFlag | K::kControlKeyFlag)));
  // The row is still there, so the key with Control added did not empty the table. The next call
  // sends the same key without Control and does.
  EXPECT_EQ(batch->numOfAudioFiles(), 1u);
  EXPECT_TRUE(batch->keyDown(none, key("X", K::kCommandKeyFlag | K::kShiftKeyFlag)));
  EXPECT_EQ(batch->numOfAudioFiles(), 0u);
  // Takes the local panel out of the controller before it is destroyed; otherwise the controller
  // would be left with a dangling pointer.
  XAudioDocsListController::setOpenPanel(nullptr);
}

// The IDs come from one counter shared by all items, so the results depend on the order in which
// objects are made. Creating another module or item in between would shift the expected numbers.
TEST_F(BatchTest, SlotIDsCountOnAcrossModules) {
  Ref<XBatchProcessor> other = makeRef<XBatchProcessor>(2);
  const int64_t first = other->funcItemByIndex(0)->uniqueID();
  for (int64_t i = 1; i < 11; ++i) EXPECT_EQ(other->funcItemByIndex(i)->uniqueID(), first + i);
  // The fixture's module was made earlier, so even its last slot has a lower ID than the first
  // slot of this one.
  EXPECT_GT(first, batch->funcItemByIndex(10)->uniqueID());
  Ref<XBatchProcessor> third = makeRef<XBatchProcessor>(2);
  // The module before it used eleven IDs, first to first + 10, so this one begins at first + 11.
  EXPECT_EQ(third->funcItemByIndex(0)->uniqueID(), first + 11);
  auto lone = makeRef<XBatchProcessorFuncItem>();
  // The third module took first + 11 to first + 21, which leaves first + 22 for an item made on
  // its own.
  EXPECT_EQ(lone->uniqueID(), first + 22);
  EXPECT_EQ(lone->funcID(), -1);
  // An item made alone is on although its ID is -1, whereas the empty slots of a new module report
  // off.
  EXPECT_TRUE(lone->funcON()) << "init: switched on";
  other->dispose();
  third->dispose();
}

// One slot is used for all rows. Several IDs share a parameter class: 5, 11 and 12 use the fade
// settings, and 9 and 10 the silence settings, which announce themselves with the normalize
// message.
TEST_F(BatchTest, ParameterSettersRecordTheirStepAndAnnounceWithTheSlotIndex) {
  // The set functions cast without a check, so the ID of a row has to belong to the class that its
  // function casts to.
  struct Case {
    int64_t id;
    const char* undoText;
    const char* message;  // "" for none
    std::function<void(XBatchProcessorFuncPrms&)> set;
  } cases[] = {
      {16, "Set Loop Start Offset", kXBatchProcessorLoopOffsetPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorLoopOffsetFuncPrms&>(p).setLoopStartOffset(-20000); }},
      {16, "Set Loop End Offset", kXBatchProcessorLoopOffsetPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorLoopOffsetFuncPrms&>(p).setLoopEndOffset(7); }},
      {15, "Set Trim Start", kXBatchProcessorTrimFxPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorTrimStartEndFuncPrms&>(p).setTrimStart(10); }},
      {15, "Set Trim End", kXBatchProcessorTrimFxPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorTrimStartEndFuncPrms&>(p).setTrimEnd(20); }},
      {2, "Set Pitch Change Ratio", kXBatchProcessorPitchChangePrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorChangePitchFuncPrms&>(p).setPitchChangeRatio(1.5f); }},
      {2, "Set Pitch Change Prm", kXBatchProcessorPitchChangePrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorChangePitchFuncPrms&>(p).setPitchChangeAlsoSpeed(true); }},
      {3, "Set Time Stretching ratio", kXBatchProcessorTimeStretchingPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorTimeStretchingFuncPrms&>(p).setTimeStretchingRatio(0.75f); }},
      {5, "Set FadeIn Length", kXBatchProcessorFadeInOutPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorFadeInOutFuncPrms&>(p).setFadeInLength(100); }},
      {11, "Set FadeIn Curve", kXBatchProcessorFadeInOutPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorFadeInOutFuncPrms&>(p).setFadeInCurve(2); }},
      {12, "Set FadeOut Length", kXBatchProcessorFadeInOutPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorFadeInOutFuncPrms&>(p).setFadeOutLength(300); }},
      {5, "Set FadeOut Curve", kXBatchProcessorFadeInOutPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorFadeInOutFuncPrms&>(p).setFadeOutCurve(0); }},
      {6, "Set Normalize To", kXBatchProcessorNormalizeToPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorNormalizeToFuncPrms&>(p).setNormalizeTodBValue(-3.0f); }},
      {8, "Set Dither Bit Depth", kXBatchProcessorApplyDitherPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorDitherFuncPrms&>(p).setBitDepth(8); }},
      {9, "Set Processing Func prm", kXBatchProcessorNormalizeToPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorAddSilenceFuncPrms&>(p).setLength(500); }},
      {10, "Set Processing Func prm", kXBatchProcessorNormalizeToPrmsChanged,
       [](auto& p) { static_cast<XBatchProcessorAddSilenceFuncPrms&>(p).setLength(600); }},
      {17, "Set PitchAndSpeedByRPM prm", "",
       [](auto& p) { static_cast<XBatchProcessorPitchAndSpeedByRPMFuncPrms&>(p).setDestRPM(45); }},
  };
  for (const auto& c : cases) {
    batch->setItemFuncID(4, c.id);
    // Closes the group that choosing the function opened, so that the name read below is that of
    // the setter.
    endEvent();
    Ref<XBatchProcessorFuncPrms> p = batch->funcPrmsByIndex(4);
    ASSERT_TRUE(p);
    // Stops here if the slot holds another function, since the cast in the setter would then be
    // undefined behaviour.
    ASSERT_EQ(p->funcID(), c.id);
    // The parameter object finds its own slot index, which is the 4 expected at the end of the
    // message.
    EXPECT_EQ(p->funcPrmsBatchProcessorIndex(), 4);
    messages->clear();
    c.set(*p);
    endEvent();
    EXPECT_EQ(undo->undoActionName(), c.undoText);
    // The row for function 17 has no message, so for it the list must stay empty while the undo
    // step is still recorded.
    const std::vector<std::string> seen =
        *c.message ? std::vector<std::string>{std::string(c.message) + ":4"} : std::vector<std::string>{};
    EXPECT_EQ(messages->seen, seen) << c.undoText;
  }
}

TEST_F(BatchTest, NewTimeStretchAndDitherObjectsSetTheirDefaultsAsUserChanges) {
  for (auto [id, text, message] :
       {std::tuple{int64_t(3), "Set Time Stretching ratio", kXBatchProcessorTimeStretchingPrmsChanged},
        std::tuple{int64_t(8), "Set Dither Bit Depth", kXBatchProcessorApplyDitherPrmsChanged}}) {
    messages->clear();
    batch->setItemFuncID(2, id);
    // The new object is not in the chain yet when it sets its default.
    EXPECT_EQ(messages->seen.at(0), std::string(message) + ":" + std::to_string(INT64_MAX));
    // This message comes second: the new object is built and has set its default before the slot
    // switches over to it.
    EXPECT_EQ(messages->seen.at(1), "kXBatchProcessorProcFuncIDChanged:2");
    // Read while the group is still open. Closing it then adds one step for the default and the
    // choice together.
    const size_t before = undo->undoCount();
    endEvent();
    EXPECT_EQ(undo->undoCount(), before + 1) << "one undo group";
    EXPECT_EQ(undo->undoActionName(), text) << "named after the last registration";
    // Undoing also empties slot 2 again, so the next function starts from the same state.
    undo->undo();
    EXPECT_EQ(batch->funcIDByIndex(2), -1) << "the group undoes both steps";
  }
  bool editor = false;
  // Builds the object directly, without putting it in a slot. The last argument reports whether
  // the function has an editor; it starts as false, so the true below must come from the call.
  Ref<XBatchProcessorFuncPrms> made = XBatchProcessorFuncPrms::make(3, batch.get(), &editor);
  auto* stretch = dynamic_cast<XBatchProcessorTimeStretchingFuncPrms*>(made.get());
  ASSERT_TRUE(stretch);
  EXPECT_TRUE(editor);
  EXPECT_FLOAT_EQ(stretch->timeStretchingRatio(), 1.0f);
}

TEST_F(BatchTest, PitchByRPMClipsAndNewObjectsStartFromTheLastValues) {
  batch->setItemFuncID(0, 17);
  auto rpm = refCast<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(batch->funcPrmsByIndex(0));
  ASSERT_TRUE(rpm);
  EXPECT_EQ(rpm->sourceRPM(), 78.0);
  EXPECT_EQ(rpm->destRPM(), 78.0);
  EXPECT_TRUE(rpm->useHDEngineToRender());
  // Speeds are kept within 20 to 180: 10 is raised to 20, and 300 below is lowered to 180.
  rpm->setSourceRPM(10);
  EXPECT_EQ(rpm->sourceRPM(), 20.0);
  rpm->setDestRPM(300);
  EXPECT_EQ(rpm->destRPM(), 180.0);
  rpm->setUseHDEngineToRender(false);
  // The second object starts from 20, 180 and false instead of 78, 78 and true, so the last values
  // set on one object carry over to the next one made.
  batch->setItemFuncID(1, 17);
  auto second = refCast<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(batch->funcPrmsByIndex(1));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sourceRPM(), 20.0);
  EXPECT_EQ(second->destRPM(), 180.0);
  EXPECT_FALSE(second->useHDEngineToRender());
  // A restore without "destRPM" takes the last destination.
  second->setDestRPM(45);
  Ref<CfDictionary> d = CfDictionary::make(true);
  // The object writes its values into a dictionary nested under its own key. The test edits that
  // inner dictionary in place, and d has to stay alive as long as mine is used.
  ASSERT_TRUE(rpm->prepareProjectRestore(*d, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(d->objectForKey("XBatchProcessorFuncPrms"));
  ASSERT_TRUE(mine);
  mine->removeObjectForKey("destRPM");
  ASSERT_TRUE(rpm->projectRestore(*d, nullptr));
  // Before the restore this object held 180. The 45 was set on the second object, so it can only
  // have come from the shared last value.
  EXPECT_EQ(rpm->destRPM(), 45.0);
  EXPECT_EQ(rpm->sourceRPM(), 20.0);
}

TEST_F(BatchTest, ThePlugInsFunctionOwnsAnOfflineChainOnTheModulesRate) {
  // The rate is set before the function is chosen, so that the new chain has to pick up 48000 from
  // the module and not the default of 44100.
  batch->setDestAudioFileSampleRate(48000);
  batch->setItemFuncID(0, 4);
  auto plugins = refCast<XBatchProcessorPluginsFuncPrms>(batch->funcPrmsByIndex(0));
  ASSERT_TRUE(plugins);
  // This reference keeps the chain alive for the checks, independently of the parameter object
  // that owns it.
  Ref<XAudioSendsManager> chain = plugins->audioSendsManager();
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->numOfChannels(), 2u);
  EXPECT_EQ(chain->numOfEffects(), 8u);
  EXPECT_FALSE(chain->allowRealTimeFXs());
  EXPECT_TRUE(chain->isON());
  EXPECT_EQ(chain->currentSampleRate(), 48000.0f) << "the module gives the chain its rate";
  // The cast makes both sides the same base pointer type. Undo steps from the chain thus go
  // through the module.
  EXPECT_EQ(chain->undoRedoClientDelegate(), static_cast<XUndoRedoClientDelegate*>(batch.get()));
  EXPECT_TRUE(batch->canRenderOffLine());
  // Moves the chain away from 48000, so that the processing step below has a difference to
  // correct.
  plugins->setSampleRate(44100);
  EXPECT_EQ(chain->sampleRate(), 44100.0);
  EXPECT_EQ(plugins->sampleRate(), 44100.0f);

  // A working file at another rate retunes the chain before the step; with
  // no effect switched on the step writes the file back unchanged.
  const std::string path = dir.file("w48.wav");
  batchtest::soxFile(path, 0.1, 48000);
  Ref<XEditablePhysicalAudioFile> work = XEditablePhysicalAudioFile::physicalFileByURL(brevtest::fileURL(path).get());
  ASSERT_TRUE(work);
  Ref<XError> error;
  EXPECT_TRUE(plugins->process(work.get(), &error));
  EXPECT_EQ(chain->sampleRate(), 48000.0);
  EXPECT_FALSE(error);
  // 0.1 seconds at 48000 make 4800 frames, the length that the file had before the step.
  EXPECT_EQ(work->numOfFrames(), 4800u);
  // The error argument may be null; the failure still shows in the return value.
  EXPECT_FALSE(plugins->process(nullptr, nullptr)) << "no working file: 'nilP'";
  // The "None" slot passes the file on unchanged.
  EXPECT_TRUE(batch->funcPrmsByIndex(1)->process(work.get(), nullptr));
  work->dispose();

  // Choosing another function releases the chain.
  batch->setItemFuncID(0, 1);
  // Asked of the old parameter object, which the test still holds. It must have let go of its
  // chain, even though the local reference keeps the chain itself alive.
  EXPECT_FALSE(plugins->audioSendsManager());
}

TEST_F(BatchTest, StepOutputsAreTemporaryCAFFilesInTheSettingsSampleFormat) {
  // The settings manager is shared by the whole process, so the current one is kept here and put
  // back at the end.
  const Ref<XFrameworkManager> before = XFrameworkManager::defaultXFrameworkManager();
  auto settings = makeRef<XFrameworkManager>(2);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  batch->setItemFuncID(0, 6);
  Ref<XBatchProcessorFuncPrms> p = batch->funcPrmsByIndex(0);
  // The floats flag selects the sample format: false must give 24-bit integers and true 32-bit
  // floats. Channels and rate differ between the rows too, so that fixed values would be noticed.
  struct Case {
    bool floats;
    uint32_t channels, rate;
    const char* encoding;
    const char* bits;
  } cases[] = {{false, 2, 48000, "Signed Integer PCM", "24-bit"}, {true, 1, 22050, "Floating Point PCM", "32-bit"}};
  for (const auto& c : cases) {
    // The setting is changed after the parameter object was made, so it has to be read when the
    // file is prepared.
    settings->setTempAudioFilesUse32Floats(c.floats);
    Ref<XExtAFPhysicalFile> out = p->prepareAudioFileForProcessing(c.channels, c.rate);
    ASSERT_TRUE(out);
    const std::string path = out->sourceFileURL()->path();
    EXPECT_EQ(path.substr(path.size() - 4), ".caf");
    EXPECT_EQ(out->numOfChannels(), c.channels);
    EXPECT_EQ(out->sampleRate(), float(c.rate));
    std::string info;
    // The header is read from disk by another program while the file is still open, so the format
    // must already be written by then. Error output is joined in to show up in a failure message.
    ASSERT_EQ(brevtest::RunCommand("sox --i '" + path + "' 2>&1", &info), 0) << info;
    EXPECT_NE(info.find(c.encoding), std::string::npos) << info;
    EXPECT_NE(info.find(c.bits), std::string::npos) << info;
    EXPECT_NE(info.find("Channels       : " + std::to_string(c.channels)), std::string::npos) << info;
    out->dispose();
  }
  // The extended-chunk flags of a new module come from the settings.
  settings->setAudioFileAIFFSaveExtendedChunks(true);
  // The WAVE setting was not touched. Its flag staying false shows that the two flags are taken
  // over separately.
  Ref<XBatchProcessor> later = makeRef<XBatchProcessor>(2);
  EXPECT_TRUE(later->saveAIFFExtendedChunks());
  EXPECT_FALSE(later->saveWAVEExtendedChunks());
  later->dispose();
  // Puts the former manager back, so that later tests in the same process don't run with these
  // settings.
  XFrameworkManager::setDefaultXFrameworkManager(before);
}
