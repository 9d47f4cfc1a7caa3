// The batch processor's file table: rows from files, selections, markers
// and regions, names, removals and moves, and the documents-list hooks.
#include <filesystem>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"

namespace {

using batchtest::BatchTest;

// Reads the names in table order, so comparing the whole vector catches a row in the wrong place
// as well as a wrong name.
std::vector<std::string> names(const XBatchProcessor& b) {
  std::vector<std::string> v;
  for (const auto& row : b.itemsList()) v.push_back(row->itemName()->toUTF8());
  return v;
}

Ref<CfString> str(const char* s) { return CfString::fromUTF8(s); }

}  // namespace

TEST_F(BatchTest, OneFileAddedSeveralTimesGetsUniqueNamesAndARenameAsks) {
  Ref<XAudioDocsListAudioFileItem> item = addFile("Take.wav", 0.5);
  Ref<CfURL> url = item->sourceFileURL();
  // The same URL is accepted three times. The first row gets the plain file name, and the later
  // ones get the lowest free suffix, " - 1" and then " - 2".
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get()));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"Take", "Take - 1", "Take - 2"}));
  Ref<XBatchProcessorItem> first = batch->batchProcessorItemByIndex(0);
  EXPECT_TRUE(first->useAllFileLength());
  // 0.5 s at 44100 Hz is 22050 frames. A row added without a selection still carries one, covering
  // 0 to 22050, as checked below.
  EXPECT_EQ(first->itemNumOfFrames(), 22050);
  EXPECT_EQ(first->itemSampleRate(), 44100);
  EXPECT_EQ(first->itemNumOfChannels(), 2);
  EXPECT_EQ(first->itemNumOfBits(), 16);
  EXPECT_EQ(first->itemFormat()->toUTF8(), XAudioFileFactory::audioFileTypeToFileFormat(FourCharCode("WAVE")));
  EXPECT_EQ(first->itemAudioSelection()->start(), 0u);
  EXPECT_EQ(first->itemAudioSelection()->length(), 22050u);
  EXPECT_TRUE(batch->isLoadedOnBatchProcessor(url.get()));
  EXPECT_EQ(batch->batchProcessorItemsIndexByURL(url.get()), (XBatchProcessor::IndexSet{0, 1, 2}));
  // This lookup goes by the item's current URL, while the rows were added by its source URL. Both
  // must lead to the same three rows.
  EXPECT_EQ(batch->batchProcessorItemsByProjectCurrentURL(item->currentURL().get()).size(), 3u);
  EXPECT_TRUE(list->isAudioFileLoadedOnBatchProcessor(url.get()));

  // Giving "Take - 1" the name "Take" asks; Cancel keeps the old name.
  alerts.answers = {kAlertSecondButtonReturn};
  // Clearing here makes the list checked below hold only what the rename itself posts.
  messages->clear();
  EXPECT_FALSE(batch->renameBatchProcessorItemByIndex(1, str("Take")));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message,
            "Sorry, an item with the same name already exists. This application can search for an unique name "
            "automatically.");
  EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Proceed", "Cancel"}));
  // The update message is posted even though the rename was cancelled and the name stayed as it
  // was.
  EXPECT_EQ(messages->seen, (std::vector<std::string>{kXBatchProcessorUpdateAudioFile}));
  EXPECT_EQ(names(*batch)[1], "Take - 1");
  // Proceed: the unique form over all rows, the row's own name counted.
  alerts.answers = {kAlertFirstButtonReturn};
  // "Take", "Take - 1" and "Take - 2" all count as taken, the last but one being this row's own
  // name, so the next free form is "Take - 3" and not "Take - 1" again.
  EXPECT_TRUE(batch->renameBatchProcessorItemByIndex(1, str("Take")));
  EXPECT_EQ(names(*batch)[1], "Take - 3");
  endEvent();
  EXPECT_EQ(undo->undoActionName(), "Rename File Table Item");
  EXPECT_TRUE(batch->renameBatchProcessorItemByIndex(0, str("Solo")));
  // The count is cumulative: one alert from the cancelled rename and one from the accepted one.
  // Renaming to "Solo" must not add a third.
  EXPECT_EQ(alerts.alerts.size(), 2u) << "a free name does not ask";
  EXPECT_TRUE(batch->renameBatchProcessorItemByIndex(7, str("x"))) << "no row: nothing, YES";
  // An empty reference as the name also answers true, and row 0 stays "Solo", as the next check
  // shows.
  EXPECT_TRUE(batch->renameBatchProcessorItemByIndex(0, {}));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"Solo", "Take - 3", "Take - 2"}));

  // Adding at an index, and a file that is gone.
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get(), 1, nullptr, str("Middle")));
  // Index 1 puts the new row in front of the one that was there. Index 99 lies past the end of the
  // table and appends instead of failing.
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get(), 99, nullptr, str("Last")));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"Solo", "Middle", "Take - 3", "Take - 2", "Last"}));
  // A missing file and a null URL are both refused without leaving a row behind, so the count
  // stays at three plus the two rows just inserted.
  EXPECT_FALSE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("gone.wav")).get()));
  EXPECT_FALSE(batch->addBatchProcessorItemByURL(nullptr));
  EXPECT_EQ(batch->numOfAudioFiles(), 5u);
}

