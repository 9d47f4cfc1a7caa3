// The step editors of the batch chain offscreen, driven as a person does:
// slider drags ending in a release, the wheel, value fields opened and typed
// into, steppers, radio, curve and check buttons. What each stores is read
// back from the slot's parameters; the window's refresh on change messages
// is stood in for by a receiver of the batch processor.
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>

#include "BatchEditorTestSupport.h"
#include "app/BREVAppDelegate.h"
#include "app/XAppMainMenu.h"
#include "project/XAudioProjectDocument.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "batch/gui/XBatchProcessorLengthGUIControllers.h"
#include "batch/gui/XBatchProcessorLevelGUIControllers.h"
#include "batch/gui/XBatchProcessorPitchGUIControllers.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/XWidgetObject.h"

using namespace batchtest;

namespace {

// Widens the slider so that its travel has an even number of pixels: the
// middle is then a whole pixel.
void evenTravel(XSlider* s) {
  // The travel is the width less the handle's length. If the handle were 21 long, 300 would leave
  // 279, which is odd; at 301 the travel is 280 and its middle is pixel 140.
  int w = 300;
  if ((w - handleLength(s)) % 2) ++w;
  s->setFixedWidth(w);
  // Lets the new width take effect before a drag works out pixel positions from it.
  QApplication::processEvents();
}

// Plays the part of the batch window. A change message from the batch reaches window, whose
// refresh syncs the editor held in shown, so the labels also follow setters called directly on the
// parameters. Tests that must see an editor refresh itself switch this path off.
struct StepEditorTest : BatchTest {
  Ref<WindowStandIn> window;
  Ref<XBatchProcessorGUIController> shown;

  void SetUp() override {
    guiApp();
    BatchTest::SetUp();
    window = makeRef<WindowStandIn>();
    window->refresh = [this] {
      // shown is empty before the first show() and between two editors; a message that comes then
      // is ignored.
      if (shown) shown->syncGUIToBatchProcessor();
    };
    batch->addReceiver(window);
  }
  void TearDown() override {
    // The receiver leaves first, so that no message sent during the teardown reaches a refresh
    // that refers to this fixture. The editor is let go while the batch still exists.
    batch->removeReceiver(window);
    window->refresh = {};
    shown = {};
    BatchTest::TearDown();
  }
  // Puts the function into slot 0 and shows the editor on its parameters,
  // as the batch window does.
  template <class P, class E>
  Ref<P> show(const Ref<E>& editor, int64_t funcID) {
    // The function comes first because it decides the type of the slot's parameters, which the
    // editor is given two lines below.
    batch->setItemFuncID(0, funcID);
    endEvent();
    editor->setBatchProcessorFuncPrms(batch->funcPrmsByIndex(0));
    shown = editor;
    QWidget* v = editor->view();
    v->resize(560, v->sizeHint().height());
    v->show();
    QApplication::processEvents();
    // Read from the batch again, not from the editor, so that the tests check what the slot itself
    // holds.
    return refCast<P>(batch->funcPrmsByIndex(0));
  }
};

}  // namespace

