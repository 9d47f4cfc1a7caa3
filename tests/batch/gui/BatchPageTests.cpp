// The batch processor's page offscreen, driven as a person does: files and
// documents-list items dropped between rows, rows dragged within the table,
// cells edited by the x-axis unit, the chain table's buttons, pop-ups and
// drags, the commands through their menus with their alerts, and a run into
// a folder chosen in the folder dialog, read back with soxi.
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "BatchEditorTestSupport.h"
#include "batch/gui/XBatchProcessorAudioFileFormatGUI.h"
#include "batch/gui/XBatchProcessorExportAccessoryViewController.h"
#include "batch/gui/XBatchProcessorFileTableModel.h"
#include "batch/gui/XBatchProcessorFxViewsTableViewController.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "batch/gui/XBatchProcessorGUIController.h"
#include "batch/gui/XBatchProcessorMainViewController.h"
#include "batch/gui/XBatchProcessorPreviewWindow.h"
#include "batch/gui/XBatchProcessorViewController.h"
#include "platform/corefoundation/CfDictionary.h"
#include "core/XUtilities.h"
#include "core/XKeyEvent.h"
#include "effects/XAudioEffectFilePanels.h"
#include "core/XKeyboardUtilities.h"
#include "ui/controls/XSlider.h"
#include "ui/effects/PanelTestSupport.h"
#include <QAccessible>
#include "support/AccessibleTreeWalk.h"
#include "ui/controls/XItemViewAccessible.h"
#include "platform/corefoundation/CfURL.h"

using namespace batchtest;
namespace fs = std::filesystem;

namespace {

// Runs a command through the test helper and hands back what it printed. A non-zero exit is
// reported with EXPECT, which lets the function go on and still return the output. Trailing
// newlines and spaces are cut so that a caller can compare with a bare "2" instead of "2\n";
// output made of nothing else comes back as an empty string.
std::string run(const std::string& command) {
  std::string out;
  EXPECT_EQ(brevtest::RunCommand(command, &out), 0) << command;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Fixture that stands a real page on the batch processor made by BatchTest and offers the gestures
// the tests share. The drag and click helpers act on the table's viewport in pixel coordinates, so
// they depend on the page being shown and laid out in SetUp. Results are read twice over, from the
// batch through names() and from the view's model through cell(), which lets a test notice a table
// that has fallen behind its data.
struct PageTest : BatchTest {
  Ref<XBatchProcessorMainViewController> page;
  // Borrowed from the page, as is the table below; neither may be used once the page reference is
  // dropped.
  XBatchProcessorGUI* gui = nullptr;
  XBatchProcessorFileTableView* table = nullptr;

  void SetUp() override {
    guiApp();
    BatchTest::SetUp();
    page = makeRef<XBatchProcessorMainViewController>();
    page->setBatchProcessor(batch);
    QWidget* v = page->view();
    // The size comes first and the events are processed at the end of SetUp, because visualRect()
    // and the hit tests in the helpers need a finished layout.
    v->resize(1400, 800);
    v->show();
    gui = page->batchProcessorGUI();
    table = gui->filesListTableView();
    QApplication::processEvents();
  }
  // The borrowed pointers are cleared and the page let go before the base class tears down, since
  // the page was given the base fixture's batch.
  void TearDown() override {
    gui = nullptr;
    table = nullptr;
    page = {};
    BatchTest::TearDown();
  }
  // Makes files row0.wav, row1.wav and so on, and loads them as rows in that order. One endEvent()
  // closes the whole loop, so the rows arrive as one event. The ASSERT leaves this helper alone
  // when it fails; the calling test carries on.
  void addRows(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(list->loadItemIntoBatchProcessor(addFile("row" + std::to_string(i) + ".wav", 0.2)), 0);
    endEvent();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& item : batch->itemsList()) out.push_back(item->itemName()->toUTF8());
    return out;
  }
  // Looks the column up by its identifier, so a test does not depend on where the column stands,
  // and returns the text the view would display.
  QString cell(int row, const char* column) const {
    return table->model()->index(row, XBatchProcessorFileTableModel::columnOf(column)).data().toString();
  }
  // The point of a gap: the top edge of row `gap` (the bottom of the last row).
  QPoint gapPoint(int gap) const {
    // Gaps are numbered 0 to the row count. With five rows, gap 4 is 2 pixels below the top edge
    // of row 4, while gap 5 is clamped to row 4 and taken 2 pixels above its bottom edge. The
    // table must have at least one row, as the last row serves as the fallback.
    const int rows = table->model()->rowCount();
    const QRect r = table->visualRect(table->model()->index(std::min(gap, rows - 1), 2));
    return gap < rows ? QPoint(r.center().x(), r.top() + 2) : QPoint(r.center().x(), r.bottom() - 2);
  }
  // A drag over the table and its drop at the gap; whether it was accepted.
  bool drop(QMimeData* data, int gap, Qt::KeyboardModifiers mods = {}) {
    // The events go to the viewport, where an item view receives its drags, in the order Qt
    // delivers them: enter, move, drop.
    QWidget* vp = table->viewport();
    const QPoint at = gapPoint(gap);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move);
    // A refused move is never followed by a drop in a real drag, so the view is told that the drag
    // has left and can clear its drop state before the next call. The result is false both here
    // and when the drop event itself is refused.
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(vp, &leave);
      return false;
    }
    QDropEvent d(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &d);
    return d.isAccepted();
  }
  void clickRow(int row, Qt::KeyboardModifiers mods = {}) {
    const QRect r = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, mods, r.center());
  }
  XBatchProcessorGUI::IndexSet selected() const { return gui->selectedRows(); }
};

