// The audio editor's main view in a top-level window on the offscreen
// platform, over a real documents list and its editor model, with the
// driver on the null device: the burst file (1 s of 1000 Hz at 3 s in 10 s)
// zoomed with the buttons, a dragged selection, Play on the transport bar
// with the cursor following; three files with the information pane, the
// strip and the transport bar hidden and shown again; the overview against
// ffmpeg and its lens through the window; the tab menu's open commands; the
// project state of the whole view; the start-up installation.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <cmath>
#include <thread>

#include "EditorPanesSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "editing/XLoopWindowTool.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "midi/XMIDIClockGenerator.h"
#include "effects/XAudioSendsManager.h"
#include "midi/XSDSSamplerWindow.h"
#include "midi/gui/XMIDIClockGeneratorGUI.h"
#include "midi/gui/XMIDISDSTxDLG.h"
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XTabControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioEditorUpperViewController.h"
#include "ui/editor/XAudioEditorViewController.h"
#include "ui/editor/XAudioEditorWindows.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorInfoViewController.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/XStereoVMetersGUI.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformZoomController.h"

using namespace panestest;

namespace {

constexpr double kBurstFrames = 480000;

// Turns the main loop until `done` holds, at most `ms` milliseconds.
template <class F>
bool spinUntil(F done, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class EditorView : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    // No JACK server of the machine is seen: the driver plays on the null device.
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
    driver->doOpenDriver();
    XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
    project = makeRef<XAudioProjectDocument>();
    // Files loaded through the documents list are copied here.
    std::filesystem::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    XAudioProjectDocument::setCurrentAudioProject(project);
    list = makeRef<XAudioDocsListController>();
    editor = list->audioFileEditor();
    ASSERT_TRUE(editor);
  }
  void TearDown() override {
    if (driver) driver->doStop();
    view = {};
    if (list) list->closeAudioFileEditor();
    editor = {};
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    XMIDIClockGenerator::deallocSharedXMIDIClockGenerator();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  // The editor view in a window of its own, bound to the list.
  void openWindow(int w = 1400, int h = 800) {
    view = makeRef<XAudioEditorViewController>();
    QWidget* v = view->view();
    v->resize(w, h);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    view->setDocsListController(list);
    QApplication::processEvents();
  }
  std::string soxFile(const std::string& name, const std::string& synth) {
    const std::string path = dir.file(name);
    EXPECT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 '" + path + "' synth " + synth), 0);
    return path;
  }
  Ref<XAudioFilePlayer> open(const std::string& path, bool select = true) {
    Ref<XAudioFilePlayer> p = editor->loadAudioFileByURL(CfURL::fromFilePath(path), select);
    QApplication::processEvents();
    return p;
  }

  XAudioEditorUpperViewController& upper() const { return *view->upperViewController(); }
  XAudioFileEditorMainViewManager& tabs() const { return *upper().audioFileEditorMainViewManager(); }
  XAudioFileEditorMainViewController& shown() const { return *tabs().currentAudioFileEditorMainViewController(); }
  XAudioTransportUserGUI& bar() const { return *view->transportBar()->filePlayerGUI(); }
  XAudioFIleEditorWaveformView& pane() const { return *shown().bottomViewController(); }
  // What the bar, the information pane and the strip are bound to.
  void expectShownEverywhere(const Ref<XAudioFilePlayer>& p, const char* when) {
    EXPECT_EQ(bar().audioGenerator().get(), static_cast<XAudioGenerator*>(p.get())) << when;
    EXPECT_EQ(upper().audioFileEditorInfoViewController()->audioFilePlayer(), p) << when;
    EXPECT_EQ(upper().audioEditorStripViewController()->audioGenerator().get(), static_cast<XAudioGenerator*>(p.get()))
        << when;
    XAudioMixerStripFxViewController* inserts = upper().audioEditorStripViewController()->insertTableViewController();
    ASSERT_TRUE(inserts) << when;
    EXPECT_EQ(inserts->audioSendManager(), p ? p->audioSendsManager() : Ref<XAudioSendsManager>()) << when;
    EXPECT_EQ(inserts->numberOfRows(), p ? int64_t(p->audioSendsManager()->numOfInsertEffects()) : 8) << when;
  }
  // The pane's width, once the split's animation has ended.
  int paneWidth(int i) const {
    spinUntil([&] { return !upper().splitView()->isAnimating(); }, 3000);
    QApplication::processEvents();
    return upper().splitView()->isSubviewCollapsed(i) ? 0 : upper().splitView()->paneLength(i);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFileEditor> editor;
  Ref<XAudioEditorViewController> view;
};

}  // namespace

TEST_F(EditorView, TheBurstFileZoomedSelectedAndPlayedFromTheTransportBar) {
  const std::string burst = soxFile("f.wav", "1 sine 1000 vol 0.5 pad 3 6");
  openWindow();
  expectShownEverywhere(editor->currentAudioFilePlayer(), "empty editor");
  Ref<XAudioFilePlayer> p = open(burst);
  ASSERT_TRUE(p && p->hasAudioFile());
  ASSERT_EQ(p->numOfFrames(), 480000u);
  expectShownEverywhere(p, "opened");
  EXPECT_EQ(shown().audioFilePlayer(), p);
  EXPECT_EQ(upper().audioEditorStripViewController()->stripLabel()->text(), QStringLiteral("AudioEditor"));
  // The bar's tempo controls show the application's clock.
  XMIDIClockGeneratorGUI* clock = view->transportBar()->midiClockGeneratorGUI();
  ASSERT_TRUE(clock && clock->midiClockGenerator());
  EXPECT_EQ(clock->clockBPMStepper()->value(), 120);

  // The zoom buttons of the shown file's header.
  const int32_t whole = pane().numOfFramesPerPixelID();
  for (int i = 0; i < 4; ++i) QTest::mouseClick(shown().zoomController()->hZoomInButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_LT(pane().numOfFramesPerPixelID(), whole);
  expectLensOnPane(shown(), kBurstFrames, "zoomed in");

  // A selection dragged across the waveform spans the frames under the dragged pixels.
  QWidget* wave = pane().waveformView()->view();
  const double origin = pane().scrollView()->originX();
  const double f = framesPerPixel(pane());
  QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(120, 60));
  for (int x : {200, 300, 420, 500}) QTest::mouseMove(wave, QPoint(x, 60));
  QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(500, 60));
  ASSERT_TRUE(p->isThereAudioSelection());
  Ref<XAudioSelection> sel = p->audioSelection();
  XWaveformViewController* w = pane().waveformView();
  EXPECT_NEAR(double(sel->start()), w->xCoordToFrames(origin + 120), f + 1);
  EXPECT_NEAR(double(sel->end()), w->xCoordToFrames(origin + 500), f + 1);

