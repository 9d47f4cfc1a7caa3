#pragma once
// The step editors of the slots measured in milliseconds (0 to 10000): the
// fades in their three forms, the tail, the pre-gap and the trim. Each length
// is a slider with its label and value field; the fade editor adds the
// curve buttons of each side.

#include <functional>

#include <QLabel>

#include "batch/gui/XBatchProcessorGUIController.h"
#include "ui/controls/XToggleButton.h"

class XBatchProcessorAddSilenceFuncPrms;
class XBatchProcessorFadeInOutFuncPrms;
class XBatchProcessorTrimStartEndFuncPrms;

class XBatchProcessorLengthsGUIController : public XBatchProcessorGUIController {
public:
  static constexpr double kMaxLength = 10000;

  void syncGUIToBatchProcessor() override;

protected:
  using XBatchProcessorGUIController::XBatchProcessorGUIController;

  // One length: its controls, and how it reads and writes the parameters
  // (the write answers false without parameters of the editor's class).
  struct Length {
    QPointer<XSlider> slider;
    QPointer<QLabel> label;
    QPointer<XTextControl> field;
    std::function<bool(uint64_t*)> read;
    std::function<void(uint64_t)> write;
  };
  // Makes the length's controls in a row of the panel.
  Length& addLength(QWidget* panel, const QString& title, const char* slider, const char* label, const char* field,
                    std::function<bool(uint64_t*)> read, std::function<void(uint64_t)> write);
  const std::vector<Length>& lengths() const { return lengths_; }

  void sliderMoved(XSlider* slider) override;
  void sliderReleased(XSlider* slider) override;
  int64_t fieldType(XTextControl*) override { return XTextControl::kIntegerType; }
  QString fieldText(XTextControl* field) override;
  void fieldDone(XTextControl* field, const QString& text) override;

private:
  Length* lengthOf(const QObject* control);
  void showLength(Length& l, uint64_t ms);
  std::vector<Length> lengths_;
};

// Fade in and out; an interface of one side lacks the other side's controls.
class XBatchProcessorFadeInOutGUIController : public XBatchProcessorLengthsGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorFadeInOutGUIController";
  static constexpr const char kFadeInNibName[] = "XBatchProcessorFadeInGUIController";
  static constexpr const char kFadeOutNibName[] = "XBatchProcessorFadeOutGUIController";
  enum Curve : uint64_t { kExp = 0, kLin = 1, kInvExp = 2 };

  explicit XBatchProcessorFadeInOutGUIController(const QString& nibName = kNibName);
  XBatchProcessorFadeInOutFuncPrms* customFuncPrms() const;
  void syncGUIToBatchProcessor() override;
  void setFadeInCurve(uint64_t curve);
  void setFadeOutCurve(uint64_t curve);

  XSlider* slider1() const { return slider1_; }
  XSlider* slider2() const { return slider2_; }
  QWidget* efxContainer2() const { return efxContainer2_; }
  QWidget* efxContainer3() const { return efxContainer3_; }
  // By side (0 in, 1 out) and curve code; null where the form has none.
  XToggleButton* curveButton(int side, uint64_t curve) const;

protected:
  void viewDidLoad() override;

private:
  void addCurveButtons(QWidget* panel, int side);
  void showCurve(int side, uint64_t curve);
  bool hasIn() const;
  bool hasOut() const;
  QPointer<XSlider> slider1_, slider2_;
  QPointer<QWidget> efxContainer2_, efxContainer3_;
  QPointer<XToggleButton> curves_[2][3];
};

// The silence added at the end (tail) or the start (pre-gap).
class XBatchProcessorAddSilenceGUIController : public XBatchProcessorLengthsGUIController {
public:
  XSlider* slider1() const { return slider1_; }

protected:
  using XBatchProcessorLengthsGUIController::XBatchProcessorLengthsGUIController;
  void viewDidLoad() override;
  virtual XBatchProcessorAddSilenceFuncPrms* silencePrms() const = 0;

private:
  QPointer<XSlider> slider1_;
};

class XBatchProcessorAddTailGUIController : public XBatchProcessorAddSilenceGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAddTailGUIController";
  XBatchProcessorAddTailGUIController() : XBatchProcessorAddSilenceGUIController(kNibName) {}

protected:
  XBatchProcessorAddSilenceFuncPrms* silencePrms() const override;
};

class XBatchProcessorAddPreGapGUIController : public XBatchProcessorAddSilenceGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAddPreGapGUIController";
  XBatchProcessorAddPreGapGUIController() : XBatchProcessorAddSilenceGUIController(kNibName) {}

protected:
  XBatchProcessorAddSilenceFuncPrms* silencePrms() const override;
};

// The lengths cut from the start and the end.
class XBatchProcessorTrimGUIController : public XBatchProcessorLengthsGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorTrimGUIController";
  XBatchProcessorTrimGUIController() : XBatchProcessorLengthsGUIController(kNibName) {}
  XBatchProcessorTrimStartEndFuncPrms* customFuncPrms() const;
  XSlider* slider1() const { return slider1_; }
  XSlider* slider2() const { return slider2_; }

protected:
  void viewDidLoad() override;

private:
  QPointer<XSlider> slider1_, slider2_;
};
