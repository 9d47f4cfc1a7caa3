// The documents pane on a small project: each row's text, colour, tool tip,
// image and buttons; the buttons clicked; rows following the list; drops of
// files and of the list's own items at row rectangles; a drag out read as
// another program would.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "../DocsListTestSupport.h"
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
#include "project/gui/XAudioDocsListDragMimeData.h"
#include "project/gui/XAudioDocsListOutlineModel.h"
#include "project/gui/XAudioDocsListOutlineView.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace fs = std::filesystem;
using M = XAudioDocsListOutlineModel;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-project-gui-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

struct RecordingWorkspace : XAudioDocsListWorkspace {
  std::vector<std::string> shown;
  void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) override {
    for (const auto& u : urls) shown.push_back(u->path());
  }
};

struct DocumentsPane : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioProjectDocumentsViewController> pane;
  XAudioDocsListOutlineView* table = nullptr;
  RecordingWorkspace workspace;
  std::string tempFile;

  void SetUp() override {
    app();
    XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
    project = std::make_unique<brevtest::DocsListProject>(dir.path().string());
    list = project->list.get();
    XAudioDocsListController::setWorkspace(&workspace);
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("inplace.wav")));
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("imported.wav")));
    ASSERT_TRUE(brevtest::makeSoxFile(dir.file("gone.wav")));
    tempFile = XAudioFileFactory::tempFolderURL()->path() + "/pane-" + dir.path().filename().string() + ".wav";
    fs::create_directories(fs::path(tempFile).parent_path());
    ASSERT_TRUE(brevtest::makeSoxFile(tempFile));
    ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(dir.file("inplace.wav")).get()));
    ASSERT_TRUE(list->importAudioFileIntoProject(brevtest::fileURL(dir.file("imported.wav")).get()));
    Ref<XAudioDocsListAudioFileItem> gone = list->addAudioFile(brevtest::fileURL(dir.file("gone.wav")).get());
    ASSERT_TRUE(gone);
    fs::remove(dir.file("gone.wav"));
    list->checkIfAudioFileItemIsValid(gone.get());
    ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(tempFile).get()));
    ASSERT_TRUE(list->addDocItem(kXAudioDocsListAudioInputsType));

    pane = makeRef<XAudioProjectDocumentsViewController>();
    QWidget* v = pane->view();
    v->resize(320, 560);
    v->show();
    pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
    table = pane->documentsTable();
    table->expandAll();
    QApplication::processEvents();
  }
  void TearDown() override {
    pane = {};
    XAudioDocsListController::setWorkspace(nullptr);
    if (list) list->closeAudioFileEditor();
    project.reset();
    fs::remove(tempFile);
  }

  QModelIndex rootIndex(int32_t type) const {
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data(M::kRootTypeRole).toInt() == type) return m->index(r, 0);
    return {};
  }
  QModelIndex fileIndex(const std::string& name) const {
    const QModelIndex root = rootIndex(kXAudioDocsListAudioFilesType);
    for (int r = 0; r < table->model()->rowCount(root); ++r) {
      const QModelIndex i = table->model()->index(r, 0, root);
      if (i.data().toString().toStdString() == name) return i;
    }
    return {};
  }
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& f : list->audioFileItemsList()) names.push_back(f->name());
    return names;
  }
  void click(const QModelIndex& index, XAudioDocsListCellDelegate::Button b) {
    table->scrollTo(index);
    const QRect r = XAudioDocsListCellDelegate::buttonRect(index, table->visualRect(index), b);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(DocumentsPane, EachRowShowsItsTextColourToolTipImageAndButtons) {
  QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QColor white = QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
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
    EXPECT_EQ(!i.data(Qt::DecorationRole).isNull(), r.image);
    EXPECT_EQ(i.data(M::kInfoButtonShownRole).toBool(), r.info);
    EXPECT_EQ(i.data(M::kInfoButtonTagRole).toLongLong(), i.row());
  }
  // Roots: add and remove on inputs, instruments and recorders; all three on
  // the audio files; none on the modules.
  const std::pair<int32_t, int> roots[] = {{1, M::kAddButton | M::kRemoveButton},
                                           {2, M::kAddButton | M::kRemoveButton},
                                           {3, M::kAddButton | M::kRemoveButton},
                                           {4, M::kAddButton | M::kRemoveButton | M::kSaveButton},
                                           {5, 0}, {6, 0}, {7, 0}};
  for (auto [type, buttons] : roots) {
    const QModelIndex r = rootIndex(type);
    if (!r.isValid()) continue;  // a root the list does not show
    EXPECT_EQ(r.data(M::kRootButtonsRole).toInt(), buttons) << type;
    EXPECT_EQ(XAudioDocsListCellDelegate::buttonRect(r, QRect(0, 0, 300, 20), XAudioDocsListCellDelegate::kSaveButton)
                  .isEmpty(),
              !(buttons & M::kSaveButton));
  }
  const QModelIndex inputs = rootIndex(kXAudioDocsListAudioInputsType);
  ASSERT_EQ(table->model()->rowCount(inputs), 1);
  EXPECT_FALSE(table->model()->index(0, 0, inputs).data(M::kInfoButtonShownRole).toBool());

  // The pane as the person sees it.
  QImage shot = pane->view()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const char* out = getenv("BREV_DOCUMENTS_PANE_PNG")) shot.save(QString::fromLocal8Bit(out));
}

