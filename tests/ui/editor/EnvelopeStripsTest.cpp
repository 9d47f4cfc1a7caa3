// The envelope strips on the region players, driven with the mouse: each pad
// dragged sets what the strips' formulas give for the pointer's place in the
// strip, the pads sit where the envelope says, and the menu resets call the
// before-edit hook while the old value still holds.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <memory>

#include "EditorPanesSupport.h"
#include "dsp/XAHDEnvelope.h"
#include "dsp/XOneStageEnvelope.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XAudioFileRegionWFadeEnvPlayer.h"
#include "ui/editor/XAudioFileEditorWaveformWAHDEnvView.h"
#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"
#include "ui/editor/XAudioGeneratorWithAHDEnvViewController.h"
#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XWaveformWAHDEnvViewController.h"

using namespace panestest;

namespace {

constexpr int kW = 410, kH = 200;    // 400 pixels of frames
constexpr uint64_t kFrames = 40000;  // 100 frames per pixel

// Records the hooks with the value they saw.
class RecordingAHDStrip : public XAudioGeneratorWithAHDEnvGUI {
public:
  std::vector<std::string> hooks;
  uint64_t fadeInAtHook = 0, fadeOutAtHook = 0;
  float gainAtHook = 0;
  void willSetFadeInCntrlPoint() override { hooks.push_back("fadeInPoint"); }
  void willSetFadeInLength() override {
    hooks.push_back("fadeInLength");
    fadeInAtHook = envelopeController()->fadeInLength();
  }
  void willSetGain() override {
    hooks.push_back("gain");
    gainAtHook = envelopeController()->envGain();
  }
  void willSetFadeOutLength() override {
    hooks.push_back("fadeOutLength");
    fadeOutAtHook = envelopeController()->fadeOutLength();
  }
  void willSetFadeOutCntrlPoint() override { hooks.push_back("fadeOutPoint"); }
};

class RecordingFadeStrip : public XAudioGeneratorWithFadeEnvGUI {
public:
  std::vector<std::string> hooks;
  int64_t lengthAtHook = -1;
  void willSetFadeInCntrlPoint() override { hooks.push_back("point"); }
  void willSetFadeInLength() override {
    hooks.push_back("length");
    lengthAtHook = envelopeController()->fadeEnvelope()->envelopeFadeLength();
  }
};

class EnvelopeStrips : public PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    path = sox("r.wav", "-r 48000 -c 1 -b 16", std::to_string(kFrames) + "s sine 300 vol 0.5");
    holder = std::make_unique<QWidget>();
    holder->resize(kW, kH);
    holder->show();
  }
  template <class S>
  void attach(S* strip, const Ref<XAudioFilePlayer>& source) {
    strip->setControlsParent(holder.get());
    strip->awakeFromNib();
    strip->setAudioGenerator(source);
    strip->placeEnvelopeCntrlsInFrame(QRectF(holder->rect()));
  }
  // Presses the pad at its centre, moves the pointer through the container
  // points and releases it at the last.
  static void drag(X_XYController* pad, std::initializer_list<QPoint> to) {
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(10, 10));
    QPoint last;
    for (QPoint p : to) {
      last = p - pad->pos();
      QTest::mouseMove(pad, last);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, {}, last);
  }
  // The frame under container column x: frames across the strip times x / width.
  static double frameAt(int x) { return std::trunc(double(float(kFrames) / 400.0f) * 400.0) * x / kW; }
  static void trigger(QMenu* menu, int action) {
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
      if (a->data().toInt() == action) return a->trigger();
    FAIL() << "no item for action " << action;
  }
  // Qt top-left of a pad whose envelope origin is (x, y up).
  static QPoint at(int x, int y) { return QPoint(x, kH - y - 20); }

  std::string path;
  std::unique_ptr<QWidget> holder;
};

}  // namespace

