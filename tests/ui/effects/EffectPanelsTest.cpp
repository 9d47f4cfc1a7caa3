// The built-in effects' panels offscreen, clicked as a person would: the
// gainer in a slot's editor window (process buttons, Reset, link, hidden
// stereo processing, a restored effect), the stereo widener's knob, the
// send and return mutes, the refused binding, and the meter strip's linked
// gain sliders and phase buttons with their undo steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyleOptionSlider>
#include <QtTest/QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/XKeyboardUtilities.h"
#include "core/XNumericalUtilities.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "effects/XBREVEffectStereoizer.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/UndoManager.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"
#include "ui/effects/XBREVEffectStereoizerGUI.h"
#include "ui/effects/XBREVEffectStereoizerGUIController.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

using paneltest::app;
using paneltest::child;
using paneltest::keepScreenshot;

// A missing button counts as dark, so a test that expects a dark button should first assert that
// it was found.
bool lit(XToggleButton* b) { return b && b->state() == XToggleButton::kOnState; }

// Turns a linear gain into decibels: 1 gives 0 and 0.5 gives about -6.02.
double dB(float gain) { return XNumericalUtilities::ampTodB(gain); }

using paneltest::SlotWindow;

}  // namespace

// In the channel number, -1 stands for both channels, 0 for the left and 1 for the right. A click
// toggles its own button, and the two lights together then decide the number.
TEST_F(SlotWindow, ProcessButtonClicksFromEveryStartStateGiveTheTablesChannel) {
  QWidget* w = open(4);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->findChild<QWidget*>("XBREVEffectGUIController")) << "the gainer's editor is in the window";
  auto* left = child<XToggleButton>(w, "processLChannel");
  auto* right = child<XToggleButton>(w, "processRChannel");
  ASSERT_TRUE(left && right);
  struct Case {
    int32_t start;
    bool clickLeft;
    int32_t expected;
    bool leftLitAfter, rightLitAfter;
  };
  // Starting from both, a click on the left darkens it and leaves the right alone, so the channel
  // becomes 1. Starting from 0, a click on the dark right button lights both and gives -1.
  const Case cases[] = {
      {-1, true, 1, false, true},  {-1, false, 0, true, false},
      {0, true, 0, false, false},  // the only lit button goes dark; the effect keeps its channel
      {0, false, -1, true, true},  {1, true, -1, true, true},
      {1, false, 1, false, false},
  };
  for (const Case& c : cases) {
    effect()->setChannelToProcessID(c.start);
    effect()->setLinkAllChannels(false);  // an announcement: the panel shows the start state
    // A button is dark only when the effect works on the opposite channel alone; with -1 both are
    // lit.
    ASSERT_EQ(lit(left), c.start != 1);
    ASSERT_EQ(lit(right), c.start != 0);
    QTest::mouseClick(c.clickLeft ? left : right, Qt::LeftButton);
    EXPECT_EQ(effect()->channelToProcessID(), c.expected) << "start " << c.start << (c.clickLeft ? " left" : " right");
    EXPECT_EQ(lit(left), c.leftLitAfter) << "start " << c.start;
    EXPECT_EQ(lit(right), c.rightLitAfter) << "start " << c.start;
  }
  // The next synchronisation lights the channel the effect works on again.
  effect()->setChannelToProcessID(0);
  effect()->setLinkAllChannels(false);
  // Leaves both buttons dark while the effect stays on channel 0, the state from which the next
  // announcement has to recover.
  QTest::mouseClick(left, Qt::LeftButton);
  EXPECT_FALSE(lit(left));
  effect()->setLinkAllChannels(false);
  EXPECT_TRUE(lit(left));
  EXPECT_FALSE(lit(right));
}

