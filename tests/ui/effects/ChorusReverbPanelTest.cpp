// The "Chorus", "Reverb 1" and "Reverb 2" editors in their slots' windows:
// what a new effect shows, knob drags and typed values reaching the effect,
// a preset redrawing the open panel, and a typed pre-delay heard.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <vector>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectReverb.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

namespace {

using paneltest::app;
using paneltest::child;
using paneltest::drag;
using paneltest::keepScreenshot;
using paneltest::typeInto;

class KnobPanels : public paneltest::SlotWindow {
protected:
  // This version hides the base's one-argument open, hence the qualified call. It answers null
  // when no window came up, so the tests assert on the result before looking for controls.
  QWidget* open(int32_t id, double rate) {
    QWidget* w = SlotWindow::open(id);
    if (w) slot->audioEffect()->setSampleRate(rate);
    return w;
  }
  QString text(QWidget* w, const char* field) { return child<XSliderTextField>(w, field)->title(); }
};

// The chorus stores its delay in whole frames: the text is the truncated
// milliseconds read back.
QString delayText(const XBREVEffectChorus& c) {
  // At 44100 Hz, 24 ms are 1058.4 frames, kept as 1058, which read back as 23.99 ms and show as
  // 23. At 48000 Hz they are exactly 1152 frames and show as 24.
  return QString::asprintf("%d", int(std::clamp(c.delayTimeAsMSecs(), 0.0, 30.0)));
}

TEST_F(KnobPanels, TheChorusShowsItsEffectAndItsKnobsAndFieldsSetIt) {
  // The two rates cover both outcomes of a delay kept in whole frames: one that reads back exactly
  // and one that falls just short.
  for (double rate : {48000.0, 44100.0}) {
    QWidget* w = open(5, rate);
    ASSERT_TRUE(w);
    auto c = refCast<XBREVEffectChorus>(slot->audioEffect());
    ASSERT_TRUE(c);
    slot->audioEffect()->setSampleRate(rate);
    // Set on the effect and not through the knob, so the field below is right only if the open
    // panel follows the effect.
    c->setDelayTimeAsMSecs(24.0);
    EXPECT_EQ(text(w, "delayControlValue"), rate == 48000.0 ? "24" : delayText(*c)) << rate;
    EXPECT_EQ(text(w, "lfoDepthControlValue"), QString::asprintf("%0.2f", c->lfoDepth()));
    EXPECT_EQ(text(w, "lfoRateControlValue"), QString::asprintf("%0.2f", c->lfoRate()));
    EXPECT_EQ(text(w, "efxBalanceControlValue"), QString::asprintf("%0.2f", c->efxBalance()));
    // Depth and balance travel as positions, delay and rate through their tables.
    drag(child<XImageCircularSlider>(w, "lfoDepthControl"), -20);
    EXPECT_NEAR(c->lfoDepth(), child<XImageCircularSlider>(w, "lfoDepthControl")->normalizedValue(), 1e-12);
    drag(child<XImageCircularSlider>(w, "lfoRateControl"), -20);
    // The knob's position runs from 0 to 1 and the rate is five times that.
    EXPECT_NEAR(c->lfoRate(), 5.0 * child<XImageCircularSlider>(w, "lfoRateControl")->normalizedValue(), 1e-9);
    drag(child<XImageCircularSlider>(w, "efxBalanceControl"), 20);
    EXPECT_NEAR(c->efxBalance(), child<XImageCircularSlider>(w, "efxBalanceControl")->normalizedValue(), 1e-6);
    typeInto(child<XSliderTextField>(w, "delayControlValue"), "12");
    // The tolerance is the length of one frame in milliseconds, the most that whole frames can
    // lose.
    EXPECT_NEAR(c->delayTimeAsMSecs(), 12.0, 1000.0 / rate);
    EXPECT_EQ(text(w, "delayControlValue"), delayText(*c));
    typeInto(child<XSliderTextField>(w, "delayControlValue"), "45");
    EXPECT_NEAR(c->delayTimeAsMSecs(), 30.0, 1000.0 / rate) << "clipped to the knob's table";
    typeInto(child<XSliderTextField>(w, "lfoRateControlValue"), "2", "5");
    EXPECT_NEAR(c->lfoRate(), 2.5, 1e-9);
    EXPECT_EQ(text(w, "lfoRateControlValue"), "2.50");
    // The depth was last changed by its own knob; typing a delay and a rate must not have
    // disturbed its field.
    EXPECT_EQ(text(w, "lfoDepthControlValue"), QString::asprintf("%0.2f", c->lfoDepth()));
    if (rate == 48000.0) keepScreenshot(w, "chorus-panel");
    // The window is closed before the next rate opens a new one in the same fixture.
    close();
  }
}

TEST_F(KnobPanels, BothReverbsShowTheirEffectAndTypedMillisecondsSetThePreDelay) {
  // Both ids must yield the same effect class, so one body checks the two editors.
  for (int32_t id : {10, 11}) {
    QWidget* w = open(id, 44100.0);
    ASSERT_TRUE(w) << id;
    auto r = refCast<XBREVEffectReverb>(slot->audioEffect());
    ASSERT_TRUE(r);
    EXPECT_EQ(text(w, "preDelayControlValue"), QString::asprintf("%02d", int(r->preDelayTime() * 100.0f)));
    EXPECT_EQ(text(w, "timeControlValue"), QString::asprintf("%0.2f", r->decayTime()));
    EXPECT_EQ(text(w, "absorptionControlValue"), QString::asprintf("%0.2f", r->hfDump()));
    struct Typed {
      const char* typed;
      float fraction;
      const char* shown;
    };
    // The typed number is a hundredth part of the pre-delay value: 40 gives 0.40. 250 is held at
    // 1.0 and shows 100, -3 is held at 0 and shows 00, and 5 is padded to 05.
    for (const Typed& t :
         {Typed{"40", 0.40f, "40"}, Typed{"5", 0.05f, "05"}, Typed{"250", 1.0f, "100"}, Typed{"-3", 0.0f, "00"}}) {
      typeInto(child<XSliderTextField>(w, "preDelayControlValue"), QString::fromLatin1(t.typed));
      EXPECT_NEAR(r->preDelayTime(), t.fraction, 1e-6) << t.typed;
      EXPECT_EQ(text(w, "preDelayControlValue"), t.shown) << t.typed;
    }
    drag(child<XImageCircularSlider>(w, "timeControl"), 15);
    EXPECT_NEAR(r->decayTime(), child<XImageCircularSlider>(w, "timeControl")->normalizedValue(), 1e-6);
    EXPECT_EQ(text(w, "timeControlValue"), QString::asprintf("%0.2f", r->decayTime()));
    drag(child<XImageCircularSlider>(w, "absorptionControl"), -15);
    EXPECT_NEAR(r->hfDump(), child<XImageCircularSlider>(w, "absorptionControl")->normalizedValue(), 1e-6);
    // A preset brings every knob back without any action of the panel.
    Ref<CfDictionary> preset = r->currentEffectPreset();
    r->reset();
    ASSERT_TRUE(preset);
    // The preset was taken with the dragged values in place and goes straight to the effect, so
    // the fields below agree only if the panel redraws by itself.
    r->setCurrentEffectPreset(preset.get());
    EXPECT_EQ(text(w, "timeControlValue"), QString::asprintf("%0.2f", r->decayTime()));
    EXPECT_EQ(text(w, "absorptionControlValue"), QString::asprintf("%0.2f", r->hfDump()));
    if (id == 10) keepScreenshot(w, "reverb-panel");
    close();
  }
}

TEST_F(KnobPanels, TheWetReverbStartsNoEarlierThanTheTypedPreDelay) {
  QWidget* w = open(10, 48000.0);
  ASSERT_TRUE(w);
  auto r = refCast<XBREVEffectReverb>(slot->audioEffect());
  typeInto(child<XSliderTextField>(w, "preDelayControlValue"), "30");
  // A balance of 1.00 leaves only the wet signal. Any dry part would put the impulse itself at
  // frame 0 and hide when the reverb starts.
  typeInto(child<XSliderTextField>(w, "efxBalanceControlValue"), "1", "00");
  ASSERT_FLOAT_EQ(r->efxBalance(), 1.0f);
  // 9600 frames are 200 ms at 48000 Hz, well past the 30 ms pre-delay, and make 20 whole blocks of
  // 480.
  const uint32_t n = 9600;
  std::vector<float> left(n, 0.0f), right(n, 0.0f);
  left[0] = right[0] = 1.0f;
  paneltest::processInBlocks(*r, left, right, 480);
  // Starting at the buffer's length doubles as the mark for nothing found; the loop stops at the
  // first frame where either channel rises above the threshold.
  uint32_t first = n;
  for (uint32_t i = 0; i < n && first == n; ++i)
    if (std::abs(left[i]) > 1e-6f || std::abs(right[i]) > 1e-6f) first = i;
  ASSERT_LT(first, n) << "the reverb answered nothing";
  // 48 frames make a millisecond here, so the first sound may not come before frame 1440. Only the
  // lower bound is checked, because the reverb may take some time of its own to answer.
  EXPECT_GE(first, 30u * 48u);
}

}  // namespace
