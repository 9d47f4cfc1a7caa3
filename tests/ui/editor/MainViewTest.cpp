// The per-file editor view in a top-level window on the burst file (1 s of
// 1000 Hz at 3 s in 10 s), driven with the mouse: the zoom buttons, a
// selection dragged across the waveform, the lens kept on what the waveform
// pane shows through zooms, scrolls and a resize, gestures on the lens, the
// header's menus and the zoom step and overview height in the project.
#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QFontMetricsF>
#include <QStyle>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QScrollBar>
#include <cmath>

#include "EditorPanesSupport.h"
#include "support/MenuCommandWalk.h"
#include "support/TextContrast.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSplitView.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioDocsListPane.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformZoomController.h"

using namespace panestest;

namespace {

class EditorMainView : public PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    burst = dir.file("f.wav");
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 '" + burst + "' synth 1 sine 1000 vol 0.5 pad 3 6"), 0);
  }
  Ref<XAudioFileEditorMainViewController> makeView(const Ref<XAudioFilePlayer>& p, int w = 900, int h = 500) {
    auto c = makeRef<XAudioFileEditorMainViewController>();
    QWidget* v = c->view();
    v->resize(w, h);
    v->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
    c->setAudioFilePlayer(p);
    QApplication::processEvents();
    return c;
  }
  static XAudioFIleEditorWaveformView& pane(XAudioFileEditorMainViewController& c) { return *c.bottomViewController(); }
  static double framesPerPixel(XAudioFileEditorMainViewController& c) { return panestest::framesPerPixel(pane(c)); }
  static void expectLensOnPane(XAudioFileEditorMainViewController& c, const char* when) {
    panestest::expectLensOnPane(c, 480000.0, when);
  }
  static void click(XButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  std::string burst;
};

}  // namespace

TEST_F(EditorMainView, ZoomButtonsADraggedSelectionAndTheLensFollowingThePane) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  const int32_t whole = pane(*c).numOfFramesPerPixelID();
  ASSERT_GT(whole, 1);
  expectLensOnPane(*c, "loaded");
  EXPECT_EQ(c->zoomController()->zoomRatioText->text(), QStringLiteral("1:%1").arg(whole));

  for (int i = 0; i < 4; ++i) click(c->zoomController()->hZoomInButton);
  QApplication::processEvents();
  const int32_t in = pane(*c).numOfFramesPerPixelID();
  EXPECT_LT(in, whole);
  EXPECT_EQ(c->zoomController()->zoomRatioText->text(), QStringLiteral("1:%1").arg(in));
  expectLensOnPane(*c, "zoomed in");
  click(c->zoomController()->hZoomOutButton);
  EXPECT_GT(pane(*c).numOfFramesPerPixelID(), in);
  expectLensOnPane(*c, "zoomed out");

  // Press, move and release across the waveform: the selection covers the dragged pixels.
  QWidget* wave = pane(*c).waveformView()->view();
  const double origin = pane(*c).scrollView()->originX();
  const double f = framesPerPixel(*c);
  QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(150, 60));
  for (int x : {200, 300, 400, 450}) QTest::mouseMove(wave, QPoint(x, 60));
  QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(450, 60));
  ASSERT_TRUE(p->isThereAudioSelection());
  Ref<XAudioSelection> sel = p->audioSelection();
  XWaveformViewController* w = pane(*c).waveformView();
  EXPECT_NEAR(double(sel->start()), w->xCoordToFrames(origin + 150), f + 1);
  EXPECT_NEAR(double(sel->end()), w->xCoordToFrames(origin + 450), f + 1);
  savePNG(c->view(), "main_view_selection");

  // Scrolls and a resize move and stretch the lens at once.
  pane(*c).scrollView()->setOriginX(origin + 137);
  expectLensOnPane(*c, "scrolled");
  c->view()->resize(700, 450);
  QApplication::processEvents();
  expectLensOnPane(*c, "resized");
  c->view()->resize(1200, 520);
  QApplication::processEvents();
  expectLensOnPane(*c, "widened");

  // The selection's zoom follows the selection; the full zoom out comes back to the whole file.
  c->doHZoomOnSelection(nullptr);
  expectLensOnPane(*c, "on selection");
  expectShows(*c, double(sel->start()), double(sel->end()), framesPerPixel(*c) + 1, "on selection");
  c->doHFullZoomOut(nullptr);
  expectLensOnPane(*c, "full zoom out");
  expectShows(*c, 0, 480000, framesPerPixel(*c) + 1, "full zoom out");
}

