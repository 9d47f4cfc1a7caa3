// The varispeed panels in a plain window, bound as their dialogs bind them:
// the ratio slider's table, typed ratios and semitones clipped to the
// panel's limits, turntable speeds with whole and hundredths steppers, and
// entries that are not finite changing nothing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSpinBox>
#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XBREVEffectPitchChangerGUI.h"

namespace {

using paneltest::keepScreenshot;
using paneltest::typeInto;

template <class Panel, class Effect>
struct Bound {
  Bound() {
    paneltest::app();
    panel = makeRef<Panel>();
    window = paneltest::placeInWindow(*panel);
    effect = makeRef<Effect>(2);
    panel->setAudioGenerator(Ref<XAudioGenerator>(effect));
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get(), 200);
  }
  ~Bound() {
    panel->setAudioGenerator({});
    effect->dispose();
  }
  std::unique_ptr<QWidget> window;
  Ref<Panel> panel;
  Ref<Effect> effect;
};

QString ratioText(double r) { return QString::asprintf("%02.2f", float(r)); }
QString semitoneText(double r) { return QString::asprintf("%+02.1f", 12.0 * std::log2(double(float(r)))); }
// The click-to-edit field shows the editor's text, without the sign.
QString semitoneFieldText(double r) { return QString::asprintf("%02.1f", 12.0 * std::log2(double(float(r)))); }
QString label(QWidget* w, const char* name) { return paneltest::child<QLabel>(w, name)->text(); }

TEST(PitchChangerPanel, TheSliderAndTypedValuesSetTheRatioWithinTheLimits) {
  Bound<XBREVEffectPitchChangerGUI, XBREVEffectPitchChanger> b;
  XBREVEffectPitchChangerGUI& p = *b.panel;
  // The slider's table: 0.0625 at the left, 1 in the middle, 2 at the right.
  for (auto [pos, want] :
       {std::pair{0.5, 1.0}, std::pair{0.25, 0.53125}, std::pair{1.0, 2.0}, std::pair{0.0, 0.0625}}) {
    p.ratioSlider()->setNormalizedValue(pos);
    p.ratioSlider()->sendAction();
    EXPECT_NEAR(b.effect->ratio(), want, 1e-6) << pos;
    EXPECT_EQ(p.ratioSliderValueCntrl()->title(), ratioText(b.effect->ratio()));
  }
  struct Typed {
    XTextControl* field;
    const char* whole;
    const char* fraction;
    double ratio;  // < 0: unchanged
  };
  for (const Typed& t :
       {Typed{p.ratioSliderValueCntrl(), "3", "00", 2.0}, Typed{p.semitonesValueCntrl(), "-60", "0", 0.0625},
        Typed{p.semitonesValueCntrl(), "7", "0", std::exp2(7.0 / 12.0)},
        Typed{p.ratioSliderValueCntrl(), "0", "50", 0.5}}) {
    typeInto(t.field, t.whole, t.fraction);
    EXPECT_NEAR(b.effect->ratio(), t.ratio, 1e-6) << t.whole;
    EXPECT_EQ(p.ratioSliderValueCntrl()->title(), ratioText(b.effect->ratio()));
    EXPECT_EQ(p.semitonesValueCntrl()->title(), semitoneFieldText(b.effect->ratio()));
    EXPECT_EQ(label(b.window.get(), "semitonesValueText"), semitoneText(b.effect->ratio()));
    EXPECT_EQ(label(b.window.get(), "ratioSliderValueText"), ratioText(b.effect->ratio()));
  }
  // The stepper moves a semitone a click.
  const double before = b.effect->ratio();
  QTest::keyClick(p.semitonesValueStepper(), Qt::Key_Up);
  EXPECT_NEAR(b.effect->ratio(), std::exp2((std::round(12 * std::log2(before)) + 1) / 12.0), 1e-6);
  // Not finite: nothing.
  const double kept = b.effect->ratio();
  p.setRatioValue(NAN);
  p.setSemitonesValue(INFINITY);
  p.textControlDone(p.ratioSliderValueCntrl(), QStringLiteral("nan"));
  p.textControlDone(p.semitonesValueCntrl(), QStringLiteral("inf"));
  EXPECT_EQ(b.effect->ratio(), kept);
  keepScreenshot(b.window.get(), "pitch-changer-panel");
}

TEST(PitchChangerPanel, TurntableSpeedsAndTheirSteppers) {
  Bound<XBREVEffectPitchChangerByRPMGUI, XBREVEffectPitchChangerByRPM> b;
  XBREVEffectPitchChangerByRPMGUI& p = *b.panel;
  typeInto(p.sourceRPMValueCntrl(), "33", "33");
  typeInto(p.destRPMValueCntrl(), "45", "00");
  EXPECT_NEAR(b.effect->ratio(), 45.0 / 33.33, 1e-9);
  EXPECT_EQ(p.ratioSliderValueCntrl()->title(), "1.35");
  EXPECT_EQ(label(b.window.get(), "semitonesValueText"), "+5.2");
  typeInto(p.sourceRPMValueCntrl(), "78", "00");
  typeInto(p.destRPMValueCntrl(), "33", "33");
  EXPECT_EQ(p.destRPMIntValueStepper()->value(), 33);
  EXPECT_EQ(p.destRPMDecValueStepper()->value(), 33) << "rounded, not truncated";
  // One hundredth a click, both ways, and the whole part keeps the hundredths.
  QTest::keyClick(p.destRPMDecValueStepper(), Qt::Key_Up);
  EXPECT_NEAR(b.effect->destTotRPM(), 33.34, 1e-9);
  EXPECT_EQ(p.destRPMDecValueStepper()->value(), 34);
  QTest::keyClick(p.destRPMDecValueStepper(), Qt::Key_Down);
  QTest::keyClick(p.destRPMDecValueStepper(), Qt::Key_Down);
  EXPECT_NEAR(b.effect->destTotRPM(), 33.32, 1e-9);
  EXPECT_EQ(p.destRPMDecValueStepper()->value(), 32);
  QTest::keyClick(p.destRPMIntValueStepper(), Qt::Key_Up);
  EXPECT_NEAR(b.effect->destTotRPM(), 34.32, 1e-9);
  EXPECT_EQ(p.destRPMValueCntrl()->title(), "34.32");
  p.setDestRPMDecValue(100);
  p.setDestRPMDecValue(-1);
  EXPECT_NEAR(b.effect->destTotRPM(), 34.32, 1e-9);
  // Source 20 and destination 180 ask for 9; the changer stops at 4.
  typeInto(p.sourceRPMValueCntrl(), "20", "00");
  typeInto(p.destRPMValueCntrl(), "180", "00");
  EXPECT_EQ(p.destRPMValueCntrl()->title(), "80.00");
  p.textControlDone(p.sourceRPMValueCntrl(), QStringLiteral("nan"));
  EXPECT_EQ(b.effect->sourceRPM(), 20.0);
  keepScreenshot(b.window.get(), "rpm-panel");
}

}  // namespace
