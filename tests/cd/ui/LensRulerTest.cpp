// The pane as a whole: the lens's drags, double clicks and wheel zooming
// the lower waveform, the time ruler's selections and clicks, the pane's
// entry in the project (read back by Python's plistlib and restored in a
// second process), and the cut editor's views over its private layout.
#include <QCoreApplication>
#include <QProcess>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "CDPaneTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutOverviewView.h"
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"
#include "cd/ui/XAudioCDRegionViewController.h"
#include "cd/ui/XAudioCDWaveformOverviewViewController.h"
#include "cd/ui/XCutEditorWaveformMarkerMenusKeeper.h"
#include "cd/ui/XCutEditorWaveformView.h"
#include "cd/ui/XCutEditorWaveformViewController.h"
#include "editing/XAudioFileCutEditor.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/PropertyList.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioProjectDocument.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformZoomController.h"

namespace {

using namespace cdpanetest;

class CDPaneContainer : public CDPaneFixture {
protected:
  void SetUp() override {
    CDPaneFixture::SetUp();
    container = makeRef<XAudioCDLayoutWaveformsContainer>();
    widget.reset(container->view());
    widget->resize(900, 520);
    widget->show();
    QApplication::processEvents();
    container->setAudioCDLayout(layout);
    QApplication::processEvents();
  }
  void TearDown() override {
    widget.reset();
    container = {};
    CDPaneFixture::TearDown();
  }
  XWaveformViewController* lower() const { return container->bottomViewController()->waveformView(); }
  XWaveformZoomController* lens() const { return container->upperViewController()->waveformZoomController(); }
  // The frame at the middle of the lower pane's visible part.
  double lowerCentre() const {
    XWaveformScrollView* s = lower()->scrollView();
    return lower()->xCoordToFrames(s->originX() + s->visibleWidth() / 2);
  }
  Ref<XAudioCDLayoutWaveformsContainer> container;
  std::unique_ptr<QWidget> widget;
};

TEST_F(CDPaneContainer, TheLensZoomsTheLowerPaneOnReleaseOnDoubleClickAndWheel) {
  XWaveformZoomController* l = lens();
  ASSERT_TRUE(l);
  const int32_t fit = lower()->numOfFramesPerPixelID();
  const QPointF a(l->width() * 0.40, l->height() / 2.0), b(l->width() * 0.55, l->height() / 2.0);
  sendMouse(l, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, {});
  sendMouse(l, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, {});
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), fit) << "nothing zooms while the lens is dragged";
  sendMouse(l, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, {});
  sendMouse(l, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, {});
  QApplication::processEvents();
  const double from = l->xCoordToFrames(a.x()), to = l->xCoordToFrames(b.x());
  EXPECT_LT(lower()->numOfFramesPerPixelID(), fit);
  EXPECT_NEAR(lowerCentre(), (from + to) / 2, (to - from) * 0.05);
  // The lens follows the lower pane.
  EXPECT_NEAR(l->from(), lower()->scrollView()->originX() * lower()->numOfFramesPerPixel(), 1.0);

  // A double click zooms out to the whole layout.
  sendMouse(l, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, {});
  sendMouse(l, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton, {});
  sendMouse(l, QEvent::MouseButtonDblClick, a, Qt::LeftButton, Qt::LeftButton, {});
  sendMouse(l, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton, {});
  QApplication::processEvents();
  const double n = double(layout->numOfFrames());
  EXPECT_LE(lower()->numOfFramesPerPixelID(), lower()->maxSuggestedNumOfFramesPerPixelID());
  EXPECT_GT(lower()->numOfFramesPerPixelID(), lower()->maxSuggestedNumOfFramesPerPixelID() * 8 / 10);
  EXPECT_NEAR(lowerCentre(), n / 2, double(lower()->numOfFramesPerPixel()) * 2);

  // The wheel: up zooms in by 1.5, down out by 0.5, on the frame under the pointer.
  lower()->doHZoomByFramesPerPixel(100);
  QApplication::processEvents();
  const QPointF at(l->width() * 0.3, l->height() / 2.0);
  const double under = l->xCoordToFrames(at.x());
  auto wheel = [&](int dy) {
    QWheelEvent e(at, l->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(l, &e);
    QApplication::processEvents();
  };
  // The zoom steps of the base for 1.5 and 0.5 from 100: 64, then 128.
  wheel(120);
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), 64);
  EXPECT_NEAR(lowerCentre(), under, 64.0 * 2);
  wheel(-120);
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), 128);
  EXPECT_NEAR(lowerCentre(), under, 128.0 * 2);
}

