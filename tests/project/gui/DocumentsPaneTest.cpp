// The documents pane on a small project: each row's text, colour, tool tip,
// image and buttons; the buttons clicked; rows following the list; drops of
// files and of the list's own items at row rectangles; a drag out read as
// another program would.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QAbstractButton>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListCellDelegate.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "project/gui/XAudioDocsListDragMimeData.h"
#include "project/gui/XAudioDocsListOutlineModel.h"
#include "project/gui/XAudioDocsListOutlineView.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"
#include "project/gui/XFileManagerWorkspace.h"
#include "core/XURLOpener.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XAlert.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;
using M = XAudioDocsListOutlineModel;

namespace {

// Drives a real documents pane over a small project with simulated mouse, drag and menu events,
// then checks both what the outline model shows and what the list controller holds. The base
// fixture fills the list first and attaches the pane second, so the first attach has to show rows
// that already exist. Two fixtures build on it, one taking a table of drop cases, the other adding
// a helper that answers alerts from a timer while a command blocks in a modal loop. The workspace,
// the URL opener, the alert presenter and the notification center are shared by the whole process,
// so what a test installs there is undone before its locals go.
QApplication& app() { return brevtest::testApplication("brev-project-gui-tests"); }

// Stands in for the file manager: it keeps the path of each URL it is asked to reveal, in call
// order, so a test can count the reveals without a window opening.
struct RecordingWorkspace : XAudioDocsListWorkspace {
  std::vector<std::string> shown;
  void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) override {
    for (const auto& u : urls) shown.push_back(u->path());
  }
};

// The list is filled in a fixed order that the tests index by: 0 is "inplace", 1 "imported", 2
// "gone" and 3 the temporary file. One audio input is added besides.
struct DocumentsPane : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  // Borrowed from the project, which owns the controller; the pointer is not used once the project
  // is reset.
  XAudioDocsListController* list = nullptr;
  Ref<XAudioProjectDocumentsViewController> pane;
  // Borrowed from the pane, so it is of no use after TearDown drops the pane.
  XAudioDocsListOutlineView* table = nullptr;
  // The controller is handed this member's address, which is why TearDown puts null back before
  // the fixture is destroyed.
  RecordingWorkspace workspace;
  // Lies in the factory's temporary folder and not in dir, so TearDown has to delete it by name.
  std::string tempFile;

  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    app();
    // Each test gets a new default framework manager, put in place before the project is built.
    XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
    project = std::make_unique<brevtest::DocsListProject>(dir.path().string());
    list = project->list.get();
    XAudioDocsListController::setWorkspace(&workspace);
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("inplace.wav")));
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("imported.wav")));
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("gone.wav")));
    // The test directory's own name goes into the file name: a directory ending in "abc" gives
    // "pane-abc.wav". Fixtures with different directories therefore do not meet in the shared
    // temporary folder.
    tempFile = XAudioFileFactory::tempFolderURL()->path() + "/pane-" + dir.path().filename().string() + ".wav";
    fs::create_directories(fs::path(tempFile).parent_path());
    ASSERT_TRUE(brevtest::makeSoxFile(tempFile));
    // This file stays where it is, while the next one is taken into the project package. The first
    // test tells the two apart by tool tip, image and info button.
    ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(dir.file("inplace.wav")).get()));
    ASSERT_TRUE(list->importAudioFileIntoProject(brevtest::fileURL(dir.file("imported.wav")).get()));
    // The item is kept in a Ref so that it can be checked again after its file has been deleted.
    Ref<XAudioDocsListAudioFileItem> gone = list->addAudioFile(brevtest::fileURL(dir.file("gone.wav")).get());
    ASSERT_TRUE(gone);
    // The file has to exist when it is listed and be missing afterwards. The explicit check below
    // lets the item learn of the loss; the red row and the disabled menu entries of later tests
    // rest on that state.
    fs::remove(dir.file("gone.wav"));
    list->checkIfAudioFileItemIsValid(gone.get());
    ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(tempFile).get()));
    ASSERT_TRUE(list->addDocItem(kXAudioDocsListAudioInputsType));

    pane = makeRef<XAudioProjectDocumentsViewController>();
    QWidget* v = pane->view();
    // The height must leave an empty strip under the expanded rows, because the drop and menu
    // tests aim five pixels above the viewport's bottom edge and expect no row there.
    v->resize(320, 560);
    v->show();
    pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
    table = pane->documentsTable();
    // A row under a collapsed root has no visual rectangle, and the tests find their click and
    // drop points from those rectangles.
    table->expandAll();
    // Lets the pending layout and paint work run before a test reads row positions.
    QApplication::processEvents();
  }
  // The pane goes first, while the list it observes still exists; the editor is closed before the
  // project that owns the list. GoogleTest also calls this after a SetUp that stopped at a failed
  // assertion, so it has to cope with a fixture that is only partly built.
  void TearDown() override {
    pane = {};
    XAudioDocsListController::setWorkspace(nullptr);
    if (list) list->closeAudioFileEditor();
    project.reset();
    fs::remove(tempFile);
  }

  // Looks a root up by its type role and not by position, since a root may be missing from the
  // outline. The result is then an invalid index, and callers check for it because Qt reads an
  // invalid parent as the top level.
  QModelIndex rootIndex(int32_t type) const {
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data(M::kRootTypeRole).toInt() == type) return m->index(r, 0);
    return {};
  }
  // Finds a file by the text its row displays, which has no extension: "inplace", not
  // "inplace.wav". The index is looked up anew at each call because rows move; with equal names
  // the first row wins.
  QModelIndex fileIndex(const std::string& name) const {
    const QModelIndex root = rootIndex(kXAudioDocsListAudioFilesType);
    for (int r = 0; r < table->model()->rowCount(root); ++r) {
      const QModelIndex i = table->model()->index(r, 0, root);
      if (i.data().toString().toStdString() == name) return i;
    }
    return {};
  }
  // Reads the names from the controller and not from the model, so a test can compare the list's
  // own order with the rows shown.
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& f : list->audioFileItemsList()) names.push_back(f->name());
    return names;
  }
  // Scrolls first, because the rectangle is in viewport coordinates and changes with the scroll
  // position. A button the row does not show has an empty rectangle, which fails here instead of
  // sending a click to a stray point.
  void click(const QModelIndex& index, XAudioDocsListCellDelegate::Button b) {
    table->scrollTo(index);
    const QRect r = XAudioDocsListCellDelegate::buttonRect(index, table->visualRect(index), b);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(DocumentsPane, EachRowShowsItsTextColourToolTipImageAndButtons) {
  // Qt's tester checks the model's structure now and again on each signal it sends, and ends the
  // run at the first inconsistency.
  QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Called white, but it is a light grey: 0.9 on each channel, where Qt::white has 1.0.
  const QColor white = QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
  // In the rows below, image and info exclude each other: a file in the package or a temporary one
  // shows the image, while a file referred to elsewhere shows the info button, even when it is
  // missing.
  struct Row {
    std::string name;
    QColor colour;
    QString toolTip;
    bool image, info;
  };
  const std::vector<Row> rows = {
      {"inplace", white, QString::fromStdString(dir.file("inplace.wav")), false, true},
      {"imported", white, "Imported into the Project Package", true, false},
      {"gone", QColor(Qt::red), "It was not possibile to locate the source file.", false, true},
      {fs::path(tempFile).stem().string(), white, "This is a temporary file", true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QModelIndex i = fileIndex(r.name);
    ASSERT_TRUE(i.isValid());
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), r.colour);
    EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), r.toolTip);
    EXPECT_EQ(i.data(M::kImageShownRole).toBool(), r.image);
    // The flag and the picture come from separate roles and have to agree: a row that claims an
    // image must supply one, and the others must supply none.
    EXPECT_EQ(!i.data(Qt::DecorationRole).isNull(), r.image);
    EXPECT_EQ(i.data(M::kInfoButtonShownRole).toBool(), r.info);
    // This tag is the row among its siblings, so "gone" gives 2 whatever stands above the audio
    // files root. The tags of the row menus count differently, over the whole outline.
    EXPECT_EQ(i.data(M::kInfoButtonTagRole).toLongLong(), i.row());
  }
  // Roots: add and remove on inputs, instruments and recorders; all three on
  // the audio files; none on the modules.
  const std::pair<int32_t, int> roots[] = {{1, M::kAddButton | M::kRemoveButton},
                                           {2, M::kAddButton | M::kRemoveButton},
                                           {3, M::kAddButton | M::kRemoveButton},
                                           {4, M::kAddButton | M::kRemoveButton | M::kSaveButton},
                                           {5, 0},
                                           {6, 0},
                                           {7, 0}};
  for (auto [type, buttons] : roots) {
    const QModelIndex r = rootIndex(type);
    if (!r.isValid()) continue;  // a root the list does not show
    EXPECT_EQ(r.data(M::kRootButtonsRole).toInt(), buttons) << type;
    // The 300 by 20 cell is made up, as only emptiness matters: the delegate's geometry must give
    // the save button room exactly when the role's bits include it.
    EXPECT_EQ(XAudioDocsListCellDelegate::buttonRect(r, QRect(0, 0, 300, 20), XAudioDocsListCellDelegate::kSaveButton)
                  .isEmpty(),
              !(buttons & M::kSaveButton));
  }
  const QModelIndex inputs = rootIndex(kXAudioDocsListAudioInputsType);
  // The one input added in SetUp. It has no source file to reveal, hence no info button.
  ASSERT_EQ(table->model()->rowCount(inputs), 1);
  EXPECT_FALSE(table->model()->index(0, 0, inputs).data(M::kInfoButtonShownRole).toBool());

  // The pane as the person sees it.
  QImage shot = pane->view()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // With the variable set, the picture is also written to that path for a person to look at;
  // without it, the test only requires that painting gives an image.
  if (const char* out = getenv("BREV_DOCUMENTS_PANE_PNG")) shot.save(QString::fromLocal8Bit(out));
}