TEST_F(BatchTest, MarkersAndRegionsCutAFileIntoRowsWithoutUndoSteps) {
  Ref<XAudioDocsListAudioFileItem> item = addFile("Song.wav", 2.0);
  Ref<CfURL> url = item->sourceFileURL();
  // The batch is later given only the URL, and this test calls no save. The markers and regions
  // set on this object must therefore reach the batch through the factory's file.
  Ref<XPhysicalAudioFile> file = list->audioFileFactory()->physicalFileByURL(url.get(), false, true);
  ASSERT_TRUE(file);
  // Markers at 1 s, 0 s and 1 s: the span from the second 1-second marker
  // in the sorted list runs to the end; the zero-length one is skipped.
  file->addGenericMarker(makeRef<XAudioMarker>(44100, str("Chorus"), -1, 0));
  file->addGenericMarker(makeRef<XAudioMarker>(0, str("Intro"), -1, 0));
  file->addGenericMarker(makeRef<XAudioMarker>(44100, str("Bridge"), -1, 0));
  Ref<CfArray> sorted = XAudioMarker::markersListSortedByPosition(file->genericMarkersList().get());
  // Two markers share position 44100, and the test does not assume which one sorts first. It takes
  // the name from sorted index 2, because the marker at index 1 has a span of 44100 to 44100 and
  // gives no row.
  const std::string secondAtOne = static_cast<XAudioMarker*>(sorted->objectAt(2))->markerName()->toUTF8();
  // The history is emptied first, so that canUndo() below speaks only of the split and not of
  // earlier steps.
  undo->removeAllActions();
  ASSERT_TRUE(batch->audioFileMarkersToBatchProcessor(url.get()));
  endEvent();
  // The 2 s file has 88200 frames. The three markers give the spans 0 to 44100, 44100 to 44100 and
  // 44100 to 88200, and the empty middle one is dropped, which leaves two rows.
  ASSERT_EQ(batch->numOfAudioFiles(), 2u);
  Ref<XBatchProcessorItem> a = batch->batchProcessorItemByIndex(0), b = batch->batchProcessorItemByIndex(1);
  EXPECT_EQ(a->itemName()->toUTF8(), "Intro");
  EXPECT_EQ(a->itemAudioSelection()->start(), 0u);
  EXPECT_EQ(a->itemAudioSelection()->end(), 44100u);
  EXPECT_FALSE(a->useAllFileLength());
  EXPECT_EQ(b->itemName()->toUTF8(), secondAtOne);
  EXPECT_EQ(b->itemAudioSelection()->start(), 44100u);
  EXPECT_EQ(b->itemAudioSelection()->end(), 88200u);
  EXPECT_FALSE(undo->canUndo()) << "the split records nothing";
  EXPECT_TRUE(batch->undoRedoEnabled()) << "and recording is back on";

  // Regions in list order, each a copy; a zero-length one gives no row.
  Ref<CfArray> regions = CfArray::make(true);
  regions->appendObject(makeRef<XAudioRegion>(-1, 1000, 5000, str("Verse")));
  regions->appendObject(makeRef<XAudioRegion>(-1, 3000, 0, str("Empty")));
  regions->appendObject(makeRef<XAudioRegion>(0, 100, 200, str("Intro")));
  file->audioFilePrms()->setRegionsList(regions.get());
  ASSERT_TRUE(batch->audioFileRegionsToBatchProcessor(url.get()));
  // The two marker rows stay, and the three regions add only two more, since "Empty" has length 0.
  // Regions keep their list order: "Verse" comes first although "Intro" starts earlier in the
  // file.
  ASSERT_EQ(batch->numOfAudioFiles(), 4u);
  Ref<XBatchProcessorItem> verse = batch->batchProcessorItemByIndex(2), intro = batch->batchProcessorItemByIndex(3);
  EXPECT_EQ(verse->itemName()->toUTF8(), "Verse");
  EXPECT_EQ(verse->itemAudioSelection()->start(), 1000u);
  EXPECT_EQ(verse->itemAudioSelection()->length(), 5000u);
  // The marker row from the first split already holds "Intro", so uniqueness spans rows made by
  // different calls.
  EXPECT_EQ(intro->itemName()->toUTF8(), "Intro - 1") << "unique among the rows";
  EXPECT_EQ(intro->itemAudioSelection()->channelCode(), 0);
  EXPECT_NE(intro->itemAudioSelection().get(),
            static_cast<XAudioSelection*>(file->audioFileRegionsList()->objectAt(1)));
  EXPECT_FALSE(undo->canUndo());

  // A file the list does not know, and a file without markers.
  const std::string loose = dir.file("Loose.wav");
  batchtest::soxFile(loose, 0.2);
  // The file exists on disk, but it was never added to the documents list, and that alone makes
  // the call answer false.
  EXPECT_FALSE(batch->audioFileMarkersToBatchProcessor(brevtest::fileURL(loose).get()));
  Ref<XAudioDocsListAudioFileItem> plain = addFile("Plain.wav", 0.2);
  // Having no markers or regions is not a failure: both calls answer true and add nothing.
  EXPECT_TRUE(batch->audioFileMarkersToBatchProcessor(plain->sourceFileURL().get()));
  EXPECT_TRUE(batch->audioFileRegionsToBatchProcessor(plain->sourceFileURL().get()));
  EXPECT_EQ(batch->numOfAudioFiles(), 4u);

  // Through the documents list's hand-off, which imports a new file first.
  const std::string fresh = dir.file("Fresh.wav");
  batchtest::soxFile(fresh, 0.2);
  // Success is 0 here, unlike the batch's own methods above, which answer true.
  EXPECT_EQ(list->audioFileRegionsToBatchProcessor(brevtest::fileURL(fresh).get()), 0);
  EXPECT_EQ(batch->numOfAudioFiles(), 4u) << "no regions, no rows";
}