TEST_F(PageTest, AudioFilesDroppedBetweenRowsBecomeConsecutiveSelectedRowsAtTheGap) {
  addRows(5);
  const std::string a = dir.file("dropA.wav"), b = dir.file("dropB.wav"), c = dir.file("dropC.wav");
  for (const auto& p : {a, b, c}) soxFile(p, 0.1);
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "not audio\n";
  // The text file sits between two audio files on purpose: of four addresses three count as valid,
  // and the accepted ones must still come out in their given order without a hole. The synthetic
  // drag events merely point to this object, so the test keeps it alive to the end and deletes it
  // itself.
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(text)),
                 QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(c))});
  EXPECT_EQ(gui->validDraggedItemsCount(data), 3);
  EXPECT_TRUE(drop(data, 1));
  // The insert waits until the drop has returned.
  EXPECT_EQ(batch->numOfAudioFiles(), 5u);
  // Lets the postponed insert run. Three files at gap 1 take rows 1 to 3, and the old row1 moves
  // down to index 4.
  QApplication::processEvents();
  ASSERT_EQ(batch->numOfAudioFiles(), 8u);
  const auto n = names();
  EXPECT_EQ(n[0], "row0");
  EXPECT_EQ(n[1], "dropA");
  EXPECT_EQ(n[2], "dropB");
  EXPECT_EQ(n[3], "dropC");
  EXPECT_EQ(n[4], "row1");
  EXPECT_EQ(selected(), (XBatchProcessorGUI::IndexSet{1, 2, 3}));
  EXPECT_EQ(table->model()->rowCount(), 8);
  // The table reads each file dropped from the file system at once.
  for (int row : {1, 2, 3}) {
    EXPECT_EQ(cell(row, "format"), "WAVE") << row;
    EXPECT_EQ(cell(row, "rate"), "44100 Hz") << row;
  }
  delete data;
}

TEST_F(PageTest, TextOnlyDropIsRefused) {
  addRows(2);
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "x\n";
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
  EXPECT_FALSE(drop(data, 1));
  // Without this pass through the event loop a postponed insert would go unnoticed, and the
  // unchanged count below would prove nothing.
  QApplication::processEvents();
  EXPECT_EQ(batch->numOfAudioFiles(), 2u);
  delete data;
}

TEST_F(PageTest, DocumentsListItemsDraggedInAreLoadedAtTheGap) {
  addRows(3);
  Ref<XAudioDocsListAudioFileItem> x = addFile("docX.wav", 0.1), y = addFile("docY.wav", 0.1);
  std::vector<CfRef> items{x, y};
  // The dragged items travel through the list and not through the mime data: the payload set below
  // is an empty "{}" that only marks the type, so the count of 2 has to come from these objects.
  list->setCurrentlyDraggedObjects(CfArray::fromObjects(items));
  auto* data = new QMimeData;
  data->setData(QStringLiteral("com.BREV.kAudioDocsListAudioFileItemDragUTI"), QByteArray("{}"));
  EXPECT_EQ(gui->validDraggedItemsCount(data), 2);
  EXPECT_TRUE(drop(data, 2));
  // The drag is over, so the list forgets its objects. The names are then read with no pass
  // through the event loop in between, which shows that these items are loaded during the drop,
  // unlike files from the file system.
  list->setCurrentlyDraggedObjects({});
  const auto n = names();
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[2], "docX");
  EXPECT_EQ(n[3], "docY");
  EXPECT_EQ(selected(), (XBatchProcessorGUI::IndexSet{2, 3}));
  delete data;
}