TEST_F(EnvelopeStrips, TheAttackHoldDecayPadsSitWhereTheEnvelopeSays) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  auto strip = makeRef<RecordingAHDStrip>();
  attach(strip.get(), p);
  // Without a controller the envelope reads as empty: all at 0.
  strip->setEnvelopeController(p.get());
  p->setEnvAttackLength(4000);  // 40 px
  p->setEnvDecayLength(8000);   // 80 px
  p->setEnvGain(1.0f);
  p->setEnvAttackCntrlPoint(0.5f, 0.25f);
  p->setEnvDecayCntrlPoint(0.25f, 0.5f);
  // yS = 0 - 10, yH = 100 - 10, yE = -10; the announcement placed them.
  EXPECT_EQ(strip->envCntrl(1)->pos(), at(-10, -10));
  EXPECT_EQ(strip->envCntrl(2)->pos(), at(int(0.5 * 40 - 10), int(100 * 0.25 - 10)));
  EXPECT_EQ(strip->envCntrl(3)->pos(), at(30, 90));
  EXPECT_EQ(strip->envCntrl(4)->pos(), at(180, 90));
  EXPECT_EQ(strip->envCntrl(5)->pos(), at(320, 90));
  EXPECT_EQ(strip->envCntrl(6)->pos(), at(int(400 - 80 * 0.25), int(100 * 0.5 - 10)));
  EXPECT_EQ(strip->envCntrl(7)->pos(), at(400, -10));
  EXPECT_TRUE(strip->envCntrl(2)->isVisible());
  // A zero-length attack hides its curve point, also after hiding and showing all.
  p->setEnvAttackLength(0);
  EXPECT_FALSE(strip->envCntrl(2)->isVisible());
  strip->setEnvelopeCntrlsHidden(true);
  EXPECT_FALSE(strip->envCntrl(4)->isVisible());
  strip->setEnvelopeCntrlsHidden(false);
  EXPECT_TRUE(strip->envCntrl(4)->isVisible());
  EXPECT_FALSE(strip->envCntrl(2)->isVisible());
  EXPECT_TRUE(strip->envCntrl(6)->isVisible());
  // A strip of no width rests its pads at the edges.
  strip->placeEnvelopeCntrlsInFrame(QRectF(0, 0, 0, kH));
  EXPECT_EQ(strip->framesPerPixel(), 0.0f);
  EXPECT_EQ(strip->envCntrl(4)->pos(), at(-5, 90));
  EXPECT_EQ(strip->envCntrl(6)->pos(), at(-10, 40));
}

TEST_F(EnvelopeStrips, DraggingTheAttackHoldDecayPadsSetsTheFormulasValues) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  auto strip = makeRef<RecordingAHDStrip>();
  attach(strip.get(), p);
  strip->setEnvelopeController(p.get());
  ASSERT_EQ(p->envLength(), kFrames);

  // The hold level: the top is gain 2, mid-height 1.
  drag(strip->envCntrl(4), {QPoint(180, 0)});
  EXPECT_FLOAT_EQ(p->envGain(), 2.0f);
  drag(strip->envCntrl(4), {QPoint(180, kH / 2)});
  EXPECT_FLOAT_EQ(p->envGain(), 1.0f);

  // The attack end: left of the start gives 0, at column 100 the frames there.
  drag(strip->envCntrl(3), {QPoint(100, 50)});
  EXPECT_EQ(p->fadeInLength(), uint64_t(float(frameAt(100))));
  drag(strip->envCntrl(3), {QPoint(-30, 50)});
  EXPECT_EQ(p->fadeInLength(), 0u);

  // The decay start: at the envelope start the whole length, at the middle half.
  drag(strip->envCntrl(5), {QPoint(0, 90)});
  EXPECT_EQ(p->fadeOutLength(), kFrames);
  drag(strip->envCntrl(5), {QPoint(205, 90)});
  EXPECT_EQ(p->fadeOutLength(), kFrames - uint64_t(frameAt(205)));

  // The attack curve point: x the fraction of the attack under the pointer,
  // y up by twice the rise (the hold lies above the attack start).
  p->setEnvAttackLength(20000);
  float ax0 = 0, ay0 = 0;
  p->fadeInCntrlPoint(&ax0, &ay0);
  X_XYController* a = strip->envCntrl(2);
  ASSERT_TRUE(a->isVisible());
  const QPoint from = a->pos() + QPoint(10, 10);
  drag(a, {QPoint(100, from.y() - 20)});
  float ax = 0, ay = 0;
  p->fadeInCntrlPoint(&ax, &ay);
  EXPECT_NEAR(ax, frameAt(100) / 20000.0, 1e-4);
  EXPECT_NEAR(ay, std::clamp(ay0 + 2.0f * 20.0f / kH, 0.0f, 1.0f), 1e-4);

  // The decay curve point: x counted back from the decay end.
  float dx0 = 0, dy0 = 0;
  p->fadeOutCntrlPoint(&dx0, &dy0);
  X_XYController* d = strip->envCntrl(6);
  const QPoint dfrom = d->pos() + QPoint(10, 10);
  drag(d, {QPoint(300, dfrom.y() + 10)});
  const double fo = double(p->fadeOutLength());
  const double decayStart = double(kFrames) - fo;
  float dx = 0, dy = 0;
  p->fadeOutCntrlPoint(&dx, &dy);
  EXPECT_NEAR(dx, 1.0 - std::clamp((frameAt(300) - decayStart) / fo, 0.0, 1.0), 1e-4);
  EXPECT_NEAR(dy, std::clamp(dy0 - 2.0f * 10.0f / kH, 0.0f, 1.0f), 1e-4);
  const std::vector<std::string> hooks{"gain",          "gain",          "fadeInLength", "fadeInLength",
                                       "fadeOutLength", "fadeOutLength", "fadeInPoint",  "fadeOutPoint"};
  EXPECT_EQ(strip->hooks, hooks);
}