TEST_F(SlotWindow, ResetGivesZeroDecibelsAndKeepsThePhaseAndTheLinkButtonFollowsTheEffect) {
  QWidget* w = open(4);
  ASSERT_TRUE(w);
  Ref<XBREVEffect> e = effect();
  auto* gainL = child<XSlider>(w, "gainSliderL");
  auto* fieldL = child<XSliderTextField>(w, "gainSliderValueL");
  ASSERT_TRUE(gainL && fieldL);
  // Two different gains away from 0 dB, so that Reset has to move each channel and one following
  // the other by chance would show.
  e->setChannelGain(0, float(XNumericalUtilities::dBToAmp(-12.0)));
  e->setChannelGain(1, float(XNumericalUtilities::dBToAmp(-24.0)));
  EXPECT_NEAR(gainL->tableValue(), -12.0, 1e-3) << "the strip's sliders are the effect's channel gains";

  // The phase is inverted before Reset, because the check that Reset leaves it alone means nothing
  // with the phase at its default.
  QTest::mouseClick(child<XToggleButton>(w, "invertLChannel"), Qt::LeftButton);
  EXPECT_TRUE(e->channelPhaseInverted(0));
  EXPECT_FALSE(e->channelPhaseInverted(1));
  QTest::mouseClick(child<XButton>(w, "resetBtn"), Qt::LeftButton);
  EXPECT_FLOAT_EQ(e->channelGain(0), 1.0f);
  EXPECT_FLOAT_EQ(e->channelGain(1), 1.0f);
  EXPECT_TRUE(e->channelPhaseInverted(0)) << "Reset leaves the phase";
  EXPECT_NEAR(gainL->tableValue(), 0.0, 1e-6);
  // The field must show the slider's own text for the new value, not what it held before Reset.
  EXPECT_EQ(fieldL->title(), gainL->getSliderTextValue());
  EXPECT_TRUE(lit(child<XToggleButton>(w, "invertLChannel")));
  keepScreenshot(w, "gainer-panel");

  auto* link = child<XToggleButton>(w, "chLinkBtn");
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_TRUE(e->linkAllChannels());
  EXPECT_TRUE(lit(link));
  // The second click checks the way back, so the button and the effect have to agree in both
  // directions.
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_FALSE(e->linkAllChannels());
  EXPECT_FALSE(lit(link));
}

TEST_F(SlotWindow, AnEffectRestoredLinkedAndOnOneChannelOpensShowingBoth) {
  // A slot of its own, loaded without a window. The link and the channel are set before a panel
  // exists, so the panel has to read them when it opens and cannot rely on an announcement.
  slot = makeRef<XAudioEffectControl>();
  ASSERT_EQ(slot->loadInternalEfx(4, false), 0);
  effect()->setLinkAllChannels(true);
  effect()->setChannelToProcessID(1);
  slot->showPlugInEditorWindow(true);
  auto* w = dynamic_cast<XAudioEffectEditorWindow*>(slot->audioEffectWindowController());
  ASSERT_TRUE(w);
  EXPECT_TRUE(lit(child<XToggleButton>(w, "chLinkBtn")));
  EXPECT_FALSE(lit(child<XToggleButton>(w, "processLChannel")));
  EXPECT_TRUE(lit(child<XToggleButton>(w, "processRChannel")));
}

TEST_F(SlotWindow, TheStereoWidenersKnobSetsTheDepthAndItsField) {
  QWidget* w = open(6);
  ASSERT_TRUE(w);
  auto e = refCast<XBREVEffectStereoizer>(slot->audioEffect());
  ASSERT_TRUE(e);
  auto* knob = child<XImageCircularSlider>(w, "depthControl");
  auto* field = child<XSliderTextField>(w, "depthControlValue");
  ASSERT_TRUE(knob && field);
  EXPECT_EQ(knob->knobsArray().size(), 129);
  EXPECT_EQ(field->title(), "0.50") << "a new effect's depth";
  // Downwards lowers the depth; each move is one call of the setter.
  const QPoint c = knob->rect().center();
  // Ten moves of 4 pixels each end 40 pixels below the centre, which is also where the button is
  // released.
  QTest::mousePress(knob, Qt::LeftButton, {}, c);
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(knob, c + QPoint(0, 4 * i));
  QTest::mouseRelease(knob, Qt::LeftButton, {}, c + QPoint(0, 40));
  EXPECT_LT(e->depth(), 0.5);
  // The depth is the knob's position itself, with no table between them, hence the very small
  // tolerance.
  EXPECT_NEAR(e->depth(), knob->normalizedValue(), 1e-12);
  EXPECT_EQ(field->title(), QString::asprintf("%0.2f", e->depth()));
  keepScreenshot(w, "stereoizer-panel");
  // The base delay follows the depth: 25 d + 5 ms.
  EXPECT_NEAR(e->delayFrames(0, e->depth()), (25.0 * e->depth() + 5.0) * e->sampleRate() / 1000.0, 0.01);
}

