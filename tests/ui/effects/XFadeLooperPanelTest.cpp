// The loop cross-fader's panel in a plain window, bound to the cross-fader
// of a player over a sox-made file: the length by slider, typed
// milliseconds (negative ones as 0) and stepper, never past the room the
// loop leaves, the curve menu, and the controls disabled without room.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <memory>

#include "effects/XBREVEffectXFadeLooper.h"
#include "players/PlayerTestSupport.h"
#include "players/XDualAudioFilePlayer.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XBREVEffectXFadeLooperGUI.h"

namespace {

using paneltest::typeInto;

// Binds the cross-fade panel to a looper over a looping player and checks that every way of
// setting the length reaches the looper and comes back to all the controls. The loop start decides
// the room, and so the longest fade. A test that moves the loop has to sync the looper first and
// the panel after it. TearDown unbinds the panel before the looper and its players are disposed.
class XFadeLooperPanel : public paneltest::PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    const std::string file = tone(2);
    dual = XDualAudioFilePlayer::initByAudioFile(playertest::openFile(file), 2, 0);
    aux = XAudioFilePlayer::initByAudioFile(playertest::openFile(file), 2, 0);
    dual->setAuxAudioFilePlayer(aux);
    // Starting at frame 22050 leaves that many frames before the loop, which is 500 ms at 44100
    // Hz.
    dual->setAudioLoop(true, 22050, 66150);
    looper = makeRef<XBREVEffectXFadeLooper>(2, dual);
    looper->setSampleRate(44100.0);
    shown.show(Ref<XAudioGenerator>(looper));
    panel = shown.panel.get();
    window = shown.window.get();
  }
  void TearDown() override {
    shown.panel->setAudioGenerator({});
    looper->dispose();
    dual->dispose();
    aux->dispose();
    PlayerFixture::TearDown();
  }
  // Not rounded; the tests cut it to whole milliseconds, as the field and the stepper show it.
  double ms() const { return double(looper->xFadeLength()) * 1000.0 / 44100.0; }

  Ref<XDualAudioFilePlayer> dual;
  Ref<XAudioFilePlayer> aux;
  Ref<XBREVEffectXFadeLooper> looper;
  paneltest::ShownPanel<XBREVEffectXFadeLooperGUI> shown;
  XBREVEffectXFadeLooperGUI* panel = nullptr;
  QWidget* window = nullptr;
};

TEST_F(XFadeLooperPanel, TheLengthBySliderFieldAndStepperStaysInsideTheRoom) {
  const uint64_t most = looper->maxXFadeLength();
  ASSERT_EQ(most, 22050u) << "the room before the loop start";
  ASSERT_TRUE(panel->xFadeLengthSlider()->isEnabled());
  struct Typed {
    const char* text;
    uint64_t frames;
  };
  // "100" is 100 * 44.1 = 4410 frames. "900" would be 39690, so it stops at the room of 22050.
  // "250" comes last because the stepper check below goes on from it.
  for (const Typed& t : {Typed{"100", 4410}, Typed{"-200", 0}, Typed{"900", most}, Typed{"250", 11025}}) {
    typeInto(panel->xFadeLengthValueCntrl(), QString::fromLatin1(t.text));
    EXPECT_EQ(looper->xFadeLength(), t.frames) << t.text;
    EXPECT_LE(looper->xFadeLength(), most);
    EXPECT_EQ(panel->xFadeLengthValueText()->text(), QString::asprintf("%d", int(ms()))) << t.text;
    EXPECT_EQ(panel->xFadeLengthValueStepper()->value(), int(ms()));
    // The slider's scale is the room and not a fixed time: 4410 of 22050 frames puts it at 0.2.
    EXPECT_NEAR(panel->xFadeLengthSlider()->normalizedValue(), double(looper->xFadeLength()) / double(most), 1e-9);
  }
  EXPECT_EQ(panel->xFadeLengthValueStepper()->maximum(), 500);
  QTest::keyClick(panel->xFadeLengthValueStepper(), Qt::Key_Up);
  // One step up from 250 ms is 251 * 44.1 = 11069.1, cut to 11069 frames.
  EXPECT_EQ(looper->xFadeLength(), uint64_t(251 * 44.1f));
  panel->xFadeLengthSlider()->setNormalizedValue(0.5);
  // Setting the position is followed by the action, which stands in for a user's drag and carries
  // the value to the looper.
  panel->xFadeLengthSlider()->sendAction();
  EXPECT_EQ(looper->xFadeLength(), most / 2);
  panel->textControlDone(panel->xFadeLengthValueCntrl(), QStringLiteral("nan"));
  EXPECT_EQ(looper->xFadeLength(), most / 2) << "not a number changes nothing";
  // The curve menu picks the curve type.
  QComboBox* curve = panel->fadeCurveCntrl();
  QTest::keyClick(curve, Qt::Key_Down);
  EXPECT_EQ(looper->xFadeCurveType(), 1);
  EXPECT_EQ(panel->fadeCurveTypeLabel()->text(), "S-Curve");
  QTest::keyClick(curve, Qt::Key_Up);
  EXPECT_EQ(looper->xFadeCurveType(), 0);
  EXPECT_EQ(panel->fadeCurveTypeLabel()->text(), "ExpCurve");
  paneltest::keepScreenshot(window, "xfade-looper-panel");
}

TEST_F(XFadeLooperPanel, ALoopWithNoRoomBeforeItDisablesTheLength) {
  // A loop from frame 0 has nothing before it to fade from, so the room is 0.
  dual->setAudioLoop(true, 0, 44100);
  looper->syncEnvelopesToLoop();
  // The panel reads the room from the looper, so it is synced last.
  panel->syncGUIsToAudioEffect();
  EXPECT_EQ(looper->maxXFadeLength(), 0u);
  EXPECT_FALSE(panel->xFadeLengthSlider()->isEnabled());
  EXPECT_FALSE(panel->xFadeLengthValueCntrl()->isEnabled());
  EXPECT_FALSE(panel->xFadeLengthValueStepper()->isEnabled());
  // With no room, length over room would be 0 / 0; the slider has to rest at 0 instead.
  EXPECT_EQ(panel->xFadeLengthSlider()->normalizedValue(), 0.0);
}

}  // namespace