TEST_F(EnvelopeStrips, AFallingEnvelopesDecayPointRisesTowardsTheHold) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  auto strip = makeRef<RecordingAHDStrip>();
  attach(strip.get(), p);
  strip->setEnvelopeController(p.get());
  p->setEnvAttackStartGain(1.0f);  // from 1.0 down to 0.0
  p->setEnvDecayLength(20000);
  float dx0 = 0, dy0 = 0;
  p->fadeOutCntrlPoint(&dx0, &dy0);
  X_XYController* d = strip->envCntrl(6);
  const QPoint from = d->pos() + QPoint(10, 10);
  drag(d, {QPoint(from.x(), from.y() - 30)});
  float dx = 0, dy = 0;
  p->fadeOutCntrlPoint(&dx, &dy);
  EXPECT_NEAR(dy, dy0 + 2.0f * 30.0f / kH, 1e-4);
}

TEST_F(EnvelopeStrips, TheAttackHoldDecayMenusResetAfterTheHook) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  auto strip = makeRef<RecordingAHDStrip>();
  attach(strip.get(), p);
  strip->setEnvelopeController(p.get());
  p->setEnvAttackLength(5000);
  p->setEnvDecayLength(7000);
  p->setEnvGain(0.25f);
  trigger(strip->cntrlMenu(3), XAudioGeneratorEnvelopeGUI::kResetFadeLength);
  EXPECT_EQ(strip->fadeInAtHook, 5000u);
  EXPECT_EQ(p->fadeInLength(), 0u);
  trigger(strip->cntrlMenu(5), XAudioGeneratorEnvelopeGUI::kResetFadeLength);
  EXPECT_EQ(strip->fadeOutAtHook, 7000u);
  EXPECT_EQ(p->fadeOutLength(), 0u);
  trigger(strip->cntrlMenu(4), XAudioGeneratorEnvelopeGUI::kResetGain);
  EXPECT_FLOAT_EQ(strip->gainAtHook, 0.25f);
  EXPECT_FLOAT_EQ(p->envGain(), 1.0f);
  const std::vector<std::string> hooks{"fadeInLength", "fadeOutLength", "gain"};
  EXPECT_EQ(strip->hooks, hooks);
  // The curve menus set each fade's type; the pads without a menu have none.
  trigger(strip->cntrlMenu(2), XAudioGeneratorEnvelopeGUI::kSetSCurve);
  EXPECT_EQ(p->fadeInCurveType(), 1);
  EXPECT_EQ(p->fadeOutCurveType(), 0);
  trigger(strip->cntrlMenu(6), XAudioGeneratorEnvelopeGUI::kSetSCurve);
  EXPECT_EQ(p->fadeOutCurveType(), 1);
  trigger(strip->cntrlMenu(2), XAudioGeneratorEnvelopeGUI::kSetBezierCurve);
  EXPECT_EQ(p->fadeInCurveType(), 0);
  EXPECT_EQ(strip->cntrlMenu(1), nullptr);
  EXPECT_EQ(strip->cntrlMenu(7), nullptr);
}