TEST_F(DocumentsPane, ButtonsClickedRevealAddAndOfferTheInstruments) {
  // The info button reveals the source file through the recording workspace, once and with its
  // full path.
  click(fileIndex("inplace"), XAudioDocsListCellDelegate::kInfoButton);
  ASSERT_EQ(workspace.shown.size(), 1u);
  EXPECT_EQ(workspace.shown[0], dir.file("inplace.wav"));

  // Counted before the click, so the check does not depend on how many inputs the fixture adds.
  const int64_t inputs = list->numOfItems(kXAudioDocsListAudioInputsType);
  click(rootIndex(kXAudioDocsListAudioInputsType), XAudioDocsListCellDelegate::kAddButton);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), inputs + 1);

  // On the instruments root the add button opens a menu to choose from. The click returns while
  // the menu is still open, so the next lines can inspect it.
  click(rootIndex(kXAudioDocsListVirtualInstrumentsType), XAudioDocsListCellDelegate::kAddButton);
  ASSERT_TRUE(table->cellDelegate()->instrumentsMenu());
  EXPECT_EQ(table->cellDelegate()->instrumentsMenu()->font().pointSizeF(), 11.0);
  // An open popup would receive the mouse events that follow, so it is closed here.
  table->cellDelegate()->instrumentsMenu()->close();
}

TEST_F(DocumentsPane, RowsFollowAddsRemovalsRenamesAndReorders) {
  // Stays attached through the changes below, so each insert, move and removal must also be
  // announced to the views in a consistent way.
  QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("added.wav")));
  // Collapsed on purpose: the insertion has to open the root again, which the check two steps
  // below looks for.
  list->expandRootItemByType(kXAudioDocsListAudioFilesType, false);
  ASSERT_TRUE(list->insertAudioFile(brevtest::fileURL(dir.file("added.wav")).get(), 1));
  EXPECT_EQ(fileIndex("added").row(), 1);
  EXPECT_TRUE(list->isRootItemExpanded(kXAudioDocsListAudioFilesType));  // opened to show it

  // The destination counts the rows before the move.
  list->reorderAudioFileItem(list->audioFileItemsList()[1].get(), 3);
  // The rows were inplace, added, imported, gone and the temporary file. Moving row 1 to
  // destination 3 means before "gone"; once the row has left its old place, that is row 2.
  EXPECT_EQ(fileIndex("added").row(), 2);
  // A rename changes the text and leaves the position, so the new name is found at row 2 as well.
  ASSERT_TRUE(list->renameItem(list->audioFileItemsList()[2], "renamed"));
  EXPECT_TRUE(fileIndex("renamed").isValid());
  EXPECT_EQ(fileIndex("renamed").row(), 2);
  ASSERT_TRUE(list->removeItem(kXAudioDocsListAudioFilesType, list->audioFileItemsList()[2]));
  EXPECT_FALSE(fileIndex("renamed").isValid());
  // One file was added and the same one removed, which leaves the four of the fixture.
  EXPECT_EQ(table->model()->rowCount(rootIndex(kXAudioDocsListAudioFilesType)), 4);
}

