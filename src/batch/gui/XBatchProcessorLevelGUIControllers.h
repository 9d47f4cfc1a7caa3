/*
 * Declares three step editors on one base controller, which supplies the hooks for building the
 * view, following sliders and handling typed fields; the classes override the ones their controls
 * need. A typed customFuncPrms() gives an editor its step's parameter object, and
 * syncGUIToBatchProcessor() is the entry point for bringing the controls in line with it. The gain
 * and loop-offset editors also hold their current numbers in members, while the dither editor has
 * no such member and works through its radio buttons and their tags.
 */
#pragma once
// The step editors of the normalise, dither and loop-offset slots.

#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "batch/gui/XBatchProcessorGUIController.h"

// These can stay incomplete because the header just names them in pointers and group_ has no
// inline accessor. The widget classes above are included in full, since turning a QPointer<QLabel>
// into a QLabel* casts down from QObject, which needs the class definition.
class QButtonGroup;
class XBatchProcessorDitherFuncPrms;
class XBatchProcessorLoopOffsetFuncPrms;
class XBatchProcessorNormalizeToFuncPrms;

// The peak level to normalise to, -96 to +6 dB, by slider, field and stepper.
class XBatchProcessorNormalizeToGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorNormalizeToGUIController";
  XBatchProcessorNormalizeToGUIController() : XBatchProcessorGUIController(kNibName) {}

  XBatchProcessorNormalizeToFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  // Reads the member and does not ask the parameters, so until something has set it the result is
  // 0 dB.
  float gainDbValue() const { return gainDbValue_; }
  void setGainDbValue(float dB);

  XSlider* ratioSlider() const { return ratioSlider_; }
  QLabel* ratioSliderValueText() const { return ratioSliderValueText_; }
  XTextControl* ratioSliderValueCntrl() const { return ratioSliderValueCntrl_; }
  QDoubleSpinBox* gainValueStepper() const { return gainValueStepper_; }

protected:
  void viewDidLoad() override;
  void sliderMoved(XSlider* slider) override;
  void sliderReleased(XSlider* slider) override;
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  float gainDbValue_ = 0;
  // A QPointer does not own its widget and turns null once Qt deletes it, so the accessors above
  // can return null, both before the view is built and after it is gone.
  QPointer<XSlider> ratioSlider_;
  QPointer<QLabel> ratioSliderValueText_;
  QPointer<XTextControl> ratioSliderValueCntrl_;
  QPointer<QDoubleSpinBox> gainValueStepper_;
};

// The dither's bit depth: radio buttons tagged 8, 12 and 16.
class XBatchProcessorApplyDitherGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorApplyDitherGUIController";
  XBatchProcessorApplyDitherGUIController() : XBatchProcessorGUIController(kNibName) {}

  XBatchProcessorDitherFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  // The radio buttons' action; a sender that is no button is ignored.
  void bitDepth(QObject* sender);

  QRadioButton* bitDepth8() const { return bitDepth8_; }
  QRadioButton* bitDepth12() const { return bitDepth12_; }
  QRadioButton* bitDepth16() const { return bitDepth16_; }
  // The button's tag.
  int tagOf(QRadioButton* button) const;

protected:
  void viewDidLoad() override;

private:
  QPointer<QButtonGroup> group_;
  QPointer<QRadioButton> bitDepth8_, bitDepth12_, bitDepth16_;
};

// Frames added to the loop's start and end, by stepper (+-10000) or typed
// (as typed, without a clip).
class XBatchProcessorLoopOffsetGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorLoopOffsetGUIController";
  static constexpr int kStepperLimit = 10000;
  XBatchProcessorLoopOffsetGUIController() : XBatchProcessorGUIController(kNibName) {}

  XBatchProcessorLoopOffsetFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  int64_t startOffset() const { return startOffset_; }
  int64_t endOffset() const { return endOffset_; }
  void setStartOffset(int64_t frames);
  void setEndOffset(int64_t frames);

  QLabel* startOffsetValueText() const { return startOffsetValueText_; }
  QLabel* endOffsetValueText() const { return endOffsetValueText_; }
  XTextControl* startOffsetValueCntrl() const { return startOffsetValueCntrl_; }
  XTextControl* endOffsetValueCntrl() const { return endOffsetValueCntrl_; }
  QSpinBox* startOffsetStepper() const { return startOffsetStepper_; }
  QSpinBox* endOffsetStepper() const { return endOffsetStepper_; }

protected:
  void viewDidLoad() override;
  // The control is not looked at: both fields hold whole frames, so one type fits them.
  int64_t fieldType(XTextControl*) override { return XTextControl::kIntegerType; }
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  // 64 bits wide, while a QSpinBox holds an int: a typed offset of 25000 fits here although it
  // lies outside the stepper's range.
  int64_t startOffset_ = 0, endOffset_ = 0;
  QPointer<QLabel> startOffsetValueText_, endOffsetValueText_;
  QPointer<XTextControl> startOffsetValueCntrl_, endOffsetValueCntrl_;
  QPointer<QSpinBox> startOffsetStepper_, endOffsetStepper_;
};