TEST_F(BatchTest, SelectionEditsStayInsideTheFile) {
  Ref<XAudioDocsListAudioFileItem> item = addFile("Edit.wav", 1.0);
  // The selection runs from 1000 to 21000 in a file of 44100 frames, which leaves room to move it
  // before the end of the file limits it.
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 1000, 20000);
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(item->sourceFileURL().get(), -1, sel.get(), str("Row")));
  Ref<XBatchProcessorItem> row = batch->batchProcessorItemByIndex(0);
  EXPECT_FALSE(row->useAllFileLength());
  // One edit and the state expected after it. The start and length are those of the row's
  // selection, not arguments of the call.
  struct Case {
    const char* what;
    int op;  // 0 start, 1 end
    uint64_t value;
    uint64_t start, length;
    const char* undoText;
  } cases[] = {
      {"start inside: the range moves", 0, 5000, 5000, 20000, "Set Table Item Selection Start"},
      {"start beyond the end is lowered to it; the length stops at the file", 0, 30000, 25000, 19100,
       "Set Table Item Selection Start"},
      {"end below the start: length 0 at the start", 1, 10, 25000, 0, "Set Table Item Selection End"},
      {"end beyond the file is lowered to its length", 1, 10000000, 25000, 19100, "Set Table Item Selection End"},
      {"start back", 0, 100, 100, 19100, "Set Table Item Selection Start"},
      {"end inside", 1, 4100, 100, 4000, "Set Table Item Selection End"},
  };
  // The cases build on each other, so their order matters. Start 5000 gives 5000 to 25000. Start
  // 30000 is lowered to 25000, where only 44100 - 25000 = 19100 of the 20000 frames fit. End 10
  // then leaves length 0 at 25000.
  for (const auto& c : cases) {
    messages->clear();
    EXPECT_TRUE(c.op == 0 ? batch->setBatchProcessorItemSelStart(0, c.value)
                          : batch->setBatchProcessorItemSelEnd(0, c.value))
        << c.what;
    endEvent();
    EXPECT_EQ(row->itemAudioSelection()->start(), c.start) << c.what;
    EXPECT_EQ(row->itemAudioSelection()->length(), c.length) << c.what;
    EXPECT_EQ(undo->undoActionName(), c.undoText) << c.what;
    // An edit that had to be clipped posts the same single update message as one taken as given.
    EXPECT_EQ(messages->seen, (std::vector<std::string>{kXBatchProcessorUpdateAudioFile})) << c.what;
  }
  // The table has one row, so index 1 is just past it. Neither that nor -1 may touch row 0.
  EXPECT_FALSE(batch->setBatchProcessorItemSelStart(1, 0));
  EXPECT_FALSE(batch->setBatchProcessorItemSelEnd(-1, 0));
  EXPECT_TRUE(batch->setBatchProcessorItemUseRegion(0, false));
  EXPECT_TRUE(row->useAllFileLength());
  // The region must be switched on again here, because the shrinking check below is about a
  // selection in use.
  EXPECT_TRUE(batch->setBatchProcessorAllItemsUseRegion(true));
  EXPECT_FALSE(row->useAllFileLength());
  EXPECT_FALSE(batch->setBatchProcessorItemUseRegion(3, true));

  // A file that became shorter pulls a selection in use back inside it.
  ASSERT_TRUE(batch->setBatchProcessorItemSelEnd(0, 44100));
  // The selection was 100 to 44100, that is 44000 frames long. Moving its start to 40000 leaves
  // room for only 4100.
  ASSERT_TRUE(batch->setBatchProcessorItemSelStart(0, 40000));
  ASSERT_EQ(row->itemAudioSelection()->length(), 4100u) << "the length kept within the file";
  batchtest::soxFile(dir.file("Edit.wav"), 0.5);
  // The file was rewritten behind the table's back with 22050 frames. The row learns of it through
  // this notification, which names the file by the item's current URL.
  NotificationCenter::defaultCenter().post(kXAudioFilePlayerEditingDone, [&] {
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject("url", item->currentURL());
    return d;
  }());
  EXPECT_EQ(row->itemNumOfFrames(), 22050);
  // The old start of 40000 lies past the new end, so it is pulled back to 22050, where no frames
  // are left to select.
  EXPECT_EQ(row->itemAudioSelection()->start(), 22050u);
  EXPECT_EQ(row->itemAudioSelection()->length(), 0u);
}