  // Play on the bar: the engine runs on the null device, the position advances and the cursor follows.
  Ref<XAudioDevice> out = driver->outputAudioDevice();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->deviceUID(), "BrevaneNullAudioDevice");
  ASSERT_EQ(driver->doStart(), 0);
  p->setCycleON(false);
  const uint64_t start = p->currentPosition();
  QTest::mouseClick(bar().outlets().playForwardButton, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return p->isPlaying(); }, 2000)) << "Play did not start the player";
  ASSERT_TRUE(spinUntil([&] { return p->currentPosition() > start + 24000; }, 8000))
      << "the position stayed at " << p->currentPosition();
  // The cursor is moved on each tick of the time poller (0.1 s apart at most): it
  // stands near the position and moves on.
  XAudioMarkerViewController* cursor = w->playbackMarkerViewController();
  ASSERT_TRUE(cursor);
  double lastCursorFrame = -1;
  // Read right after a tick moved the cursor; a loaded machine may deliver a
  // tick late, so the cursor may trail by up to two ticks' frames.
  const double firstCursor = w->xCoordToFrames(cursor->frameX());
  spinUntil([&] { return w->xCoordToFrames(cursor->frameX()) > firstCursor + f; }, 1000);
  for (int i = 0; i < 5; ++i) {
    const double cursorFrame = w->xCoordToFrames(cursor->frameX());
    const double position = double(p->currentPosition());
    EXPECT_NEAR(cursorFrame, position, 2 * 4800 + 2 * f) << "tick " << i;
    EXPECT_GT(cursorFrame, lastCursorFrame) << "tick " << i;
    lastCursorFrame = cursorFrame;
    spinUntil([&] { return w->xCoordToFrames(cursor->frameX()) > cursorFrame + f; }, 1000);
  }
  view->view()->grab().save(QStringLiteral("editor_view_playing.png"));
  QTest::mouseClick(bar().outlets().stopButton, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return !p->isPlaying(); }, 2000));
  const uint64_t stoppedAt = p->currentPosition();
  EXPECT_GT(stoppedAt, start);
  driver->doStop();
}