TEST_F(StepEditorTest, PitchEditorDragsTypesStepsAndKeepsSpeed) {
  auto editor = makeRef<XBatchProcessorPitchShifterGUIController>();
  auto p = show<XBatchProcessorChangePitchFuncPrms>(editor, 2);
  ASSERT_TRUE(p);
  // A start away from the middle, so that both the label's move to 1.00 and the later store can be
  // told from no change at all.
  p->setPitchChangeRatio(1.5f);
  endEvent();
  evenTravel(editor->ratioSlider());
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "1.50");

  // During the drag only the labels follow; the release stores.
  drag(editor->ratioSlider(), 0.5, false);
  // The middle shows 1.00 although the ends are 0.5 and 2.0, whose midpoint would be 1.25: the
  // slider's scale is not straight.
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "1.00");
  EXPECT_EQ(editor->semitonesValueText()->text(), "0.00");
  EXPECT_FLOAT_EQ(p->pitchChangeRatio(), 1.5f);
  // Released where the handle now stands, so that the release itself does not move it.
  QTest::mouseRelease(editor->ratioSlider(), Qt::LeftButton, {},
                      QPoint(handleX(editor->ratioSlider()), editor->ratioSlider()->height() / 2));
  EXPECT_FLOAT_EQ(p->pitchChangeRatio(), 1.0f);
  // The format tells who wrote the label: the drag writes 0.00, the refresh after the store +0.0.
  // The check therefore covers the refresh as well.
  EXPECT_EQ(editor->semitonesValueText()->text(), "+0.0");

  // The cases run in order on the same parameters. stored is the ratio after clipping to 0.5 to
  // 2.0: 14 semitones would be about 2.24 and become 2.0, while a typed 0.25 becomes 0.5. The last
  // case leaves -7 semitones for the checks after the loop.
  struct Case {
    XTextControl* field;
    QString whole, fraction;
    float stored;
  } cases[] = {
      {editor->semitonesValueCntrl(), "14", "0", 2.0f},  // 2^(14/12) clipped
      {editor->ratioSliderValueCntrl(), "3", "0", 2.0f},
      {editor->ratioSliderValueCntrl(), "0", "25", 0.5f},
      {editor->semitonesValueCntrl(), "-7", "0", float(std::pow(2.0, -7.0 / 12))},
  };
  for (const Case& c : cases) {
    typeInto(c.field, c.whole, c.fraction);
    EXPECT_NEAR(p->pitchChangeRatio(), c.stored, 1e-6) << c.whole.toStdString();
  }
  EXPECT_EQ(prefilled(editor->ratioSliderValueCntrl()), "0.67");  // 2^(-7/12) = 0.667
  EXPECT_EQ(prefilled(editor->semitonesValueCntrl()), "-7.0");
  EXPECT_EQ(editor->semitonesValueStepper()->value(), -7.0);

  // The stepper's arrow: one semitone up.
  QTest::keyClick(editor->semitonesValueStepper(), Qt::Key_Up);
  // From -7 one step up is -6 semitones, a ratio of about 0.707.
  EXPECT_NEAR(p->pitchChangeRatio(), std::pow(2.0, -6.0 / 12), 1e-6);
  EXPECT_FLOAT_EQ(editor->semitonesValue(), -6.0f);

  // The box is on while the speed stays.
  p->setPitchChangeAlsoSpeed(true);
  EXPECT_FALSE(editor->changeSpeedButton()->isChecked());
  // The box is the inverse of the flag: it is off while the speed changes too, so ticking it has
  // to store false.
  tick(editor->changeSpeedButton());
  EXPECT_FALSE(p->pitchChangeAlsoSpeed());
  EXPECT_TRUE(editor->changeSpeedButton()->isChecked());
  shoot(editor->view(), "batch-editor-pitch");
}