TEST_F(SlotWindow, TheSendAndReturnMutesActAlone) {
  QWidget* w = open(12);
  ASSERT_TRUE(w);
  auto e = refCast<XBREVEffectStereoIOSendReturn>(slot->audioEffect());
  ASSERT_TRUE(e);
  auto* muteIn = child<XToggleButton>(w, "muteInputBtn");
  auto* muteOut = child<XToggleButton>(w, "muteOutputBtn");
  ASSERT_TRUE(muteIn && muteOut);
  EXPECT_EQ(lit(muteIn), e->muteInput()) << "a new effect's return starts muted";
  EXPECT_EQ(lit(muteOut), e->muteOutput());
  // The starting states are saved so that each click is compared with them, whatever a new
  // effect's defaults are.
  const bool in = e->muteInput(), out = e->muteOutput();
  QTest::mouseClick(muteIn, Qt::LeftButton);
  EXPECT_EQ(e->muteInput(), !in);
  EXPECT_EQ(e->muteOutput(), out);
  QTest::mouseClick(muteOut, Qt::LeftButton);
  EXPECT_EQ(e->muteOutput(), !out);
  // Checked again after the second click: muting the output must not undo the change made to the
  // input.
  EXPECT_EQ(e->muteInput(), !in);
  // The two strips meter the private bus and input, not the effect.
  EXPECT_TRUE(e->audioOutputManager()->useVMeters());
  EXPECT_TRUE(e->audioInput()->useVMeters());
  EXPECT_FALSE(e->useVMeters());
  keepScreenshot(w, "send-return-panel");
}

// Works on the panel without a slot or an editor window, so the binding can be offered an effect
// that the panel does not handle.
TEST(EffectPanel, RefusesAnEffectOfAnotherClassAndKeepsItsBinding) {
  app();
  auto controller = makeRef<XBREVEffectStereoizerGUIController>();
  controller->view();
  XBREVEffectStereoizerGUI* panel = controller->DSPEffectGUI();
  ASSERT_TRUE(panel);
  auto widener = makeRef<XBREVEffectStereoizer>(2);
  panel->setAudioGenerator(Ref<XAudioGenerator>(widener));
  // Binding switches the effect's metering on. That makes the flag a useful trace for the refused
  // effect below, which must still have it off.
  EXPECT_TRUE(widener->useVMeters());
  auto gainer = makeRef<XBREVEffect>(2);
  panel->setAudioGenerator(Ref<XAudioGenerator>(gainer));
  EXPECT_EQ(panel->audioGenerator().get(), widener.get());
  EXPECT_FALSE(gainer->useVMeters()) << "nothing of the refused effect is touched";
  // A change of the first effect after the refusal must still reach the field, which shows that
  // the old binding is live and not just stored.
  widener->setDepth(0.25);
  EXPECT_EQ(panel->depthControlValue()->title(), "0.25");

  // Hidden stereo processing hides both buttons and their caption.
  QWidget* v = controller->view();
  // isVisible() is false for every child of a hidden widget. Without this the hidden checks would
  // pass for nothing and the visible ones would fail.
  v->show();
  panel->setHideStereoProcessing(true);
  for (const char* name : {"processLChannel", "processRChannel", "processLabel"})
    EXPECT_FALSE(child<QWidget>(v, name)->isVisible()) << name;
  panel->setHideStereoProcessing(false);
  for (const char* name : {"processLChannel", "processRChannel", "processLabel"})
    EXPECT_TRUE(child<QWidget>(v, name)->isVisible()) << name;
  // Unbinds the panel before the effects held by this test are released.
  panel->setAudioGenerator({});
}

// ---------------------------------------------------------------------------
// The meter strip's gain sliders and phase buttons