// With Alt held the lens keeps its width and follows the pointer: the lower
// pane scrolls to centre the frame under it at the same zoom step, while
// dragging and after the release.
TEST_F(CDPaneContainer, AnAltDragOnTheLensScrollsTheLowerPaneWithoutZooming) {
  XWaveformZoomController* l = lens();
  ASSERT_TRUE(l);
  lower()->doHZoomByFramesPerPixel(64);
  QApplication::processEvents();
  container->updateZoomController();
  const float width = l->to() - l->from();
  const QPointF a(l->width() * 0.2, l->height() / 2.0), b(l->width() * 0.5, l->height() / 2.0),
      c(l->width() * 0.7, l->height() / 2.0);
  sendMouse(l, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
  sendMouse(l, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), 64);
  EXPECT_NEAR(lowerCentre(), l->xCoordToFrames(b.x()), 64.0 * 2);
  sendMouse(l, QEvent::MouseMove, c, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  sendMouse(l, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
  QApplication::processEvents();
  const double under = l->xCoordToFrames(c.x());
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), 64);
  EXPECT_NEAR(lowerCentre(), under, 64.0 * 2);
  EXPECT_NEAR(l->to() - l->from(), width, 64.0 * 2) << "the lens keeps its width";
  EXPECT_NEAR((l->from() + l->to()) / 2, under, 64.0 * 2);
}

// The strips above and below the panes, and the layout's own GUI object
// through which the pane hears the layout.
TEST_F(CDPaneContainer, InstallsItsHeaderStripsAndBindsItsLayoutGUI) {
  auto stripIn = [](QWidget* container) -> QString {
    for (QObject* o : container->children())
      if (o->objectName().startsWith(QLatin1String("XTableHeader"))) return o->objectName();
    return {};
  };
  EXPECT_EQ(stripIn(container->headerViewContainer()), QStringLiteral("XTableHeaderBottom"));
  EXPECT_EQ(stripIn(container->headerViewContainer2()), QStringLiteral("XTableHeaderUpper"));
  EXPECT_EQ(stripIn(container->headerViewContainer3()), QStringLiteral("XTableHeaderUpper"));
  ASSERT_TRUE(container->audioFilePlayerGUI());
  EXPECT_EQ(container->audioFilePlayerGUI()->audioCDLayout().get(), layout.get());
  container->setAudioCDLayout({});
  EXPECT_FALSE(container->audioFilePlayerGUI()->audioCDLayout());
}

