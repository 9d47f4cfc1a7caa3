// The "MultiTap Delay" editor in its slot's window: four tap panels each
// bound to its own tap, gain and pan per tap, tempo per tap, and moving one
// tap redrawing that tap's panel alone.

#include <gtest/gtest.h>

#include <QLabel>
#include <QtTest/QTest>
#include <array>

#include "effects/XBREVEffectMultiDelay.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XBREVEffectMultiDelayGUIControllers.h"

namespace {

using paneltest::drag;
using paneltest::keepScreenshot;
using paneltest::typeInto;

// The editor the slot makes for the effect, bound as the slot binds it and
// shown in a plain window.
class MultiDelayPanel : public ::testing::Test {
protected:
  void SetUp() override {
    // The application object has to exist before any widget is made, so this comes ahead of the
    // controller and its view.
    paneltest::app();
    effect = makeRef<XBREVEffectMultiDelay>(2);
    effect->setSampleRate(44100.0);
    ASSERT_EQ(effect->numOfDelays(), 4u);
    controller = makeRef<XBREVEffectMultiDelayGUIController>();
    window = controller->view();
    // The view is built before the effect is handed over, so the loop below can compare each tap
    // panel's generator with the effect's own tap.
    controller->audioEffectGUI()->setAudioGenerator(Ref<XAudioGenerator>(effect));
    window->show();
    (void)QTest::qWaitForWindowExposed(window, 200);
    for (int n = 0; n < 4; ++n) {
      // Three numberings meet here: for n = 0 the container is 2, the bank panel is 1 and the
      // effect's delay is 0.
      taps[n] = controller->container(n + 2);
      ASSERT_TRUE(taps[n]);
      auto* title = taps[n]->findChild<QLabel*>(QStringLiteral("delayLabel"));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), QStringLiteral("DELAY %1").arg(n + 1));
      XBREVEffectSingleDelayGUIController* tap = controller->DSPEffectGUI()->bankGUI(n + 1);
      panels[n] = tap ? tap->DSPEffectGUI() : nullptr;
      ASSERT_TRUE(panels[n]);
      EXPECT_EQ(panels[n]->audioGenerator().get(), effect->delayByIndex(uint32_t(n)));
    }
  }
  void TearDown() override {
    // Runs even when an ASSERT in SetUp returned early, so either handle may still be empty. The
    // controller is let go while the effect is still alive, and the effect is disposed after it.
    controller = {};
    if (effect) effect->dispose();
  }
  template <class T>
  T* in(int tap, const char* name) const {
    // The four taps use the same widget names, so the search starts at one tap's container. tap
    // counts from 0. A missing widget is reported and returned as null, because ASSERT can't be
    // used in a function that returns a value.
    T* w = taps[tap]->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
  }

  Ref<XBREVEffectMultiDelayGUIController> controller;
  QWidget* window = nullptr;
  Ref<XBREVEffectMultiDelay> effect;
  std::array<QWidget*, 4> taps{};
  std::array<XBREVEffectSingleDelayGUI*, 4> panels{};
};

TEST_F(MultiDelayPanel, EachTapPanelEditsItsOwnTapAndRedrawsAlone) {
  std::array<uint64_t, 4> before{};
  // Binding and showing may already have drawn the panels, so the test compares against these
  // counts and not against zero.
  for (int n = 0; n < 4; ++n) before[n] = panels[n]->refreshCount();
  std::array<double, 4> times{};
  for (uint32_t n = 0; n < 4; ++n) times[n] = effect->delayByIndex(n)->delayTimeAsMSecs(0);
  auto* knob = in<XImageCircularSlider>(1, "delayTimeControl");
  // Four moves of 5 pixels upwards, then the release at 20.
  drag(knob, -20);
  XBREVEffectDelay* tap2 = effect->delayByIndex(1);
  // Each delay line of the tap must follow the knob. The 0.03 ms tolerance is a little over one
  // sample at 44100 Hz (0.0227 ms).
  for (uint32_t line = 0; line < tap2->numOfDelayLines(); ++line)
    EXPECT_NEAR(tap2->delayTimeAsMSecs(line), knob->tableValue(), 0.03) << line;
  EXPECT_EQ(in<XSliderTextField>(1, "delayTimeControlValue")->title(),
            QString::asprintf("%d", int(knob->tableValue())));
  for (uint32_t n : {0u, 2u, 3u}) {
    // Exact equality is meant: an untouched tap must keep the very same value, not one recomputed
    // close to it.
    EXPECT_EQ(effect->delayByIndex(n)->delayTimeAsMSecs(0), times[n]) << n;
    EXPECT_EQ(panels[n]->refreshCount(), before[n]) << "tap " << n << " redrew";
  }
  EXPECT_GT(panels[1]->refreshCount(), before[1]);
  typeInto(in<XTextControl>(2, "bpmValue"), "150", "0");
  // One beat at 150 per minute lasts 60000 / 150 = 400 ms.
  EXPECT_NEAR(effect->delayByIndex(2)->delayTimeAsMSecs(0), 400.0, 0.03);
  EXPECT_EQ(in<XTextControl>(2, "bpmValue")->title(), "150.0");
  // A beat length can't be worked out from 0, so the 400 ms from the entry above must stay.
  typeInto(in<XTextControl>(2, "bpmValue"), "0", "0");
  EXPECT_NEAR(effect->delayByIndex(2)->delayTimeAsMSecs(0), 400.0, 0.03) << "a tempo of 0 is refused";
  keepScreenshot(window, "multi-delay-panel");
}

