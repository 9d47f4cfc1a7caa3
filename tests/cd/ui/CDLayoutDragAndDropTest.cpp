// Drag and drop on the region table as a person does it, through drag
// events on the table's viewport: a row moved to each gap, a copy with
// Ctrl, sox-made files and a documents-list item dropped at a gap (the new
// regions, the selected row, a render holding their audio), a text file and
// a failing file skipped, a row dragged out carrying its file.
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QMimeData>

#include <filesystem>

#include "../../project/DocsListTestSupport.h"
#include "../../project/ProjectTestSupport.h"
#include "CDLayoutGUITestSupport.h"
#include <QPushButton>
#include <QRadioButton>

#include "audiofile/XAudioFileFactory.h"
#include "cd/ui/XAudioCDImportCustomSheet.h"
#include "cd/ui/XAudioCDLayoutWaveformView.h"
#include "cd/ui/XAudioCDWaveformView.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "ui/controls/XCancelOnCloseDialog.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/SoxReadBack.h"

namespace fs = std::filesystem;

namespace {

class CDLayoutDragAndDrop : public ::testing::Test {
protected:
  void SetUp() override {
    cduitest::app();
    brevtest::useDataHome(dir.file("share"));
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    project = brevtest::makeSavedProject(dir.file("Disc.brevproject"), {"One", "Two", "Three"}, dir.path(), 1.0);
    ASSERT_TRUE(project);
    list = project->docsListController();
    layout = list->audioCDLayout();
    ASSERT_TRUE(layout);
    for (const char* name : {"One", "Two", "Three"}) {
      Ref<XAudioDocsListAudioFileItem> item = itemNamed(name);
      ASSERT_TRUE(item) << name;
      bool stop = false;
      ASSERT_EQ(0, list->loadItemIntoAudioCDLayout(item, &stop, -1));
    }
    ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
    window = std::make_unique<QWidget>();
    window->resize(1000, 500);
    panel = makeRef<XAudioCDLayoutTablesView>(window.get());
    gui = panel->gui();
    panel->setAudioCDLayout(layout);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    XAudioCDLayoutGUI::setDragRunner({});
    panel->setAudioCDLayout({});
    gui = {};
    panel = {};
    window.reset();
    list = {};
    layout = {};
    if (project) project->close();
    project = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XAudioDocsListAudioFileItem> itemNamed(const std::string& name) {
    for (const Ref<XAudioDocsListAudioFileItem>& i : list->audioFileItems())
      if (i->currentURL() && fs::path(i->currentURL()->path()).stem() == name) return i;
    return {};
  }
  XTableView* table() { return gui->cdOutlets().audioRegionsListTableView; }
  // The point of the gap before row r (r = rows: below the last row).
  QPoint gap(int r) {
    const int rows = table()->model()->rowCount();
    if (r >= rows) {
      const QRect last = table()->visualRect(table()->model()->index(rows - 1, 2));
      return QPoint(last.center().x(), last.bottom() + 8);
    }
    const QRect rect = table()->visualRect(table()->model()->index(r, 2));
    return QPoint(rect.center().x(), rect.top() + 1);
  }
  // Enter, move and drop at the point as a drag does; whether it was taken.
  bool drop(QMimeData* data, QPoint at, Qt::KeyboardModifiers mods = {}) {
    QWidget* v = table()->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(v, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(v, &move);
    if (!move.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), move.dropAction(), data, Qt::LeftButton, mods);
    QApplication::sendEvent(v, &dropped);
    QApplication::processEvents();
    return dropped.isAccepted();
  }
  // A press on the row and a move past the drag distance start its drag;
  // the runner takes it to the gap.
  void dragRow(int row, int toGap, Qt::KeyboardModifiers mods = {}) {
    const QPoint target = gap(toGap);
    XAudioCDLayoutGUI::setDragRunner([this, target, mods](QWidget*, QMimeData* data) { drop(data, target, mods); });
    const QPoint from = table()->visualRect(table()->model()->index(row, 2)).center();
    // Apart from the last drag's press, so that this one is no double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent m(QEvent::MouseMove, QPointF(from + QPoint(0, 30)), table()->viewport()->mapToGlobal(QPointF(from)),
                  Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(table()->viewport(), &m);
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, from);
    QApplication::processEvents();
  }
  std::vector<std::string> titles() {
    std::vector<std::string> t;
    for (int64_t i = 0; i < layout->numOfAudioCDRegions(); ++i) t.push_back(layout->audioCDRegionAtIndex(i)->title());
    return t;
  }
  int selectedRow() {
    const QModelIndexList rows = table()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioCDLayout> layout;
  std::unique_ptr<QWidget> window;
  Ref<XAudioCDLayoutTablesView> panel;
  Ref<XAudioCDLayoutGUI> gui;
  brevtest::AlertScript alerts;
};

TEST_F(CDLayoutDragAndDrop, ARowDroppedAtEachGapMovesThereAndCtrlCopies) {
  const std::vector<std::string> start = titles();
  struct Case {
    int row, gap;
    std::vector<int> order;  // the start's indexes after the move
  };
  const Case cases[] = {{0, 2, {1, 0, 2}}, {2, 0, {2, 0, 1}}, {1, 1, {0, 1, 2}}, {1, 2, {0, 1, 2}}, {0, 3, {1, 2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " to gap " + std::to_string(c.gap));
    const std::vector<std::string> before = titles();
    dragRow(c.row, c.gap);
    std::vector<std::string> want;
    for (int i : c.order) want.push_back(before[size_t(i)]);
    EXPECT_EQ(titles(), want);
    EXPECT_EQ(gui->itemBeingDraggedID(), -1) << "the drag record is cleared";
  }
  const size_t n = titles().size();
  const std::string copied = titles()[0];
  dragRow(0, 2, Qt::ControlModifier);
  ASSERT_EQ(titles().size(), n + 1);
  EXPECT_EQ(layout->audioCDRegionAtIndex(2)->title().rfind(copied, 0), 0u) << layout->audioCDRegionAtIndex(2)->title();
  EXPECT_EQ(titles()[0], copied) << "the dragged region stays";
  EXPECT_EQ(selectedRow(), 2);
  // A drop onto a row is refused.
  XAudioCDLayoutGUI::setDragRunner([this](QWidget*, QMimeData* data) {
    const QRect r = table()->visualRect(table()->model()->index(1, 2));
    EXPECT_FALSE(drop(data, r.center()));
  });
  const auto before = titles();
  gui->beginRowDrag(0);
  EXPECT_EQ(titles(), before);
}

TEST_F(CDLayoutDragAndDrop, DroppedFilesAndItemsAreInsertedAtTheGapAndFailuresSkipped) {
  std::vector<std::string> paths;
  for (const char* name : {"a", "b", "c"}) {
    paths.push_back(dir.file(std::string(name) + ".wav"));
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + paths.back() + "' synth 0.5 sine 1000"));
  }
  // A file named as audio that no decoder opens.
  const std::string wrongRate = dir.file("broken.wav");
  std::ofstream(wrongRate, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "not audio";

  // A text file alone counts no valid item: refused.
  QMimeData textOnly;
  textOnly.setUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
  EXPECT_EQ(gui->numberOfValidItems(&textOnly), 0);
  EXPECT_FALSE(drop(&textOnly, gap(1)));

  // Four files, the second broken, and a text file among them: the text
  // file is not read; the broken one fails and is skipped without taking
  // an index, the others go in in order; the alert names the broken one.
  QMimeData files;
  files.setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(paths[0])), QUrl::fromLocalFile(QString::fromStdString(wrongRate)),
       QUrl::fromLocalFile(QString::fromStdString(text)), QUrl::fromLocalFile(QString::fromStdString(paths[1])),
       QUrl::fromLocalFile(QString::fromStdString(paths[2]))});
  EXPECT_EQ(gui->numberOfValidItems(&files), 4) << "the text file is not counted";
  table()->selectionModel()->clearSelection();
  alerts.alerts.clear();
  ASSERT_TRUE(drop(&files, gap(1)));
  QApplication::processEvents();  // the insert runs after the drop
  ASSERT_EQ(layout->numOfAudioCDRegions(), 6);
  auto titleAt = [&](int64_t i) { return layout->audioCDRegionAtIndex(i)->title(); };
  // Titled after the files, without their extension.
  EXPECT_EQ(titleAt(1), "a");
  EXPECT_EQ(titleAt(2), "b");
  EXPECT_EQ(titleAt(3), "c");
  EXPECT_EQ(selectedRow(), 3) << "the last inserted row is selected";
  EXPECT_EQ(table()->model()->rowCount(), 6);
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, "This file was not inserted into the AudioCD Layout:");
  EXPECT_NE(alerts.alerts.back().informative.find("broken.wav"), std::string::npos) << alerts.alerts.back().informative;
  EXPECT_EQ(alerts.alerts.back().informative.find("a.wav"), std::string::npos) << alerts.alerts.back().informative;

  // A documents-list item dragged onto the gap before row 0.
  Ref<XAudioDocsListAudioFileItem> item = itemNamed("Two");
  ASSERT_TRUE(item);
  Ref<CfArray> dragged = CfArray::make(true);
  dragged->appendObject(item);
  list->setCurrentlyDraggedObjects(dragged);
  QMimeData fromList;
  fromList.setData(kAudioDocsListAudioFileItemPasteboardType, "1");
  EXPECT_EQ(gui->numberOfValidItems(&fromList), 1);
  ASSERT_TRUE(drop(&fromList, gap(0)));
  list->setCurrentlyDraggedObjects({});
  ASSERT_EQ(layout->numOfAudioCDRegions(), 7);
  EXPECT_EQ(selectedRow(), 0);

  // The render holds the dropped audio where the new regions lie.
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, 2, 44100, -32, &asbd);
  Ref<XExtAFPhysicalFile> out = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
  Ref<XError> error;
  ASSERT_TRUE(layout->exportAsAudioFile(out.get(), nullptr, nullptr, 0, false, &error));
  const std::string made = out->sourceFileURL()->path();
  out->closeAndDispose();
  out = {};
  const std::vector<float> mix = brevtest::soxFloats(made);
  const Ref<XAudioCDAudioRegion> b = layout->audioCDRegionAtIndex(3);
  const uint64_t from = b->offset() - layout->firstCDTrackPauseFrameLength();
  double energy = 0;
  for (uint64_t f = from; f < from + 1000 && 2 * f + 1 < mix.size(); ++f) energy += double(mix[2 * f]) * mix[2 * f];
  EXPECT_GT(energy, 1.0) << "the dropped file sounds at its region";
}