TEST_F(BatchTest, RemovalsMovesAndFlags) {
  Ref<XAudioDocsListAudioFileItem> one = addFile("One.wav", 0.2), two = addFile("Two.wav", 0.2);
  // Only row "c" comes from Two.wav, and the other four share One.wav. Removing by the URL of
  // Two.wav further down must therefore take "c" alone.
  for (const auto& n : {"a", "b", "c", "d", "e"})
    ASSERT_TRUE(
        batch->addBatchProcessorItemByURL((n[0] == 'c' ? two : one)->sourceFileURL().get(), -1, nullptr, str(n)));
  endEvent();
  const size_t steps = undo->undoCount();
  EXPECT_TRUE(batch->removeBatchProcessorItemsByIndexSet({}));
  EXPECT_FALSE(batch->removeBatchProcessorItemByURL(brevtest::fileURL(dir.file("none.wav")).get()));
  // The target lies inside the moved block itself, so the order does not change and no undo step
  // may appear.
  batch->moveBatchProcessorItems({1, 2}, 2);
  endEvent();
  EXPECT_EQ(undo->undoCount(), steps) << "nothing removed or moved: no step";
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // The target index counts in the table as it was before the move: 5 means behind the last row,
  // so "b" and "c" end up at the bottom in their old order.
  batch->reorderBatchProcessorItems({1, 2}, 5);
  endEvent();
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"a", "d", "e", "b", "c"}));
  EXPECT_EQ(undo->undoActionName(), "Reorder Files Table Items");
  // This exchanges the two rows instead of shifting those between them: "a d e" becomes "e d a",
  // where a shift would give "d e a".
  EXPECT_TRUE(batch->moveBatchProcessorItem(0, 2));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"e", "d", "a", "b", "c"}));
  EXPECT_FALSE(batch->moveBatchProcessorItem(0, 5));
  // Copying answers false even for two valid rows, and the checks below still find five rows.
  EXPECT_FALSE(batch->copyBatchProcessorItem(0, 1));
  EXPECT_EQ(batch->audioFileURLsByIndexSet({0, 4}).size(), 2u);
  // One index past the table voids the whole answer, with no partial list for the valid index 0.
  // The removal by set below is more lenient and ignores such an index.
  EXPECT_TRUE(batch->audioFileURLsByIndexSet({0, 5}).empty()) << "a last index past the table";
  EXPECT_EQ(batch->batchProcessorItemIndex(batch->batchProcessorItemByIndex(3).get()), 3);
  EXPECT_EQ(batch->batchProcessorItemIndex(nullptr), XBatchProcessor::kNotFound);
  EXPECT_FALSE(batch->batchProcessorItemByIndex(5));
  EXPECT_FALSE(batch->audioFileURLByIndex(-1));

  // Selection flags.
  batch->setSelectedItemsByIndexSet({1, 3});
  EXPECT_EQ(batch->selectedItemsByIndexSet(), (XBatchProcessor::IndexSet{1, 3}));
  // An empty set cannot be used to clear the selection; deselectAllItems() does that.
  batch->setSelectedItemsByIndexSet({});
  EXPECT_EQ(batch->selectedItemsByIndexSet(), (XBatchProcessor::IndexSet{1, 3})) << "an empty set changes nothing";
  messages->clear();
  batch->selectAllItems();
  EXPECT_EQ(batch->selectedItemsByIndexSet().size(), 5u);
  batch->deselectAllItems();
  EXPECT_TRUE(batch->selectedItemsByIndexSet().empty());
  // One message is posted for the whole table, not one for each of the five rows.
  EXPECT_EQ(messages->seen,
            (std::vector<std::string>{kXBatchProcessorSelectAllItems, kXBatchProcessorUnselectAllItems}));

  // Removing by URL takes every row of the file; then by set; then all.
  messages->clear();
  EXPECT_TRUE(batch->removeBatchProcessorItemByURL(two->sourceFileURL().get()));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"e", "d", "a", "b"}));
  // The indexes refer to the table before anything is removed. Of "e d a b", 0 and 2 are "e" and
  // "a"; removing row 0 first and then counting anew would take "b" instead. Index 9 has no row
  // and is ignored.
  EXPECT_TRUE(batch->removeBatchProcessorItemsByIndexSet({0, 2, 9}));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"d", "b"}));
  EXPECT_TRUE(batch->removeAllBatchProcessorItems());
  EXPECT_FALSE(batch->removeAllBatchProcessorItems());
  // Removing by URL or by set posts the same message as adding; only emptying the table has its
  // own. The last call finds no rows, answers false and posts nothing.
  EXPECT_EQ(messages->seen, (std::vector<std::string>{kXBatchProcessorAddAudioFile, kXBatchProcessorAddAudioFile,
                                                      kXBatchProcessorRemoveAllFiles}));
}

