/*
 * Declares three step editors on a common base controller, whose view, slider and field hooks they
 * override. Public setters change the pitch and turntable values from code, and the protected
 * hooks lead to the same parameter objects when the user acts. The widgets are created in
 * viewDidLoad(). The pitch and turntable editors also mirror one value in a member, so that it can
 * be read without parameters, while the time-stretch editor keeps nothing besides its widgets.
 */
#pragma once
// The step editors of the pitch, time-stretch and turntable-speed slots.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include "batch/gui/XBatchProcessorGUIController.h"

// Pointers are enough here; code that calls into what customFuncPrms() returns needs the full
// definitions.
class XBatchProcessorChangePitchFuncPrms;
class XBatchProcessorPitchAndSpeedByRPMFuncPrms;
class XBatchProcessorTimeStretchingFuncPrms;

// The pitch ratio (0.5 to 2) by slider, ratio field, semitone field and
// stepper (-12 to +12), and whether the speed stays.
class XBatchProcessorPitchShifterGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorPitchShifterGUIController";
  XBatchProcessorPitchShifterGUIController() : XBatchProcessorGUIController(kNibName) {}

  // Can be null, so the result has to be checked before use, as the methods of this class do.
  XBatchProcessorChangePitchFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  // The value last set or read back from the parameters; a slider drag in progress does not show
  // in it.
  float semitonesValue() const { return semitonesValue_; }
  // Clips to the stepper's range, updates the cached value, then stores the matching ratio: -7
  // gives 2^(-7/12), about 0.667.
  void setSemitonesValue(float semitones);
  void setRatioValue(double ratio);
  // Takes its input from the check box, so it has no effect before the view is built.
  void changeSpeed();

  XSlider* ratioSlider() const { return ratioSlider_; }
  QLabel* ratioSliderValueText() const { return ratioSliderValueText_; }
  XTextControl* ratioSliderValueCntrl() const { return ratioSliderValueCntrl_; }
  QLabel* semitonesValueText() const { return semitonesValueText_; }
  XTextControl* semitonesValueCntrl() const { return semitonesValueCntrl_; }
  QDoubleSpinBox* semitonesValueStepper() const { return semitonesValueStepper_; }
  QCheckBox* changeSpeedButton() const { return changeSpeed_; }

protected:
  void viewDidLoad() override;
  void sliderMoved(XSlider* slider) override;
  void sliderReleased(XSlider* slider) override;
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  float semitonesValue_ = 0;
  // Filled by viewDidLoad(), so the accessors return null until then. A QPointer also turns null
  // when Qt deletes the widget.
  QPointer<XSlider> ratioSlider_;
  QPointer<QLabel> ratioSliderValueText_, semitonesValueText_;
  QPointer<XTextControl> ratioSliderValueCntrl_, semitonesValueCntrl_;
  QPointer<QDoubleSpinBox> semitonesValueStepper_;
  QPointer<QCheckBox> changeSpeed_;
};

// The time-stretch ratio, 0.5 to 2.
class XBatchProcessorTimeStretchingGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorTimeStretchingGUIController";
  XBatchProcessorTimeStretchingGUIController() : XBatchProcessorGUIController(kNibName) {}

  XBatchProcessorTimeStretchingFuncPrms* customFuncPrms() const;
  // Returns early until the view is loaded, because it uses the widgets without checking them;
  // viewDidLoad() ends by calling it.
  void syncGUIToBatchProcessor() override;
  XSlider* ratioSlider() const { return ratioSlider_; }
  QLabel* ratioSliderValueText() const { return ratioSliderValueText_; }
  XTextControl* ratioSliderValueCntrl() const { return ratioSliderValueCntrl_; }

protected:
  void viewDidLoad() override;
  void sliderMoved(XSlider* slider) override;
  void sliderReleased(XSlider* slider) override;
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  // Expects the raw ratio from the slider or the field and does the clipping itself.
  void store(double ratio);
  QPointer<XSlider> ratioSlider_;
  QPointer<QLabel> ratioSliderValueText_;
  QPointer<XTextControl> ratioSliderValueCntrl_;
};

// Source and destination turntable speeds (20 to 180 rpm) and the engine
// flag. Its parameters announce nothing, so it refreshes itself.
class XBatchProcessorChangePitchAndSpeedByRPMGUIController : public XBatchProcessorGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorChangePitchAndSpeedByRPMGUIController";
  XBatchProcessorChangePitchAndSpeedByRPMGUIController() : XBatchProcessorGUIController(kNibName) {}

  XBatchProcessorPitchAndSpeedByRPMFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  // A speed out of range is clipped, not rejected: 200 becomes 180.
  void setSourceRPMValue(double rpm);
  void setDestRPMValue(double rpm);
  bool useHDEngineForRendering() const { return useHDEngineForRendering_; }
  // Unlike the two speed setters it runs no full refresh; it sets the box itself and leaves the
  // speed labels as they are.
  void setUseHDEngineForRendering(bool on);

  QLabel* sourceRPMValueText() const { return sourceRPMValueText_; }
  QLabel* destRPMValueText() const { return destRPMValueText_; }
  XTextControl* sourceRPMValueCntrl() const { return sourceRPMValueCntrl_; }
  XTextControl* destRPMValueCntrl() const { return destRPMValueCntrl_; }
  QCheckBox* useHDEngineButton() const { return useHDEngine_; }

protected:
  void viewDidLoad() override;
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  void showHDEngine();
  // Follows the parameters at a refresh when there are any and otherwise stays as last set,
  // starting out false.
  bool useHDEngineForRendering_ = false;
  QPointer<QLabel> sourceRPMValueText_, destRPMValueText_;
  QPointer<XTextControl> sourceRPMValueCntrl_, destRPMValueCntrl_;
  QPointer<QCheckBox> useHDEngine_;
};