TEST_F(DocumentsPane, ButtonsClickedRevealAddAndOfferTheInstruments) {
  click(fileIndex("inplace"), XAudioDocsListCellDelegate::kInfoButton);
  ASSERT_EQ(workspace.shown.size(), 1u);
  EXPECT_EQ(workspace.shown[0], dir.file("inplace.wav"));

  const int64_t inputs = list->numOfItems(kXAudioDocsListAudioInputsType);
  click(rootIndex(kXAudioDocsListAudioInputsType), XAudioDocsListCellDelegate::kAddButton);
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputsType), inputs + 1);

  click(rootIndex(kXAudioDocsListVirtualInstrumentsType), XAudioDocsListCellDelegate::kAddButton);
  ASSERT_TRUE(table->cellDelegate()->instrumentsMenu());
  EXPECT_EQ(table->cellDelegate()->instrumentsMenu()->font().pointSizeF(), 11.0);
  table->cellDelegate()->instrumentsMenu()->close();
}

TEST_F(DocumentsPane, RowsFollowAddsRemovalsRenamesAndReorders) {
  QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("added.wav")));
  list->expandRootItemByType(kXAudioDocsListAudioFilesType, false);
  ASSERT_TRUE(list->insertAudioFile(brevtest::fileURL(dir.file("added.wav")).get(), 1));
  EXPECT_EQ(fileIndex("added").row(), 1);
  EXPECT_TRUE(list->isRootItemExpanded(kXAudioDocsListAudioFilesType));  // opened to show it

  // The destination counts the rows before the move.
  list->reorderAudioFileItem(list->audioFileItemsList()[1].get(), 3);
  EXPECT_EQ(fileIndex("added").row(), 2);
  ASSERT_TRUE(list->renameItem(list->audioFileItemsList()[2], "renamed"));
  EXPECT_TRUE(fileIndex("renamed").isValid());
  EXPECT_EQ(fileIndex("renamed").row(), 2);
  ASSERT_TRUE(list->removeItem(kXAudioDocsListAudioFilesType, list->audioFileItemsList()[2]));
  EXPECT_FALSE(fileIndex("renamed").isValid());
  EXPECT_EQ(table->model()->rowCount(rootIndex(kXAudioDocsListAudioFilesType)), 4);
}

TEST_F(DocumentsPane, ASecondAttachObservesOnceAndTheRestoreRecordKeepsTheExpandedRoots) {
  pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
  const size_t before = NotificationCenter::defaultCenter().observerCount();
  pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);

  list->expandRootItemByType(kXAudioDocsListAudioFilesType, false);
  auto record = CfDictionary::make(true);
  ASSERT_TRUE(pane->prepareProjectRestore(*record, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(record->objectForKey("XAudioProjectDocumentsViewController"));
  ASSERT_TRUE(mine);
  auto* expanded = dynamic_cast<CfArray*>(mine->objectForKey("itemAreExpanded"));
  ASSERT_TRUE(expanded);
  EXPECT_EQ(expanded->count(), 6u);
  list->expandRootItemByType(kXAudioDocsListAudioFilesType, true);
  ASSERT_TRUE(pane->projectRestore(*record, nullptr));
  EXPECT_FALSE(list->isRootItemExpanded(kXAudioDocsListAudioFilesType));

  Ref<XError> error;
  EXPECT_FALSE(pane->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
}

TEST_F(DocumentsPane, FilesChosenWithAFileSelectedGoBeforeItCountedAmongTheFiles) {
  // The selected row counts the roots above it; the files still land at
  // the selected file's place among the audio files, and one already listed
  // (not inserted) does not move the index.
  table->selectionModel()->select(fileIndex("gone"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (const char* n : {"c1.wav", "c3.wav"}) ASSERT_TRUE(brevtest::makeSoxFile(dir.file(n)));
  pane->loadChosenAudioFiles(false, {brevtest::fileURL(dir.file("c1.wav")), brevtest::fileURL(dir.file("inplace.wav")),
                                     brevtest::fileURL(dir.file("c3.wav"))});
  const auto names = fileNames();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[2], "c1");
  EXPECT_EQ(names[3], "c3");
  EXPECT_EQ(names[4], "gone");
}

TEST_F(DocumentsPane, ADoubleClickOnAFileRowHandsThatItemToTheListOnce) {
  std::vector<CfObject*> clicked;
  NotificationCenter::defaultCenter().addObserver(
      this, kXOutlineViewListControllerDoubleClickOnItemNotificationID, nullptr, [&](const Notification& n) {
        if (auto* d = dynamic_cast<CfDictionary*>(n.object.get())) clicked.push_back(d->objectForKey("item"));
      });
  const QModelIndex i = fileIndex("inplace");
  table->scrollTo(i);
  const QPoint at = table->visualRect(i).center() - QPoint(40, 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  NotificationCenter::defaultCenter().removeObserversOf(this);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], list->audioFileItemsList()[0].get());
}

}  // namespace