TEST_F(EditorView, ThreeFilesWithThePanesAndTheBarHiddenAndShownAgain) {
  openWindow();
  std::vector<Ref<XAudioFilePlayer>> players;
  for (int i = 0; i < 3; ++i)
    players.push_back(open(soxFile("take" + std::to_string(i) + ".wav", std::to_string(2 + 2 * i) + " sine 440")));
  ASSERT_EQ(tabs().numOfAudioFileEditors(), 3u);
  expectShownEverywhere(players[2], "last opened");

  // A file loaded without selection reaches the bar and the upper view; the editor's file stays.
  Ref<XAudioFilePlayer> fourth = open(soxFile("take3.wav", "1 sine 880"), false);
  EXPECT_EQ(editor->currentAudioFilePlayer(), players[2]);
  expectShownEverywhere(fourth, "added unselected");

  // A tab click goes through the model and everything follows.
  QTest::mouseClick(tabs().tabControl()->tabItemWithIndex(0)->itemButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(editor->currentAudioFilePlayerIndex(), 0);
  expectShownEverywhere(players[0], "tab 0");

  // A new editor shows the strip and hides the information pane; the Info button toggles it.
  const int stripWidth = paneWidth(0);
  EXPECT_GT(stripWidth, 0);
  EXPECT_EQ(paneWidth(2), 0);
  EXPECT_TRUE(upper().audioFileInfoViewHidden());
  const int tabsWidth = paneWidth(1);
  QTest::mouseClick(shown().infoButton(), Qt::LeftButton);
  EXPECT_FALSE(upper().audioFileInfoViewHidden());
  const int infoWidth = paneWidth(2);
  EXPECT_GE(infoWidth, XAudioEditorUpperViewController::kInfoMinThickness);
  EXPECT_LE(infoWidth, XAudioEditorUpperViewController::kInfoMaxThickness);
  EXPECT_LT(paneWidth(1), tabsWidth);
  EXPECT_EQ(paneWidth(0), stripWidth) << "the strip keeps its width";
  view->view()->grab().save(QStringLiteral("editor_view_info_shown.png"));
  QTest::mouseClick(shown().infoButton(), Qt::LeftButton);
  EXPECT_TRUE(upper().audioFileInfoViewHidden());
  EXPECT_EQ(paneWidth(2), 0);
  EXPECT_EQ(paneWidth(1), tabsWidth);
  // "Show" on a shown pane and "hide" on a hidden one change nothing.
  NotificationCenter::defaultCenter().post(kXAudioEditorHideFileInfoViewNotification);
  EXPECT_TRUE(upper().audioFileInfoViewHidden());
  NotificationCenter::defaultCenter().post(kXAudioEditorShowFileInfoViewNotification);
  NotificationCenter::defaultCenter().post(kXAudioEditorShowFileInfoViewNotification);
  EXPECT_FALSE(upper().audioFileInfoViewHidden());
  EXPECT_GE(paneWidth(2), XAudioEditorUpperViewController::kInfoMinThickness);

  // The strip goes away and comes back at its width.
  view->toggleStripBtn(nullptr);
  EXPECT_TRUE(upper().editorStripViewHidden());
  EXPECT_EQ(paneWidth(0), 0);
  view->toggleStripBtn(nullptr);
  EXPECT_FALSE(upper().editorStripViewHidden());
  EXPECT_EQ(paneWidth(0), stripWidth);

  // The transport bar slides away and back to one point more than its height.
  XSplitView* split = view->transportBarSplitView();
  EXPECT_FALSE(view->transportBarViewHidden());
  view->setTransportBarViewHidden(true);
  ASSERT_TRUE(spinUntil([&] { return !split->isAnimating(); }, 3000));
  EXPECT_TRUE(view->transportBarViewHidden());
  view->setTransportBarViewHidden(false);
  ASSERT_TRUE(spinUntil([&] { return !split->isAnimating(); }, 3000));
  EXPECT_FALSE(view->transportBarViewHidden());
  EXPECT_EQ(split->positionOfDividerAtIndex(0), split->height() - 61);

  // Removing a file's item from the documents list closes it in the editor.
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(players[1]->audioFileURL().get());
  ASSERT_TRUE(item);
  ASSERT_TRUE(list->removeItem(4, item));
  QApplication::processEvents();
  EXPECT_FALSE(editor->isUsingURL(players[1]->audioFileURL().get()));
  EXPECT_EQ(tabs().numOfAudioFileEditors(), 3u);

  // Closing everything leaves the placeholder on the bar and in the upper view.
  editor->removeAllAudioFilePlayers();
  QApplication::processEvents();
  EXPECT_EQ(tabs().numOfAudioFileEditors(), 0u);
  Ref<XAudioFilePlayer> placeholder = editor->currentAudioFilePlayer();
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->hasAudioFile());
  expectShownEverywhere(placeholder, "all closed");
  EXPECT_EQ(view->minMainViewWidth(), 970.0);
}