// Three files dropped on the gap before the third region, with the pause
// the settings give: they land in the order dropped, each on its own track
// with the default pause, the last one selected.
TEST_F(CDLayoutDragAndDrop, FilesDroppedBetweenRegionsKeepTheirOrderAndTheDefaultPause) {
  QMimeData files;
  QList<QUrl> urls;
  for (const char* name : {"x", "y", "z"}) {
    const std::string path = dir.file(std::string(name) + ".wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + path + "' synth 0.5 sine 700"));
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  files.setUrls(urls);
  alerts.alerts.clear();
  ASSERT_TRUE(drop(&files, gap(2)));
  QApplication::processEvents();  // the insert runs after the drop
  EXPECT_EQ(titles(), (std::vector<std::string>{"One", "Two", "x", "y", "z", "Three"}));
  EXPECT_EQ(selectedRow(), 4) << "the last inserted row is selected";
  window->grab().save(QString::fromLatin1(BREV_TEST_OUTPUT_DIR) + "/cd-layout-drop-between.png");
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message;
  const uint64_t pause = layout->defaultCDTrackPauseFrameLength();
  EXPECT_EQ(pause, 88200u) << "two seconds, as the program registers it";
  for (int64_t i = 2; i <= 5; ++i) {
    const Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(i);
    const Ref<XAudioCDTrack> t = layout->cdTrackAtFrame(r->offset());
    ASSERT_TRUE(t) << i;
    EXPECT_EQ(t->cdTrackStart(), r->offset()) << "a track of its own at region " << i;
    EXPECT_EQ(t->cdTrackPause(), pause) << "region " << i;
    EXPECT_EQ(r->offset() - layout->audioCDRegionAtIndex(i - 1)->endFrameValue(), pause) << "region " << i;
  }
}

// Files dragged from outside onto the layout's waveform pane, as the window
// system delivers them: a URI list of a sox-made file adds a region holding
// it and the pane shows it; a list of a text file is refused.
TEST_F(CDLayoutDragAndDrop, AFileDroppedOnTheWaveformPaneAddsARegion) {
  const std::string tone = dir.file("dropped.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + tone + "' synth 0.5 sine 440"));
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "not audio";
  Ref<XAudioCDLayoutWaveformView> pane = makeRef<XAudioCDLayoutWaveformView>();
  std::unique_ptr<QWidget> paneWidget(pane->view());
  paneWidget->resize(900, 260);
  paneWidget->show();
  QApplication::processEvents();
  pane->setAudioTransportUser(layout);
  QApplication::processEvents();
  XAudioCDWaveformViewController* wf = pane->audioCDWaveformViewController();
  QWidget* back = wf->backgroundView();
  ASSERT_EQ(wf->numOfAudioRegionViews(), 3);
  auto dropOnPane = [&](const std::string& path) {
    QMimeData data;
    data.setData("text/uri-list", QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n");
    const QPoint at(back->width() - 20, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(back, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(back, &dropped);
    QApplication::processEvents();
    return enter.isAccepted() && dropped.isAccepted();
  };
  EXPECT_FALSE(dropOnPane(text));
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3);

  ASSERT_TRUE(dropOnPane(tone));
  ASSERT_EQ(layout->numOfAudioCDRegions(), 4);
  const Ref<XAudioCDAudioRegion> added = layout->audioCDRegionAtIndex(3);
  EXPECT_NE(added->title().find("dropped"), std::string::npos) << added->title();
  EXPECT_EQ(added->length(), 22050u);
  EXPECT_EQ(wf->numOfAudioRegionViews(), 4);
  pane->setAudioTransportUser({});
}

TEST_F(CDLayoutDragAndDrop, NothingIsInsertedWithoutALayoutAndARowCarriesItsFileOut) {
  Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(1);
  const std::string source = r->fileURL()->path();
  std::string carried;
  XAudioCDLayoutGUI::setDragRunner([&](QWidget*, QMimeData* data) {
    ASSERT_TRUE(data->hasUrls());
    carried = data->urls().front().toLocalFile().toStdString();
    // The file manager copies what the drag carries into its folder.
    fs::create_directories(dir.file("Desktop"));
    fs::copy_file(carried, dir.file("Desktop") + "/" + fs::path(carried).filename().string());
  });
  gui->beginRowDrag(1);
  EXPECT_EQ(carried, source);
  EXPECT_TRUE(fs::exists(dir.file("Desktop") + "/" + fs::path(source).filename().string()));
  EXPECT_TRUE(fs::exists(source)) << "the project's file stays in place";

  const std::string path = dir.file("late.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + path + "' synth 0.2 sine 500"));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const int64_t n = layout->numOfAudioCDRegions();
  gui->setAudioGenerator({});
  EXPECT_FALSE(drop(&files, QPoint(10, 10)));
  EXPECT_TRUE(gui->acceptDrop(&files, false, {}, 0));
  gui->performInsertWithDragInfo(&files, 0);
  QApplication::processEvents();
  EXPECT_EQ(layout->numOfAudioCDRegions(), n);
}

}  // namespace

namespace {

TEST_F(CDLayoutDragAndDrop, TheDocumentsPanesAddToLayoutCommandAsksTheImportChoice) {
  XAudioCDImportCustomSheet::registerSheet();
  XAudioCDImportCustomDLG::setDoNotShowAgain(false);
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kInsert);
  list->addAudioRegionToAudioCDLayoutFromFile(nullptr);
  QApplication::processEvents();
  XCancelOnCloseDialog* sheet = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "XAudioCDImportCustomDLG" && w->isVisible()) sheet = static_cast<XCancelOnCloseDialog*>(w);
  ASSERT_TRUE(sheet) << "the import choice is shown";
  auto* append = sheet->findChild<QRadioButton*>("append");
  ASSERT_TRUE(append);
  EXPECT_TRUE(append->isChecked());
  const int64_t before = layout->numOfAudioCDRegions();
  QTest::mouseClick(sheet->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(layout->numOfAudioCDRegions(), before);
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kAppend);
  XAudioCDImportCustomDLG::setFactory({});
}

}  // namespace
