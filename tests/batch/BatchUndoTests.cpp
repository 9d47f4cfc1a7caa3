// Every undoable edit of the batch processor, undone and redone through its
// undo manager.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfNumber.h"

namespace {

using batchtest::BatchTest;

// Starts each test with three rows, One.wav in rows 0 and 2 and a named part of Two.wav in row 1,
// and with functions in slots 0, 1, 2 and 6. The tests address rows and slots by these numbers, so
// a change here changes what they mean.
struct UndoTable : BatchTest {
  Ref<XAudioDocsListAudioFileItem> one, two;

  void SetUp() override {
    BatchTest::SetUp();
    one = addFile("One.wav", 0.5);
    two = addFile("Two.wav", 0.3);
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(one->sourceFileURL().get()));
    // The numbers stay small against the file: 0.3 s at 44100 is 13230 frames, so the 2000 and
    // 3000 set later fit as well.
    Ref<XAudioSelection> part = makeRef<XAudioSelection>(-1, 100, 5000);
    ASSERT_TRUE(
        batch->addBatchProcessorItemByURL(two->sourceFileURL().get(), -1, part.get(), CfString::fromUTF8("Part")));
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(one->sourceFileURL().get()));
    // The casts in the tests rely on this layout: slot 0 holds the fade, slot 1 the plug-ins, slot
    // 2 the time stretching and slot 6 the pitch and speed by RPM.
    batch->setItemFuncID(0, 5);
    batch->setItemFuncID(1, 4);
    batch->setItemFuncID(2, 3);
    batch->setItemFuncID(6, 17);
    fade()->setFadeInLength(250);
    batch->setCurrentFuncEditorViewIndex(1);
    // The group has to be closed before the stack is emptied, so that the first undo of a test
    // meets that test's own edit and not the setup.
    endEvent();
    undo->removeAllActions();
  }
  // Fetches the object on each call instead of keeping it, because an edit such as
  // setItemFuncID(0, 8) puts a new object in the slot.
  Ref<XBatchProcessorFadeInOutFuncPrms> fade() {
    return refCast<XBatchProcessorFadeInOutFuncPrms>(batch->funcPrmsByIndex(0));
  }
};

}  // namespace

TEST_F(UndoTable, EveryEditUndoesToTheStateBeforeAndRedoesToTheStateAfter) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  auto prms = [this](int64_t i) { return batch->funcPrmsByIndex(i); };
  // Each row pairs the action name the undo manager must report with the edit that causes it. The
  // edits run later, inside the loop, so prms(i) and fade() find the object that is in the slot at
  // that moment.
  const Case cases[] = {
      {"Turn On/Off Processing Function", [&] { batch->turnOnOffFunc(3, true); }},
      {"Set Current Processing Function", [&] { batch->setFuncEditorViewIndex(6); }},
      // The new dither object sets its default like a user change, in the
      // same undo group, which takes that step's name.
      {"Set Dither Bit Depth", [&] { batch->setItemFuncID(0, 8); }},
      {"Set Processing Function", [&] { batch->setItemFuncID(1, -1); }},
      {"Set FadeIn Length", [&] { fade()->setFadeInLength(900); }},
      {"Set FadeOut Curve", [&] { fade()->setFadeOutCurve(2); }},
      {"Set Time Stretching ratio",
       [&] { refCast<XBatchProcessorTimeStretchingFuncPrms>(prms(2))->setTimeStretchingRatio(1.5f); }},
      {"Set PitchAndSpeedByRPM prm",
       [&] { refCast<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(prms(6))->setSourceRPM(33.3); }},
      {"Reset Processing Functions", [&] { batch->resetAllFunc(); }},
      {"Reorder Functions",
       [&] {
         batch->reorderBatchProcessorFuncItems({0, 1}, 5);
       }},
      {"Reorder Insert Fx",
       [&] { refCast<XBatchProcessorPluginsFuncPrms>(prms(1))->audioSendsManager()->reorderInsertEffects({0}, 3); }},
      {"Add File Table Item", [&] { batch->addBatchProcessorItemByURL(two->sourceFileURL().get(), 0, nullptr, {}); }},
      {"Remove Files Table Items", [&] { batch->removeBatchProcessorItemByURL(one->sourceFileURL().get()); }},
      {"Remove Files Table Items", [&] { batch->removeBatchProcessorItemsByIndexSet({1}); }},
      {"Remove All Files Table Items", [&] { batch->removeAllBatchProcessorItems(); }},
      {"Reorder Files Table Items", [&] { batch->moveBatchProcessorItems({0}, 3); }},
      {"Reorder Files Table Items", [&] { batch->moveBatchProcessorItem(0, 2); }},
      {"Rename File Table Item", [&] { batch->renameBatchProcessorItemByIndex(2, CfString::fromUTF8("Renamed")); }},
      {"Set Table Item Selection Start", [&] { batch->setBatchProcessorItemSelStart(1, 2000); }},
      {"Set Table Item Selection End", [&] { batch->setBatchProcessorItemSelEnd(1, 3000); }},
      {"Set Table Item Use Region", [&] { batch->setBatchProcessorItemUseRegion(0, true); }},
      {"Set Table Items Use Region", [&] { batch->setBatchProcessorAllItemsUseRegion(true); }},
      {"Set Destination Audio File Type", [&] { batch->setDestAudioFileTypeID(FourCharCode("caff")); }},
      {"Set Destination Audio File Bit Depth", [&] { batch->setDestAudioFileBitDepth(-32); }},
      {"Set Destination Audio File Sample Rate", [&] { batch->setDestAudioFileSampleRate(22050); }},
      {"Set SRC Quality", [&] { batch->setDestAudioFileSrcQuality(0); }},
      {"Set Destination Audio File Num of Channels", [&] { batch->setDestAudioFileNumOfChannels(2); }},
      {"Set Save Extended Chuncks", [&] { batch->setSaveAIFFExtendedChunks(true); }},
      {"Set Save Extended Chuncks", [&] { batch->setSaveWAVEExtendedChunks(true); }},
  };
  for (const auto& c : cases) {
    const std::string before = batchtest::stateText(*batch);
    c.edit();
    // Closes the group, so that everything the edit registered is undone by one undo.
    endEvent();
    const std::string after = batchtest::stateText(*batch);
    ASSERT_TRUE(undo->canUndo()) << c.name;
    EXPECT_EQ(undo->undoActionName(), c.name);
    // Drops the messages of the edit itself, which leaves those of the undo to be checked.
    messages->clear();
    ASSERT_TRUE(undo->undo()) << c.name;
    EXPECT_EQ(batchtest::stateText(*batch), before) << c.name;
    // The loop below would pass on an empty list, so at least one message is required first. Its
    // comparison is exact: a message sent with a number would be recorded as "message:<number>"
    // and fail.
    ASSERT_FALSE(messages->seen.empty()) << c.name;
    for (const auto& m : messages->seen)
      EXPECT_EQ(m, kXAudioGeneratorUpdateAfterUndoCmd) << c.name << ": the only message of an undo";
    EXPECT_EQ(undo->redoActionName(), c.name);
    ASSERT_TRUE(undo->redo()) << c.name;
    EXPECT_EQ(batchtest::stateText(*batch), after) << c.name;
    // Back to the start for the next case.
    ASSERT_TRUE(undo->undo()) << c.name;
    // The last undo leaves a redo step behind; clearing it lets the next case's names and canUndo
    // come from its own edit.
    undo->removeAllActions();
  }
}