namespace {

// A meter strip with all its parts in a plain host widget, bound to a two-channel effect with an
// undo manager. Tests act on the sliders and buttons and read the result from the effect.
class MeterStrip : public ::testing::Test {
protected:
  // The controls and their table are in place before the source is bound, because binding shows
  // the source's values on them. The source gets its undo manager before any control can change
  // it.
  void SetUp() override {
    app();
    XStripArtwork::install();
    host = std::make_unique<QWidget>();
    host->resize(220, 300);
    strip = makeRef<XStereoVMetersGUI>();
    strip->buildControls(host.get(), XStereoVMetersGUI::kAllParts);
    strip->setTable(XBREVEffectVMetersGUI::kEffectMeterTable, 7, 0.0);
    strip->reset();
    source = makeRef<XBREVEffect>(2);
    // Each event's registrations are one step, closed when the loop turns.
    undo = makeRef<UndoManager>();
    source->setUndoManager(undo);
    strip->setAudioGenerator(Ref<XAudioGenerator>(source));
    host->show();
    // Mouse events and handle positions depend on a laid-out window, so the tests start only once
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  // Takes the source off the strip while both still exist, before the members are destroyed.
  void TearDown() override { strip->setAudioGenerator({}); }

  // Sets a channel's gain to the slider position p.
  void setPosition(int32_t channel, double p) {
    source->setChannelGain(channel, float(XNumericalUtilities::dBToAmp(strip->gainSliderL()->normToTableValue(p))));
  }
  // The inverse of setPosition(). Both channels are converted with the left slider, which works
  // because setTable() gives the strip one table for both sides.
  double position(int32_t channel) const {
    return strip->gainSliderL()->tableValueToNorm(dB(source->channelGain(channel)));
  }
  // Asks the style where the handle is drawn, so that a press grabs it instead of hitting the
  // groove. The options are filled in by hand from the slider's public state.
  static QPoint handleCentre(XSlider* s) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    // A vertical slider in its normal appearance has its maximum at the top, which the style calls
    // upside down. With the wrong flag the handle would be reported at the mirrored height.
    opt.upsideDown = s->orientation() == Qt::Vertical ? !s->invertedAppearance() : s->invertedAppearance();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
  }
  // Press on the handle, move in steps with the modifiers held, release:
  // one drag of `pixels` (upwards positive).
  void drag(XSlider* s, int pixels, Qt::KeyboardModifiers mods) {
    // The start is taken once, before the press; the handle moves during the drag, but every step
    // is measured from this point.
    const QPoint from = handleCentre(s);
    QTest::mousePress(s, Qt::LeftButton, mods, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      // Multiplying before dividing makes the last step exactly `pixels`: for 50 it is 50 * 8 / 8
      // = 50, where dividing first would stop at 48.
      const QPoint at = from - QPoint(0, pixels * i / steps);
      // Built by hand because QTest::mouseMove() takes no modifiers. In a move no button changes,
      // so the button is NoButton while the left one is given as held.
      QMouseEvent move(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, mods);
      QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, mods, from - QPoint(0, pixels));
    // The loop turn closes the undo step of this drag; without it the next action would join the
    // same step.
    QApplication::processEvents();
  }

  // Declared first and so destroyed last, after the strip whose controls were built into it.
  std::unique_ptr<QWidget> host;
  Ref<XStereoVMetersGUI> strip;
  Ref<XBREVEffect> source;
  Ref<UndoManager> undo;
};

}  // namespace