TEST_F(DocumentsPane, ASecondAttachObservesOnceAndTheRestoreRecordKeepsTheExpandedRoots) {
  // SetUp has attached this list once already. The observer count is taken after this second
  // attach, and a third must leave it unchanged; an attach that did not drop its old observers
  // would handle each notification several times.
  pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
  const size_t before = NotificationCenter::defaultCenter().observerCount();
  pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);

  // Folds one root before saving, so the record holds a state that differs from the fully expanded
  // outline.
  list->expandRootItemByType(kXAudioDocsListAudioFilesType, false);
  auto record = CfDictionary::make(true);
  ASSERT_TRUE(pane->prepareProjectRestore(*record, nullptr));
  // The pane keeps its part of the project record in a dictionary of its own, under this key.
  auto* mine = dynamic_cast<CfDictionary*>(record->objectForKey("XAudioProjectDocumentsViewController"));
  ASSERT_TRUE(mine);
  auto* expanded = dynamic_cast<CfArray*>(mine->objectForKey("itemAreExpanded"));
  ASSERT_TRUE(expanded);
  EXPECT_EQ(expanded->count(), 6u);
  // Changes the state after saving. Without this the restore would have nothing to undo, and the
  // last check would pass even if it did nothing.
  list->expandRootItemByType(kXAudioDocsListAudioFilesType, true);
  ASSERT_TRUE(pane->projectRestore(*record, nullptr));
  EXPECT_FALSE(list->isRootItemExpanded(kXAudioDocsListAudioFilesType));

  Ref<XError> error;
  // A record without the pane's entry is refused, and the reason comes back through the error
  // argument.
  EXPECT_FALSE(pane->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
}

TEST_F(DocumentsPane, FilesChosenWithAFileSelectedGoBeforeItCountedAmongTheFiles) {
  // The selected row counts the roots above it; the files still land at
  // the selected file's place among the audio files, and one already listed
  // (not inserted) does not move the index.
  table->selectionModel()->select(fileIndex("gone"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (const char* n : {"c1.wav", "c3.wav"}) ASSERT_TRUE(brevtest::makeSoxFile(dir.file(n)));
  // The second file is on the list already, so it should neither be added again nor use up a
  // position.
  pane->loadChosenAudioFiles(false, {brevtest::fileURL(dir.file("c1.wav")), brevtest::fileURL(dir.file("inplace.wav")),
                                     brevtest::fileURL(dir.file("c3.wav"))});
  const auto names = fileNames();
  // Four files plus two new ones. "gone" was at 2, so c1 takes 2, the listed "inplace" leaves the
  // next position at 3, c3 takes 3, and "gone" ends at 4.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[2], "c1");
  EXPECT_EQ(names[3], "c3");
  EXPECT_EQ(names[4], "gone");
}

// The notification carries a dictionary with the item under "item". The test wants one
// notification for the whole gesture, and in it the very object the list holds, not an equal copy.
TEST_F(DocumentsPane, ADoubleClickOnAFileRowHandsThatItemToTheListOnce) {
  std::vector<CfObject*> clicked;
  NotificationCenter::defaultCenter().addObserver(this, kXOutlineViewListControllerDoubleClickOnItemNotificationID,
                                                  nullptr, [&](const Notification& n) {
                                                    if (auto* d = dynamic_cast<CfDictionary*>(n.object.get()))
                                                      clicked.push_back(d->objectForKey("item"));
                                                  });
  const QModelIndex i = fileIndex("inplace");
  table->scrollTo(i);
  const QPoint at = table->visualRect(i).center() - QPoint(40, 0);
  // A person's double click begins with a plain click at the same point, so both are sent; the
  // pair may produce one notification and no more.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  // The callback writes to a local vector and a failed ASSERT returns at once, so the observer is
  // removed before the checks.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], list->audioFileItemsList()[0].get());
}

}  // namespace

namespace {

// Waits, bounded, for the deferred drop work.
bool settle(const std::function<bool()>& done) {
  // At most 200 waits of 10 ms, about two seconds in all. QTest::qWait runs the event loop,
  // without which the deferred work would never get its turn.
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    QTest::qWait(10);
  }
  // Looks once more, as the condition may have come true during the last wait.
  return done();
}

// One case of the table: what is dragged, where it is dropped, and the action the pane should
// settle on. Qt::IgnoreAction means that the drop must be refused.
struct Drop {
  const char* name;
  bool own;           // the list's own items, else files from outside
  bool textOnly;      // a text file only
  const char* where;  // "empty", "between:<name>", "onto:<name>", "root:<type>"
  Qt::DropAction expected;
};

}  // namespace

// Runs the base fixture once for each Drop of the table and turns the case's target word into a
// point on the viewport.
struct DocumentsPaneDrops : DocumentsPane, ::testing::WithParamInterface<Drop> {
  QPoint pointFor(const std::string& where) {
    // Below the last row; this word has no colon, so it is dealt with before the split.
    if (where == "empty") return QPoint(20, table->viewport()->height() - 5);
    // "root:4" splits into the kind "root" and the argument "4", read as a root type;
    // "onto:inplace" splits into "onto" and a file name.
    const auto colon = where.find(':');
    const std::string kind = where.substr(0, colon), arg = where.substr(colon + 1);
    QModelIndex i = kind == "root" ? rootIndex(std::stoi(arg)) : fileIndex(arg);
    EXPECT_TRUE(i.isValid()) << where;
    table->scrollTo(i);
    const QRect r = table->visualRect(i);
    // One pixel below a row's top edge counts as the gap above that row, while the vertical middle
    // counts as the row itself. "between:imported" therefore means just before "imported".
    return kind == "between" ? QPoint(r.center().x() - 40, r.top() + 1) : QPoint(r.center().x() - 40, r.center().y());
  }
};