TEST_F(StepEditorTest, TimeStretchEndsOfTheTravelTypedClipAndTheWheelStoresNothing) {
  auto editor = makeRef<XBatchProcessorTimeStretchingGUIController>();
  auto p = show<XBatchProcessorTimeStretchingFuncPrms>(editor, 3);
  XSlider* s = editor->ratioSlider();
  // Positions below 0 or above 1 stand for a pointer pulled past the end of the slider; the value
  // stops at 0.5 and 2.0.
  drag(s, -0.5);
  EXPECT_FLOAT_EQ(p->timeStretchingRatio(), 0.5f);
  drag(s, 1.5);
  EXPECT_FLOAT_EQ(p->timeStretchingRatio(), 2.0f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "2.00");

  wheel(s, -10);  // a tenth of the travel down: 2.0 -> 1.8
  // On a straight scale from 0.5 to 2.0 a tenth of the travel would be 0.15 and show 1.85. The
  // step of 0.2 comes from the slider's table.
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "1.80");
  // What stores is the mouse release, and the wheel has none. The label runs ahead of the
  // parameters until the sync below puts the slider back to 2.0.
  EXPECT_FLOAT_EQ(p->timeStretchingRatio(), 2.0f);
  editor->syncGUIToBatchProcessor();
  EXPECT_DOUBLE_EQ(s->tableValue(), 2.0);

  typeInto(editor->ratioSliderValueCntrl(), "0", "1");
  EXPECT_FLOAT_EQ(p->timeStretchingRatio(), 0.5f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "0.50");

  // A click on the track, away from the handle: stored on the release, as shown.
  const QPoint track(handleLength(s) / 2 + span(s) * 3 / 4, s->height() / 2);
  QTest::mousePress(s, Qt::LeftButton, {}, track);
  EXPECT_FLOAT_EQ(p->timeStretchingRatio(), 0.5f);
  QTest::mouseRelease(s, Qt::LeftButton, {}, track);
  // The exact ratio depends on pixels, so the test asks only that it rose, and on the next line
  // that the label shows the stored value to two decimals.
  EXPECT_GT(p->timeStretchingRatio(), 0.5f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), QString::asprintf("%02.2f", p->timeStretchingRatio()));
  shoot(editor->view(), "batch-editor-timestretch");
}

TEST_F(StepEditorTest, NormaliseSliderTableTypedClipAndFieldText) {
  auto editor = makeRef<XBatchProcessorNormalizeToGUIController>();
  auto p = show<XBatchProcessorNormalizeToFuncPrms>(editor, 6);
  XSlider* s = editor->ratioSlider();
  // The table gives the upper levels more room. From -96 to +6 a straight scale would put 0 dB at
  // 96/102, about 0.94; here it lies at 5/6, and the middle is -12 dB.
  EXPECT_NEAR(s->tableValueToNorm(0), 5.0 / 6, 1e-12);
  EXPECT_NEAR(s->normToTableValue(0.5), -12, 1e-12);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "+0.00");

  typeInto(editor->ratioSliderValueCntrl(), "-120", "0");
  // The typed -120 is clipped to the bottom of the range before it is stored, and the label and
  // the field's text then show the clipped value, not the typed one.
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), -96.0f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "-96.00");
  EXPECT_EQ(editor->textControlStringValue(editor->ratioSliderValueCntrl()), "-96.00");
  EXPECT_EQ(prefilled(editor->ratioSliderValueCntrl()), "-96.00");

  p->setNormalizeTodBValue(3);
  // The setter is called on the parameters and no endEvent follows, so the refresh has to come
  // with the change message itself.
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "+3.00");
  // The label carries a plus sign; the text meant for the field does not.
  EXPECT_EQ(editor->textControlStringValue(editor->ratioSliderValueCntrl()), "3.00");
  EXPECT_DOUBLE_EQ(editor->gainValueStepper()->value(), 3.0);

  QTest::keyClick(editor->gainValueStepper(), Qt::Key_Up);  // +4, +5, +6, then the top
  QTest::keyClick(editor->gainValueStepper(), Qt::Key_Up);
  QTest::keyClick(editor->gainValueStepper(), Qt::Key_Up);
  QTest::keyClick(editor->gainValueStepper(), Qt::Key_Up);
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), 6.0f);

  drag(s, -1);
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), -96.0f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "-96.00");
  shoot(editor->view(), "batch-editor-normalize");
}