TEST_F(MultiDelayPanel, GainAndPanSetTheTapsChannelGains) {
  XBREVEffectDelay* tap = effect->delayByIndex(3);
  typeInto(in<XSliderTextField>(3, "gainKnobValue"), "1", "00");
  EXPECT_FLOAT_EQ(tap->gain(), 1.0f);
  struct Case {
    const char* whole;
    const char* fraction;
    float pan, left, right;
  };
  // Panning lowers only the opposite channel: 0.5 gives left 1 - 0.5 and right 1, and the centre
  // leaves both at 1. The minus sign travels in the text "-0", since a whole number 0 would lose
  // it. 3.00 is clipped to 1.
  for (const Case& c : {Case{"0", "50", 0.5f, 0.5f, 1.0f}, Case{"-0", "50", -0.5f, 1.0f, 0.5f},
                        Case{"0", "00", 0.0f, 1.0f, 1.0f}, Case{"3", "00", 1.0f, 0.0f, 1.0f}}) {
    typeInto(in<XSliderTextField>(3, "panpotKnobValue"), c.whole, c.fraction);
    EXPECT_FLOAT_EQ(tap->panpot(), c.pan) << c.whole << "." << c.fraction;
    EXPECT_NEAR(tap->channelGain(0), c.left, 1e-6);
    EXPECT_NEAR(tap->channelGain(1), c.right, 1e-6);
    EXPECT_EQ(in<XSliderTextField>(3, "panpotKnobValue")->title(), QString::asprintf("%0.2f", c.pan));
  }
  // Pan knob positions 0, 0.5 and 1 give -1, 0 and +1.
  auto* pan = in<XImageCircularSlider>(3, "panpotKnob");
  // The last case left the pan at +1, so this drag has to cross the whole range to reach -1.
  drag(pan, 150);
  EXPECT_FLOAT_EQ(tap->panpot(), -1.0f);
  drag(in<XImageCircularSlider>(3, "gainKnob"), 30);
  EXPECT_NEAR(tap->gain(), in<XImageCircularSlider>(3, "gainKnob")->tableValue(), 1e-6);
  EXPECT_EQ(in<XSliderTextField>(3, "gainKnobValue")->title(), QString::asprintf("%0.2f", tap->gain()));
  // The effect's balance knob is the effect's own.
  typeInto(window->findChild<XSliderTextField*>(QStringLiteral("efxBalanceControlValue")), "0", "75");
  EXPECT_FLOAT_EQ(effect->efxBalance(), 0.75f);
}

}  // namespace

namespace {

using OpenedInSlot = paneltest::SlotWindow;

TEST_F(OpenedInSlot, TheMultiTapDelayOpensWithItsFourTapsBound) {
  QWidget* w = open(9);
  ASSERT_TRUE(w);
  const QList<QLabel*> labels = w->findChildren<QLabel*>(QStringLiteral("delayLabel"));
  // Must hold before labels[0] is used below.
  ASSERT_EQ(labels.size(), 4);
  typeInto(labels[0]->parentWidget()->findChild<XTextControl*>(QStringLiteral("bpmValue")), "60", "0");
  auto multi = refCast<XBREVEffectMultiDelay>(slot->audioEffect());
  ASSERT_TRUE(multi);
  int set = 0;
  // 60 beats a minute is 1000 ms a beat. Each match adds 1, so the check doesn't depend on which
  // tap the first label found belongs to.
  for (uint32_t n = 0; n < 4; ++n) set += std::abs(multi->delayByIndex(n)->delayTimeAsMSecs(0) - 1000.0) < 0.05;
  EXPECT_EQ(set, 1) << "one tap took the typed tempo";
}

}  // namespace