// Sends the enter, move and drop events by hand, since a real drag would block in its own loop.
// The move shows which action the pane chooses, and the drop shows what it then does to the list.
TEST_P(DocumentsPaneDrops, ValidatedAndAcceptedByRow) {
  const Drop& d = GetParam();
  for (const char* n : {"d1.wav", "d2.wav"}) ASSERT_TRUE(brevtest::makeSoxFile(dir.file(n)));
  { std::ofstream(dir.file("notes.txt")) << "not audio\n"; }
  std::unique_ptr<QMimeData> data;
  std::vector<std::string> before = fileNames();
  if (d.own) {
    auto files = list->audioFileItemsList();
    data = std::make_unique<XAudioDocsListDragMimeData>(
        std::vector<Ref<XAudioDocsListAudioFileItem>>{files[2], files[3]});  // "gone", then the temporary file
    // No drag was started by the view, so the list is told which items are under way, in the same
    // order as in the mime data. The record is cleared again right after the drop.
    Ref<CfArray> dragged = CfArray::make();
    dragged->appendObject(files[2]);
    dragged->appendObject(files[3]);
    list->setCurrentlyDraggedObjects(dragged);
  } else {
    data = std::make_unique<QMimeData>();
    // The text file is dragged alone or, below, between the two audio files. In the middle it also
    // shows that leaving it out keeps the order of the others.
    QList<QUrl> urls = {QUrl::fromLocalFile(QString::fromStdString(dir.file("notes.txt")))};
    if (!d.textOnly)
      urls = {QUrl::fromLocalFile(QString::fromStdString(dir.file("d1.wav"))), urls[0],
              QUrl::fromLocalFile(QString::fromStdString(dir.file("d2.wav")))};
    data->setUrls(urls);
  }
  // Collects the numbers sent with the command that switches the main view: 1 is expected after a
  // drop on root 6, and 3 after one on root 7.
  std::vector<int64_t> switched;
  NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectMainViewControllerSwitchMainViewCmd, nullptr,
                                                  [&](const Notification& n) {
                                                    if (auto* v = dynamic_cast<CfNumber*>(n.object.get()))
                                                      switched.push_back(v->int64Value());
                                                  });
  // Taken right before the events, because finding the point may scroll the table and move the
  // rows.
  const QPoint at = pointFor(d.where);
  // Copy and move are both offered in each case, so the resulting action is the pane's choice and
  // not the only one available.
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, offered, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(table->viewport(), &enter);
  QDragMoveEvent move(at, offered, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(table->viewport(), &move);
  // The action of a move event that was not accepted says nothing, so a refusal is read as
  // Qt::IgnoreAction.
  const Qt::DropAction validated = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
  EXPECT_EQ(validated, d.expected);
  // Sent even after a refused move, which Qt would not do in a real drag, so the drop handler must
  // also refuse by itself.
  QDropEvent drop(at, offered, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(table->viewport(), &drop);
  EXPECT_EQ(drop.isAccepted(), d.expected != Qt::IgnoreAction);
  list->setCurrentlyDraggedObjects({});

  const std::string where = d.where;
  if (d.expected == Qt::IgnoreAction) {
    // Accepted drops do their work later, so a short wait gives wrongly queued work time to show
    // up before the list is compared.
    QTest::qWait(30);
    EXPECT_EQ(fileNames(), before);
  } else if (d.own && where.rfind("between:", 0) == 0) {
    // Moved before "imported", in their order.
    EXPECT_EQ(fileNames(), (std::vector<std::string>{before[0], before[2], before[3], before[1]}));
  } else if (where == "root:6") {
    ASSERT_TRUE(settle([&] { return !switched.empty(); }));
    // The command that brings up the target view arrives after the drop has returned. Files from
    // outside are also added to the list, two of them since the text file does not count.
    EXPECT_EQ(switched.front(), 1);
    EXPECT_EQ(fileNames().size(), before.size() + (d.own ? 0 : 2));
  } else if (where == "root:7") {
    ASSERT_TRUE(settle([&] { return !switched.empty(); }));
    EXPECT_EQ(switched.front(), 3);
  } else {
    // Files from outside, the text file left out, in drag order.
    ASSERT_TRUE(settle([&] { return fileNames().size() == before.size() + 2; }));
    std::vector<std::string> expected = before;
    // With four files listed, "between:imported" inserts at 1 and gives inplace, d1, d2, imported
    // and so on; the empty area and the audio files root append at 4.
    const size_t at = where == "between:imported" ? 1 : before.size();
    expected.insert(expected.begin() + long(at), {"d1", "d2"});
    EXPECT_EQ(fileNames(), expected);
  }
  // The callback refers to the local vector, so it must not outlive this test body.
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Each entry runs as a test of its own, named by the function at the end, so the names must be
// unique and free of spaces. Where files from outside and the list's own items differ, both are
// listed: on the empty area the first are appended and the second refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentsPaneDrops,
    ::testing::Values(Drop{"FilesOnTheEmptyAreaAppend", false, false, "empty", Qt::CopyAction},
                      Drop{"FilesBetweenTwoFilesInsertThere", false, false, "between:imported", Qt::CopyAction},
                      Drop{"FilesOntoTheAudioFilesRoot", false, false, "root:4", Qt::CopyAction},
                      Drop{"FilesOntoAFileAreRefused", false, false, "onto:inplace", Qt::IgnoreAction},
                      Drop{"FilesOntoTheInputsAreRefused", false, false, "root:1", Qt::IgnoreAction},
                      Drop{"FilesOntoTheEditorLoadThere", false, false, "root:6", Qt::CopyAction},
                      Drop{"ATextFileAloneIsRefused", false, true, "root:4", Qt::IgnoreAction},
                      Drop{"OwnItemsBetweenFilesMove", true, false, "between:imported", Qt::MoveAction},
                      Drop{"OwnItemsOntoAFileAreRefused", true, false, "onto:inplace", Qt::IgnoreAction},
                      Drop{"OwnItemsOntoTheInputsAreRefused", true, false, "root:1", Qt::IgnoreAction},
                      Drop{"OwnItemsOnTheEmptyAreaAreRefused", true, false, "empty", Qt::IgnoreAction},
                      Drop{"OwnItemsOntoTheBatchProcessorCopy", true, false, "root:7", Qt::CopyAction}),
    [](const ::testing::TestParamInfo<Drop>& i) { return std::string(i.param.name); });

TEST_F(DocumentsPane, ADragOutWritesSafelyNamedFilesInTheExportTypeOnlyWhenAsked) {
  auto files = list->audioFileItemsList();
  // Used as a path, this name would climb two folders up, and without its folder part it equals
  // the second item's name. Both files must still land in one folder under different names.
  files[0]->setName("../../escape");
  files[1]->setName("escape");
  XAudioDocsListDragMimeData data({files[0], files[1]});
  // Both formats are announced before the URLs are read, and it is the URLs that need real files
  // on disk.
  EXPECT_TRUE(data.hasFormat("text/uri-list"));
  EXPECT_TRUE(data.hasFormat(kAudioDocsListAudioFileItemPasteboardType));
  const QList<QUrl> urls = data.urls();
  ASSERT_EQ(urls.size(), 2);
  // The first file's folder serves as the reference; each exported file has to lie directly in it.
  const fs::path folder = fs::path(urls[0].toLocalFile().toStdString()).parent_path();
  EXPECT_NE(urls[0], urls[1]);  // one name, two files
  for (const QUrl& u : urls) {
    const fs::path p = u.toLocalFile().toStdString();
    EXPECT_EQ(p.parent_path(), folder);
    EXPECT_EQ(p.extension(), ".aif");
    std::string out;
    // An independent reader judges the file: sndfile-info, which must be installed, has to open it
    // and exit with 0.
    ASSERT_EQ(brevtest::RunCommand("sndfile-info '" + p.string() + "'", &out), 0);
    EXPECT_NE(out.find("AIFF"), std::string::npos) << out;
    // The run of spaces belongs to the column layout that sndfile-info prints, so the text has to
    // match it exactly.
    EXPECT_NE(out.find("Channels    : 2"), std::string::npos) << out;
  }
  // Asked again: the same files, not written twice.
  EXPECT_EQ(data.urls(), urls);
}

// Works on the main view's controls object with the fixture's list, so its changes are read from
// the list and from its own menus, not from the pane.
TEST_F(DocumentsPane, TheMainViewsControlsValidateAndForwardToTheList) {
  XAudioDocsListControllerGUI gui;
  gui.setOpenAudioFileSelectorID(kLoadAlsoIntoAudioEditorSelectorID);
  gui.setDocsListController(Ref<XAudioDocsListController>::retain(list));
  // Finds a menu entry by its object name, which is the command with its final colon, and gives
  // null when there is none.
  auto action = [&](const char* name) {
    for (QAction* a : gui.addDocButtonMenu()->actions())
      if (a->objectName() == QLatin1String(name)) return a;
    // The cast gives both return statements the same type; a bare nullptr would break the lambda's
    // return type deduction.
    return static_cast<QAction*>(nullptr);
  };
  // Nothing on the clipboard, no file in the editor.
  for (const char* name :
       {"audioFileFromClipboardIntoEditor:", "closeAllAudioFilesOnAudioEditor:", "saveAllAudioFilesOnAudioEditor:"}) {
    ASSERT_TRUE(action(name)) << name;
    EXPECT_FALSE(gui.validateMenuItem(action(name))) << name;
  }
  // Opening a file needs neither a clipboard nor an editor, so this entry stays enabled where the
  // three above are not.
  EXPECT_TRUE(gui.validateMenuItem(action("openAudioFile:")));

  const int64_t recorders = list->numOfItems(kXAudioDocsListAudioInputRecordersType);
  // The command takes a null sender and still adds exactly one recorder.
  gui.newInputRecorder(nullptr);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputRecordersType), recorders + 1);
  // Without a sample-dump receive dialog, the receive fails and lists nothing.
  const int64_t listed = list->numOfItems(kXAudioDocsListAudioFilesType);
  // A result other than zero is the error.
  EXPECT_NE(list->midiSDSReceive(), 0);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioFilesType), listed);

  // The loaded-files submenu follows the list: one entry per audio file.
  QMenu* menu = gui.loadedAudioFile()->menu();
  ASSERT_TRUE(menu);
  // The button and the controls object must hand out the same menu, or the count below could be
  // read from one that is not updated.
  ASSERT_EQ(gui.loadedAudioFileMenu(), menu);
  const qsizetype files = menu->actions().size();
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("more.wav")));
  ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(dir.file("more.wav")).get()));
  // Read again as the menu is about to show.
  Q_EMIT menu->aboutToShow();
  // Compared with the earlier count, so entries that are not files do not matter.
  EXPECT_EQ(menu->actions().size(), files + 1);
}

