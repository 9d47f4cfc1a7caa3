// The pane variants and their views: the overview, the loop tool's panes,
// the envelope panes with their control sets, the dual view's overlay and
// the cross-fade loop view's darkened regions, checked on grabs where the
// picture is the point.
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "WaveformTestSupport.h"
#include "audiofile/XEditableAudioFile.h"
#include "dsp/XFadeOutEnvelope.h"
#include "dsp/XOneStageEnvelope.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFileRegionWFadeEnvPlayer.h"
#include "players/XDualAudioFilePlayer.h"
#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/waveform/XAudioFilePlayerWaveformLoopView.h"
#include "ui/waveform/XAudioFileWaveformWAHDEnvView.h"
#include "ui/waveform/XAudioFileWaveformWFadeEnvView.h"
#include "ui/waveform/XAudioFileWaveformXFadeLoopingView.h"
#include "ui/waveform/XWaveformLoopToolViewController.h"
#include "ui/waveform/XWaveformOverviewViewController.h"
#include "ui/waveform/XWaveformWFadeEnvViewController.h"
#include "ui/waveform/XWaveformXFadeLoopViewController.h"

using namespace wftest;

namespace {

class Panes : public WaveformFixture {
protected:
  // A pane of controller C around view V whose visible waveform is w x h.
  template <class C, class V>
  std::pair<C*, V*> customPane(int w, int h) {
    auto c = makeRef<C>();
    auto* v = new V;
    controller = c;
    pane.reset(c->loadView(v));
    pane->show();
    resizeTo(w, h);
    return {c.get(), v};
  }
  void resizeTo(int w, int h) {
    XWaveformContainerView* v = controller->view();
    const int bar = controller->scrollView()->horizontalScrollBar()->isVisible()
                        ? controller->scrollView()->horizontalScrollBar()->sizeHint().height()
                        : 0;
    pane->resize(w + controller->waveformVRuler()->width(), h + controller->waveformHRuler()->height() + bar);
    pane->layout()->activate();
    QApplication::processEvents();
    pane->resize(w + controller->waveformVRuler()->width(), pane->height() + (h - v->height()));
    pane->layout()->activate();
    QApplication::processEvents();
  }
  Ref<XDualAudioFilePlayer> dual(const std::string& main, const std::string& aux) {
    Ref<XEditableAudioFile> file =
        XEditableAudioFile::audioFile(CfURL::fromFilePath(main).get(), true, factory.get(), true);
    Ref<XDualAudioFilePlayer> d = XDualAudioFilePlayer::initByAudioFile(file, 2, 0);
    players.push_back(d);
    d->setAuxAudioFilePlayer(player(aux));
    return d;
  }
  double origin() const { return controller->scrollView()->originX(); }
  // Whether a grab's column holds any pixel off the background away from the centre line.
  static int inkedColumns(const QImage& img, int x0, int x1, QRgb background) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 5; y < img.height() - 5; ++y)
        if (std::abs(y - img.height() / 2) > 3 && img.pixel(x, y) != background) {
          ++n;
          break;
        }
    return n;
  }
};

TEST_F(Panes, TheOverviewRefitsAndNeverScrollsOrZooms) {
  auto [c, v] = customPane<XWaveformOverviewViewController, XAudioFilePlayerWaveformView>(500, 100);
  c->setAudioTransportUser(player(sox("o.wav", "-r 44100 -c 1 -b 16", "100000s sine 300 vol 0.5")));
  QApplication::processEvents();
  EXPECT_EQ(c->numOfFramesPerPixelID(), 200);
  resizeTo(1000, 100);
  EXPECT_EQ(c->numOfFramesPerPixelID(), 100);
  EXPECT_EQ(controller->scrollView()->maxOriginX(), 0.0);
  resizeTo(400, 100);
  EXPECT_EQ(c->numOfFramesPerPixelID(), 250);
  EXPECT_EQ(controller->scrollView()->maxOriginX(), 0.0);
  // The grab shows the file to its end in the pane's width, and nothing past it.
  QApplication::processEvents();
  const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb back = img.pixel(img.width() - 1, 10);
  EXPECT_GT(inkedColumns(img, 0, 20, back), 15);
  EXPECT_GT(inkedColumns(img, 380, 399, back), 15);
  c->doHZoomByRatio(2.0f);
  c->doVZoomIn();
  EXPECT_EQ(c->numOfFramesPerPixelID(), 250);
  EXPECT_EQ(c->yZoomFactor(), 1.0f);
  EXPECT_FALSE(v->canZoomInOut());
  EXPECT_FALSE(controller->scrollView()->horizontalScrollBar()->isVisible());
}