// Scrolled to the file's end, the view widened (a side pane closed, the
// window resized) and narrowed again: what the pane shows stays inside the
// file, the scroll bar reaches the origin and brings back the start, and a
// drag selects the time under the mouse.
TEST_F(EditorMainView, TheScrollPositionStaysInsideTheFileWhenTheViewsWidthChanges) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p, 700, 450);
  for (int i = 0; i < 6; ++i) click(c->zoomController()->hZoomInButton);
  QApplication::processEvents();
  XWaveformScrollView* scroll = pane(*c).scrollView();
  XWaveformViewController* w = pane(*c).waveformView();
  QScrollBar* bar = scroll->horizontalScrollBar();
  const double frames = 480000;
  const auto expectInside = [&](const char* when) {
    SCOPED_TRACE(when);
    const double f = framesPerPixel(*c);
    EXPECT_LE(scroll->originX(), scroll->maxOriginX());
    EXPECT_EQ(bar->value(), int(scroll->originX())) << "the bar stands where the view is";
    EXPECT_LT(w->xCoordToFrames(scroll->originX()), frames);
    EXPECT_LE(w->xCoordToFrames(scroll->originX() + scroll->visibleWidth()), frames + f + 1)
        << "nothing blank past the end";
  };
  const int widths[] = {1300, 600, 1800, 700};
  for (int width : widths) {
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QApplication::processEvents();
    ASSERT_GT(scroll->originX(), 0.0);
    c->view()->resize(width, 450);
    QApplication::processEvents();
    expectInside(("resized to " + std::to_string(width)).c_str());
  }

  // A drag at the pane's left quarter selects what shows there.
  QWidget* wave = w->view();
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  c->view()->resize(1600, 450);
  QApplication::processEvents();
  const double origin = scroll->originX(), f = framesPerPixel(*c);
  QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(100, 60));
  for (int x : {150, 200, 250}) QTest::mouseMove(wave, QPoint(x, 60));
  QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(250, 60));
  ASSERT_TRUE(p->isThereAudioSelection());
  EXPECT_NEAR(double(p->audioSelection()->start()), w->xCoordToFrames(origin + 100), f + 1);
  EXPECT_LT(double(p->audioSelection()->end()), frames);

  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  QApplication::processEvents();
  EXPECT_EQ(scroll->originX(), 0.0);

  // Widened past a short document, the pane zooms to fit it: from the end
  // it comes back to the start.
  c->view()->resize(700, 450);
  for (int i = 0; i < 3; ++i) click(c->zoomController()->hZoomOutButton);
  QApplication::processEvents();
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  QApplication::processEvents();
  ASSERT_GT(scroll->originX(), 0.0);
  ASSERT_LT(w->waveformMaxXCoord(), 1500.0);
  c->view()->resize(1600, 450);
  QApplication::processEvents();
  expectInside("zoomed to fit");
}

TEST_F(EditorMainView, GesturesOnTheLensMoveAndZoomThePane) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  XWaveformZoomController* lens = c->upperViewController()->waveformZoomController();
  const double perLensPixel = 480000.0 / lens->width();
  const int32_t whole = pane(*c).numOfFramesPerPixelID();

  // A drag across the lens: the pane shows the dragged range.
  const int y = lens->height() / 2;
  QTest::mousePress(lens, Qt::LeftButton, {}, QPoint(200, y));
  for (int x : {250, 320, 400}) QTest::mouseMove(lens, QPoint(x, y));
  QTest::mouseRelease(lens, Qt::LeftButton, {}, QPoint(400, y));
  QApplication::processEvents();
  XWaveformScrollView* s = pane(*c).scrollView();
  XWaveformViewController* w = pane(*c).waveformView();
  EXPECT_LT(pane(*c).numOfFramesPerPixelID(), whole);
  expectShows(*c, 200 * perLensPixel, 400 * perLensPixel, 2 * perLensPixel, "lens drag");
  EXPECT_GT(s->originX(), 0);
  (void)w;
  expectLensOnPane(*c, "lens drag");

  // The wheel over the lens zooms in by 1.5 or out by 0.5 around the frame; no vertical delta does nothing.
  auto wheel = [&](QPoint angle) {
    const int32_t before = pane(*c).numOfFramesPerPixelID();
    QWheelEvent e(QPointF(300, y), QPointF(lens->mapToGlobal(QPoint(300, y))), QPoint(), angle, Qt::NoButton, {},
                  Qt::NoScrollPhase, false);
    c->waveformViewScrollWheel(lens, float(300 * perLensPixel), 0, 0, &e);
    return std::pair{before, pane(*c).numOfFramesPerPixelID()};
  };
  auto [b1, a1] = wheel(QPoint(0, 120));
  EXPECT_LT(a1, b1);
  auto [b2, a2] = wheel(QPoint(0, -120));
  EXPECT_GT(a2, b2);
  auto [b3, a3] = wheel(QPoint(120, 0));
  EXPECT_EQ(a3, b3);
  expectLensOnPane(*c, "wheel");

  // A double click on the lens zooms the pane out to the whole file, as the file's change does.
  c->waveformViewMouseDown(lens, 1000, 0, 0, 0, 2);
  expectShows(*c, 0, 480000, framesPerPixel(*c) + 1, "double click");
  const int32_t out = pane(*c).numOfFramesPerPixelID();
  c->doHZoomFromFrame(nullptr, 100000, 150000);
  ASSERT_LT(pane(*c).numOfFramesPerPixelID(), out);
  c->listenToMessageFromController(CfRef(p), kXAudioFilePlayerAudioFileChanged, {});
  EXPECT_EQ(pane(*c).numOfFramesPerPixelID(), out);
  // Events of any other view are not the lens's.
  c->waveformViewMouseDown(pane(*c).waveformView()->view(), 1000, 0, 0, 0, 2);
  c->doHZoomFromFrame(nullptr, 100000, 150000);
  const int32_t zoomed = pane(*c).numOfFramesPerPixelID();
  c->waveformViewMouseDown(pane(*c).waveformView()->view(), 1000, 0, 0, 0, 2);
  EXPECT_EQ(pane(*c).numOfFramesPerPixelID(), zoomed);
  savePNG(c->view(), "main_view_lens");
}