namespace {
// Reports success without opening anything, so the test starts no outside program and can read the
// URL that was asked for.
struct RecordingOpener : XURLOpener {
  std::vector<std::string> opened;
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};
}  // namespace

TEST(FileManagerWorkspace, WithoutAFileManagerOnTheBusTheFoldersOpen) {
  app();
  RecordingOpener opener;
  // The opener in place is kept and put back, since the installed one is shared by the whole
  // process.
  XURLOpener* before = XURLOpener::installed();
  XURLOpener::install(&opener);
  // A bus name that nobody owns, so the request to a file manager has to fail and the fallback
  // must run.
  XFileManagerWorkspace workspace("org.brevane.NoSuchFileManager");
  brevtest::TempDir dir;
  // "take.wav" is never created: what should open is the folder that contains it.
  workspace.activateFileViewerSelectingURLs({brevtest::fileURL(dir.file("take.wav"))});
  // The failure may be reported later, so the event loop runs for up to about a second, or until a
  // URL has arrived.
  for (int i = 0; i < 100 && opener.opened.empty(); ++i) QTest::qWait(10);
  // Put back before the assertions, because a failed one returns at once and would leave a pointer
  // to a dead local.
  XURLOpener::install(before);
  ASSERT_EQ(opener.opened.size(), 1u);
  // The expected text is built by QUrl as well, so the scheme and the escaping of special
  // characters match.
  EXPECT_EQ(opener.opened[0],
            QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString().toStdString());
}

TEST_F(DocumentsPane, TheRemoveButtonAsksFirstThenRemovesTheSelectedItemsOrSaysNothingIsSelected) {
  // Nothing selected: the error sheet, nothing removed.
  table->clearSelection();
  const auto before = fileNames();
  // This click returns at once, because the error is a sheet that does not block; it can be looked
  // up by name straight away. The question further down does block.
  QTest::mouseClick(pane->removeDocButton(), Qt::LeftButton);
  QMessageBox* sheet = pane->view()->window()->findChild<QMessageBox*>("removeDocButtonErrorSheet");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text(), "Sorry, there are not selected items to remove");
  sheet->close();
  EXPECT_EQ(fileNames(), before);

  // Two files and an input selected, "Remove" pressed: all three go.
  QItemSelection s;
  for (const QModelIndex& i : {fileIndex("inplace"), fileIndex("gone"),
                               table->model()->index(0, 0, rootIndex(kXAudioDocsListAudioInputsType))})
    s.select(i, i);
  table->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QString asked;
  QObject answering;  // its timers go with the test, not into a later test's panel
  // Set before the click, because the question runs a modal loop inside it: the timer fires within
  // that loop and presses the button from there.
  QTimer::singleShot(50, &answering, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "Remove") b->click();
    }
  });
  QTimer::singleShot(3000, &answering, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();  // never hang
  });
  // Returns only after the question has been answered, so the results can be checked without a
  // wait.
  QTest::mouseClick(pane->removeDocButton(), Qt::LeftButton);
  EXPECT_EQ(asked, "Do you really want to remove the selected item(s)?");
  // The list was inplace, imported, gone and the temporary file. Positions 0 and 2 were removed,
  // which leaves the former 1 and 3.
  EXPECT_EQ(fileNames(), (std::vector<std::string>{before[1], before[3]}));
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 0);
}

// ---- The row menus and the selection menu, opened with the right button ----

namespace {

// Answers every alert that comes up, as a person would, with the button of
// that text (the first button when none matches), and keeps what they said.
struct AlertAnswerer {
  // The messages in the order they appeared. Tests read them by position, counted from the last
  // clear.
  std::vector<std::string> texts;
  // Answers still to be given, one used up per alert. When the queue is empty, the box's default
  // button is pressed.
  std::deque<QString> buttons;
  QTimer timer;
  // Installing returns the presenter that was there before, and the destructor puts it back.
  XAlertPresenter* previous = XAlert::installPresenter();
  AlertAnswerer() {
    app();  // the timer needs the application
    // A modal box runs its own event loop, and this timer keeps firing in it. That is how an alert
    // is answered while the command that raised it is still waiting.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A box that is not on screen yet is left for the next tick, 20 ms later.
      if (!box || !box->isVisible()) return;
      texts.push_back(box->text().toStdString());
      const QString wanted = buttons.empty() ? QString() : buttons.front();
      if (!buttons.empty()) buttons.pop_front();
      QAbstractButton* press = box->buttons().isEmpty() ? nullptr : box->buttons().front();
      // The "&" marking a shortcut letter is taken out first, so "&Remove" matches the answer
      // "Remove".
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == wanted) press = b;
      // A box without buttons can only be dismissed; left open, it would keep its caller waiting.
      if (!press) return box->reject();
      // The first button of the box's own order is its default.
      if (wanted.isEmpty() && box->defaultButton()) press = box->defaultButton();
      QTest::mouseClick(press, Qt::LeftButton);
    });
    timer.start(20);
  }
  ~AlertAnswerer() { XAlertPresenter::Install(previous); }
};

}  // namespace