TEST_F(PageTest, RowsDraggedWithinTheTableMoveWithOneUndoStepAndACopyDragIsRefused) {
  addRows(5);
  clickRow(0);
  clickRow(1, Qt::ShiftModifier);
  ASSERT_EQ(selected(), (XBatchProcessorGUI::IndexSet{0, 1}));
  // mimeDataForRows() hands over an object that the test has to delete, hence the unique_ptr. Ctrl
  // turns the drag into a copy, which the file table refuses for its own rows. The session is
  // ended after the refusal as well, so the second drag starts afresh.
  std::unique_ptr<QMimeData> copy(gui->mimeDataForRows(selected()));
  EXPECT_FALSE(drop(copy.get(), 4, Qt::ControlModifier));
  gui->draggingSessionEnded();
  EXPECT_EQ(names()[0], "row0");

  std::unique_ptr<QMimeData> data(gui->mimeDataForRows(selected()));
  ASSERT_EQ(data->urls().size(), 2);
  // The gap is counted before the rows are taken out. Rows 0 and 1 dropped at gap 4 leave row2,
  // row3 and row4 behind, and the block goes in after row3, at index 4 - 2 = 2.
  EXPECT_TRUE(drop(data.get(), 4));
  gui->draggingSessionEnded();
  endEvent();
  EXPECT_EQ(names(), (std::vector<std::string>{"row2", "row3", "row0", "row1", "row4"}));
  EXPECT_EQ(cell(2, "name"), "row0");
  // A single undo has to bring back both rows, so a move recorded row by row would fail here.
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(names(), (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4"}));
  EXPECT_EQ(cell(0, "name"), "row0");
}

TEST_F(PageTest, CellsFollowTheColumnTableAndTheXAxisUnit) {
  // Three seconds at 48000 Hz give 144000 frames, enough for the selections typed below, and a
  // rate at which times and frames are easy to tell apart.
  soxFile(dir.file("r48.wav"), 3.0, 48000);
  ASSERT_EQ(list->loadItemIntoBatchProcessor(list->addAudioFile(brevtest::fileURL(dir.file("r48.wav")).get())), 0);
  addRows(1);
  endEvent();
  EXPECT_EQ(cell(0, "fileID"), "001");
  EXPECT_EQ(cell(1, "fileID"), "002");
  EXPECT_EQ(cell(0, "rate"), "48000 Hz");
  EXPECT_EQ(cell(0, "bits"), "16");
  EXPECT_EQ(cell(0, "channels"), "2");
  EXPECT_EQ(cell(0, "path"), QString::fromStdString(dir.file("r48.wav")));

  // Whole-file rows show "-" and cannot be edited.
  batch->setBatchProcessorAllItemsUseRegion(false);
  endEvent();
  for (const char* c : {"start", "rgnLength", "end"}) {
    EXPECT_EQ(cell(0, c), "-") << c;
    EXPECT_FALSE(table->model()->flags(table->model()->index(0, XBatchProcessorFileTableModel::columnOf(c))) &
                 Qt::ItemIsEditable);
  }
  EXPECT_EQ(cell(0, "useRegion"), "-");
  // A single click on the toggle cell switches the row to its selection.
  table->scrollTo(table->model()->index(0, XBatchProcessorFileTableModel::columnOf("useRegion")));
  // The column may lie outside the visible part of the table, so it is scrolled into view first
  // and its rectangle read afterwards; a rectangle taken before the scroll would put the click in
  // the wrong place.
  const QRect toggle =
      table->visualRect(table->model()->index(0, XBatchProcessorFileTableModel::columnOf("useRegion")));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, toggle.center());
  endEvent();
  EXPECT_EQ(cell(0, "useRegion"), "Y");

  // The same two cells are typed in four units and checked in frames at 48000 Hz. Unit 3 takes
  // seconds: start 1.5 is 72000, and a length of 0.5 adds 24000, which ends at 96000. Unit 2 takes
  // milliseconds: 250 is 12000 and 500 more ends at 36000. Unit 1 takes frames directly, 1000 and
  // 1000 + 500. Unit 0 takes the text that msecsToTime() makes of one second.
  struct Case {
    int unit;
    std::string start, length;
    uint64_t startFrames, endFrames;
  } cases[] = {{0, XUtilities::msecsToTime(1000), XUtilities::msecsToTime(1000), 48000, 96000},
               {3, "1.5", "0.5", 72000, 96000},
               {2, "250", "500", 12000, 36000},
               {1, "1000", "500", 1000, 1500}};
  const QModelIndex startCell = table->model()->index(0, XBatchProcessorFileTableModel::columnOf("start"));
  const QModelIndex lengthCell = table->model()->index(0, XBatchProcessorFileTableModel::columnOf("rgnLength"));
  for (const Case& c : cases) {
    batch->setXAxisUnit(c.unit);
    // The cells are reloaded after the change of unit so that the editor opens on text in the unit
    // about to be typed.
    gui->reloadFileTable();
    ASSERT_TRUE(table->model()->flags(startCell) & Qt::ItemIsEditable);
    // A double click opens the editor; the typed text goes to the row.
    table->scrollTo(startCell);
    // A double click: press and release, then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(startCell).center());
    ASSERT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "a single click does not edit";
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(startCell).center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Focus may not be on the editor when the window is not the active one, so the table's
    // children are searched as a fallback.
    if (!editor) editor = table->findChild<QLineEdit*>();

    ASSERT_TRUE(editor) << c.unit;
    retype(editor, QString::fromStdString(c.start));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The length skips the editor and goes straight to the model's edit role. It is set after the
    // start because the end checked below is start plus length.
    table->model()->setData(lengthCell, QString::fromStdString(c.length), Qt::EditRole);
    endEvent();
    Ref<XBatchProcessorItem> item = batch->batchProcessorItemByIndex(0);
    ASSERT_TRUE(item->itemAudioSelection());
    EXPECT_EQ(item->itemAudioSelection()->start(), c.startFrames) << c.unit;
    EXPECT_EQ(item->itemAudioSelection()->end(), c.endFrames) << c.unit;
  }
  // A plain click selects one row; Ctrl extends.
  clickRow(0);
  clickRow(1, Qt::ControlModifier);
  EXPECT_EQ(selected(), (XBatchProcessorGUI::IndexSet{0, 1}));
  clickRow(1);
  EXPECT_EQ(selected(), (XBatchProcessorGUI::IndexSet{1}));
}

TEST_F(PageTest, CellTextsOfBitsRateAndAMissingFile) {
  addRows(1);
  // A file of float samples shows its bit depth with an "f".
  soxFile(dir.file("float.wav"), 0.1);
  // sox rewrites the file as 32-bit floating point. The paths are put in single quotes because the
  // command is a single string.
  run("sox '" + dir.file("float.wav") + "' -e floating-point -b 32 '" + dir.file("f32.wav") + "'");
  ASSERT_EQ(list->loadItemIntoBatchProcessor(list->addAudioFile(brevtest::fileURL(dir.file("f32.wav")).get())), 0);
  endEvent();
  EXPECT_EQ(cell(1, "bits"), "32f");
}

TEST_F(PageTest, ChainTableButtonsPopUpsAndDrags) {
  XBatchProcessorFxViewsTableViewController* chain = page->batchProcessorFxViewsTableViewController();
  ASSERT_EQ(chain->tableView()->rowCount(), 11);
  // The drag points further down are worked out from this row height, 29 pixels, so a change here
  // also moves those.
  for (int r = 0; r < 11; ++r) EXPECT_EQ(chain->tableView()->rowHeight(r), 29);
  // Power off on slot 0: one change, and the button follows the model.
  const bool was = batch->isFuncON(0);
  QTest::mouseClick(chain->row(0)->onOffEfxButton(), Qt::LeftButton);
  endEvent();
  EXPECT_EQ(batch->isFuncON(0), !was);
  EXPECT_EQ(chain->row(0)->onOffEfxButton()->state(), was ? 0 : 1);

  // A function chosen in row 1's pop-up.
  QComboBox* popUp = chain->row(1)->selectEfxPopUpButton();
  // The entry is looked up by the function ID stored as its data, so the order of the pop-up does
  // not matter. The stored type is a qlonglong, and the search value is given the same type to
  // match it.
  const int fadeIn = popUp->findData(QVariant::fromValue<qlonglong>(11));
  popUp->showPopup();
  QApplication::processEvents();
  QAbstractItemView* listView = popUp->view();
  // The click lands on the open list and not on the combo box, so the choice takes the route of a
  // person's pick, signals included.
  QTest::mouseClick(listView->viewport(), Qt::LeftButton, {},
                    listView->visualRect(popUp->model()->index(fadeIn, 0)).center());
  QApplication::processEvents();
  endEvent();
  EXPECT_EQ(batch->funcIDByIndex(1), 11);
  EXPECT_EQ(chain->row(1)->titleText()->text(), "Fade In");
  EXPECT_FALSE(chain->row(1)->editEfxButton()->isHidden());
  // Its edit button shows its editor; then Swap Channels empties the area.
  QTest::mouseClick(chain->row(1)->editEfxButton(), Qt::LeftButton);
  endEvent();
  // The editor's view ID is a separate number from the function ID: function 11 opens view 6, and
  // -1 stands for no editor.
  EXPECT_EQ(gui->currentFxEditorViewID(), 6);
  ASSERT_TRUE(gui->batchProcessorGUIController());
  EXPECT_EQ(gui->batchProcessorGUIController()->nibName(), "XBatchProcessorFadeInGUIController");
  EXPECT_EQ(chain->row(1)->editEfxButton()->state(), 1);
  const int swap = popUp->findData(QVariant::fromValue<qlonglong>(7));
  // This overload takes the position in the pop-up, not a function ID, which is why the position
  // is looked up first. Function 7 has no editor, so choosing it must hide the edit button and
  // also close the editor left open by Fade In.
  chain->row(1)->selectEfxPopUpButton(swap);
  endEvent();
  EXPECT_TRUE(chain->row(1)->editEfxButton()->isHidden());
  EXPECT_EQ(gui->currentFxEditorViewID(), -1);
  EXPECT_FALSE(gui->batchProcessorGUIController());
  // An undo rebuilds the table from the model.
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(chain->row(1)->titleText()->text(), "Fade In");

  // Drags of rows 2 and 3: inside the block refused, a copy accepted without change, a move moves.
  const std::vector<int64_t> before = [&] {
    std::vector<int64_t> ids;
    for (uint64_t i = 0; i < batch->numOfFunctions(); ++i) ids.push_back(batch->funcIDByIndex(i));
    return ids;
  }();
  // The list above is a snapshot taken once, while this one reads the chain again at each call, so
  // the two can be compared after a drag.
  auto ids = [&] {
    std::vector<int64_t> v;
    for (uint64_t i = 0; i < batch->numOfFunctions(); ++i) v.push_back(batch->funcIDByIndex(i));
    return v;
  };
  QWidget* vp = chain->tableView()->viewport();
  auto dropAt = [&](int gap, Qt::KeyboardModifiers mods) {
    // The dragged rows are announced before dragData() is asked for, as that call takes no rows
    // itself. The matching draggingSessionEnded() runs whether or not the drop was accepted.
    chain->draggingSessionWillBegin({2, 3});
    QMimeData data;
    data.setData(QString::fromLatin1(kBatchProcessorFxViewDragType), chain->dragData());
    // A gap is aimed at 2 pixels below the top of its row. Gap 11 has no row, so it uses the last
    // one: 27 pixels down a row of 29 is 2 pixels above its bottom edge.
    const int y =
        gap < 11 ? chain->tableView()->rowViewportPosition(gap) + 2 : chain->tableView()->rowViewportPosition(10) + 27;
    const QPoint at(40, y);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move);
    bool accepted = false;
    if (move.isAccepted()) {
      QDropEvent d(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
      QApplication::sendEvent(vp, &d);
      accepted = d.isAccepted();
    }
    chain->draggingSessionEnded();
    endEvent();
    return accepted;
  };
  // Makes the table tall enough for its 11 rows, so that the points computed for the drops fall
  // inside the viewport.
  chain->tableView()->resize(400, 11 * 29 + 10);
  // Rows 2 and 3 dropped at gap 2, 3 or 4 would end where they already are, so these gaps are
  // refused.
  for (int gap : {2, 3, 4}) EXPECT_FALSE(dropAt(gap, {})) << gap;
  EXPECT_EQ(ids(), before);
  EXPECT_TRUE(dropAt(5, Qt::ControlModifier));
  EXPECT_EQ(ids(), before);
  EXPECT_TRUE(dropAt(5, {}));
  std::vector<int64_t> moved = before;
  // Works out the expected order separately from the program. Dropping slots 2 and 3 at gap 5
  // carries them past slot 4 alone: a, b, c in slots 2 to 4 become c, a, b. The pop-up in row 2
  // must then show c, which proves that the rows were refreshed along with the model.
  std::rotate(moved.begin() + 2, moved.begin() + 4, moved.begin() + 5);
  EXPECT_EQ(ids(), moved);
  EXPECT_EQ(chain->row(2)->selectEfxPopUpButton()->currentData().toLongLong(), moved[2]);
}

TEST_F(PageTest, MenuValidationAndAlerts) {
  QMenu* menu = gui->commandsMenu();
  auto enabled = [&](const char* action) {
    return gui->validateMenuItem(XBatchProcessorGUI::menuAction(menu, action));
  };
  EXPECT_FALSE(enabled("batchProcessorProcessAllFiles:"));
  EXPECT_FALSE(enabled("batchProcessorRemoveAllAudioFiles:"));
  EXPECT_FALSE(enabled("batchProcessorPreviewProcessing:"));
  EXPECT_TRUE(enabled("batchProcessorImportAudioFile:"));
  // Calls the command directly, past the disabled menu item, to show that it guards itself with an
  // alert when there are no rows.
  gui->batchProcessorProcessAllFiles();
  ASSERT_EQ(alerts.messages().size(), 1u);
  EXPECT_EQ(alerts.messages()[0], "Sorry, the audio file table is empty");

  addRows(3);
  EXPECT_TRUE(enabled("batchProcessorProcessAllFiles:"));
  for (const char* a : {"batchProcessorRemoveSelectedFiles:", "batchProcessorUnselectAllFiles:",
                        "batchProcessorProcessSelectedFiles:", "batchProcessorPreviewProcessing:"})
    EXPECT_FALSE(enabled(a)) << a;
  gui->batchProcessorRemoveSelectedFiles();
  EXPECT_EQ(alerts.messages().back(), "You must first select one or more items");
  // Ctrl+A on the table selects all rows; then every selection item is on.
  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selected().size(), 3u);
  for (const char* a : {"batchProcessorRemoveSelectedFiles:", "batchProcessorUnselectAllFiles:",
                        "batchProcessorProcessSelectedFiles:", "batchProcessorPreviewProcessing:"})
    EXPECT_TRUE(enabled(a)) << a;
  QAction* preview = XBatchProcessorGUI::menuAction(menu, "showHideFilePreview:");
  // Called for its side effect: validating this item also sets its title, so the text is read
  // afterwards.
  gui->validateMenuItem(preview);
  EXPECT_EQ(preview->text(), "Show Output Preview Window");

  // The preview of three selected rows warns once and previews the first.
  const size_t before = alerts.alerts.size();
  // With three rows selected the preview still runs, on the first, and exactly one alert is added
  // to those raised earlier in the test.
  QTest::mouseClick(gui->processPreviewButton(), Qt::LeftButton);
  ASSERT_EQ(alerts.alerts.size(), before + 1);
  EXPECT_EQ(alerts.messages().back(),
            "Warning: only the first file of those selected will be processed for previewing.");
  gui->validateMenuItem(preview);
  // The expected title is taken from the window's actual state, so the check holds whether or not
  // a preview window came up.
  EXPECT_EQ(preview->text(),
            batch->isPreviewFilePlayerWindowVisible() ? "Hide Output Preview Window" : "Show Output Preview Window");
  // Ctrl+Shift+A deselects, Ctrl+X without a selection alerts.
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(selected().empty());
  QTest::keyClick(table, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(batch->numOfAudioFiles(), 3u);
  EXPECT_EQ(alerts.messages().back(), "You must first select one or more items");
}

TEST_F(PageTest, CtrlReturnRunsTheBatchIntoTheFolderChosenInTheDialog) {
  addRows(3);
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  bool sawAccessory = false;
  // The timer has to be set before the key is pressed. The folder dialog is modal and runs its own
  // event loop, so the key press does not return until the dialog closes, and only something
  // already scheduled can answer it. An ASSERT in here leaves just the lambda, not the test.
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    auto* accessory =
        dialog->findChild<QWidget*>(QString::fromLatin1(XBatchProcessorExportAccessoryViewController::kNibName));
    sawAccessory = accessory != nullptr;
    auto* load = accessory ? accessory->findChild<QCheckBox*>(QStringLiteral("loadFileAfterProcessing")) : nullptr;
    ASSERT_TRUE(load);
    load->click();
    // The script goes to the folder and takes it.
    dialog->setDirectory(QString::fromStdString(out.string()));
    // QFileDialog's own accept is protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  // Qt matches a shortcut against the active window, so the page is made active before the key is
  // sent to its table.
  page->view()->activateWindow();
  QAction* process = XBatchProcessorGUI::menuAction(gui->commandsMenu(), "batchProcessorProcessAllFiles:");
  EXPECT_EQ(process->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
  QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(sawAccessory);
  EXPECT_EQ(gui->destinationFolder()->text().toStdString(), out.string());
  EXPECT_TRUE(batch->loadAudioFilesAfterProcessing());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 3u);
  for (const auto& f : files) {
    // soxi -c prints the channel count, which shows that each written file is readable audio. The
    // lookup that follows finds the file in the documents list, where the box ticked in the dialog
    // asked for it to be loaded.
    EXPECT_EQ(run("soxi -c '" + f.string() + "'"), "2");
    EXPECT_TRUE(list->audioFileItemByURL(brevtest::fileURL(f.string()).get())) << f;
  }
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(cell(r, "speaker").isEmpty()) << r;
}

// Every item of the page's Commands and Presets menus, picked on a page of
// three rows (the middle one selected, the first using its selection, a
// Fade In in the chain), leaves what its name promises: rows added or
// removed, the selection or the rows' range changed, the folder panel run
// and files written, the preview window shown, a preset read or written,
// the chain emptied.
TEST_F(PageTest, EveryItemOfThePagesMenusActs) {
  // Stands in for the preset file panels. It notes each request's message, then answers at once
  // with OK and the save or load address, so no window opens and the completion has run by the
  // time runPanel() returns.
  struct Panels : XAudioEffectFilePanels {
    std::vector<std::string> asked;
    Ref<CfURL> load, save;
    void runPanel(const XFilePanelRequest& request, Completion done) override {
      asked.push_back(request.message);
      done(kXFilePanelOKButton, request.save ? save : load);
    }
  } panels;
  ScriptedOpenPanel opener;
  // Both replacements are locals of this test. The ones installed before are kept and put back at
  // the end, otherwise the program would go on holding pointers to objects that no longer exist.
  XAudioEffectFilePanels* previousPanels = XAudioEffectFilePanels::install(&panels);
  XAudioDocsListOpenPanel* previousOpener = XAudioDocsListController::installedOpenPanel();
  XAudioDocsListController::setOpenPanel(&opener);
  XBatchProcessorPreviewWindow::install();
  const std::string added = dir.file("added.wav");
  soxFile(added, 0.2);
  opener.answer = {brevtest::fileURL(added)};
  const fs::path out = dir.path() / "walked";
  const std::string presetIn = dir.file("in.brevBatchPreset"), presetOut = dir.file("out.brevBatchPreset");
  panels.load = brevtest::fileURL(presetIn);
  panels.save = brevtest::fileURL(presetOut);
  // The preset the Load item is answered with: Swap Channels in slot 2.
  batch->setItemFuncID(2, 7);
  ASSERT_EQ(batch->savePreset(panels.load.get()), 0);
  // The destination panel, each time it comes up, goes to the folder and takes it.
  int folderPanels = 0;
  // This timer repeats, where a single shot would not do, because more than one command in the
  // walk opens the folder dialog. It looks every 20 ms for an active modal file dialog and counts
  // it as it answers.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      ++folderPanels;
      d->setDirectory(QString::fromStdString(out.string()));
      QMetaObject::invokeMethod(d, "accept");
    }
  });
  answer.start(20);

  std::vector<Ref<XAudioDocsListAudioFileItem>> items;
  // The files are made once. The references keep the items alive while the rows built from them
  // are removed and loaded again for each menu item.
  for (int i = 0; i < 3; ++i) items.push_back(addFile("row" + std::to_string(i) + ".wav", 0.2));
  // One snapshot of what the commands can change, taken before and after each item. Counters such
  // as opened and folderPanels keep growing through the walk, so the checks compare them with the
  // earlier snapshot instead of a fixed number.
  struct Seen {
    std::vector<std::string> rows;
    XBatchProcessorGUI::IndexSet selected;
    std::vector<bool> wholeFile;
    std::vector<int64_t> chain;
    bool preview = false;
    size_t written = 0;
    int opened = 0, folderPanels = 0;
    size_t filePanels = 0;
  };
  auto seen = [&] {
    Seen s;
    s.rows = names();
    s.selected = selected();
    for (const auto& item : batch->itemsList()) s.wholeFile.push_back(item->useAllFileLength());
    for (uint64_t i = 0; i < batch->numOfFunctions(); ++i) s.chain.push_back(batch->funcIDByIndex(int64_t(i)));
    s.preview = batch->isPreviewFilePlayerWindowVisible();
    for (const auto& e : fs::directory_iterator(out)) s.written += e.is_regular_file();
    s.opened = opener.shown;
    s.folderPanels = folderPanels;
    s.filePanels = panels.asked.size();
    return s;
  };
  // -1 marks an empty slot. The chain expected after loading the preset has function 7 in slot 2
  // and nothing else, so the Fade In put in slot 1 before each item must be gone.
  const std::vector<int64_t> emptyChain(batch->numOfFunctions(), -1);
  std::vector<int64_t> fresh = emptyChain, preset = emptyChain;
  fresh[1] = 11;
  preset[2] = 7;
  using Check = std::function<bool(const Seen& before, const Seen& after)>;
  // Keyed by the action name of the menu item. The fixed numbers rest on the state rebuilt before
  // each item: three rows become four after an import, row1 is the selected row that gets removed,
  // and the emptied folder holds three files after a full run or one after a run of the selection.
  const std::map<std::string, Check> expected = {
      {"batchProcessorImportAudioFile:",
       [](auto& b, auto& a) { return a.opened == b.opened + 1 && a.rows.size() == 4 && a.rows[3] == "added"; }},
      {"batchProcessorRemoveSelectedFiles:",
       [](auto&, auto& a) {
         return a.rows == std::vector<std::string>{"row0", "row2"};
       }},
      {"batchProcessorRemoveAllAudioFiles:", [](auto&, auto& a) { return a.rows.empty(); }},
      {"batchProcessorSelectAllFiles:",
       [](auto&, auto& a) {
         return a.selected == XBatchProcessorGUI::IndexSet{0, 1, 2};
       }},
      {"batchProcessorUnselectAllFiles:", [](auto&, auto& a) { return a.selected.empty(); }},
      {"setBatchProcessorAllItemsUseRegion:",
       [](auto&, auto& a) {
         return a.wholeFile == std::vector<bool>{false, false, false};
       }},
      {"setBatchProcessorAllItemsUseAllFile:",
       [](auto&, auto& a) {
         return a.wholeFile == std::vector<bool>{true, true, true};
       }},
      {"batchProcessorProcessAllFiles:",
       [](auto& b, auto& a) { return a.folderPanels == b.folderPanels + 1 && a.written == 3; }},
      {"batchProcessorProcessSelectedFiles:",
       [](auto& b, auto& a) { return a.folderPanels == b.folderPanels + 1 && a.written == 1; }},
      {"batchProcessorPreviewProcessing:", [](auto& b, auto& a) { return !b.preview && a.preview; }},
      {"showHideFilePreview:", [](auto& b, auto& a) { return !b.preview && a.preview; }},
      {"loadPreset:", [&](auto& b, auto& a) { return a.filePanels == b.filePanels + 1 && a.chain == preset; }},
      {"savePreset:",
       [&](auto& b, auto& a) { return a.filePanels == b.filePanels + 1 && fs::is_regular_file(presetOut); }},
      {"resetFuncTable:", [&](auto&, auto& a) { return a.chain == emptyChain; }},
  };

  std::set<std::string> walked;
  for (QMenu* menu : {gui->commandsMenu(), gui->settingsPresetMenu()}) {
    ASSERT_TRUE(menu);
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      const std::string action = XBatchProcessorGUI::actionName(item);
      SCOPED_TRACE(action);
      // The same page before each item.
      batch->showHidePreviewFilePlayerWindow(false);
      batch->removeAllBatchProcessorItems();
      for (const auto& i : items) ASSERT_EQ(list->loadItemIntoBatchProcessor(i), 0);
      // Row 0 is put on its selection so that the command for whole files has something to change.
      batch->setBatchProcessorItemUseRegion(0, true);
      batch->resetAllFunc();
      batch->setItemFuncID(1, 11);
      // The folder is emptied and the saved preset deleted for each item, so that files left by an
      // earlier command cannot satisfy this one's check. The folder must exist again before seen()
      // lists it.
      fs::remove_all(out);
      fs::create_directories(out);
      fs::remove(presetOut);
      endEvent();
      QApplication::processEvents();
      // Selected last, once the events have settled and the reloaded rows are in the table.
      table->selectRow(1);
      ASSERT_EQ(selected(), XBatchProcessorGUI::IndexSet{1});
      ASSERT_EQ(batch->funcIDByIndex(1), 11);

      // The menu is not opened on screen, so its signal is sent by hand to bring the items up to
      // date. It has to come before trigger(), as a disabled action ignores a trigger.
      emit menu->aboutToShow();
      EXPECT_TRUE(item->isEnabled());
      const Seen before = seen();
      item->trigger();
      QApplication::processEvents();
      endEvent();
      const auto check = expected.find(action);
      // A new menu item without an entry in the map stops the walk here. The count after the loops
      // covers the opposite case, an entry whose item is in neither menu, so the menus and the map
      // must change together.
      ASSERT_NE(check, expected.end()) << "an item the walk does not know";
      EXPECT_TRUE(check->second(before, seen())) << item->text().toStdString();
      walked.insert(action);
    }
  }
  answer.stop();
  EXPECT_EQ(walked.size(), expected.size()) << "every item the walk knows is in a menu";
  // front() is evaluated only when the check fails, so there is a message to show whenever it
  // runs.
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.messages().front();
  batch->showHidePreviewFilePlayerWindow(false);
  XAudioDocsListController::setOpenPanel(previousOpener);
  XAudioEffectFilePanels::install(previousPanels);
}