TEST_F(StepEditorTest, LengthEditorsClipTypedValuesAndStoreOnRelease) {
  // One row of the table is one slider of one form. make builds the editor, slider and field are
  // object names looked up in its view, and stored reads the length back from the matching
  // parameters class. Forms with two sliders therefore appear twice.
  struct Case {
    const char* name;
    std::function<Ref<XBatchProcessorLengthsGUIController>()> make;
    int64_t funcID;
    const char* slider;
    const char* field;
    std::function<uint64_t(XBatchProcessorFuncPrms&)> stored;
  };
  const auto fadeIn = [](XBatchProcessorFuncPrms& p) {
    // Only a reference comes in, so retain makes an owning Ref for refCast to work on; it is gone
    // at the end of the statement.
    return refCast<XBatchProcessorFadeInOutFuncPrms>(Ref<XBatchProcessorFuncPrms>::retain(&p))->fadeInLength();
  };
  const auto fadeOut = [](XBatchProcessorFuncPrms& p) {
    return refCast<XBatchProcessorFadeInOutFuncPrms>(Ref<XBatchProcessorFuncPrms>::retain(&p))->fadeOutLength();
  };
  const auto silence = [](XBatchProcessorFuncPrms& p) {
    // A dynamic_cast to a reference throws std::bad_cast when the slot holds other parameters, so
    // a wrong function ID in the table cannot pass unnoticed.
    return dynamic_cast<XBatchProcessorAddSilenceFuncPrms&>(p).length();
  };
  const auto trimStart = [](XBatchProcessorFuncPrms& p) {
    return dynamic_cast<XBatchProcessorTrimStartEndFuncPrms&>(p).trimStart();
  };
  const auto trimEnd = [](XBatchProcessorFuncPrms& p) {
    return dynamic_cast<XBatchProcessorTrimStartEndFuncPrms&>(p).trimEnd();
  };
  // Turns a nib name into a maker, since one controller class serves three fade forms. The result
  // is converted to the base Ref that Case::make returns.
  const auto fade = [](const char* nib) {
    return
        [nib] { return Ref<XBatchProcessorLengthsGUIController>(makeRef<XBatchProcessorFadeInOutGUIController>(nib)); };
  };
  const Case cases[] = {
      {"fade in and out, in", fade(XBatchProcessorFadeInOutGUIController::kNibName), 5, "slider1", "slider1ValueCntrl",
       fadeIn},
      {"fade in and out, out", fade(XBatchProcessorFadeInOutGUIController::kNibName), 5, "slider2", "slider2ValueCntrl",
       fadeOut},
      {"fade in", fade(XBatchProcessorFadeInOutGUIController::kFadeInNibName), 11, "slider1", "slider1ValueCntrl",
       fadeIn},
      {"fade out", fade(XBatchProcessorFadeInOutGUIController::kFadeOutNibName), 12, "slider2", "slider2ValueCntrl",
       fadeOut},
      {"tail", [] { return Ref<XBatchProcessorLengthsGUIController>(makeRef<XBatchProcessorAddTailGUIController>()); },
       9, "slider1", "slider1ValueCntrl", silence},
      {"pre-gap",
       [] { return Ref<XBatchProcessorLengthsGUIController>(makeRef<XBatchProcessorAddPreGapGUIController>()); }, 10,
       "slider1", "slider1ValueCntrl", silence},
      {"trim start",
       [] { return Ref<XBatchProcessorLengthsGUIController>(makeRef<XBatchProcessorTrimGUIController>()); }, 15,
       "slider1", "slider1ValueCntrl", trimStart},
      {"trim end", [] { return Ref<XBatchProcessorLengthsGUIController>(makeRef<XBatchProcessorTrimGUIController>()); },
       15, "slider2", "slider2ValueCntrl", trimEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = c.make();
    // The base type is enough here, because c.stored casts to the class it needs.
    auto p = show<XBatchProcessorFuncPrms>(editor, c.funcID);
    auto* slider = editor->view()->findChild<XSlider*>(c.slider);
    auto* field = editor->view()->findChild<XTextControl*>(c.field);
    // The label's name is built from the slider's: "slider1" gives "slider1ValueText".
    auto* label = editor->view()->findChild<QLabel*>(QString(c.slider) + "ValueText");
    ASSERT_TRUE(slider && field && label);
    typeInto(field, "12000");
    EXPECT_EQ(c.stored(*p), 10000u);
    EXPECT_EQ(label->text(), "10000");
    typeInto(field, "-5");
    // Lengths are unsigned, so a -5 that got past the clip would wrap round to a huge number.
    EXPECT_EQ(c.stored(*p), 0u);
    typeInto(field, "5");
    EXPECT_EQ(c.stored(*p), 5u);
    EXPECT_EQ(prefilled(field), "5");  // the integer editor shows the number of "005"
    EXPECT_EQ(editor->textControlStringValue(field), "005");

    drag(slider, 0.75, false);
    // The value under the pointer depends on the travel in pixels, so the label's text is kept and
    // compared with what the release stores.
    const QString during = label->text();
    EXPECT_NE(during, "5");
    EXPECT_EQ(c.stored(*p), 5u);  // nothing stored before the release
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(handleX(slider), slider->height() / 2));
    EXPECT_EQ(QString::number(c.stored(*p)), during);
    // Three quarters of 10000 is 7500. The tolerance allows for whole pixels: on a travel of 500
    // pixels, one pixel is worth 20.
    EXPECT_NEAR(double(c.stored(*p)), 7500, 100);
    drag(slider, 2);
    EXPECT_EQ(c.stored(*p), 10000u);
    shoot(editor->view(), (std::string("batch-editor-") + c.name).c_str());
    // Cleared before the next case changes the slot's function; otherwise that change's message
    // would refresh an editor which still has the old function's parameters.
    shown = {};
  }
}