// Adds real selections, right-clicks and menu choices to the base fixture. The answerer is a
// member, so it works before SetUp starts and outlives TearDown, which covers alerts raised at
// either end.
struct DocumentsPaneMenus : DocumentsPane {
  AlertAnswerer alerts;

  void SetUp() override {
    DocumentsPane::SetUp();
    // The fixture's missing file is told while it is made.
    settle([&] { return !alerts.texts.empty(); });
    // Drops that first message, so the tests can count their own alerts from 0.
    alerts.texts.clear();
  }

  QModelIndex inputIndex() const { return table->model()->index(0, 0, rootIndex(kXAudioDocsListAudioInputsType)); }
  std::string tempName() const { return fs::path(tempFile).stem().string(); }
  // The person's selection: rows clicked with Ctrl held.
  void select(const std::vector<QModelIndex>& rows) {
    // A click with Ctrl held toggles a row, so the selection has to start empty. An empty list of
    // rows simply leaves nothing selected.
    table->clearSelection();
    for (const QModelIndex& i : rows) {
      table->scrollTo(i);
      QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        table->visualRect(i).center() - QPoint(40, 0));
    }
  }
  // A right-click on the row (an invalid index: below the rows); the menu
  // that opened, or null.
  QMenu* rightClick(const QModelIndex& i) {
    QPoint at(20, table->viewport()->height() - 5);
    if (i.isValid()) {
      table->scrollTo(i);
      at = table->visualRect(i).center() - QPoint(40, 0);
    }
    // The simulated press does not produce a context menu event by itself, so one is sent by hand
    // between press and release, at the same point.
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &menuEvent);
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, at);
    // Gives null when no popup is open or when the popup is not a menu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // Finds an entry by the command name kept as its object name, null when the menu lacks it.
  static QAction* entry(QMenu* menu, const char* action) {
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String(action)) return a;
    return nullptr;
  }
  // Chooses the entry with a click, as a person would.
  void choose(const QModelIndex& row, const char* action) {
    QMenu* menu = rightClick(row);
    ASSERT_TRUE(menu);
    QAction* a = entry(menu, action);
    ASSERT_TRUE(a) << action;
    // A click on a disabled entry would do nothing, and the test would then fail later for a less
    // obvious reason.
    ASSERT_TRUE(a->isEnabled()) << action;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    QApplication::processEvents();
  }
  // Bounded: the alerts are answered inside the commands' modal loops.
  bool spinUntilAsked(size_t n) {
    // Waits up to about three seconds. The number asked for is the total since the messages were
    // last cleared, not how many new ones are due.
    for (int i = 0; i < 300 && alerts.texts.size() < n; ++i) QTest::qWait(10);
    return alerts.texts.size() >= n;
  }
  // Lists the files open in the editor by their names in the list, in the players' order. Without
  // an editor the result is empty, and a player whose file is not listed is left out.
  std::vector<std::string> editorFiles() const {
    std::vector<std::string> names;
    if (Ref<XAudioFileEditor> editor = list->audioFileEditor())
      for (const auto& p : editor->audioFilePlayerList())
        if (auto* item = list->audioFileItemByURL(p->audioFileURL().get()).get()) names.push_back(item->name());
    return names;
  }
};

TEST_F(DocumentsPaneMenus, ARightClickOpensTheRowsMenuWithEveryEntryTaggedWithTheRowAndTheSelectionLeftAlone) {
  select({fileIndex("inplace"), fileIndex("imported")});
  struct Case {
    QModelIndex row;
    QMenu* menu;
    std::vector<std::string> actions;
  };
  // The order counts as well, as the whole list is compared with the menu's entries.
  const std::vector<std::string> fileActions = {"itemOpenEditor:",
                                                "itemAddToAudioCDLayout:",
                                                "itemAddToBatchProcessor:",
                                                "itemRename:",
                                                "itemExport:",
                                                "itemImportIntoProject:",
                                                "itemReloadSourceFile:",
                                                "itemSaveReplacingSourceFile:",
                                                "itemReplaceProjectFile:",
                                                "itemShowOnTheFinder:",
                                                "itemRemove:"};
  // The two selected files are inplace and imported, so the cases cover a file outside the
  // selection, one inside it, another kind of row, a root, and the space below the rows.
  const Case cases[] = {
      {fileIndex("gone"), pane->audioFileItemMenu(), fileActions},
      {fileIndex("imported"), pane->audioFileItemMenu(), fileActions},
      {inputIndex(), pane->audioInputItemMenu(), {"itemRename:", "itemRemove:"}},
      {rootIndex(kXAudioDocsListAudioFilesType), pane->selectionItemMenu(), {}},
      {QModelIndex(), pane->selectionItemMenu(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.isValid() ? c.row.data().toString().toStdString() : std::string("below the rows"));
    QMenu* menu = rightClick(c.row);
    // Menus are compared by address: each kind of row has one menu that is used again, not a new
    // one per click.
    ASSERT_EQ(menu, c.menu);
    if (!c.actions.empty()) {
      std::vector<std::string> actions;
      for (QAction* a : menu->actions()) {
        actions.push_back(a->objectName().toStdString());
        // The tag is the row counted over the whole outline, roots included, unlike the info
        // button's tag, which counts within one root.
        EXPECT_EQ(a->property("tag").toLongLong(), table->rowForIndex(c.row)) << actions.back();
      }
      EXPECT_EQ(actions, c.actions);
    }
    // Closed before the next case, as an open popup would take the next right-click.
    menu->close();
    EXPECT_EQ(list->selectedItemsByType(kXAudioDocsListAudioFilesType).size(), 2u) << "the selection stays";
  }
  EXPECT_EQ(pane->selectionItemMenu()->actions().size(), 11);
}

TEST_F(DocumentsPaneMenus, RowCommandsWidenToASelectedRowAndStopAtTheFirstFailure) {
  // The editor: three selected files, the second gone; the one after it is not tried.
  select({fileIndex("inplace"), fileIndex("gone"), fileIndex(tempName())});
  // The clicked row is part of the selection, so the command applies to all three files in list
  // order: inplace opens, gone fails, and the temporary file is not reached.
  choose(fileIndex("inplace"), "itemOpenEditor:");
  EXPECT_EQ(editorFiles(), (std::vector<std::string>{"inplace"}));
  EXPECT_EQ(alerts.texts, (std::vector<std::string>{"Sorry, this audio file does not exists anymore."}));
  // A row outside the selection: that file alone.
  select({fileIndex("inplace"), fileIndex("gone")});
  // "imported" is not selected, so it is opened alone and the selection is ignored. The editor
  // keeps inplace from the step before.
  choose(fileIndex("imported"), "itemOpenEditor:");
  EXPECT_EQ(editorFiles(), (std::vector<std::string>{"inplace", "imported"}));

  // The CD layout (its model's recording stand-in), the same rule.
  brevtest::RecordingLayout* layout = brevtest::installRecordingLayout(*list);
  select({fileIndex("inplace"), fileIndex("gone"), fileIndex(tempName())});
  // Clicked on the last selected row, yet the work still starts at the first one in the list:
  // inplace is placed, gone fails, and the clicked file is never placed.
  choose(fileIndex(tempName()), "itemAddToAudioCDLayout:");
  ASSERT_EQ(layout->placed.size(), 1u) << "the file after the missing one is not tried";
  EXPECT_EQ(fs::path(layout->placed[0].file).stem(), "inplace");

  // Import: the selected files that are not in the package yet, in order.
  select({fileIndex("imported"), fileIndex(tempName())});
  choose(fileIndex(tempName()), "itemImportIntoProject:");
  for (const auto& f : list->audioFileItemsList())
    EXPECT_EQ(f->importedIntoProject(), f->name() != "gone") << f->name();
}

TEST_F(DocumentsPaneMenus, RemoveAsksOnARowOutsideTheSelectionAndTakesTheSelectionOnASelectedRow) {
  // A second input, so that one can be selected while the other is right-clicked.
  ASSERT_TRUE(list->addDocItem(kXAudioDocsListAudioInputsType));
  table->expandAll();
  const QModelIndex inputs = rootIndex(kXAudioDocsListAudioInputsType);
  // Selects the second input and a file; the menu is then opened on the first input, which is
  // outside the selection.
  select({table->model()->index(1, 0, inputs), fileIndex("inplace")});
  alerts.buttons = {"Cancel"};
  choose(table->model()->index(0, 0, inputs), "itemRemove:");
  ASSERT_TRUE(spinUntilAsked(1));
  EXPECT_EQ(alerts.texts[0], "Do you really want to remove this item?");
  // "Cancel" leaves both inputs in place.
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 2);
  alerts.buttons = {"Remove"};
  choose(table->model()->index(0, 0, inputs), "itemRemove:");
  ASSERT_TRUE(spinUntilAsked(2));
  // One of two is left: the clicked input went, and the selected one was not drawn in.
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 1);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioFilesType), 4);

  // On a selected row: every selected input, after the list's own question;
  // the selected audio file stays.
  table->expandAll();
  select({table->model()->index(0, 0, rootIndex(kXAudioDocsListAudioInputsType)), fileIndex("inplace")});
  // No answer is queued here, so the question is accepted with its default button.
  choose(table->model()->index(0, 0, rootIndex(kXAudioDocsListAudioInputsType)), "itemRemove:");
  ASSERT_TRUE(spinUntilAsked(3));
  // A different wording shows that the question comes by another way than the one for a single
  // row.
  EXPECT_NE(alerts.texts[2], "Do you really want to remove this item?");
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 0);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioFilesType), 4);
}