TEST_F(EditorView, TheOverviewAgainstFfmpegAndTheLensThroughTheWindow) {
  const std::string burst = soxFile("f.wav", "1 sine 1000 vol 0.5 pad 3 6");
  openWindow(1600, 760);
  open(burst);
  // A width at which a column is a whole number of overview values (32 frames each), as ffmpeg's columns are.
  XWaveformContainerView* overview = shown().upperViewController()->waveformView()->view();
  view->view()->resize(view->view()->width() + 1000 - overview->width(), view->view()->height());
  QApplication::processEvents();
  ASSERT_EQ(overview->width(), 1000);
  ASSERT_GT(overview->height(), 40);
  int compared = 0;
  EXPECT_EQ(overviewColumnsOffFfmpeg(overview, burst, dir.file("ref.png"), &compared), 0);
  EXPECT_GT(compared, overview->width());

  expectLensOnPane(shown(), kBurstFrames, "loaded");
  for (int i = 0; i < 5; ++i) QTest::mouseClick(shown().zoomController()->hZoomInButton, Qt::LeftButton);
  expectLensOnPane(shown(), kBurstFrames, "zoomed");
  pane().scrollView()->setOriginX(pane().scrollView()->originX() + 211);
  expectLensOnPane(shown(), kBurstFrames, "scrolled");
  view->view()->resize(1000, 700);
  QApplication::processEvents();
  expectLensOnPane(shown(), kBurstFrames, "window narrowed");
  view->view()->resize(1500, 800);
  QApplication::processEvents();
  expectLensOnPane(shown(), kBurstFrames, "window widened");

  // A drag across the overview: the pane shows the dragged range.
  XWaveformZoomController* lens = shown().upperViewController()->waveformZoomController();
  const double perLensPixel = kBurstFrames / lens->width();
  const int y = lens->height() / 2;
  QTest::mousePress(lens, Qt::LeftButton, {}, QPoint(150, y));
  for (int x : {200, 260, 330}) QTest::mouseMove(lens, QPoint(x, y));
  QTest::mouseRelease(lens, Qt::LeftButton, {}, QPoint(330, y));
  QApplication::processEvents();
  expectShows(shown(), 150 * perLensPixel, 330 * perLensPixel, 2 * perLensPixel, "overview drag");
  expectLensOnPane(shown(), kBurstFrames, "overview drag");
  view->view()->grab().save(QStringLiteral("editor_view_overview.png"));
}