TEST_F(StepEditorTest, FadeFormsAndCurveButtons) {
  auto in = makeRef<XBatchProcessorFadeInOutGUIController>(XBatchProcessorFadeInOutGUIController::kFadeInNibName);
  auto pin = show<XBatchProcessorFadeInOutFuncPrms>(in, 11);
  EXPECT_TRUE(in->slider1());
  // The fade-in form has side 0 alone, and the getters for the other side give null, so code that
  // uses them has to test first.
  EXPECT_FALSE(in->slider2());
  EXPECT_TRUE(in->curveButton(0, 2));
  EXPECT_FALSE(in->curveButton(1, 0));
  in->setFadeOutCurve(0);  // the form has no such side; the parameters still take it
  EXPECT_TRUE(in->curveButton(0, 1)->state() == XToggleButton::kOnState);  // linear by default

  auto both = makeRef<XBatchProcessorFadeInOutGUIController>();
  auto p = show<XBatchProcessorFadeInOutFuncPrms>(both, 5);
  // Side 0 is the fade-in, side 1 the fade-out. The last case returns to curve 1 after curve 2, so
  // that its button is on through a click and not by default; the out-of-range check below starts
  // from there.
  struct Case {
    int side;
    uint64_t curve;
  } cases[] = {{1, 2}, {1, 0}, {0, 0}, {0, 2}, {0, 1}};
  for (const Case& c : cases) {
    QTest::mouseClick(both->curveButton(c.side, c.curve), Qt::LeftButton);
    EXPECT_EQ(c.side == 0 ? p->fadeInCurve() : p->fadeOutCurve(), c.curve);
    // The three buttons of a side act as one group: after a click on curve 2 the states must be
    // off, off, on.
    for (uint64_t k = 0; k < 3; ++k)
      EXPECT_EQ(both->curveButton(c.side, k)->state(),
                k == c.curve ? XToggleButton::kOnState : XToggleButton::kOffState)
          << c.side << " " << c.curve << " " << k;
  }
  p->setFadeInCurve(7);  // outside the codes: the buttons stay
  EXPECT_EQ(both->curveButton(0, 1)->state(), XToggleButton::kOnState);
  EXPECT_TRUE(both->efxContainer2() && both->efxContainer3());
  shoot(both->view(), "batch-editor-fade-inout");
  shoot(in->view(), "batch-editor-fade-in");
}