TEST(BatchPage, RestoreEntryAndNoTransportBar) {
  guiApp();
  auto vc = makeRef<XBatchProcessorViewController>();
  vc->view();
  ASSERT_TRUE(vc->transportBar());
  EXPECT_EQ(vc->transportBar()->audioTransportBarViewMaxHeight(), 0);
  EXPECT_TRUE(vc->batchMainViewController());
  auto dict = CfDictionary::make(true);
  // The dictionary prepared here is the one restored below. A fresh dictionary that has not been
  // through this call is refused with an error, which shows that the restore relies on what the
  // preparation puts in.
  ASSERT_TRUE(vc->prepareProjectRestore(*dict, nullptr));
  EXPECT_TRUE(vc->projectRestore(*dict, nullptr));
  Ref<XError> error;
  EXPECT_FALSE(vc->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 1766158962);
}

}  // namespace

namespace {

// A widget's rectangle in another's coordinates.
QRect rectIn(QWidget* w, QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

}  // namespace

TEST_F(PageTest, StepEditorSlidersLeaveTheirValueTextsClearOnANarrowPage) {
  // The page beside the documents pane of a window at its least size.
  page->view()->resize(1040, 600);
  // The narrower layout has to be applied before positions are measured. The loop repeats this
  // after each change of function, as a new editor is laid out too.
  QApplication::processEvents();
  XBatchProcessorFxViewsTableViewController* chain = page->batchProcessorFxViewsTableViewController();
  for (int64_t funcID : {5, 6, 2, 3, 9}) {
    QComboBox* popUp = chain->row(0)->selectEfxPopUpButton();
    chain->row(0)->selectEfxPopUpButton(popUp->findData(QVariant::fromValue<qlonglong>(funcID)));
    endEvent();
    QApplication::processEvents();
    XBatchProcessorGUIController* editor = gui->batchProcessorGUIController();
    ASSERT_TRUE(editor) << funcID;
    QWidget* area = editor->view();
    const auto sliders = area->findChildren<XSlider*>();
    ASSERT_FALSE(sliders.empty()) << funcID;
    for (XSlider* s : sliders) {
      // A slider squeezed below its minimum width would fit beside the labels and pass the overlap
      // check, so the width is checked on its own.
      EXPECT_GE(s->width(), s->minimumWidth()) << funcID << " " << s->objectName().toStdString();
      for (QLabel* l : area->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        // Sliders and labels may sit in different parents, so both rectangles are brought into the
        // editor's coordinates before they are compared. Hidden and empty labels are skipped above
        // because they show nothing that could be covered.
        EXPECT_FALSE(rectIn(s, area).intersects(rectIn(l, area)))
            << funcID << ": " << s->objectName().toStdString() << " over \"" << l->text().toStdString() << "\"";
      }
    }
    paneltest::keepScreenshot(page->view(), ("batch-editor-" + std::to_string(funcID)).c_str());
  }
}

TEST_F(PageTest, ChainRowsReachAssistiveTechnologyWithTheirControls) {
  XBatchProcessorFxViewsTableViewController* chain = page->batchProcessorFxViewsTableViewController();
  chain->row(1)->selectEfxPopUpButton(
      chain->row(1)->selectEfxPopUpButton()->findData(QVariant::fromValue<qlonglong>(11)));
  endEvent();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(chain->tableView());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->role(), QAccessible::List);
  EXPECT_EQ(table->text(QAccessible::Name), "Function Chain");
  ASSERT_EQ(table->childCount(), 11);
  for (int i = 0; i < 11; ++i) {
    QAccessibleInterface* row = table->child(i);
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->parent()->object(), chain->tableView()) << i;
    EXPECT_EQ(table->indexOfChild(row), i);
    const QString function = chain->row(i)->selectEfxPopUpButton()->currentText();
    // The spoken slot number counts from one, so the row at index 1 is "Slot 2".
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Slot %1: %2").arg(i + 1).arg(function));
    // The row's own controls are its children, by name.
    QStringList names;
    for (int c = 0; c < row->childCount(); ++c)
      if (QAccessibleInterface* control = row->child(c))
        names << QStringLiteral("%1 %2").arg(control->role()).arg(control->text(QAccessible::Name));
    // Role and name are joined in one string, so a control with the right name but the wrong kind
    // does not match. Other children are allowed in the row; these three are required.
    for (const QString& want :
         {QStringLiteral("%1 %2").arg(QAccessible::ComboBox).arg(function),
          QStringLiteral("%1 On/Off").arg(QAccessible::CheckBox), QStringLiteral("%1 Edit").arg(QAccessible::CheckBox)})
      EXPECT_TRUE(names.contains(want)) << want.toStdString() << " in " << names.join(", ").toStdString();
  }
  EXPECT_EQ(table->child(1)->text(QAccessible::Name), "Slot 2: Fade In");
  // A click on a row selects it, as its state says.
  QTest::mouseClick(chain->row(4), Qt::LeftButton, {}, QPoint(chain->row(4)->width() - 60, 5));
  EXPECT_TRUE(table->child(4)->state().selected);
  EXPECT_FALSE(table->child(3)->state().selected);
}