TEST_F(Panes, ALoopToolRulerDragMovesTheLoopPointByWholeFrames) {
  auto [c, v] = customPane<XWaveformLoopToolViewController, XAudioFilePlayerWaveformLoopView>(400, 100);
  Ref<XAudioFilePlayer> p = player(sox("l.wav", "-r 44100 -c 1 -b 16", "50000s sine 300"));
  p->setAudioLoop(true, 1000, 9000);
  c->setLoopViewID(1);
  c->setAudioTransportUser(p);
  EXPECT_EQ(c->numOfFramesPerPixelID(), 1);
  EXPECT_EQ(origin(), 1000.0);  // the loop start at the left edge
  // On the pane shown now.
  auto drag = [&](double from, double to) {
    auto* tool = static_cast<XWaveformLoopToolViewController*>(controller.get());
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(from, 5), QPointF(from, 5), Qt::LeftButton, Qt::LeftButton, {});
    tool->waveformHRulerMouseDown(tool->waveformHRuler(), &down);
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 5), QPointF(to, 5), Qt::NoButton, Qt::LeftButton, {});
    tool->waveformHRulerMouseDragged(tool->waveformHRuler(), &move);
  };
  drag(100, 110);
  EXPECT_EQ(p->audioLoopStart(), 990u);
  drag(100, 100.4);
  EXPECT_EQ(p->audioLoopStart(), 989u);
  drag(100, 99.6);
  EXPECT_EQ(p->audioLoopStart(), 990u);
  drag(100, 1600);  // beyond the file's start: nothing
  EXPECT_EQ(p->audioLoopStart(), 990u);
  // A click moves the playback position and makes no selection.
  QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_FALSE(p->isThereAudioSelection());
  p->setAudioSelection(100, 200);
  EXPECT_EQ(v->audioSelection().length(), 0u);  // the loop view never shows one

  // An end pane 400 wide: the loop end on its last visible pixel.
  auto [e, ev] = customPane<XWaveformLoopToolViewController, XAudioFilePlayerWaveformLoopView>(400, 100);
  (void)ev;
  p->setAudioLoop(true, 1000, 9000);
  e->setLoopViewID(0);
  e->setAudioTransportUser(p);
  EXPECT_EQ(origin(), 9601.0);
  drag(50, 40);
  EXPECT_EQ(p->audioLoopEnd(), 10010u);
}

TEST_F(Panes, TheFadePaneLaysItsControlsOverTheContainer) {
  auto [c, v] = customPane<XWaveformWFadeEnvViewController, XAudioFileWaveformWFadeEnvView>(600, 100);
  EXPECT_FALSE(v->dragSourceEnabled());
  EXPECT_TRUE(v->useAmpEnvelope());
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(
      CfURL::fromFilePath(sox("f.wav", "-r 44100 -c 1 -b 16", "60000s sine 300")).get(), true, factory.get(), true);
  Ref<XAudioFileRegionWFadeEnvPlayer> p = XAudioFileRegionWFadeEnvPlayer::initByAudioFile(file, 1, 0);
  players.push_back(p);
  p->fadeEnvelope()->setFrameOffset(30000);
  p->fadeEnvelope()->setEnvelopeLength(30000);
  p->fadeEnvelope()->setEnvelopeGainOutValue(0.0f);
  c->setAudioTransportUser(p);
  XAudioGeneratorWithFadeEnvGUI* gui = c->audioGeneratorWithFadeEnvGUI();
  gui->setEnvelopeController(p.get());
  ASSERT_EQ(gui->numOfCntrls(), 3);
  EXPECT_EQ(gui->guiFrame(), QRectF(v->geometry()));
  // The pad's origin (y up from the container's bottom) in the viewport.
  auto at = [&](double x, double y) { return QPoint(v->x() + int(x), v->y() + 100 - int(y) - 20); };
  // The fade starts half way at full gain and ends at the right edge at 0.
  const float fpp = 60000.0f / 590.0f;
  EXPECT_EQ(gui->envCntrl(1)->pos(), at(std::trunc(30000.0f / fpp - 10), 40));
  EXPECT_EQ(gui->envCntrl(3)->pos(), at(std::trunc(30000.0f / fpp + 30000.0f / fpp - 10), -10));
  resizeTo(800, 100);
  EXPECT_EQ(gui->guiFrame(), QRectF(v->geometry()));
  const float fpp2 = 60000.0f / 790.0f;
  EXPECT_EQ(gui->envCntrl(1)->pos().x(), v->x() + int(std::trunc(30000.0f / fpp2 - 10)));
  // A changed envelope, announced by the player, places them again.
  p->fadeEnvelope()->setFrameOffset(15000, true);
  EXPECT_EQ(gui->envCntrl(1)->pos().x(), v->x() + int(std::trunc(15000.0f / fpp2 - 10)));
}