TEST_F(StepEditorTest, LoopOffsetsTypedAsTypedSteppersStopAtTheirLimits) {
  auto editor = makeRef<XBatchProcessorLoopOffsetGUIController>();
  auto p = show<XBatchProcessorLoopOffsetFuncPrms>(editor, 16);
  EXPECT_EQ(editor->startOffsetValueText()->text(), "+0");
  EXPECT_EQ(prefilled(editor->endOffsetValueCntrl()), "0");
  typeInto(editor->startOffsetValueCntrl(), "-20000");
  EXPECT_EQ(p->loopStartOffset(), -20000);
  EXPECT_EQ(editor->startOffsetValueText()->text(), "-20000");
  EXPECT_EQ(editor->textControlStringValue(editor->startOffsetValueCntrl()), "-20000");
  // The parameters keep the typed -20000, but the stepper's range ends at -10000, so it shows its
  // limit. Showing that limit must not write it back.
  EXPECT_EQ(editor->startOffsetStepper()->value(), -10000);

  editor->endOffsetStepper()->setValue(9999);
  EXPECT_EQ(p->loopEndOffset(), 9999);
  QTest::keyClick(editor->endOffsetStepper(), Qt::Key_Up);
  // The first press goes from 9999 to 10000, and this one has to stay there.
  QTest::keyClick(editor->endOffsetStepper(), Qt::Key_Up);
  EXPECT_EQ(p->loopEndOffset(), 10000);
  EXPECT_EQ(editor->endOffsetValueText()->text(), "+10000");
  EXPECT_EQ(editor->endOffset(), 10000);
  shoot(editor->view(), "batch-editor-loopoffset");
}

TEST_F(StepEditorTest, RPMEditorClipsAndRefreshesItselfWithoutAMessage) {
  auto editor = makeRef<XBatchProcessorChangePitchAndSpeedByRPMGUIController>();
  auto p = show<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(editor, 17);
  window->refresh = {};  // the RPM parameters announce nothing anyway
  EXPECT_EQ(editor->sourceRPMValueText()->text(), "78.00");
  // Each case lists both speeds after the entry, so the one not typed is checked to have kept its
  // value. Entries add up from row to row: 200 is clipped to 180, and 180 is still there when 5 is
  // clipped to 20.
  struct Case {
    XTextControl* field;
    QString whole, fraction;
    double source, dest;
  } cases[] = {
      {editor->sourceRPMValueCntrl(), "33", "33", 33.33, 78},
      {editor->destRPMValueCntrl(), "45", "0", 33.33, 45},
      {editor->destRPMValueCntrl(), "200", "0", 33.33, 180},
      {editor->sourceRPMValueCntrl(), "5", "0", 20, 180},
  };
  for (const Case& c : cases) {
    typeInto(c.field, c.whole, c.fraction);
    EXPECT_NEAR(p->sourceRPM(), c.source, 1e-9);
    EXPECT_NEAR(p->destRPM(), c.dest, 1e-9);
    EXPECT_EQ(editor->sourceRPMValueText()->text(), QString::asprintf("%02.2f", c.source));
    EXPECT_EQ(editor->destRPMValueText()->text(), QString::asprintf("%02.2f", c.dest));
  }
  EXPECT_EQ(prefilled(editor->destRPMValueCntrl()), "180.00");

  // The engine box drives the flag; a refresh records no undo step.
  const bool before = p->useHDEngineToRender();
  EXPECT_EQ(editor->useHDEngineButton()->isChecked(), before);
  tick(editor->useHDEngineButton());
  EXPECT_EQ(p->useHDEngineToRender(), !before);
  // Closes the tick's own undo step before the count is taken, so that any growth after it comes
  // from the sync.
  endEvent();
  const size_t steps = undo->undoCount();
  // The sync sets the box and the fields from code. If that went the way of a person's edit, it
  // would store again and the count would rise.
  editor->syncGUIToBatchProcessor();
  endEvent();
  EXPECT_EQ(undo->undoCount(), steps);
  shoot(editor->view(), "batch-editor-rpm");
}

