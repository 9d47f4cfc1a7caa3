// The "Resonant Filter" editor in its slot's window: mode and slope buttons
// keep exactly one of each on, the knobs run on the 000 to 255 scale both
// ways, and each mode shapes a sweep of sines as its name says.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <vector>

#include "effects/XBREVEffectSVFilter.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/PanelTestSupport.h"

namespace {

using paneltest::child;
using paneltest::drag;
using paneltest::keepScreenshot;
using paneltest::typeInto;

// A button that is not found counts as off, so a missing one shows up as a failed expectation
// instead of a null access. The tests drive the filter's editor window with clicks, typed values
// and drags, then compare the filter's own settings with what the buttons and fields show. The
// fixture opens the window and keeps the filter behind it, so both sides are read after each step.
// The last test goes on to the sound: it sends sines through the same filter and compares levels
// between modes.
bool lit(XToggleButton* b) { return b && b->state() == XToggleButton::kOnState; }

const char* const kModes[5] = {"filterTypeLP", "filterTypeBP1", "filterTypeBP2", "filterTypeHP", "filterTypeNotch"};
// The filter type each button of kModes sets, index by index. The buttons' order is not the order
// of the codes: "filterTypeHP" is at index 3 but sets type 1.
const int32_t kCodes[5] = {0, 2, 4, 1, 3};

class SVFilterPanel : public paneltest::SlotWindow {
protected:
  void SetUp() override {
    SlotWindow::SetUp();
    window = open(3);
    ASSERT_TRUE(window);
    filter = refCast<XBREVEffectSVFilter>(slot->audioEffect());
    ASSERT_TRUE(filter);
    // gainAt() makes its sines for this same rate; with another one the tones would reach the
    // filter at other frequencies than their labels say.
    filter->setSampleRate(44100.0);
  }
  // The count is needed beside the comparison with the filter: if the type matched no code, all
  // five buttons could be off and the loop alone would still pass.
  void expectOneModeOn() {
    int on = 0;
    for (const char* m : kModes) on += lit(child<XToggleButton>(window, m));
    EXPECT_EQ(on, 1);
    int32_t type = filter->filterType();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lit(child<XToggleButton>(window, kModes[i])), kCodes[i] == type) << kModes[i];
    // Slope codes below 2 belong to the 12 button, so code 0 lights it as well as the 1 that a
    // click sets.
    const bool slope12 = filter->filterSlope() < 2;
    EXPECT_EQ(lit(child<XToggleButton>(window, "filterSlope12")), slope12);
    EXPECT_EQ(lit(child<XToggleButton>(window, "filterSlope24")), !slope12);
  }
  QString text(const char* name) { return child<XSliderTextField>(window, name)->title(); }

  QWidget* window = nullptr;
  Ref<XBREVEffectSVFilter> filter;
};

TEST_F(SVFilterPanel, ModeAndSlopeButtonsSetTheirCodesAndOneOfEachStaysOn) {
  expectOneModeOn();
  // These indices set the types 1, 2, 3, 4, 0 and 0. The repeated last click checks that pressing
  // a lit button does not put it out.
  for (int i : {3, 1, 4, 2, 0, 0}) {
    QTest::mouseClick(child<XToggleButton>(window, kModes[i]), Qt::LeftButton);
    EXPECT_EQ(filter->filterType(), kCodes[i]) << kModes[i];
    expectOneModeOn();
  }
  for (const char* s : {"filterSlope12", "filterSlope12", "filterSlope24"}) {
    QTest::mouseClick(child<XToggleButton>(window, s), Qt::LeftButton);
    EXPECT_EQ(filter->filterSlope(), std::string(s) == "filterSlope12" ? 1 : 2) << s;
    expectOneModeOn();
  }
}

