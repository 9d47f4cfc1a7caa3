// The attack-hold-decay envelope's panel in a plain window, bound to the
// envelope of a player over a sox-made file: typed, stepped and slid fade
// lengths inside the envelope (negative ones as 0), the gain in dB with
// "-INF" at the bottom, the curve menus and the mode buttons.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "effects/XBREVEffectAHDEnvelope.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"

namespace {

using paneltest::typeInto;

// A button that was not found counts as not lit, so a wrong name fails an expectation instead of
// crashing the test.
bool lit(XToggleButton* b) { return b && b->state() == XToggleButton::kOnState; }

class AHDEnvelopePanel : public paneltest::PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    const std::string file = tone(12);
    auto region = XAudioFileRegionWAHDEnvPlayer::initByAudioFile(playertest::openFile(file), 2, 0);
    // 441000 frames at 44100 Hz are 10 seconds, which is why the fade stepper tops out at 10000
    // milliseconds.
    region->setStart(0, 441000);
    player = region;
    env = makeRef<XBREVEffectAHDEnvelope>(2, player, 0);
    env->setSampleRate(44100.0);
    // Both fades start at zero before the panel is shown, so the typed cases begin from a known
    // state.
    env->setFadeInLength(0);
    env->setFadeOutLength(0);
    shown.show(Ref<XAudioGenerator>(env));
    panel = shown.panel.get();
    window = shown.window.get();
  }
  // The panel lets go of the envelope before it is disposed, and the player goes after the
  // envelope that was built on it.
  void TearDown() override {
    shown.panel->setAudioGenerator({});
    env->dispose();
    player->dispose();
    PlayerFixture::TearDown();
  }

  Ref<XAudioFilePlayer> player;
  Ref<XBREVEffectAHDEnvelope> env;
  paneltest::ShownPanel<XBREVEffectAHDEnvelopeGUI> shown;
  XBREVEffectAHDEnvelopeGUI* panel = nullptr;
  QWidget* window = nullptr;
};

TEST_F(AHDEnvelopePanel, FadeLengthsStayInsideTheEnvelope) {
  ASSERT_EQ(env->envLength(), 441000u);
  const auto& in = panel->fade(0);
  const auto& out = panel->fade(1);
  EXPECT_EQ(in.stepper->maximum(), 10000);
  struct Typed {
    int fade;
    const char* text;
    uint64_t in, out;
  };
  // The cases build on each other. 8000 ms of fade-out take 352800 of the 441000 frames, so the
  // 5000 ms typed next for the fade-in, 220500 frames, are cut to the remaining 88200, which is
  // 2000 ms.
  for (const Typed& t : {Typed{0, "1000", 44100, 0}, Typed{0, "-200", 0, 0}, Typed{1, "8000", 0, 352800},
                         Typed{0, "5000", 88200, 352800}}) {
    typeInto(panel->fade(t.fade).valueCntrl, QString::fromLatin1(t.text));
    EXPECT_EQ(env->fadeInLength(), t.in) << t.text;
    EXPECT_EQ(env->fadeOutLength(), t.out) << t.text;
    EXPECT_LE(env->fadeInLength() + env->fadeOutLength(), env->envLength());
  }
  EXPECT_EQ(in.valueText->text(), "2000") << "the room the fade-out leaves";
  EXPECT_EQ(out.valueText->text(), "8000");
  QTest::keyClick(in.stepper, Qt::Key_Down);
  // One step down from 2000 is 1999 ms; times 44.1 that is 88155.9 frames, cut to 88155.
  EXPECT_EQ(env->fadeInLength(), uint64_t(1999 * 44.1));
  // Neither an infinite text nor a NaN may reach the envelope: both lengths stay as they were.
  panel->textControlDone(in.valueCntrl, QStringLiteral("inf"));
  panel->setFadeLength(1, NAN);
  EXPECT_EQ(env->fadeInLength(), uint64_t(1999 * 44.1));
  EXPECT_EQ(env->fadeOutLength(), 352800u);
  // The curve menus pick each fade's curve type.
  QTest::keyClick(out.curveCntrl, Qt::Key_Down);
  EXPECT_EQ(env->fadeOutCurveType(), 1);
  EXPECT_EQ(env->fadeInCurveType(), 0);
  EXPECT_EQ(out.curveTypeLabel->text(), "S-Curve");
  paneltest::keepScreenshot(window, "envelope-panel");
}

TEST_F(AHDEnvelopePanel, TheGainInDecibelsAndTheModeButtons) {
  struct Case {
    const char* whole;
    const char* fraction;
    double amp;
    const char* shown;
    double position;
  };
  // Around 0 dB each 6 dB is a sixth of the slider's way. 20 dB is held at the top value of 6, and
  // -120 dB becomes true silence, amplitude 0, not merely a tiny gain.
  for (const Case& c :
       {Case{"0", "0", 1.0, "0.0", 5.0 / 6.0}, Case{"-6", "0", std::pow(10.0, -6.0 / 20), "-6.0", 4.0 / 6.0},
        Case{"6", "0", std::pow(10.0, 6.0 / 20), "6.0", 1.0}, Case{"-120", "0", 0.0, "-INF", 0.0},
        Case{"20", "0", std::pow(10.0, 6.0 / 20), "6.0", 1.0}}) {
    typeInto(panel->gainValueCntrl(), c.whole, c.fraction);
    EXPECT_NEAR(env->envGain(), c.amp, 1e-5) << c.whole;
    EXPECT_EQ(panel->gainValueText()->text(), c.shown) << c.whole;
    EXPECT_NEAR(panel->gainSlider()->normalizedValue(), c.position, 1e-6) << c.whole;
  }
  // The stepper counts in dB as well: -3 gives an amplitude of about 0.708.
  panel->gainValueStepper()->setValue(-3);
  EXPECT_NEAR(env->envGain(), std::pow(10.0, -3.0 / 20), 1e-5);
  for (auto [mode, button] :
       {std::pair{3, "silenceButton"}, std::pair{1, "gainButton"}, std::pair{0, "fadeInOutButton"}}) {
    QTest::mouseClick(paneltest::child<XToggleButton>(window, button), Qt::LeftButton);
    EXPECT_EQ(env->envMode(), mode);
    // All three buttons are checked after each click, so the one before must have gone dark when
    // the new one lit.
    for (int32_t m : {0, 1, 3}) EXPECT_EQ(lit(panel->modeButton(m)), m == mode) << button << " " << m;
  }
}

}  // namespace