TEST_F(StepEditorTest, DitherButtonsCarryTheirBitDepth) {
  auto editor = makeRef<XBatchProcessorApplyDitherGUIController>();
  auto p = show<XBatchProcessorDitherFuncPrms>(editor, 8);
  // The tag is the depth a button stands for, so a wrong tag would store a wrong depth under the
  // right caption.
  EXPECT_EQ(editor->tagOf(editor->bitDepth8()), 8);
  EXPECT_EQ(editor->tagOf(editor->bitDepth12()), 12);
  EXPECT_EQ(editor->tagOf(editor->bitDepth16()), 16);
  tick(editor->bitDepth12());
  EXPECT_EQ(p->bitDepth(), 12u);
  tick(editor->bitDepth8());
  EXPECT_EQ(p->bitDepth(), 8u);
  EXPECT_TRUE(editor->bitDepth8()->isChecked());
  p->setBitDepth(24);
  // No button stands for 24, so the 16-bit one is shown as on. This must not touch the parameters,
  // which still hold 24 in the check below.
  EXPECT_TRUE(editor->bitDepth16()->isChecked());
  editor->bitDepth(editor->view());  // not a button
  EXPECT_EQ(p->bitDepth(), 24u);
  shoot(editor->view(), "batch-editor-dither");
}

TEST_F(StepEditorTest, WithoutTheirParametersEditorsShowDefaultsAndStoreNothing) {
  // Every editor is handed the parameters of another function.
  batch->setItemFuncID(0, 1);
  endEvent();
  Ref<XBatchProcessorFuncPrms> foreign = batch->funcPrmsByIndex(0);
  // The batch's state as text, taken before the editors are touched and compared after all the
  // edits, so that a store by any of them shows up.
  const std::string state = stateText(*batch);

  auto pitch = makeRef<XBatchProcessorPitchShifterGUIController>();
  auto stretch = makeRef<XBatchProcessorTimeStretchingGUIController>();
  auto norm = makeRef<XBatchProcessorNormalizeToGUIController>();
  auto fade = makeRef<XBatchProcessorFadeInOutGUIController>();
  auto loop = makeRef<XBatchProcessorLoopOffsetGUIController>();
  auto rpm = makeRef<XBatchProcessorChangePitchAndSpeedByRPMGUIController>();
  auto dither = makeRef<XBatchProcessorApplyDitherGUIController>();
  // The list borrows raw base pointers; the Refs above keep the editors alive.
  for (XBatchProcessorGUIController* e : std::initializer_list<XBatchProcessorGUIController*>{
           pitch.get(), stretch.get(), norm.get(), fade.get(), loop.get(), rpm.get(), dither.get()}) {
    e->setBatchProcessorFuncPrms(foreign);
    e->view()->show();
  }
  QApplication::processEvents();
  EXPECT_EQ(pitch->ratioSliderValueText()->text(), "1.00");
  EXPECT_DOUBLE_EQ(pitch->ratioSlider()->tableValue(), 1.0);
  EXPECT_EQ(pitch->semitonesValueStepper()->value(), 0);
  EXPECT_EQ(stretch->ratioSliderValueText()->text(), "1.00");
  EXPECT_EQ(norm->ratioSliderValueText()->text(), "+0.00");
  EXPECT_EQ(fade->view()->findChild<QLabel*>("slider1ValueText")->text(), "0");
  EXPECT_EQ(loop->endOffsetValueText()->text(), "+0");
  EXPECT_EQ(rpm->destRPMValueText()->text(), "78.00");
  EXPECT_TRUE(dither->bitDepth16()->isChecked());

  // The label takes its value from the slider, so it moves even though there are no fitting
  // parameters to store into.
  drag(pitch->ratioSlider(), 1);
  EXPECT_EQ(pitch->ratioSliderValueText()->text(), "2.00");  // the label moves
  typeInto(norm->ratioSliderValueCntrl(), "-3", "0");
  typeInto(loop->startOffsetValueCntrl(), "12");
  tick(dither->bitDepth8());
  QTest::mouseClick(fade->curveButton(0, 0), Qt::LeftButton);
  endEvent();
  EXPECT_EQ(stateText(*batch), state);

  // A release of somebody else's slider and somebody else's field.
  XSlider other;
  Ref<XBatchProcessorChangePitchFuncPrms> p;
  {
    // This editor does have its parameters, so a release or a text wrongly taken as its own would
    // really change the ratio.
    auto own = makeRef<XBatchProcessorPitchShifterGUIController>();
    p = show<XBatchProcessorChangePitchFuncPrms>(own, 2);
    const float before = p->pitchChangeRatio();
    // The notification centre is shared, so an editor hears the releases of other sliders as well
    // and has to compare the sender with its own slider before it stores.
    NotificationCenter::defaultCenter().post(XSliderMouseUp,
                                             CfRef::retain(const_cast<XWidgetObject*>(other.notificationObject())));
    // Here the sender is not a slider at all but a parameters object.
    NotificationCenter::defaultCenter().post(XSliderMouseUp, foreign);
    EXPECT_FLOAT_EQ(p->pitchChangeRatio(), before);
    XTextControl stranger;
    EXPECT_EQ(own->textControlStringValue(&stranger), "");
    // 2.0 lies within the range, so nothing but the check of the field keeps it from being stored.
    own->textControlDone(&stranger, "2.0");
    EXPECT_FLOAT_EQ(p->pitchChangeRatio(), before);
    // Text that is no number counts as 0, then is clipped.
    own->textControlDone(own->ratioSliderValueCntrl(), "abc");
    // 0 lies below the smallest ratio and is raised to 0.5.
    EXPECT_FLOAT_EQ(p->pitchChangeRatio(), 0.5f);
    own->textControlDone(own->semitonesValueCntrl(), "x");
    // 0 semitones is within the range and gives 2^0 = 1.0, with no clipping.
    EXPECT_FLOAT_EQ(p->pitchChangeRatio(), 1.0f);
  }
}

