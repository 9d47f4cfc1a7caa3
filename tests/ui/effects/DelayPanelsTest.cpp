// The "Delay" and "Dual Delay" editors in their slots' windows: what a new
// effect shows, knobs for all lines or one, typed tempos (refused at 300
// and above, and at 0 or below), and a typed tempo's echo in the sound.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <vector>

#include "effects/XBREVEffectDelay.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/PanelTestSupport.h"

namespace {

using paneltest::child;
using paneltest::drag;
using paneltest::keepScreenshot;
using paneltest::typeInto;

// What a tempo field shows for a delay in ms.
QString tempoText(double ms) {
  // The tempo comes from the whole milliseconds, as the panel shows them: 200.9 ms counts as 200
  // and gives "300.0", while 199.9 ms counts as 199, gives about 301.5 and so shows "-". A time
  // below 1 ms truncates to 0 and takes the other branch instead of dividing by zero.
  const double t = std::trunc(ms) > 0 ? 60000.0 / std::trunc(ms) : 0.0;
  return t > 300 ? QStringLiteral("-") : QString::asprintf("%0.1f", t);
}

// Keeps the effect behind the open panel at hand, so a test can compare what the fields show with
// what the delay really holds.
class DelayPanels : public paneltest::SlotWindow {
protected:
  // Hides the base class's open() and sets the sample rate once the window is up. When no window
  // opens, `delay` stays null, so callers assert on the result before they use it.
  QWidget* open(int32_t id, double rate) {
    QWidget* w = SlotWindow::open(id);
    if (!w) return nullptr;
    delay = refCast<XBREVEffectDelay>(slot->audioEffect());
    delay->setSampleRate(rate);
    return w;
  }
  // The slider text fields are found as XTextControl too: feedbackLevelControlValue is read
  // through here but typed into as an XSliderTextField.
  QString text(QWidget* w, const char* name) { return child<XTextControl>(w, name)->title(); }
  Ref<XBREVEffectDelay> delay;
};

TEST_F(DelayPanels, TheDelayShowsLineOneAndItsKnobsSetEveryLine) {
  QWidget* w = open(7, 44100.0);
  ASSERT_TRUE(w);
  ASSERT_EQ(delay->numOfDelayLines(), 2u);
  EXPECT_EQ(text(w, "delayTimeControlValue"), "500");
  EXPECT_EQ(text(w, "bpmValue"), "120.0");
  EXPECT_NEAR(delay->delayTimeAsMSecs(1), 160.0, 0.05) << "line 2 keeps its own time until the knob moves";
  auto* knob = child<XImageCircularSlider>(w, "delayTimeControl");
  drag(knob, -30);
  // The knob runs linearly from 10 to 2000 ms, so its middle position 0.5 means 1005 ms.
  const double ms = 10.0 + 1990.0 * knob->normalizedValue();
  // One frame at 44.1 kHz, about 0.023 ms, is the allowed difference between the knob's time and
  // the line's.
  for (uint32_t line : {0u, 1u}) EXPECT_NEAR(delay->delayTimeAsMSecs(line), ms, 1000.0 / 44100.0) << line;
  EXPECT_EQ(text(w, "delayTimeControlValue"), QString::asprintf("%d", int(knob->tableValue())));
  EXPECT_EQ(text(w, "bpmValue"), tempoText(knob->tableValue()));
  drag(child<XImageCircularSlider>(w, "feedbackLevelControl"), 10);
  const double fb = child<XImageCircularSlider>(w, "feedbackLevelControl")->normalizedValue();
  for (uint32_t line : {0u, 1u}) EXPECT_NEAR(delay->delayFeedbackGain(line), fb, 1e-12);
  EXPECT_EQ(text(w, "feedbackLevelControlValue"), QString::asprintf("%0.2f", fb));
  typeInto(child<XSliderTextField>(w, "feedbackHFDumpControlValue"), "0", "25");
  for (uint32_t line : {0u, 1u}) EXPECT_NEAR(delay->delayFeedbackHFDump(line), 0.25, 1e-12);
  keepScreenshot(w, "delay-panel");
}

TEST_F(DelayPanels, TypedTemposSetTheDelayAndOthersRestoreTheField) {
  QWidget* w = open(7, 48000.0);
  ASSERT_TRUE(w);
  struct Case {
    const char* whole;
    const char* fraction;
    double ms;  // < 0: nothing changes
    const char* shown;
  };
  // 20 beats a minute would need 3000 ms, so it ends at the 2000 ms limit and the field shows
  // 30.0. 75.5 gives 794.7 ms; the field works from 794 and therefore reads 75.6, not the typed
  // number.
  const Case cases[] = {
      {"120", "0", 500.0, "120.0"},
      {"20", "0", 2000.0, "30.0"},
      {"300", "0", -1, nullptr},
      {"450", "5", -1, nullptr},
      {"0", "0", -1, nullptr},
      {"-60", "0", -1, nullptr},
      {"75", "5", 60000.0 / 75.5, nullptr},
  };
  // The rows share one panel and build on each other: the four refused tempos start from the 2000
  // ms and "30.0" that the row for 20 left behind.
  for (const Case& c : cases) {
    const double before = delay->delayTimeAsMSecs(0);
    const QString shownBefore = text(w, "bpmValue");
    typeInto(child<XTextControl>(w, "bpmValue"), c.whole, c.fraction);
    const double want = c.ms < 0 ? before : c.ms;
    // Both lines must follow the one tempo field, within three frames at 48 kHz (0.0625 ms).
    for (uint32_t line : {0u, 1u}) EXPECT_NEAR(delay->delayTimeAsMSecs(line), want, 3000.0 / 48000.0) << c.whole;
    EXPECT_EQ(text(w, "bpmValue"), c.shown    ? QString::fromLatin1(c.shown)
                                   : c.ms < 0 ? shownBefore
                                              : tempoText(want))
        << c.whole;
    EXPECT_GT(delay->delayTimeAsMSecs(0), 0.0) << "never a zero-length line";
  }
}

TEST_F(DelayPanels, ATypedTemposEchoFollowsTheImpulse) {
  QWidget* w = open(7, 44100.0);
  ASSERT_TRUE(w);
  // Without feedback there is one echo only, and with the balance at 1 the direct impulse at frame
  // 0 cannot win the peak search below.
  typeInto(child<XSliderTextField>(w, "feedbackLevelControlValue"), "0", "00");
  typeInto(child<XSliderTextField>(w, "efxBalanceControlValue"), "1", "00");
  typeInto(child<XTextControl>(w, "bpmValue"), "240", "0");
  ASSERT_FLOAT_EQ(delay->efxBalance(), 1.0f);
  // Half a second at 44.1 kHz puts the expected echo in the middle of the buffer. With blocks of
  // 441 frames it falls 25 blocks after the impulse, so the delay line has to carry it across
  // calls.
  const uint32_t n = 22050;
  std::vector<float> l(n, 0.0f), r(n, 0.0f);
  l[0] = r[0] = 1.0f;
  paneltest::processInBlocks(*delay, l, r, 441);
  uint32_t peak = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (std::abs(l[i]) > std::abs(l[peak])) peak = i;
  // 240 beats a minute are 250 ms, which is frame 11025, give or take one.
  EXPECT_NEAR(double(peak), 60000.0 / 240.0 * 44.1, 1.0);
  EXPECT_GT(std::abs(l[peak]), 0.5f);
}

TEST_F(DelayPanels, TheDualDelayEditsEachLineAloneEvenWhenLinked) {
  QWidget* w = open(8, 44100.0);
  ASSERT_TRUE(w);
  EXPECT_EQ(text(w, "bpmValue1"), "120.0");
  EXPECT_EQ(text(w, "bpmValue2"), "-") << "160 ms is above 300 beats a minute";
  EXPECT_EQ(text(w, "delayTimeControl2Value"), QString::asprintf("%d", int(delay->delayTimeAsMSecs(1))));
  QTest::mouseClick(child<XToggleButton>(w, "chLinkBtn"), Qt::LeftButton);
  ASSERT_TRUE(delay->linkAllChannels());
  const double line2 = delay->delayTimeAsMSecs(1), fb2 = delay->delayFeedbackGain(1);
  drag(child<XImageCircularSlider>(w, "delayTimeControl1"), -40);
  drag(child<XImageCircularSlider>(w, "feedbackLevelControl1"), -10);
  EXPECT_NEAR(delay->delayTimeAsMSecs(0), child<XImageCircularSlider>(w, "delayTimeControl1")->tableValue(), 0.03);
  EXPECT_EQ(delay->delayTimeAsMSecs(1), line2);
  EXPECT_EQ(delay->delayFeedbackGain(1), fb2);
  typeInto(child<XTextControl>(w, "bpmValue2"), "100", "0");
  EXPECT_NEAR(delay->delayTimeAsMSecs(1), 600.0, 0.03);
  EXPECT_EQ(text(w, "bpmValue2"), "100.0");
  EXPECT_EQ(text(w, "delayTimeControl2Value"), "600");
  typeInto(child<XTextControl>(w, "bpmValue2"), "0", "0");
  EXPECT_NEAR(delay->delayTimeAsMSecs(1), 600.0, 0.03) << "a tempo of 0 is refused";
  EXPECT_EQ(text(w, "bpmValue2"), "100.0");
  keepScreenshot(w, "dual-delay-panel");
}

}  // namespace