TEST_F(DocumentsPaneMenus, EveryEntryIsEnabledByItsRowAndTheSelectionAsTheMenuOpens) {
  struct Case {
    const char* row;  // a file's name, "input", or "root" for the selection menu
    std::vector<const char*> selection;
    const char* action;
    bool enabled;
  };
  // For a file or input row the selection is empty, so the row alone decides; for "root" the
  // selection decides. Renaming needs one item whose file exists, and replacing the project file
  // needs exactly one file: inplace alone enables it, inplace with imported does not. Showing on
  // the file manager stays enabled for two files and complains when chosen, as the next test
  // checks.
  const Case cases[] = {
      {"inplace", {}, "itemImportIntoProject:", true},
      {"imported", {}, "itemImportIntoProject:", false},
      {"gone", {}, "itemImportIntoProject:", false},
      {"inplace", {}, "itemExport:", true},
      {"gone", {}, "itemOpenEditor:", false},
      {"gone", {}, "itemAddToAudioCDLayout:", false},
      {"imported", {}, "itemReloadSourceFile:", true},
      {"gone", {}, "itemReloadSourceFile:", false},
      {"inplace", {}, "itemSaveReplacingSourceFile:", false},  // nothing edited
      {"inplace", {}, "itemShowOnTheFinder:", true},
      {"inplace", {}, "itemRename:", true},
      {"gone", {}, "itemRename:", false},
      {"input", {}, "itemRename:", true},
      {"input", {}, "itemRemove:", true},
      {"root", {}, "selItemRemove:", false},
      {"root", {"input"}, "selItemRemove:", true},
      {"root", {"input"}, "selItemRename:", true},
      {"root", {"input", "inplace"}, "selItemRename:", false},
      {"root", {"gone"}, "selItemRename:", false},
      {"root", {}, "selItemExport:", false},
      {"root", {"inplace", "imported"}, "selItemExport:", true},
      {"root", {"inplace", "gone"}, "selItemOpenEditor:", false},
      {"root", {"inplace", "imported"}, "selItemShowOnTheFinder:", true},
      {"root", {"inplace", "imported"}, "selItemReplaceProjectFile:", false},
      {"root", {"inplace"}, "selItemReplaceProjectFile:", true},
      {"root", {"input"}, "selItemImportIntoProject:", false},
  };
  // Looks the index up at the moment of use, so none is kept from one case to the next.
  auto index = [&](const std::string& name) {
    if (name == "input") return inputIndex();
    if (name == "root") return rootIndex(kXAudioDocsListAudioFilesType);
    return fileIndex(name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.action);
    std::vector<QModelIndex> rows;
    for (const char* n : c.selection) rows.push_back(index(n));
    // The selection has to be in place before the right-click, because the entries are enabled or
    // disabled as the menu opens.
    select(rows);
    QMenu* menu = rightClick(index(c.row));
    ASSERT_TRUE(menu);
    QAction* a = entry(menu, c.action);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->isEnabled(), c.enabled);
    menu->close();
  }
}