TEST_F(SVFilterPanel, KnobsShowAndTakeTheScaleOf255) {
  struct Case {
    const char* field;
    const char* typed;
    float want;
    const char* shown;
  };
  // "300" is over the scale and is held at 1.0, shown as 255; "64" is stored as 64 / 255 and comes
  // back padded as "064".
  for (const Case& c : {Case{"cutoffValue", "127", 127.0f / 255.0f, "127"}, Case{"cutoffValue", "300", 1.0f, "255"},
                        Case{"cutoffValue", "0", 0.0f, "000"}, Case{"feedbackValue", "64", 64.0f / 255.0f, "064"}}) {
    typeInto(child<XSliderTextField>(window, c.field), QString::fromLatin1(c.typed));
    const float got = std::string(c.field) == "cutoffValue" ? filter->filterCutoff() : filter->filterResonance();
    EXPECT_NEAR(got, c.want, 1e-6) << c.field << " " << c.typed;
    EXPECT_EQ(text(c.field), c.shown) << c.field << " " << c.typed;
  }
  auto* res = child<XImageCircularSlider>(window, "feedbackControl");
  // Far enough to reach the top of the range from the 64 typed above; the shorter drag the other
  // way then leaves the top.
  drag(res, -300);
  EXPECT_FLOAT_EQ(filter->filterResonance(), 1.0f);
  EXPECT_EQ(text("feedbackValue"), "255");
  drag(res, 40);
  EXPECT_NEAR(filter->filterResonance(), res->normalizedValue(), 1e-6) << "the normalised position both ways";
  // The field cuts the fraction off and does not round: a position of 0.5 would give 127.5 and
  // show "127".
  EXPECT_EQ(text("feedbackValue"), QString::asprintf("%03d", int(res->normalizedValue() * 255)));
  keepScreenshot(window, "resonant-filter-panel");
}

// The level in dB of a sine of `hz` through the filter, past its settling.
double gainAt(XBREVEffectSVFilter& f, double hz) {
  // Clears what the previous tone left in the filter, so measurements do not depend on their
  // order.
  f.cleanProcessorHistory();
  const uint32_t n = 22050;
  std::vector<float> l(n), r(n);
  for (uint32_t i = 0; i < n; ++i) l[i] = r[i] = 0.25f * float(std::sin(2 * M_PI * hz * i / 44100.0));
  paneltest::processInBlocks(f, l, r, 512);
  double s = 0;
  // Only the second half, 11025 samples, is measured, which leaves out the filter's start. That is
  // a quarter of a second, so every tone of the sweep fits a whole number of half cycles (12.5
  // cycles at 50 Hz) and the mean square is not skewed.
  for (uint32_t i = n / 2; i < n; ++i) s += double(l[i]) * l[i];
  // Relative to the input, whose mean square is 0.25 * 0.25 / 2, so 0 dB means the level is
  // unchanged.
  return 10 * std::log10(s / (n / 2)) - 10 * std::log10(0.25 * 0.25 / 2);
}

TEST_F(SVFilterPanel, EachModeShapesASweepAsItsNameSays) {
  typeInto(child<XSliderTextField>(window, "cutoffValue"), "128");
  typeInto(child<XSliderTextField>(window, "feedbackValue"), "100");
  // Find where the band-pass peaks: the cutoff.
  QTest::mouseClick(child<XToggleButton>(window, "filterTypeBP1"), Qt::LeftButton);
  const double sweep[] = {50, 100, 200, 400, 800, 1600, 3200, 6400, 12800};
  double fc = sweep[0], best = -1e9;
  for (double hz : sweep)
    if (double g = gainAt(*filter, hz); g > best) best = g, fc = hz;
  // A peak at either end would make the middle tone the same as the low or the high one, and the
  // comparisons below would mean nothing.
  ASSERT_GT(fc, sweep[0]);
  ASSERT_LT(fc, sweep[8]);
  const double low = sweep[0], high = sweep[8];
  struct Mode {
    const char* button;
    bool (*holds)(double lo, double mid, double hi);
  };
  // The margins are in dB: a low-pass giving 0 at 50 Hz and -25 at 12800 Hz passes, one giving -15
  // does not. The middle tone found with the first band-pass serves all modes, as the cutoff is
  // not touched again.
  for (const Mode& m :
       {Mode{"filterTypeLP", [](double lo, double, double hi) { return lo > hi + 20; }},
        Mode{"filterTypeHP", [](double lo, double, double hi) { return hi > lo + 20; }},
        Mode{"filterTypeBP1", [](double lo, double mid, double hi) { return mid > lo + 10 && mid > hi + 10; }},
        Mode{"filterTypeBP2", [](double lo, double mid, double hi) { return mid > lo + 10 && mid > hi + 10; }},
        Mode{"filterTypeNotch", [](double lo, double mid, double hi) { return mid < lo - 10 && mid < hi - 10; }}}) {
    QTest::mouseClick(child<XToggleButton>(window, m.button), Qt::LeftButton);
    const double lo = gainAt(*filter, low), mid = gainAt(*filter, fc), hi = gainAt(*filter, high);
    EXPECT_TRUE(m.holds(lo, mid, hi)) << m.button << ": " << lo << " / " << mid << " / " << hi << " dB at " << low
                                      << ", " << fc << ", " << high << " Hz";
  }
}

}  // namespace