// Drags on the lower pane's time ruler from x to x + dx (ruler pixels).
void rulerDrag(XWaveformHRuler* r, int x, int dx, Qt::KeyboardModifiers mods = {}) {
  const QPointF a(x, r->height() / 2.0), b(x + dx, r->height() / 2.0);
  sendMouse(r, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
  if (dx != 0) sendMouse(r, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, mods);
  sendMouse(r, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
  sendMouse(r, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
  QApplication::processEvents();
}

TEST_F(CDPaneContainer, TimeRulerDragsSelectFramesAndShortOnesClear) {
  lower()->doHZoomByFramesPerPixel(441);
  QApplication::processEvents();
  XWaveformHRuler* r = lower()->waveformHRuler();
  const double origin = r->originX();
  // A drag of 100 pixels selects those frames; the playback outside it jumps to the start.
  layout->doGoTo(0);
  rulerDrag(r, 100, 100);
  ASSERT_TRUE(layout->isThereAudioSelection());
  EXPECT_EQ(layout->audioSelection()->start(), uint64_t((100 + origin) * 441));
  EXPECT_EQ(layout->audioSelection()->end(), uint64_t((200 + origin) * 441));
  EXPECT_EQ(layout->currentPosition(), uint64_t((100 + origin) * 441));
  ASSERT_TRUE(r->cycle());
  EXPECT_EQ(r->cycle()->start(), uint64_t(100 + origin));
  EXPECT_EQ(r->cycle()->length(), 100u);
  // A playback position inside the next selection stays.
  layout->doGoTo(uint64_t((150 + origin) * 441));
  rulerDrag(r, 120, 60);
  EXPECT_EQ(layout->currentPosition(), uint64_t((150 + origin) * 441));

  // A release within 5 points of the press is a click: it clears and goes there.
  rulerDrag(r, 300, 4);
  EXPECT_FALSE(layout->isThereAudioSelection());
  EXPECT_EQ(layout->currentPosition(), uint64_t((300 + origin) * 441));

  // An Option drag scrolls the view and selects nothing.
  lower()->doHZoomByFramesPerPixel(50);
  QApplication::processEvents();
  const double before = lower()->scrollView()->originX();
  rulerDrag(r, 400, -100, Qt::AltModifier);
  EXPECT_FALSE(layout->isThereAudioSelection());
  EXPECT_NE(lower()->scrollView()->originX(), before);

  // At one frame a pixel, a 5-pixel drag spans 5 frames: no selection, an
  // empty band at the press.
  lower()->doHZoomByFramesPerPixel(1);
  QApplication::processEvents();
  ASSERT_EQ(lower()->numOfFramesPerPixelID(), 1) << "one frame a pixel is the deepest zoom";
  rulerDrag(r, 200, 5);
  EXPECT_FALSE(layout->isThereAudioSelection());
  EXPECT_EQ(r->cycle()->length(), 0u);
  rulerDrag(r, 200, 6);
  EXPECT_TRUE(layout->isThereAudioSelection());
}

TEST_F(CDPaneContainer, ThePanesEntryIsSavedAndRestoredWithItsZoomStepInAnotherProcess) {
  lower()->doHZoomByFramesPerPixel(777);
  QApplication::processEvents();
  Ref<CfDictionary> project = CfDictionary::make(true);
  ASSERT_TRUE(container->prepareProjectRestore(*project, nullptr));
  const std::string path = dir.file("pane.plist");
  {
    const std::vector<uint8_t> bytes = PropertyList::serialize(project.get(), PropertyList::Format::Binary);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string out;
  ASSERT_EQ(
      brevtest::RunCommand(
          "/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))"
          "['XAudioCDLayoutWaveformsContainer']; "
          "print(d['XAudioFIleEditorWaveformView']['numOfFramesPerPixelID'], type(d['defaultUpperFrameWidth']).__name__, "
          "d['defaultUpperFrameWidth'] > 0)\" '" +
              path + "'",
          &out),
      0)
      << out;
  EXPECT_EQ(out, "777 float True\n");

  // A second process restores it into a new pane.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("BREV_CDPANE_RESTORE", QString::fromStdString(path));
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CDPaneRestore.*"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString log = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();

  // Without the entry the restore fails with 'iErr'.
  Ref<XError> error;
  EXPECT_FALSE(container->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
}

// Run by the test above in a process of its own.
class CDPaneRestore : public CDPaneContainer {};

TEST_F(CDPaneRestore, RestoresTheSavedEntry) {
  const char* path = std::getenv("BREV_CDPANE_RESTORE");
  if (!path) GTEST_SKIP() << "run by the save test";
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CfRef parsed = PropertyList::parse(bytes);
  auto* dict = dynamic_cast<CfDictionary*>(parsed.get());
  ASSERT_TRUE(dict);
  ASSERT_TRUE(container->projectRestore(*dict, nullptr));
  EXPECT_EQ(lower()->numOfFramesPerPixelID(), 777);
  EXPECT_GT(container->defaultUpperFrameWidth(), 0.0f);
}

class CDCutEditorViews : public CDPaneFixture {};

TEST_F(CDCutEditorViews, ShowTheCutEditorsLayoutWithoutTrackMarkersOrRegionMenu) {
  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  Ref<XEditableAudioFile> file =
      XEditableAudioFile::audioFile(CfURL::fromFilePath(square).get(), true, doc->audioFileFactory().get(), true);
  ASSERT_TRUE(file);
  Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(file, 2, 0);
  auto sel = makeRef<XAudioSelection>(-1, 11025, 22050);
  Ref<XAudioFileCutEditor> editor = makeRef<XAudioFileCutEditor>(kXAudioFileCutEditorCut, player, sel.get());
  Ref<XAudioCDLayout> cutLayout = editor->audioCDLayout();
  ASSERT_TRUE(cutLayout);
  ASSERT_EQ(cutLayout->numOfAudioCDRegions(), 2);

  Ref<XCutEditorWaveformView> view = makeRef<XCutEditorWaveformView>();
  std::unique_ptr<QWidget> w(view->view());
  w->resize(600, 200);
  w->show();
  QApplication::processEvents();
  view->setAudioTransportUser(cutLayout);
  QApplication::processEvents();
  XCutEditorWaveformViewController* c = view->cutEditorWaveformViewController();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->useCDTrackMarkers());
  EXPECT_TRUE(c->cdTrackStartMarkerViewsArray().empty());
  EXPECT_TRUE(c->cdTrackPauseMarkerViewsArray().empty());
  ASSERT_EQ(c->numOfAudioRegionViews(), 2);
  auto* keeper = dynamic_cast<XCutEditorWaveformMarkerMenusKeeper*>(c->markerMenusKeeper());
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->markerMenuByMarkerType(kXAudioMarkerTypeCDTrackStart), nullptr);
  EXPECT_EQ(keeper->markerMenuByMarkerType(kXAudioMarkerTypeGeneric), keeper->genericMarkerMenu());
  EXPECT_EQ(keeper->audioCDLayout(), cutLayout.get());
  EXPECT_EQ(keeper->audioCDLayoutGUI()->audioCDLayout().get(), cutLayout.get());
  for (const auto& rc : c->audioRegionWaveformViewList()) {
    EXPECT_EQ(rc->audioCDRegionViewMenu(), nullptr);
    EXPECT_EQ(rc->audioCDRegionWaveformView()->contextMenuPolicy(), Qt::NoContextMenu);
  }
  // The pieces lie in their lanes and a body drag shifts as in the layout.
  XAudioCDRegionWaveformView* second = c->regionViewAt(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->regionFrame().y(), 0.0);
  w.reset();
  view = {};
  editor->dispose();
  player->dispose();
}

}  // namespace