TEST_F(DocumentsPaneMenus, SelectionCommandsTellWhenTheSelectionDoesNotFit) {
  // A command checks its selection itself and does not rely on the menu having disabled the entry,
  // so both ways of reaching it are covered.
  struct Case {
    const char* action;
    std::vector<const char*> selection;
    const char* text;
    bool fromTheMenu;  // else sent directly: the menu keeps the entry disabled
  };
  const Case cases[] = {
      {"selItemRename:", {}, "Sorry, there are not selected items to rename", false},
      {"selItemRename:", {"input", "inplace"}, "Sorry, only one item can be renamed at a time", false},
      {"selItemReloadSourceFile:", {"input"}, "Sorry, there are not selected items to reload", false},
      {"selItemReloadSourceFile:",
       {"inplace", "imported"},
       "Sorry, it is possible to apply this function to only one item at a time",
       true},
      {"selItemShowOnTheFinder:", {}, "Error: first select an audio file item on the table", false},
      {"selItemShowOnTheFinder:",
       {"inplace", "imported"},
       "Sorry, it is possible to apply this function to only one item at a time",
       true},
      {"selItemReplaceProjectFile:", {"input"}, "Error: first select an audio file item on the table", false},
      {"selItemReplaceProjectFile:",
       {"inplace", "imported"},
       "Sorry, it is possible to apply this function to only one item at a time",
       false},
      {"selItemRemove:", {}, "Sorry, there are not selected items to remove", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::vector<QModelIndex> rows;
    for (const std::string n : c.selection) rows.push_back(n == "input" ? inputIndex() : fileIndex(n));
    select(rows);
    // Each case waits for one message more than there were before, so an old message cannot pass
    // for a new one.
    const size_t before = alerts.texts.size();
    if (c.fromTheMenu) {
      choose(rootIndex(kXAudioDocsListAudioFilesType), c.action);
    } else {
      QAction sender;
      // True means that the command name is known, even when the command itself ends in an error
      // message.
      ASSERT_TRUE(pane->perform(c.action, &sender));
    }
    // The remove button's error is a sheet on the pane's window, not modal to the application.
    if (QMessageBox* sheet = pane->view()->window()->findChild<QMessageBox*>("removeDocButtonErrorSheet");
        sheet && sheet->isVisible()) {
      // Added to the other messages by hand, so one check serves both kinds of error.
      alerts.texts.push_back(sheet->text().toStdString());
      sheet->close();
    }
    ASSERT_TRUE(spinUntilAsked(before + 1));
    EXPECT_EQ(alerts.texts.back(), c.text);
  }
  // An unknown name is reported by false, with no sender needed.
  EXPECT_FALSE(pane->perform("noSuchCommand:", nullptr));
  EXPECT_EQ(workspace.shown.size(), 0u) << "no file was shown";
}

TEST_F(DocumentsPaneMenus, TheSelectionsRemoveEntryTakesTheRemoveButtonsRoad) {
  select({inputIndex(), fileIndex("gone")});
  alerts.buttons = {"Remove"};
  // The invalid index puts the right-click below the rows, which opens the selection menu.
  choose(QModelIndex(), "selItemRemove:");
  ASSERT_TRUE(spinUntilAsked(1));
  // The same question as for the remove button, and a single answer removes both kinds of item.
  EXPECT_EQ(alerts.texts[0], "Do you really want to remove the selected item(s)?");
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 0);
  EXPECT_FALSE(fileIndex("gone").isValid());
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioFilesType), 3);
}

TEST_F(DocumentsPaneMenus, TheRootsRemoveAndSaveButtonsActOnTheSelectionOfTheirType) {
  // Remove on the inputs' root: the selected input, after the list's question.
  ASSERT_TRUE(list->addDocItem(kXAudioDocsListAudioInputsType));
  table->expandAll();
  // A file is selected along with the input to show that a root's button leaves the other types
  // alone.
  select({inputIndex(), fileIndex("inplace")});
  alerts.buttons = {"Cancel"};
  click(rootIndex(kXAudioDocsListAudioInputsType), XAudioDocsListCellDelegate::kRemoveButton);
  ASSERT_TRUE(spinUntilAsked(1));
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 2);
  alerts.buttons = {"OK"};
  // Selected anew for the second attempt, which accepts the question where the first one cancelled
  // it.
  select({inputIndex(), fileIndex("inplace")});
  click(rootIndex(kXAudioDocsListAudioInputsType), XAudioDocsListCellDelegate::kRemoveButton);
  ASSERT_TRUE(spinUntilAsked(2));
  // The unselected input and the selected file both remain, so the button acts on selected items
  // of its own root.
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), 1);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioFilesType), 4);

  // Save on the audio files' root: nothing selected is told; two selected
  // files are exported into the folder the export panel answers.
  table->clearSelection();
  click(rootIndex(kXAudioDocsListAudioFilesType), XAudioDocsListCellDelegate::kSaveButton);
  ASSERT_TRUE(spinUntilAsked(3));
  EXPECT_EQ(alerts.texts[2], "Sorry, there are not selected items");
  brevtest::ScriptedExportPanels panels;
  // The folder has to exist before the scripted panel gives it as the answer.
  fs::create_directories(dir.file("out"));
  panels.folder = CfURL::fromFilePath(dir.file("out"), true);
  select({fileIndex("inplace"), fileIndex("imported")});
  click(rootIndex(kXAudioDocsListAudioFilesType), XAudioDocsListCellDelegate::kSaveButton);
  // Two files, but one panel: the folder is asked for once for the whole export.
  EXPECT_EQ(panels.asked, 1);
  std::vector<std::string> written;
  for (const auto& f : fs::directory_iterator(dir.file("out"))) {
    written.push_back(f.path().stem().string());
    std::string out;
    EXPECT_EQ(brevtest::RunCommand("sndfile-info '" + f.path().string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("Channels    : 2"), std::string::npos) << out;
  }
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"imported", "inplace"}));
}

// A project closing (the quit) with a file row current: the outline is
// reset while that row still lives, so it never holds a freed item.
TEST_F(DocumentsPane, DisposingTheListResetsTheOutlineWhileItsCurrentRowLives) {
  const QModelIndex current = fileIndex("imported");
  ASSERT_TRUE(current.isValid());
  // Makes the view hold on to this row, which is the case that matters when the items are
  // released.
  table->setCurrentIndex(current);
  // Watches the item without keeping it alive, so lock() gives null once the last owner has let
  // go.
  WeakRef<CfObject> item(static_cast<CfObject*>(current.internalPointer()));
  int resets = 0;
  bool aliveAtEveryReset = true;
  // modelAboutToBeReset comes before the rows are dropped, the last moment at which a view may
  // still use them. The connection is kept so that it can be cut before the locals it refers to
  // go.
  const QMetaObject::Connection watch =
      QObject::connect(table->model(), &QAbstractItemModel::modelAboutToBeReset, table, [&] {
        ++resets;
        // Once false it stays false, so one reset that came too late is enough to fail the test.
        aliveAtEveryReset = aliveAtEveryReset && bool(item.lock());
      });
  list->dispose();
  // Runs work that was put off during the disposal before the result is judged.
  QApplication::processEvents();
  QObject::disconnect(watch);
  // One reset is required and more are allowed, so the test does not fix how many steps the
  // disposal takes.
  EXPECT_GE(resets, 1);
  EXPECT_TRUE(aliveAtEveryReset);
  EXPECT_FALSE(item.lock()) << "the list let go of its rows";
  EXPECT_EQ(table->model()->rowCount(), 0);
}