// The header's buttons as drawn in a narrow editor: their titles readable
// over their faces and never clipped.
TEST_F(EditorMainView, HeaderButtonsAreReadableAndShowTheirWholeTitles) {
  Ref<XAudioFilePlayer> p = player(burst);
  // The editor's width in the project window at its default size.
  auto c = makeView(p, 548, 400);
  for (XButton* b : {c->editButton(), c->cmdsButton(), c->processingButton(), c->infoButton(), c->exportButton()}) {
    SCOPED_TRACE(b->text().toStdString());
    const QColor title = b->palette().color(QPalette::ButtonText);
    const QImage shot = b->grab().toImage();
    const int textWidth = int(std::ceil(QFontMetricsF(b->font()).horizontalAdvance(b->text())));
    const int right = (b->width() + textWidth) / 2 + 2;
    const QRect face(right, b->height() / 3, std::max(1, b->width() - 4 - right), std::max(1, b->height() / 3));
    EXPECT_GE(brevtest::lowestContrast(shot, face, title), 4.5);
    // Inside the bevel, with two pixels to spare on each side.
    EXPECT_LE(textWidth, b->width() - 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4);
    EXPECT_TRUE(b->isVisible());
    EXPECT_LE(b->geometry().right(), b->parentWidget()->width());
  }
  // The last of the row, the zoom buttons' end, still inside.
  QWidget* last = c->zoomController()->vZoomInButton;
  EXPECT_LT(last->geometry().right(), last->parentWidget()->width());
}

TEST_F(EditorMainView, TheHeadersDocumentsPaneComesFromTheViewsLinkAndIsLeftOutWithoutIt) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  // The project's pane, its add button first in the header, white on the dark face.
  auto* docs = dynamic_cast<XAudioDocsListControllerGUI*>(c->audioDocsListControllerGUI());
  ASSERT_TRUE(docs && docs->addDocButton());
  EXPECT_TRUE(docs->addDocButton()->isVisible());
  EXPECT_EQ(docs->addDocButton()->parentWidget()->objectName(), QStringLiteral("audioDocsListControllerGUI"));
  EXPECT_LT(docs->addDocButton()->mapTo(c->view(), QPoint()).x(), c->editButton()->mapTo(c->view(), QPoint()).x());
  EXPECT_EQ(docs->addDocButton()->titleTextColor(), c->editButton()->titleTextColor());
  Ref<XOutlineViewListController> list = makeRef<XOutlineViewListController>();
  c->audioDocsListControllerGUI()->setDocsList(list);
  EXPECT_FALSE(docs->docsListController());

  // Outside any project the header has no pane and keeps its other buttons.
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::install(nullptr);
  auto bare = makeView(p);
  XAudioProjectViewsLink::install(link);
  EXPECT_FALSE(bare->audioDocsListControllerGUI());
  EXPECT_TRUE(bare->editButton()->isVisible());
  EXPECT_TRUE(bare->zoomController()->vZoomInButton->isVisible());
}