TEST_F(Panes, TheAttackHoldDecayViewsAreas) {
  app();
  XAudioFileWaveformWAHDEnvView v;
  struct Case {
    double width;
    uint64_t trim;
  };
  for (const Case& c : {Case{0, 0}, Case{90, 0}, Case{91, 30}, Case{150, 30}, Case{180, 30}, Case{200, 60}}) {
    v.setFrameWidth(c.width);
    EXPECT_EQ(v.trimSize(), c.trim) << c.width;
  }
  v.setFrameWidth(200);
  EXPECT_EQ(v.areaIDSize(1), 60u);
  EXPECT_EQ(v.areaIDSize(0), 80u);
  EXPECT_EQ(v.areaIDSize(2), 60u);
  EXPECT_EQ(v.areaIDSize(7), 0u);
  EXPECT_EQ(v.areaID(QPointF(59, 1)), 1);
  EXPECT_EQ(v.areaID(QPointF(60, 1)), 0);
  EXPECT_EQ(v.areaID(QPointF(140, 1)), 0);
  EXPECT_EQ(v.areaID(QPointF(141, 1)), 2);
  v.setFrameWidth(90);
  EXPECT_EQ(v.areaID(QPointF(5, 1)), 0);
  EXPECT_FALSE(v.dragSourceEnabled());
}

TEST_F(Panes, TheDualOverlaySitsAtTheAuxiliaryOffset) {
  auto [c, v] = customPane<XWaveformViewController, XDualAudioFilePlayerWaveformView>(1000, 100);
  // A silent main file and a loud auxiliary one: only the overlay inks the grab.
  Ref<XDualAudioFilePlayer> d = dual(sox("m.wav", "-r 44100 -c 1 -b 16", "200000s sine 300 vol 0"),
                                     sox("x.wav", "-r 44100 -c 1 -b 16", "200000s square 300 vol 0.9"));
  d->setAuxAudioFileStartOffset(44100);
  c->setAudioTransportUser(d);
  c->doHZoomByFramesPerPixel(100);
  QApplication::processEvents();
  XAudioFilePlayerWaveformView* aux = v->auxAudioFilePlayerWaveformView();
  EXPECT_EQ(aux->frameOriginX(), 441.0);
  EXPECT_EQ(aux->frameWidth(), v->frameWidth());
  const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb back = img.pixel(5, 5);
  EXPECT_EQ(inkedColumns(img, 0, 430, back), 0);
  EXPECT_GT(inkedColumns(img, 450, 950, back), 400);
  d->setAuxAudioFileStartOffset(88200);
  EXPECT_EQ(aux->frameOriginX(), 882.0);
  c->doVZoomIn();
  EXPECT_EQ(aux->yZoomFactor(), 2.0f);
  // A plain player is refused and leaves the dual one.
  v->setAudioGenerator(player(sox("plain.wav", "-r 44100 -c 1 -b 16", "1000s sine 300")));
  EXPECT_EQ(v->dualAudioFilePlayer(), d.get());
}

TEST_F(Panes, CrossFadeRegionsAreDarkenedWhereTheLooperPutsThem) {
  auto [c, v] = customPane<XWaveformXFadeLoopViewController, XAudioFileWaveformXFadeLoopingView>(1000, 100);
  const std::string f = sox("loop.wav", "-r 44100 -c 1 -b 16", "400000s sine 300 vol 0");
  Ref<XDualAudioFilePlayer> d = dual(f, f);
  d->setAudioLoop(true, 100000, 200000);
  auto looper = makeRef<XBREVEffectXFadeLooper>(1, d);
  looper->setXFadeLength(10000);
  EXPECT_EQ(looper->xFadeLength(), 10000u);
  v->setXFadeLooper(looper);
  c->setAudioTransportUser(d);
  c->doHZoomByFramesPerPixel(100);
  QRectF r1, r2;
  v->xFadeRectsToDraw(QRectF(0, 0, 4000, 100), &r1, &r2);
  EXPECT_EQ(r1, QRectF(900, 0, 100, 100));
  EXPECT_EQ(r2, QRectF(2900, 0, 100, 100));
  v->xFadeRectsToDraw(QRectF(950, 0, 1000, 100), &r1, &r2);
  EXPECT_EQ(r1, QRectF(950, 0, 50, 100));
  EXPECT_EQ(r2.width(), 0.0);
  controller->scrollView()->setOriginX(500);
  QApplication::processEvents();
  const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int dark = QColor::fromRgbF(0.25f, 0.25f, 0.25f).red();
  EXPECT_EQ(qRed(img.pixel(450, 10)), dark) << "inside the first region";
  EXPECT_EQ(qGreen(img.pixel(450, 10)), dark);
  EXPECT_NE(img.pixel(350, 10), img.pixel(450, 10)) << "before it";
  EXPECT_NE(img.pixel(520, 10), img.pixel(450, 10)) << "after it";
  // The looper holds the length to the loop start and length.
  looper->setXFadeLength(500000);
  EXPECT_EQ(looper->xFadeLength(), 100000u);

  // Zooming in centres the seam whatever the playback position; the pane never pages.
  d->doGoTo(10000);
  d->broadcastMessageToReceivers(kXAudioTransportUserDoHZoomIn);
  EXPECT_EQ(c->lastZoomInFramePosition(), 300000u);
  EXPECT_EQ(origin(), std::trunc(300000.0 / c->numOfFramesPerPixel() - 500));
  manager->setPlaybackCursorFollowMode(1);
  EXPECT_EQ(c->playbackCursorFollowMode(), 0);
}

}  // namespace