TEST_F(EditorView, TheTabMenuOpensFilesThroughTheDocumentsList) {
  XAudioEditorWindows::install();
  XAudioDocsListFileOpenPanel::install();
  openWindow();
  const std::string a = soxFile("a.wav", "1 sine 300"), b = soxFile("b.wav", "1 sine 600");
  auto action = [](QMenu* menu, const QString& title) -> QAction* {
    for (QAction* x : menu->actions())
      if (x->text() == title) return x;
    return nullptr;
  };
  QMenu* menu = tabs().tabControlMenu(tabs().tabControl(), {});
  QStringList titles;
  for (QAction* x : menu->actions()) titles << (x->isSeparator() ? QStringLiteral("---") : x->text());
  EXPECT_EQ(titles, (QStringList{"Open Audio File...", "Project Audio Files", "---", "Close All", "---", "Empty"}));
  QAction* files = action(menu, QStringLiteral("Project Audio Files"));
  ASSERT_TRUE(files && files->menu());
  ASSERT_EQ(files->menu()->actions().size(), 1);
  EXPECT_EQ(files->menu()->actions()[0]->text(), QStringLiteral("None"));
  EXPECT_FALSE(files->menu()->actions()[0]->isEnabled());

  // "Open Audio File..." runs the documents list's panel; the chosen file opens in the editor.
  action(menu, QStringLiteral("Open Audio File..."))->trigger();
  QFileDialog* panel = XAudioDocsListFileOpenPanel::sharedPanel().dialog();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose one or more audio files"));
  EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
  panel->setDirectory(QString::fromStdString(dir.path().string()));
  panel->selectFile(QStringLiteral("a.wav"));
  static_cast<QDialog*>(panel)->accept();
  QApplication::processEvents();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 1u);
  EXPECT_TRUE(editor->currentAudioFilePlayer()->hasAudioFile());
  // A cancelled panel opens nothing.
  tabs().openAudioFile(nullptr);
  ASSERT_TRUE(XAudioDocsListFileOpenPanel::sharedPanel().dialog());
  XAudioDocsListFileOpenPanel::sharedPanel().dialog()->reject();
  QApplication::processEvents();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 1u);

  // "Project Audio Files" lists the project's files in order; choosing one loads it into the editor.
  list->addAudioFile(CfURL::fromFilePath(b).get());
  menu = tabs().tabControlMenu(tabs().tabControl(), {});
  files = action(menu, QStringLiteral("Project Audio Files"));
  ASSERT_TRUE(files && files->menu());
  ASSERT_EQ(files->menu()->actions().size(), 2);
  EXPECT_EQ(files->menu()->actions()[1]->property("tag").toInt(), 1);
  files->menu()->actions()[1]->trigger();
  QApplication::processEvents();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 2u);
  EXPECT_EQ(tabs().numOfAudioFileEditors(), 2u);
}

TEST_F(EditorView, TheHeadersDocumentsControlLoadsTheProjectsFilesIntoTheEditor) {
  XAudioEditorWindows::install();
  XAudioDocsListFileOpenPanel::install();
  openWindow();
  ASSERT_TRUE(list->loadAudioFileIntoAudioEditorByURL(CfURL::fromFilePath(soxFile("a.wav", "1 sine 300")).get()));
  QApplication::processEvents();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 1u);
  list->addAudioFile(CfURL::fromFilePath(soxFile("b.wav", "1 sine 600")).get());
  auto* docs = dynamic_cast<XAudioDocsListControllerGUI*>(shown().audioDocsListControllerGUI());
  ASSERT_TRUE(docs && docs->addDocButton());
  EXPECT_EQ(docs->openAudioFileSelectorID(), kLoadAlsoIntoAudioEditorSelectorID);
  EXPECT_EQ(docs->docsListController(), list);

  // The add button pops up its menu; "Close All" is enabled while the editor holds a file.
  QTest::mouseClick(docs->addDocButton(), Qt::LeftButton);
  QApplication::processEvents();
  QMenu* menu = docs->addDocButtonMenu();
  ASSERT_TRUE(menu->isVisible());
  QAction* closeAll = nullptr;
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("closeAllAudioFilesOnAudioEditor:")) closeAll = a;
  ASSERT_TRUE(closeAll);
  EXPECT_TRUE(closeAll->isEnabled());
  menu->hide();

  // The loaded-files submenu loads the chosen project file into the editor.
  // Its entries are read from the list as it is about to show.
  QMenu* files = docs->loadedAudioFile()->menu();
  ASSERT_TRUE(files);
  Q_EMIT files->aboutToShow();
  ASSERT_EQ(files->actions().size(), 2);
  EXPECT_EQ(files->actions()[1]->text(), QStringLiteral("b"));
  files->actions()[1]->trigger();
  QApplication::processEvents();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 2u);
  EXPECT_EQ(tabs().numOfAudioFileEditors(), 2u);
  // A file added to the project shows in the submenu at once.
  list->addAudioFile(CfURL::fromFilePath(soxFile("c.wav", "1 sine 900")).get());
  ASSERT_EQ(docs->loadedAudioFileMenu(), files);
  EXPECT_EQ(files->actions().size(), 3);

  // Its open command runs the list's panel for the editor; Close All empties the editor.
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("openAudioFileIntoEditor:")) a->trigger();
  QFileDialog* panel = XAudioDocsListFileOpenPanel::sharedPanel().dialog();
  ASSERT_TRUE(panel);
  panel->reject();
  QApplication::processEvents();
  // The control goes with the view it sits in, while its own action runs.
  QPointer<XAudioDocsListControllerGUI> guard(docs);
  closeAll->trigger();
  QApplication::processEvents();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 0u);
  EXPECT_FALSE(guard) << "the per-file view and its header went with the files";
  QWidget host;
  XAudioDocsListControllerGUI fresh;
  fresh.buildControls(&host);
  fresh.setDocsListController(list);
  QAction* again = nullptr;
  for (QAction* a : fresh.addDocButtonMenu()->actions())
    if (a->objectName() == QStringLiteral("closeAllAudioFilesOnAudioEditor:")) again = a;
  ASSERT_TRUE(again);
  EXPECT_FALSE(fresh.validateMenuItem(again)) << "nothing left to close";
}