TEST_F(BatchTest, RowsFollowTheDocumentsList) {
  Ref<XAudioDocsListAudioFileItem> item = addFile("Vocal.wav", 0.5);
  Ref<XAudioDocsListAudioFileItem> other = addFile("Bass.wav", 0.5);
  Ref<CfURL> url = item->sourceFileURL();
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get(), -1, nullptr, str("Lead")));
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get(), -1, nullptr, str("Lead vocal")));
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(other->sourceFileURL().get()));
  endEvent();

  // A new name in the list: every row of the file takes its unique form; a
  // row that bore the name already counts too.
  messages->clear();
  ASSERT_TRUE(list->renameItem(item, "Lead vocal"));
  // Row 0 finds "Lead vocal" taken by row 1 and becomes "Lead vocal - 1". Row 1 then counts its
  // own old name and the new one of row 0, and becomes "Lead vocal - 2".
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"Lead vocal - 1", "Lead vocal - 2", "Bass"}));
  // Two rows changed, but they are announced together with one message.
  EXPECT_EQ(messages->count(kXBatchProcessorUpdateAudioFile), 1u);
  // Another list's notification is not ours.
  Ref<CfDictionary> foreign = CfDictionary::make(true);
  foreign->setObject("item", item);
  // The sender is a different list controller, so the batch must drop the message although the
  // item in it is one whose rows it holds.
  foreign->setObject("sender", makeRef<XAudioDocsListController>());
  NotificationCenter::defaultCenter().post(kXAudioDocsListControllerRenameItem, foreign);
  // The payload is a string here, so the handler has to check its type before looking up keys.
  NotificationCenter::defaultCenter().post(kXAudioDocsListControllerRenameItem, str("not a dictionary"));
  EXPECT_EQ(messages->count(kXBatchProcessorUpdateAudioFile), 1u);

  // A replaced file (open, as the editor has it): the rows take the item's
  // new source and the facts of its copy in the project.
  const std::string longer = dir.file("Vocal take 2.wav");
  batchtest::soxFile(longer, 1.5);
  ASSERT_TRUE(list->audioFileFactory()->physicalFileByURL(item->currentURL().get(), false, true));
  ASSERT_EQ(list->replaceProjectAudioFile(item, brevtest::fileURL(longer).get(), false, false), 0);
  Ref<XBatchProcessorItem> first = batch->batchProcessorItemByIndex(0);
  EXPECT_TRUE(first->itemURL()->isEqual(item->sourceFileURL().get())) << first->itemURL()->path();
  EXPECT_FALSE(first->itemURL()->isEqual(url.get()));
  // 1.5 s at 44100 Hz is 66150 frames, against 22050 before the replacement.
  EXPECT_EQ(first->itemNumOfFrames(), 66150);

  // A removed file: its rows go and the undo history with them.
  ASSERT_TRUE(undo->canUndo());
  ASSERT_TRUE(list->removeItem(4, item));
  EXPECT_EQ(names(*batch), (std::vector<std::string>{"Bass"}));
  EXPECT_FALSE(undo->canUndo());
  EXPECT_FALSE(undo->canRedo());
}