TEST_F(UndoTable, AnUndoCarriesItsKindAndReselectsTheEditorShownWhenTheChangeWasMade) {
  // Keeps the dictionary that came with the latest undo message. Each such message overwrites it,
  // so an undo without one clears what an earlier undo left, which the last check of the test
  // needs.
  struct Seen : batchtest::Messages {
    Ref<CfDictionary> userData;
    OSStatus listenToMessageFromController(const CfRef& c, std::string_view m, const CfRef& prms) override {
      if (m == kXAudioGeneratorUpdateAfterUndoCmd) userData = refCast<CfDictionary>(prms);
      return Messages::listenToMessageFromController(c, m, prms);
    }
  };
  auto seen = makeRef<Seen>();
  batch->addReceiver(seen);
  // Gives 0 when there is no dictionary or no number in it, which differs from the kinds 1, 3 and
  // 4 expected below.
  auto kind = [&] {
    auto* n = seen->userData ? dynamic_cast<CfNumber*>(seen->userData->objectForKey(kBPUndoDataID)) : nullptr;
    return n ? n->int64Value() : 0;
  };
  // A change of slot 0 made while slot 0's editor was shown; then another
  // editor is shown.
  batch->setCurrentFuncEditorViewIndex(0);
  fade()->setFadeInLength(600);
  endEvent();
  // The next undo is expected to reach the fade change, so showing another editor this way must
  // not add an undo step of its own.
  batch->setCurrentFuncEditorViewIndex(6);
  undo->undo();
  // 250 is the length set in SetUp, and the shown editor goes from 6 back to 0.
  EXPECT_EQ(fade()->fadeInLength(), 250u);
  EXPECT_EQ(batch->currentFuncEditorViewIndex(), 0);
  EXPECT_EQ(kind(), 1);
  undo->redo();
  EXPECT_EQ(fade()->fadeInLength(), 600u);
  // The three kinds tell the areas apart: 1 came from a function's parameter, 3 comes from the
  // files table and 4 from the destination settings.
  batch->removeBatchProcessorItemsByIndexSet({0});
  endEvent();
  undo->undo();
  EXPECT_EQ(kind(), 3);
  batch->setDestAudioFileSrcQuality(1);
  endEvent();
  undo->undo();
  EXPECT_EQ(kind(), 4);
  batch->resetAllFunc();
  endEvent();
  undo->undo();
  EXPECT_FALSE(seen->userData) << "a full step carries no user data";
  batch->removeReceiver(seen);
}

TEST_F(UndoTable, AFileDeletedMeanwhileStopsTheTablesUndoWithAnAlert) {
  // Takes out the row of Two.wav, so both rows that stay belong to One.wav, the file deleted next.
  ASSERT_TRUE(batch->removeBatchProcessorItemsByIndexSet({1}));
  endEvent();
  // Taken after the removal: this is the state the failed undo has to leave, not the one it tries
  // to bring back.
  const std::string before = batchtest::stateText(*batch);
  std::filesystem::remove(dir.file("One.wav"));
  alerts.alerts.clear();
  undo->undo();
  ASSERT_EQ(alerts.alerts.size(), 2u) << "one alert per row of the missing file";
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, an error occurred. It is not possible to complete the Undo/Redo");
  EXPECT_EQ(alerts.alerts[0].buttons.size(), 1u);
  EXPECT_EQ(batchtest::stateText(*batch), before) << "the table is left as it was";
  // Still two rows, not the three a completed undo would give.
  EXPECT_EQ(batch->numOfAudioFiles(), 2u);
}