TEST_F(EditorMainView, HeaderMenusAndTheirRules) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  for (QAction* a : c->processingMenu()->actions()) EXPECT_NE(a->objectName(), QStringLiteral("adjustSpeedByRPM:"));
  EXPECT_GT(c->editmenu()->actions().size(), 5);

  QAction onSelection(QStringLiteral("sel")), onLoop(QStringLiteral("loop")), other(QStringLiteral("x"));
  onSelection.setObjectName(QStringLiteral("hZoomOnSelection:"));
  onLoop.setObjectName(QStringLiteral("hZoomOnLoop:"));
  other.setObjectName(QStringLiteral("selectAll:"));
  EXPECT_EQ(c->validateMenuItem(&onSelection), 0);
  EXPECT_EQ(c->validateMenuItem(&onLoop), 0);
  EXPECT_EQ(c->validateMenuItem(&other), 1);
  p->setAudioSelection(10000, 20000);
  EXPECT_EQ(c->validateMenuItem(&onSelection), 1);
  EXPECT_FALSE(c->zoomController()->validateMenuItem(&onLoop));

  int toggles = 0;
  NotificationCenter::defaultCenter().addObserver(&toggles, kXAudioEditorToggleFileInfoViewNotification, nullptr,
                                                  [&](const Notification&) { ++toggles; });
  click(c->infoButton());
  EXPECT_EQ(toggles, 1);
  NotificationCenter::defaultCenter().removeObserversOf(&toggles);

  click(c->editButton());
  QApplication::processEvents();
  EXPECT_TRUE(c->editmenu()->isVisible());
  c->editmenu()->hide();
}

TEST_F(EditorMainView, TheExportMenuOffersEveryFormTheFileCanBeExportedIn) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  click(c->exportButton());
  QApplication::processEvents();
  QMenu* menu = c->exportMenu();
  ASSERT_TRUE(menu->isVisible());
  // Kept for a look at the menu as shown.
  EXPECT_TRUE(menu->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-menu.png")));
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    items << a->text();
    // Each item is a command of the player, enabled while it holds a file.
    EXPECT_TRUE(XAudioFilePlayer::isPlayerAction(a->objectName().toStdString())) << a->objectName().toStdString();
  }
  const QStringList forms = {"Export Audio File...",      "Export As MP3...",  "Export As AIFF...",
                             "Export As WAVE...",         "Export As FLAC...", "Export As iTunes Plus AAC...",
                             "Export As L And R Files..."};
  EXPECT_EQ(items.mid(0, forms.size()), forms);
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("exportAudioFileAsMp3:")) {
      EXPECT_TRUE(a->isEnabled());
    }
  menu->hide();
}

// The commands of a range are offered only with that range: Export
// Selection As... as Unselect, Export Loop As... once the loop is on.
TEST_F(EditorMainView, TheRangeExportsAreEnabledOnlyWithTheirRange) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  auto shownEnabled = [&](XButton* button, QMenu* menu, const char* action) {
    click(button);
    QApplication::processEvents();
    bool enabled = false, found = false;
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String(action)) {
        found = true;
        enabled = a->isEnabled();
      }
    menu->hide();
    EXPECT_TRUE(found) << action;
    return enabled;
  };
  auto trigger = [&](XButton* button, QMenu* menu, const char* action) {
    click(button);
    QApplication::processEvents();
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String(action)) a->trigger();
    menu->hide();
  };
  EXPECT_FALSE(shownEnabled(c->exportButton(), c->exportMenu(), "exportSelectionAs:"));
  EXPECT_FALSE(shownEnabled(c->editButton(), c->editmenu(), "unselect:"));
  EXPECT_FALSE(shownEnabled(c->exportButton(), c->exportMenu(), "exportLoopAs:"));
  EXPECT_TRUE(shownEnabled(c->exportButton(), c->exportMenu(), "exportAudioFile:"));

  trigger(c->editButton(), c->editmenu(), "selectAll:");
  ASSERT_TRUE(p->isThereAudioSelection());
  EXPECT_TRUE(shownEnabled(c->exportButton(), c->exportMenu(), "exportSelectionAs:"));
  EXPECT_TRUE(shownEnabled(c->editButton(), c->editmenu(), "unselect:"));
  EXPECT_FALSE(shownEnabled(c->exportButton(), c->exportMenu(), "exportLoopAs:"));

  trigger(c->editButton(), c->editmenu(), "loopSelection:");
  ASSERT_TRUE(p->isAudioLoopOn());
  EXPECT_TRUE(shownEnabled(c->exportButton(), c->exportMenu(), "exportLoopAs:"));
  trigger(c->editButton(), c->editmenu(), "unselect:");
  EXPECT_FALSE(shownEnabled(c->exportButton(), c->exportMenu(), "exportSelectionAs:"));
}