TEST_F(MeterStrip, LinkedSlidersFollowInProportionShiftMovesOneAndCtrlGivesTheDefault) {
  XSlider* left = strip->gainSliderL();
  XSlider* right = strip->gainSliderR();
  ASSERT_TRUE(left && right);

  // Plain drag: the right channel keeps its position's ratio to the left.
  setPosition(0, 0.5);
  // The ratio to keep is 0.8 / 0.5 = 1.6: if the left slider ended at 0.3, the right one would
  // have to be at 0.48.
  setPosition(1, 0.8);
  ASSERT_NEAR(left->normalizedValue(), 0.5, 1e-6) << "the sliders follow the source's gains";
  // A negative distance drags downwards, which keeps the right slider clear of its upper end,
  // where the ratio could no longer hold.
  drag(left, -left->height() / 5, Qt::NoModifier);
  const double leftAfter = position(0);
  ASSERT_LT(leftAfter, 0.45) << "the drag moved the left slider down";
  EXPECT_NEAR(position(1), 0.8 * leftAfter / 0.5, 2e-3);
  EXPECT_NEAR(right->normalizedValue(), position(1), 1e-6);
  // The eight moves of the drag must merge into a single step rather than leave eight.
  EXPECT_EQ(undo->undoCount(), 1u) << "one drag, one undo step";
  EXPECT_EQ(undo->undoActionName(), "Move Slider");

  // Shift: the other channel stays.
  const float rightGain = source->channelGain(1);
  // Drags upwards this time, so the left position has to rise while the right gain stays exactly
  // as it was.
  drag(left, left->height() / 6, Qt::ShiftModifier);
  EXPECT_GT(position(0), leftAfter);
  EXPECT_FLOAT_EQ(source->channelGain(1), rightGain);
  EXPECT_EQ(undo->undoCount(), 2u);

  // Ctrl-click: the default (0 dB) on the clicked channel, the other in proportion.
  const double beforeL = position(0), beforeR = position(1);
  QTest::mouseClick(right, Qt::LeftButton, Qt::ControlModifier, handleCentre(right));
  QApplication::processEvents();
  EXPECT_NEAR(dB(source->channelGain(1)), 0.0, 1e-4);
  // The left position is scaled by the same factor as the right one: if the right went from 0.6 to
  // 0.75, a left at 0.3 would go to 0.375.
  EXPECT_NEAR(position(0), beforeL * right->tableValueToNorm(0.0) / beforeR, 2e-3);
  EXPECT_EQ(undo->undoCount(), 3u);

  // Undo walks back through the drags; redo replays them.
  const float l3 = source->channelGain(0), r3 = source->channelGain(1);
  // Takes back the Ctrl-click alone. Both channels return together, since the follower's change
  // belongs to the same step.
  ASSERT_TRUE(undo->undo());
  EXPECT_NEAR(position(0), beforeL, 1e-6);
  EXPECT_NEAR(position(1), beforeR, 1e-6);
  EXPECT_NEAR(left->normalizedValue(), beforeL, 1e-6) << "the sliders show the undone gains";
  // Two more undos take back the Shift drag and the plain drag. They end at the 0.5 and 0.8 set up
  // at the start, so those direct setter calls registered no undo of their own.
  ASSERT_TRUE(undo->undo());
  ASSERT_TRUE(undo->undo());
  EXPECT_NEAR(position(0), 0.5, 1e-6);
  EXPECT_NEAR(position(1), 0.8, 1e-6);
  ASSERT_TRUE(undo->redo());
  ASSERT_TRUE(undo->redo());
  ASSERT_TRUE(undo->redo());
  EXPECT_FLOAT_EQ(source->channelGain(0), l3);
  EXPECT_FLOAT_EQ(source->channelGain(1), r3);
}