TEST_F(EditorView, TheProjectStateOfTheWholeViewComesBack) {
  openWindow();
  Ref<XAudioFilePlayer> a = open(soxFile("a.wav", "6 sine 440"));
  Ref<XAudioFilePlayer> b = open(soxFile("b.wav", "3 sine 880"));
  tabs().audioFileEditorMainViewControllerWIndex(0)->doHZoomFromFrame(0, 48000);
  tabs().audioFileEditorMainViewControllerWIndex(1)->doHZoomIn(nullptr);
  const int32_t za = tabs().audioFileEditorMainViewControllerWIndex(0)->bottomViewController()->numOfFramesPerPixelID();
  const int32_t zb = tabs().audioFileEditorMainViewControllerWIndex(1)->bottomViewController()->numOfFramesPerPixelID();
  ASSERT_NE(za, zb);
  upper().setAudioFileInfoViewHidden(false);
  upper().audioFileEditorInfoViewController()->switchMainView(2);

  Ref<CfDictionary> saved = CfDictionary::make(true);
  ASSERT_TRUE(view->prepareProjectRestore(*saved, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(saved->objectForKey("XAudioEditorViewController"));
  ASSERT_TRUE(mine);
  ASSERT_TRUE(dynamic_cast<CfBoolean*>(mine->objectForKey("transportBarViewHidden")));
  auto* up = dynamic_cast<CfDictionary*>(mine->objectForKey("XAudioEditorUpperViewController"));
  ASSERT_TRUE(up);
  auto* infoHidden = dynamic_cast<CfBoolean*>(up->objectForKey("audioFileInfoViewHidden"));
  ASSERT_TRUE(infoHidden);
  EXPECT_FALSE(infoHidden->value());
  auto* tab = dynamic_cast<CfNumber*>(up->objectForKey("audioEditorCurrentTabID"));
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->int64Value(), 2);
  ASSERT_TRUE(up->objectForKey("XAudioFileEditorMainViewManager"));

  // A second view of the same project, fresh from loading, takes the state back.
  auto again = makeRef<XAudioEditorViewController>();
  again->view()->resize(1400, 800);
  again->view()->show();
  again->setDocsListController(list);
  QApplication::processEvents();
  XAudioFileEditorMainViewManager& tabs2 = *again->upperViewController()->audioFileEditorMainViewManager();
  ASSERT_EQ(tabs2.numOfAudioFileEditors(), 2u);
  EXPECT_EQ(again->upperViewController()->audioFileEditorInfoViewController()->currentTabID(), 0);
  ASSERT_TRUE(again->projectRestore(*saved, nullptr));
  EXPECT_EQ(tabs2.audioFileEditorMainViewControllerWIndex(0)->bottomViewController()->numOfFramesPerPixelID(), za);
  EXPECT_EQ(tabs2.audioFileEditorMainViewControllerWIndex(1)->bottomViewController()->numOfFramesPerPixelID(), zb);
  EXPECT_EQ(again->upperViewController()->audioFileEditorInfoViewController()->currentTabID(), 2);
  EXPECT_EQ(again->upperViewController()->defaultRightFrameWidth(), 300.0f);
  EXPECT_EQ(again->upperViewController()->defaultLeftFrameWidth(), 120.0f);

  // A damaged step of the first file leaves its zoom as it was.
  auto* manager = dynamic_cast<CfDictionary*>(up->objectForKey("XAudioFileEditorMainViewManager"));
  ASSERT_TRUE(manager);
  auto* files = dynamic_cast<CfArray*>(manager->objectForKey("audioFileEditorListData"));
  ASSERT_TRUE(files && files->count() == 2);
  auto* first = dynamic_cast<CfDictionary*>(files->objectAt(0));
  auto* perFile = dynamic_cast<CfDictionary*>(first->objectForKey("XAudioFileEditorMainViewController"));
  auto* wave = dynamic_cast<CfDictionary*>(perFile->objectForKey("XAudioFIleEditorWaveformView"));
  ASSERT_TRUE(wave);
  wave->setObject("numOfFramesPerPixelID", CfNumber::fromInt64(-2147483648LL, CfNumberType::SInt32));
  tabs2.audioFileEditorMainViewControllerWIndex(0)->doHZoomIn(nullptr);
  const int32_t before =
      tabs2.audioFileEditorMainViewControllerWIndex(0)->bottomViewController()->numOfFramesPerPixelID();
  ASSERT_TRUE(again->projectRestore(*saved, nullptr));
  EXPECT_EQ(tabs2.audioFileEditorMainViewControllerWIndex(0)->bottomViewController()->numOfFramesPerPixelID(), before);

  // Without its entry: NO with 'iErr'; a saved state without the tab opens tab 0.
  Ref<XError> error;
  Ref<CfDictionary> empty = CfDictionary::make(true);
  EXPECT_FALSE(again->projectRestore(*empty, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 1766158962);
  up->removeObjectForKey("audioEditorCurrentTabID");
  up->setObject("editorStripViewHidden", CfBoolean::from(true));
  up->setObject("audioFileInfoViewHidden", CfBoolean::from(true));
  ASSERT_TRUE(again->projectRestore(*saved, nullptr));
  EXPECT_EQ(again->upperViewController()->audioFileEditorInfoViewController()->currentTabID(), 0);
  EXPECT_EQ(again->upperViewController()->defaultLeftFrameWidth(), 0.0f);
  EXPECT_EQ(again->upperViewController()->defaultRightFrameWidth(), 0.0f);
  again = {};
}

TEST_F(EditorView, StartUpInstallsTheEditorsWindowsOnce) {
  XAudioEditorWindows::install();
  XAudioEditorWindows::install();
  XAudioDocsListFileOpenPanel::install();
  Ref<XLoopWindowTool> tool = XLoopWindowTool::makeTool("XAudioLoopWindowTool");
  EXPECT_TRUE(tool);
  ASSERT_TRUE(XSDSSamplerWindow::factory());
  std::unique_ptr<XSDSSamplerWindow> tx = XSDSSamplerWindow::factory()(XSDSSamplerWindow::Kind::Transmit);
  EXPECT_TRUE(dynamic_cast<XMIDISDSTxDLG*>(tx.get()));
  // The list's open panel is the file dialog; one file only when an item's file is replaced.
  list->openAudioFile(CfRef(), kReplaceProjectAudioFileSelectorID);
  QFileDialog* panel = XAudioDocsListFileOpenPanel::sharedPanel().dialog();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose the audio file to load"));
  EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
  panel->reject();
  QApplication::processEvents();
}

TEST_F(EditorView, TheWaveformMenuCarriesTheInstalledEffectsAsTheProcessingMenuDoes) {
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  struct Scanned {
    ~Scanned() {
      XAUPluginsManager::deallocDefaultAUPluginsManager();
      XAUPluginsManager::setComponentSource(nullptr);
    }
  } scanned;
  XAUPluginsManager* plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(plugins->buildPluginList(), 0);
  openWindow();
  open(soxFile("a.wav", "1 sine 440"));
  QAction* processing = shown().processingButtonEditAUPlugin();
  QAction* context = shown().waveformViewMenuEditAUPlugin();
  ASSERT_TRUE(processing && context);
  ASSERT_TRUE(processing->menu() && context->menu());
  EXPECT_NE(processing->menu(), context->menu()) << "two menus, one per item";
  auto titles = [](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) {
      out << a->text();
      if (a->menu())
        for (QAction* b : a->menu()->actions()) out << ("  " + b->text());
    }
    return out;
  };
  EXPECT_EQ(titles(context->menu()), titles(processing->menu()));
  EXPECT_EQ(context->isEnabled(), plugins->numOfEffectsManufacturers() != 0);
  if (plugins->numOfEffectsManufacturers() == 0) GTEST_SKIP() << "no LV2 effects installed";
  EXPECT_EQ(context->menu()->actions().size(), int(plugins->numOfEffectsManufacturers()));
  view = {};
}
