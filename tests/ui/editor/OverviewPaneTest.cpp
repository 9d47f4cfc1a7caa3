// The overview pane over the waveform pane on the burst file (1 s of
// 1000 Hz at 3 s in 10 s): its picture against ffmpeg's showwavespic of the
// same file at the same size, column by column (peaks, as the overview
// draws them: ffmpeg's default averages), and its lens kept on the
// range the waveform pane shows by a host doing what the per-file view does.
#include <QImage>
#include <QLayout>
#include <QTest>
#include <cmath>

#include "EditorPanesSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformViewDelegate.h"
#include "ui/waveform/XWaveformZoomController.h"

using namespace panestest;

namespace {

// The per-file view's part: the lens follows the waveform pane, and a drag
// across the lens zooms the pane to the dragged range.
class LensHost : public XWaveformViewDelegate {
public:
  LensHost(XAudioFileEditorOverview* overview, XAudioFIleEditorWaveformView* pane) : overview_(overview), pane_(pane) {
    pane->scrollView()->addScrollListener([this] { update(); });
    pane->scrollView()->addResizeListener([this](double) { update(); });
    NotificationCenter::defaultCenter().addObserver(this, kXWaveformViewControllerUpdtNumOfFramesPerPixel, nullptr,
                                                    [this](const Notification&) { update(); });
    overview->waveformZoomController()->setWaveformViewDelegate(this);
    update();
  }
  ~LensHost() override { NotificationCenter::defaultCenter().removeObserversOf(this); }
  void update() {
    const int32_t id = pane_->numOfFramesPerPixelID();
    const double f = id < 0 ? -1.0 / id : double(id);
    const float from = float(pane_->scrollView()->originX() * f);
    const float to = float(pane_->scrollView()->visibleWidth() * f + from);
    overview_->waveformZoomController()->setZoomFrom(from, to);
  }
  void waveformViewMouseUp(XWaveformView* v, double, int32_t, int32_t, uint64_t, int64_t) override {
    auto* lens = overview_->waveformZoomController();
    if (v == lens && lens->dragChangedZoom()) pane_->doHZoomFromFrame(uint64_t(lens->from()), uint64_t(lens->to()));
  }

private:
  XAudioFileEditorOverview* overview_;
  XAudioFIleEditorWaveformView* pane_;
};

class OverviewPane : public PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    burst = dir.file("f.wav");
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 '" + burst + "' synth 1 sine 1000 vol 0.5 pad 3 6"), 0);
    p = player(burst);
    ASSERT_EQ(p->numOfFrames(), 480000u);
  }
  // The overview whose waveform is w x h pixels.
  Ref<XAudioFileEditorOverview> makeOverview(int w, int h) {
    auto o = makeRef<XAudioFileEditorOverview>();
    QWidget* v = o->view();
    v->show();
    XWaveformContainerView* c = o->waveformView()->view();
    v->resize(w + 44, h + 24 + XAudioFileEditorOverview::kLensHeight);
    v->layout()->activate();
    QApplication::processEvents();
    v->resize(v->width() + (w - c->width()), v->height() + (h - c->height()));
    v->layout()->activate();
    QApplication::processEvents();
    EXPECT_EQ(c->width(), w);
    EXPECT_EQ(c->height(), h);
    o->setAudioTransportUser(p);
    QApplication::processEvents();
    return o;
  }
  std::string burst;
  Ref<XAudioFilePlayer> p;
};

}  // namespace

TEST_F(OverviewPane, ThePictureHasFfmpegsExtentInEveryColumn) {
  constexpr int W = 600, H = 200;
  auto o = makeOverview(W, H);
  XWaveformContainerView* c = o->waveformView()->view();
  c->grab().save(QStringLiteral("overview_ours.png"));
  int compared = 0;
  const int off = overviewColumnsOffFfmpeg(c, burst, dir.file("ref.png"), &compared);
  EXPECT_GT(compared, W);
  EXPECT_EQ(off, 0);
}

TEST_F(OverviewPane, TheLensFollowsZoomsScrollsAndResizesAndADragZoomsThePane) {
  auto o = makeOverview(600, 80);
  auto pane = makeRef<XAudioFIleEditorWaveformView>();
  QWidget top;
  auto* layout = new QVBoxLayout(&top);
  layout->addWidget(o->view());
  layout->addWidget(pane->view());
  top.resize(800, 500);
  top.show();
  QApplication::processEvents();
  pane->setAudioTransportUser(p);
  LensHost host(o.get(), pane.get());
  XWaveformZoomController* lens = o->waveformZoomController();
  auto expectLensOnPane = [&](const char* what) {
    const int32_t id = pane->numOfFramesPerPixelID();
    const double f = id < 0 ? -1.0 / id : double(id);
    const double from = pane->scrollView()->originX() * f;
    const double to = std::min(from + pane->scrollView()->visibleWidth() * f, 480000.0);
    EXPECT_NEAR(lens->from(), from, f) << what;
    EXPECT_NEAR(lens->to(), to, f) << what;
  };
  expectLensOnPane("whole file");
  EXPECT_NEAR(lens->to(), 480000.0, 2 * pane->numOfFramesPerPixelID());
  for (int i = 0; i < 5; ++i) pane->doHZoom(1.1f);
  expectLensOnPane("zoomed in");
  pane->doCenterHZoomOnFrame(300000);
  expectLensOnPane("scrolled");
  pane->scrollView()->scrollToPoint(pane->scrollView()->originX() - 137);
  expectLensOnPane("scrolled by the bar");
  top.resize(1100, 500);
  QApplication::processEvents();
  expectLensOnPane("resized");
  pane->doHZoom(0.9f);
  expectLensOnPane("zoomed out");
  savePNG(&top, "overview_and_pane");

  // A drag across the lens from column 100 to column 300: the pane shows that range.
  const double fpp = 480000.0 / lens->width();
  QTest::mousePress(lens, Qt::LeftButton, {}, QPoint(100, 5));
  QTest::mouseMove(lens, QPoint(200, 5));
  QTest::mouseMove(lens, QPoint(300, 5));
  QTest::mouseRelease(lens, Qt::LeftButton, {}, QPoint(300, 5));
  QApplication::processEvents();
  const int32_t id = pane->numOfFramesPerPixelID();
  const double f = id < 0 ? -1.0 / id : double(id);
  const double shownFrom = pane->scrollView()->originX() * f;
  const double shownTo = shownFrom + pane->scrollView()->visibleWidth() * f;
  const double a = 100 * fpp, b = 300 * fpp;
  EXPECT_NEAR((shownFrom + shownTo) / 2, (a + b) / 2, f);
  // The step is a whole (and above 32 a multiple of 32) number of frames per pixel.
  EXPECT_NEAR(shownTo - shownFrom, b - a, 32 * pane->scrollView()->visibleWidth());
  EXPECT_LE(shownTo - shownFrom, b - a + f);
  expectLensOnPane("after the drag");
}