TEST_F(EditorMainView, TheZoomStepAndTheOverviewHeightAreKeptInTheProject) {
  Ref<XAudioFilePlayer> a = player(burst);
  Ref<XAudioFilePlayer> b = player(sox("two.wav", "-r 44100 -c 1 -b 16", "4 sine 440"));
  auto va = makeView(a);
  auto vb = makeView(b);
  va->doHZoomFromFrame(nullptr, 0, 48000);
  vb->doHZoomIn(nullptr);
  vb->doHZoomIn(nullptr);
  const int32_t za = pane(*va).numOfFramesPerPixelID(), zb = pane(*vb).numOfFramesPerPixelID();
  ASSERT_NE(za, zb);
  vb->splitView()->setPosition(150, 0, false);
  QApplication::processEvents();

  Ref<CfDictionary> sa = CfDictionary::make(true), sb = CfDictionary::make(true);
  ASSERT_TRUE(va->prepareProjectRestore(*sa, nullptr));
  ASSERT_TRUE(vb->prepareProjectRestore(*sb, nullptr));
  auto* entry = dynamic_cast<CfDictionary*>(sb->objectForKey("XAudioFileEditorMainViewController"));
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->objectForKey("XAudioFIleEditorWaveformView"));
  auto* height = dynamic_cast<CfNumber*>(entry->objectForKey("defaultUpperFrameWidth"));
  ASSERT_TRUE(height);
  EXPECT_EQ(height->doubleValue(), 150.0);

  auto ra = makeView(a);
  auto rb = makeView(b);
  EXPECT_EQ(rb->defaultUpperFrameWidth(), 120.0f);
  ASSERT_TRUE(ra->projectRestore(*sa, nullptr));
  ASSERT_TRUE(rb->projectRestore(*sb, nullptr));
  EXPECT_EQ(pane(*ra).numOfFramesPerPixelID(), za);
  EXPECT_EQ(pane(*rb).numOfFramesPerPixelID(), zb);
  EXPECT_EQ(rb->defaultUpperFrameWidth(), 150.0f);
  expectLensOnPane(*ra, "restored");

  // A damaged step leaves the zoom as it was.
  Ref<CfDictionary> d = CfDictionary::make(true), mine = CfDictionary::make(true), wave = CfDictionary::make(true);
  wave->setObject("numOfFramesPerPixelID", CfNumber::fromInt64(-2147483648LL, CfNumberType::SInt32));
  mine->setObject("XAudioFIleEditorWaveformView", wave);
  d->setObject("XAudioFileEditorMainViewController", mine);
  EXPECT_TRUE(ra->projectRestore(*d, nullptr));
  EXPECT_EQ(pane(*ra).numOfFramesPerPixelID(), za);

  // Without its entry: NO with 'iErr', nothing changed.
  Ref<XError> error;
  Ref<CfDictionary> empty = CfDictionary::make(true);
  EXPECT_FALSE(ra->projectRestore(*empty, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 1766158962);
  EXPECT_EQ(pane(*ra).numOfFramesPerPixelID(), za);
}

// Every enabled item of the header's menus and of the waveform's context menu,
// picked with a selection and a loop set, reaches a command: none falls
// through the player's GUI unhandled. The dialogs the commands open are
// closed as they come up.
TEST_F(EditorMainView, EveryEnabledMenuItemReachesACommand) {
  Ref<XAudioFilePlayer> p = player(burst);
  auto c = makeView(p);
  brevtest::DialogCloser closer;
  SystemLogCapture log;
  int walked = 0;
  for (QMenu* menu : {c->editmenu(), c->cmdsMenu(), c->processingMenu(), c->exportMenu(), c->waveformViewMenu()}) {
    ASSERT_TRUE(menu);
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || item->menu()) continue;
      p->setAudioSelection(uint64_t{48000}, uint64_t{96000});
      p->setAudioLoopOn(true);
      p->setAudioLoopStart(48000);
      p->setAudioLoopEnd(144000);
      emit menu->aboutToShow();
      if (!item->isEnabled()) continue;
      item->trigger();
      QTest::qWait(20);
      ++walked;
    }
  }
  closer.stop();
  EXPECT_GE(walked, 60);
  const std::string unhandled = brevtest::unhandledMenuItems(log);
  EXPECT_TRUE(unhandled.empty()) << unhandled;
}