TEST_F(EnvelopeStrips, DraggingTheFadePadsMovesTheFadeStartAndItsCurve) {
  auto p = keep(XAudioFileRegionWFadeEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  Ref<XOneStageEnvelope> e = p->fadeEnvelope();
  ASSERT_TRUE(e);
  e->setFrameOffset(10000);
  e->setEnvelopeLength(10000);
  e->setEnvelopeGainInValue(0.0f);  // a fade in
  e->setEnvelopeGainOutValue(1.0f);
  auto strip = makeRef<RecordingFadeStrip>();
  attach(strip.get(), p);
  strip->setEnvelopeController(p.get());
  // Origins: start (100 - 10, -10), end (200 - 10, 100 - 10).
  EXPECT_EQ(strip->envCntrl(1)->pos(), at(90, -10));
  EXPECT_EQ(strip->envCntrl(3)->pos(), at(190, 90));

  // The start follows the pointer and the end stays.
  drag(strip->envCntrl(1), {QPoint(41, 150)});
  EXPECT_EQ(e->frameOffset(), uint64_t(float(frameAt(41))));
  EXPECT_EQ(e->frameOffset() + uint64_t(e->envelopeFadeLength()), 20000u);
  // Up: towards the output level, which lies above the input.
  float cx0 = 0, cy0 = 0;
  e->envelopeCntrlPoint(&cx0, &cy0);
  X_XYController* c = strip->envCntrl(2);
  const QPoint from = c->pos() + QPoint(10, 10);
  drag(c, {QPoint(150, from.y() - 20)});
  float cx = 0, cy = 0;
  e->envelopeCntrlPoint(&cx, &cy);
  EXPECT_NEAR(cx, (frameAt(150) - double(e->frameOffset())) / double(e->envelopeFadeLength()), 1e-4);
  EXPECT_NEAR(cy, cy0 + 2.0f * 20.0f / kH, 1e-4);
  // Beyond the end: the start stops there, and the curve point hides.
  drag(strip->envCntrl(1), {QPoint(300, 150)});
  EXPECT_EQ(e->frameOffset(), 20000u);
  EXPECT_EQ(e->envelopeFadeLength(), 0);
  EXPECT_FALSE(strip->envCntrl(2)->isVisible());
  // The fade end's pad changes nothing.
  drag(strip->envCntrl(3), {QPoint(50, 50)});
  EXPECT_EQ(e->frameOffset(), 20000u);

  // The reset collapses the fade at its end after the hook.
  e->setFrameOffset(15000, true);
  ASSERT_EQ(e->envelopeFadeLength(), 5000);
  QMenu* m = strip->cntrlMenu(3);
  trigger(m, XAudioGeneratorEnvelopeGUI::kResetFadeLength);
  EXPECT_EQ(strip->lengthAtHook, 5000);
  EXPECT_EQ(e->envelopeFadeLength(), 0);
  EXPECT_EQ(e->frameOffset(), 20000u);
  const std::vector<std::string> hooks{"point", "length", "length"};
  EXPECT_EQ(strip->hooks, hooks);
}

TEST_F(EnvelopeStrips, AFadeOutsCurvePointRisesTowardsTheInput) {
  auto p = keep(XAudioFileRegionWFadeEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  Ref<XOneStageEnvelope> e = p->fadeEnvelope();
  e->setFrameOffset(0);
  e->setEnvelopeLength(20000);
  e->setEnvelopeGainInValue(1.0f);
  e->setEnvelopeGainOutValue(0.0f);
  auto strip = makeRef<RecordingFadeStrip>();
  attach(strip.get(), p);
  strip->setEnvelopeController(p.get());
  float cx0 = 0, cy0 = 0;
  e->envelopeCntrlPoint(&cx0, &cy0);
  X_XYController* c = strip->envCntrl(2);
  const QPoint from = c->pos() + QPoint(10, 10);
  drag(c, {QPoint(from.x(), from.y() - 20)});
  float cx = 0, cy = 0;
  e->envelopeCntrlPoint(&cx, &cy);
  EXPECT_NEAR(cy, cy0 - 2.0f * 20.0f / kH, 1e-4);
}

TEST_F(EnvelopeStrips, TheViewControllerKeepsTheStripOnItsViewAndTheEnvelopePaneHandsOverTheOwner) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(audioFile(path), 1, 0));
  auto* view = new XAudioFilePlayerWaveformView(holder.get());
  view->setGeometry(0, 0, kW, kH);
  view->show();
  auto strip = makeRef<XAudioGeneratorWithAHDEnvGUI>();
  strip->awakeFromNib();
  XAudioGeneratorWithAHDEnvViewController vc(view, strip);
  vc.viewDidLoad();
  strip->setAudioGenerator(p);
  strip->setEnvelopeController(p.get());
  EXPECT_EQ(strip->guiFrame(), QRectF(0, 0, kW, kH));
  EXPECT_EQ(strip->envCntrl(7)->parentWidget(), view);
  view->resize(210, 100);
  EXPECT_EQ(strip->guiFrame(), QRectF(0, 0, 210, 100));
  EXPECT_EQ(strip->envCntrl(7)->pos(), QPoint(200, 100 - (-10) - 20));  // the envelope's end at 0
  EXPECT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(vc.audioFilePlayerViewMenu()->font().pointSize(), 11);

  // The pane's envelope variant gives its strip the owner it is handed.
  auto pane = makeRef<XAudioFileEditorWaveformWAHDEnvView>();
  pane->view(holder.get());
  pane->setAudioTransportUser(p);
  ASSERT_TRUE(pane->waveformWAHDEnvViewController());
  pane->setEnvelopeController(p.get());
  EXPECT_EQ(pane->waveformWAHDEnvViewController()->audioGeneratorWithAHDEnvGUI()->envelopeController(),
            static_cast<XAHDEnvController*>(p.get()));
}