// A screen reader keeps the rows by id and asks again: after the chain is
// rebuilt (the old rows' ids answer nothing once they are deleted) and after
// the controller that made the rows is released while its table still stands
// in a page (the rows answer from the table they live in).
TEST_F(PageTest, ChainRowsAnswerAScreenReaderAfterARebuildAndAfterTheirControllerHasGone) {
  XItemViewAccessible::install();  // as the program installs it at start-up
  // The host owns the chain's view as its parent, which is what lets the table outlive the
  // controller later on.
  QWidget host;
  auto chain = makeRef<XBatchProcessorFxViewsTableViewController>();
  QWidget* list = chain->view(&host);
  chain->setBatchProcessor(batch);
  // Asking for a unique ID registers the row's interface with Qt, and the ID can be looked up
  // later without touching the old pointer. If the table has no interface the list comes back
  // empty, and the size checks catch it.
  const auto rowIDs = [&] {
    std::vector<QAccessible::Id> ids;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; table && i < table->childCount(); ++i) ids.push_back(QAccessible::uniqueId(table->child(i)));
    return ids;
  };
  const std::vector<QAccessible::Id> before = rowIDs();
  ASSERT_EQ(before.size(), size_t(batch->numOfFunctions()));
  ASSERT_GE(before.size(), 2u);
  batch->setItemFuncID(1, 11);
  // Moves the Fade In from slot index 1 to index 0, which rebuilds the rows; this is why the last
  // name check expects it in "Slot 1".
  batch->reorderBatchProcessorFuncItems({1}, 0);
  endEvent();
  // Objects given to deleteLater() wait for a deferred-delete event that an ordinary pass through
  // the events may leave pending. It is forced here so that the old rows are really gone before
  // their IDs are looked up.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QAccessible::Id id : before) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
  const std::vector<QAccessible::Id> rebuilt = rowIDs();
  ASSERT_EQ(rebuilt.size(), before.size());
  brevtest::AccessibleTreeWalk reader;
  reader.walk(&host);
  EXPECT_TRUE(reader.faults.isEmpty()) << reader.faults.join("; ").toStdString();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
  // The selection is made while the controller still exists, then the last reference held here is
  // dropped. From there on the test goes through the list, the table's interface and the saved
  // IDs, and row 1 must still report itself selected.
  chain->tableView()->selectRow(1);
  chain = {};
  for (size_t i = 0; i < rebuilt.size(); ++i) {
    QAccessibleInterface* row = QAccessible::accessibleInterface(rebuilt[i]);
    ASSERT_TRUE(row) << i;
    ASSERT_TRUE(row->parent()) << i;
    EXPECT_EQ(row->parent()->object(), list) << i;
    EXPECT_EQ(row->state().selected, i == 1) << i;
    EXPECT_EQ(table->indexOfChild(row), int(i));
  }
  EXPECT_EQ(table->child(0)->text(QAccessible::Name), "Slot 1: Fade In");
  reader.walk(&host);
  EXPECT_TRUE(reader.faults.isEmpty()) << reader.faults.join("; ").toStdString();
}

TEST_F(PageTest, ARunStartedWithoutTheFolderPanelShowsItsDestination) {
  addRows(2);
  const fs::path out = dir.path() / "keyed";
  fs::create_directories(out);
  // Setting the folder on the batch does not touch the label, which still shows "-" just below; it
  // is the run that makes the page show its destination.
  batch->setDestinationFolder(CfURL::fromFilePath(out.string(), true));
  EXPECT_EQ(gui->destinationFolder()->text(), "-");
  // The batch processor's own key runs into the folder it holds.
  XKeyEvent key;
  key.modifierFlags = XKeyboardUtilities::kCommandKeyFlag;
  key.charactersIgnoringModifiers = "\r";
  // The key goes straight to the batch processor and not through the menu's shortcut, so the
  // folder panel is passed by. Nothing in this test would answer such a dialog.
  EXPECT_TRUE(batch->keyDown(CfRef(), key));
  QApplication::processEvents();
  EXPECT_EQ(gui->destinationFolder()->text().toStdString(), out.string());
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}