TEST_F(StepEditorTest, UndoThroughTheUndoActionPutsTheValueBackOnScreen) {
  auto editor = makeRef<XBatchProcessorNormalizeToGUIController>();
  auto p = show<XBatchProcessorNormalizeToFuncPrms>(editor, 6);
  // The application's Edit menu acts on the current project's undo manager,
  // the batch processor's while its page is shown.
  project->document->setUndoManager(undo);
  BREVAppDelegate delegate;
  QMainWindow window;
  XAppMainMenu::build(&window, delegate, {});
  QAction* undoItem = window.menuBar()->findChild<QAction*>("undo");
  ASSERT_TRUE(undoItem);
  QMenu* editMenu = window.menuBar()->findChild<QMenu*>("editMenu");
  ASSERT_TRUE(editMenu);
  // Opens the Edit menu and chooses Undo.
  const auto chooseUndo = [&] {
    // popup() returns at once, where exec() would block until somebody chose an item.
    editMenu->popup(QPoint(0, 0));
    QApplication::processEvents();
    ASSERT_TRUE(undoItem->isEnabled());
    undoItem->trigger();
    editMenu->hide();
  };

  typeInto(editor->ratioSliderValueCntrl(), "-6", "0");
  // Ends the event so that the typed value and the drag below become two undo steps, taken back
  // one at a time: from -96 to -6, then from -6 to 0.
  endEvent();
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), -6.0f);
  drag(editor->ratioSlider(), 0);
  endEvent();
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), -96.0f);

  chooseUndo();
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), -6.0f);
  // Undo changes the parameters; the label and the slider follow through the window's refresh,
  // with no sync called here.
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "-6.00");
  EXPECT_DOUBLE_EQ(editor->ratioSlider()->tableValue(), -6.0);
  chooseUndo();
  EXPECT_FLOAT_EQ(p->normalizeTodBValue(), 0.0f);
  EXPECT_EQ(editor->ratioSliderValueText()->text(), "+0.00");
  EXPECT_DOUBLE_EQ(editor->gainValueStepper()->value(), 0.0);
}
