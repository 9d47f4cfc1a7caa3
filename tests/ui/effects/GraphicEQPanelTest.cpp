// The "Graphical EQ" editor in its slot's window: slider drags and typed
// gains per channel, the channel link joining the columns, reset, and a
// typed band gain heard at the band's centre.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <vector>

#include "effects/XBREVEffectGraphicEQ.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/PanelTestSupport.h"

namespace {

using paneltest::child;
using paneltest::keepScreenshot;
using paneltest::typeInto;

// Works the editor's widgets with simulated input and reads the results from the effect object
// behind them. SetUp opens the window, casts the slot's effect and gives it a sample rate before a
// test touches a control. The first test follows a value from slider or text field to effect gain
// and back to the shown text; the second runs audio through the same effect. Bands count from 1 in
// widget names and from 0 in the effect, so calls on the effect use the band less one.
class GraphicEQPanel : public paneltest::SlotWindow {
protected:
  void SetUp() override {
    SlotWindow::SetUp();
    window = open(2);
    ASSERT_TRUE(window);
    eq = refCast<XBREVEffectGraphicEQ>(slot->audioEffect());
    ASSERT_TRUE(eq);
    eq->setSampleRate(44100.0);
  }
  // Widgets are found by object name, so band 4 on the left is "band4SliderL"; renaming one in the
  // panel breaks the lookup.
  XSlider* slider(int band, char side) {
    return child<XSlider>(window, QStringLiteral("band%1Slider%2").arg(band).arg(side).toLatin1().constData());
  }
  XSliderTextField* field(int band, char side) {
    return child<XSliderTextField>(window,
                                   QStringLiteral("band%1SliderValue%2").arg(band).arg(side).toLatin1().constData());
  }
  // Every field shows its slider's dB, and every slider the effect's gain.
  void expectColumnsShowTheEffect() {
    for (int b = 1; b <= 7; ++b)
      for (char side : {'L', 'R'}) {
        const uint32_t ch = side == 'L' ? 0 : 1;
        EXPECT_NEAR(slider(b, side)->tableValue(), eq->eqGain(ch, uint32_t(b - 1)), 1e-4) << b << side;
        EXPECT_EQ(field(b, side)->title(), QString::asprintf("%0.1f", slider(b, side)->tableValue())) << b << side;
      }
  }

  QWidget* window = nullptr;
  Ref<XBREVEffectGraphicEQ> eq;
};

TEST_F(GraphicEQPanel, DragsAndTypedGainsSetTheirChannelAndTheLinkJoinsTheColumns) {
  XSlider* s = slider(4, 'L');
  const QPoint c = s->rect().center();
  QTest::mousePress(s, Qt::LeftButton, {}, c);
  // Screen y grows downwards, so subtracting 5 to 30 pixels drags the knob up and raises the gain.
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(s, c - QPoint(0, 5 * i));
  QTest::mouseRelease(s, Qt::LeftButton, {}, c - QPoint(0, 30));
  EXPECT_GT(eq->eqGain(0, 3), 0.0f);
  EXPECT_NEAR(eq->eqGain(0, 3), s->tableValue(), 1e-4);
  // The ends of the travel give -18 and +18 dB, and the middle, 0.5, gives 0.
  EXPECT_NEAR(s->tableValue(), 36.0 * s->normalizedValue() - 18.0, 1e-9) << "linear in dB";
  EXPECT_EQ(eq->eqGain(1, 3), 0.0f) << "the link is off";
  struct Case {
    int band;
    char side;
    const char* whole;
    const char* fraction;
    float want;
  };
  // Typing -40 must stop at the lower limit of -18. Each case has a band of its own, so the
  // opposite column is still at zero when it is checked.
  for (const Case& t : {Case{2, 'L', "6", "5", 6.5f}, Case{7, 'R', "-40", "0", -18.0f}, Case{5, 'R', "-9", "0", -9.0f},
                        Case{1, 'L', "18", "0", 18.0f}}) {
    typeInto(field(t.band, t.side), t.whole, t.fraction);
    const uint32_t ch = t.side == 'L' ? 0 : 1;
    EXPECT_NEAR(eq->eqGain(ch, uint32_t(t.band - 1)), t.want, 1e-4) << t.band << t.side;
    EXPECT_NEAR(eq->eqGain(1 - ch, uint32_t(t.band - 1)), 0.0f, 1e-4) << "the other column stays";
  }
  expectColumnsShowTheEffect();
  keepScreenshot(window, "graphic-eq-panel");
  QTest::mouseClick(child<XToggleButton>(window, "chLinkBtn"), Qt::LeftButton);
  ASSERT_TRUE(eq->linkAllChannels());
  typeInto(field(3, 'R'), "-4", "0");
  EXPECT_NEAR(eq->eqGain(0, 2), -4.0f, 1e-4);
  EXPECT_NEAR(eq->eqGain(1, 2), -4.0f, 1e-4);
  EXPECT_EQ(field(3, 'L')->title(), "-4.0") << "the other column followed";
  QTest::mouseClick(child<XButton>(window, "resetBtn"), Qt::LeftButton);
  for (int b = 1; b <= 7; ++b)
    for (char side : {'L', 'R'}) EXPECT_EQ(field(b, side)->title(), "0.0") << b << side;
  expectColumnsShowTheEffect();
}

TEST_F(GraphicEQPanel, ATypedBandGainIsHeardAtItsCentre) {
  typeInto(field(4, 'L'), "6", "0");
  typeInto(field(4, 'R'), "6", "0");
  const uint32_t n = 44100;
  std::vector<float> l(n), r(n);
  // The peak is 0.25, so a 6 dB boost roughly doubles it to 0.5 and stays below full scale.
  for (uint32_t i = 0; i < n; ++i) l[i] = r[i] = 0.25f * float(std::sin(2 * M_PI * 1000.0 * i / 44100.0));
  auto rms = [](const std::vector<float>& x) {
    double s = 0;
    // Only the second half is summed, which keeps the filter's settling out of the level. Ten
    // times the log of the mean square is the RMS level in dB.
    for (size_t i = x.size() / 2; i < x.size(); ++i) s += double(x[i]) * x[i];
    return 10 * std::log10(s / double(x.size() / 2));
  };
  const double before = rms(l);
  paneltest::processInBlocks(*eq, l, r, 512);
  EXPECT_NEAR(rms(l) - before, 6.0, 0.5);
  EXPECT_NEAR(rms(r) - before, 6.0, 0.5);
}

}  // namespace