TEST_F(MeterStrip, TheSlaveRuleAtZeroAndTheBottomShowsINF) {
  struct Case {
    double a, b, c, expected;
  };
  // In the plain case the third value is scaled by first / second: 0.8 * 0.25 / 0.5 = 0.4. With a
  // second value of 0 there is no ratio, and the results fit c + a * (1 - c): 0.3 for c = 0, and
  // 0.5 + 0.3 * 0.5 = 0.65. The last row would give 1.5 and is held at 1.
  const Case cases[] = {{0.25, 0.5, 0.8, 0.4}, {0.3, 0.0, 0.0, 0.3}, {0.3, 0.0, 0.5, 0.65}, {0.9, 0.3, 0.5, 1.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(XStereoVMetersGUI::slaveSliderValue(c.a, c.b, c.c), c.expected, 1e-12) << c.a << " " << c.b;
  // A slider at the bottom is silence, shown as "-INF".
  source->setChannelGain(0, 0.0f);
  EXPECT_EQ(strip->gainSliderValueL()->title(), "-INF");
}

TEST_F(MeterStrip, PhaseButtonsInvertWithUndoAndFollowTheSource) {
  XToggleButton* left = strip->invertPhaseL();
  XToggleButton* right = strip->invertPhaseR();
  ASSERT_TRUE(left && right);
  QTest::mouseClick(right, Qt::LeftButton);
  // Closes the undo step of this click, so that the left button's click becomes a step of its own
  // with its own name.
  QApplication::processEvents();
  EXPECT_TRUE(source->channelPhaseInverted(1));
  EXPECT_FALSE(source->channelPhaseInverted(0));
  EXPECT_EQ(undo->undoActionName(), "Invert Right Channel Phase");
  QTest::mouseClick(left, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(undo->undoActionName(), "Invert Left Channel Phase");
  // The newest step goes first, so the left phase is restored here while the right one stays
  // inverted until the next undo.
  ASSERT_TRUE(undo->undo());
  EXPECT_FALSE(source->channelPhaseInverted(0));
  EXPECT_FALSE(lit(left));
  ASSERT_TRUE(undo->undo());
  EXPECT_FALSE(source->channelPhaseInverted(1));
  EXPECT_FALSE(lit(right));
  // Redo replays in the original order and therefore begins with the right channel.
  ASSERT_TRUE(undo->redo());
  EXPECT_TRUE(source->channelPhaseInverted(1));
  EXPECT_TRUE(lit(right));
  // A change made elsewhere reaches the buttons.
  source->setChannelPhaseInverted(0, true);
  EXPECT_TRUE(lit(left));
}

TEST(MeterStripOfOneChannel, DrivesBothSides) {
  app();
  XStripArtwork::install();
  QWidget host;
  auto strip = makeRef<XStereoVMetersGUI>();
  strip->buildControls(&host, XStereoVMetersGUI::kAllParts);
  strip->setTable(XBREVEffectVMetersGUI::kEffectMeterTable, 7, 0.0);
  strip->reset();
  // With one channel the source has only index 0, so the right side of the strip has to show and
  // set that channel as well.
  auto mono = makeRef<XBREVEffect>(1);
  mono->setUseVMeters(true);
  strip->setAudioGenerator(Ref<XAudioGenerator>(mono));
  host.show();
  // A block peaking at half scale, as the audio thread leaves it.
  std::vector<float> block(4800);
  // 1000 Hz at 48 kHz has 48 samples to a period, so sample 12 falls on the crest and the peak is
  // the full 0.5, or -6.02 dB. The 4800 samples are 100 whole periods.
  for (size_t i = 0; i < block.size(); ++i) block[i] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * double(i) / 48000.0));
  float* channels[1] = {block.data()};
  ASSERT_EQ(mono->setLastVMeterLevels(channels, 1, uint32_t(block.size())), 0);
  // Called directly, so the levels are on the meters at once and the test need not wait for a
  // refresh.
  strip->syncChannelGUIsToAudioGenerator();
  EXPECT_EQ(strip->meterValueL()->text(), "-6.02");
  EXPECT_EQ(strip->meterValueR()->text(), strip->meterValueL()->text());
  // Compared exactly: both sides show the same stored level, not two separate measurements.
  EXPECT_EQ(strip->meterR()->dBValue(), strip->meterL()->dBValue());
  EXPECT_EQ(strip->rmsMeterR()->dBValue(), strip->rmsMeterL()->dBValue());
  EXPECT_EQ(strip->meterMaxValue()->text(), "-6.02");
  // Its one gain and phase show on both sides, and either side sets them.
  mono->setChannelGain(0, float(XNumericalUtilities::dBToAmp(-12.0)));
  EXPECT_NEAR(strip->gainSliderR()->tableValue(), -12.0, 1e-3);
  EXPECT_EQ(strip->gainSliderValueR()->title(), strip->gainSliderValueL()->title());
  // The button of the right side must change channel 0, and the left button must then light up
  // too.
  QTest::mouseClick(strip->invertPhaseR(), Qt::LeftButton);
  EXPECT_TRUE(mono->channelPhaseInverted(0));
  EXPECT_TRUE(lit(strip->invertPhaseL()));
  strip->setAudioGenerator({});
}

TEST_F(MeterStrip, TheClipLightsAreDarkRedInADarkFrameAndLitBrightWhileAClipIsShown) {
  // At 12 by 8 pixels with a frame one pixel wide, (1, 1) is the first pixel inside and (6, 4) is
  // near the middle. Both must have the same flat colour.
  for (QAbstractButton* led : {strip->peakLedL(), strip->peakLedR()}) {
    ASSERT_TRUE(led);
    ASSERT_EQ(led->size(), QSize(12, 8));
    // Dark comes first and lit second on the same button, so the second pass also shows that the
    // change of state is painted.
    for (const bool lit : {false, true}) {
      led->setChecked(lit);
      // grab() renders the button into an image, so its colours can be read without capturing the
      // screen.
      const QImage shot = led->grab().toImage();
      const QColor inside = lit ? QColor(0xff, 0x3a, 0x2a) : QColor(0x4a, 0x1c, 0x1c);
      EXPECT_EQ(shot.pixelColor(6, 4), inside) << led->objectName().toStdString() << " lit " << lit;
      EXPECT_EQ(shot.pixelColor(1, 1), inside);
      // Two opposite corners, one point on the top side and one on the left. The frame keeps its
      // colour whether the light is on or off.
      for (const QPoint edge : {QPoint(0, 0), QPoint(11, 7), QPoint(6, 0), QPoint(0, 4)})
        EXPECT_EQ(shot.pixelColor(edge), QColor(0x18, 0x18, 0x18)) << edge.x() << "," << edge.y();
    }
  }
}
