#pragma once
// The rotary knob: a disc with a value arc and a pointer, dragged with the
// mouse (one hundredth of the value range per pixel), with the value table,
// decibel conversion, value text and drag notifications of XSlider. It can be
// bipolar (the arc grows from the top), spring back to a default, and drive a
// label that shows its value.

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/CXTableValueUser.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSliderControl.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XWidgetObject.h"

class XCircularSlider : public QWidget, public XSliderControl, public XTextControlDelegate {
public:
  using Action = std::function<void(XCircularSlider* sender)>;
  enum InteractionStyle : int32_t { kHorizontal = 0, kVertical = 1, kBoth = 2 };
  static constexpr double kDragStep = 0.01;

  explicit XCircularSlider(QWidget* parent = nullptr);
  ~XCircularSlider() override;

  // Limited to minValue ... maxValue; updates the label.
  void setDoubleValue(double value);
  double doubleValue() const { return doubleValue_; }
  // These only store: the current value is not limited again.
  void setMinValue(double value) { minValue_ = value; }
  void setMaxValue(double value) { maxValue_ = value; }
  double minValue() const override { return minValue_; }
  double maxValue() const override { return maxValue_; }
  void setDefaultValue(double value) { defaultValue_ = value; }
  double defaultValue() const { return defaultValue_; }

  OSStatus setTable(const double* table, uint32_t count) override;
  void reset() override;
  double tableValue() const override;
  void setTableValue(double value) override;
  double normToTableValue(double norm) const override;
  double tableValueToNorm(double value) const override;
  double normalizedValue() const override;
  // Does not clamp; the value setter does.
  void setNormalizedValue(double norm) override;
  bool isTableMinValue(double value) const override;
  double dBToDoubleValue() const override;
  void doubleTodBValue(double amplitude) override;
  QString minTextValue() const override { return minTextValue_; }
  QString maxTextValue() const override { return maxTextValue_; }
  void setMinTextValue(const QString& text) { minTextValue_ = text; }
  void setMaxTextValue(const QString& text) { maxTextValue_ = text; }
  QString getSliderTextValue() const override;
  void takeDBValueFrom(QObject* sender);
  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  void valueDidChange() { valueDidChange(true); }
  // Subclasses use the flag; here it only asks for a redraw.
  virtual void valueDidChange(bool forced);

  void updateSliderValueLabel();
  // Kept weakly; the label's mouse events reach the knob.
  void setSliderValueLabel(QWidget* label);
  QWidget* sliderValueLabel() const { return sliderValueLabel_.data(); }
  QString minText() const { return minText_; }
  void setMinText(const QString& text) { minText_ = text; }

  bool elastic() const { return elastic_; }
  void setElastic(bool v) { elastic_ = v; }
  bool actsAroundCenter() const { return actsAroundCenter_; }
  void setActsAroundCenter(bool v) {
    actsAroundCenter_ = v;
    update();
  }
  bool drawPointerFromCenter() const { return drawPointerFromCenter_; }
  void setDrawPointerFromCenter(bool v) {
    drawPointerFromCenter_ = v;
    update();
  }
  int32_t interactionStyle() const { return interactionStyle_; }
  void setInteractionStyle(int32_t style) { interactionStyle_ = style; }
  int64_t textControlType() const { return textControlType_; }
  void setTextControlType(int64_t type) { textControlType_ = type; }
  QColor backGoundColor() const { return backGoundColor_; }
  void setBackGoundColor(const QColor& c) {
    backGoundColor_ = c;
    update();
  }
  QColor circleColor() const { return circleColor_; }
  void setCircleColor(const QColor& c) {
    circleColor_ = c;
    update();
  }
  QColor pointerColor() const { return pointerColor_; }
  void setPointerColor(const QColor& c) {
    pointerColor_ = c;
    update();
  }
  uint64_t circleStrokeWidth() const { return circleStrokeWidth_; }
  void setCircleStrokeWidth(uint64_t w) {
    circleStrokeWidth_ = w;
    update();
  }
  uint64_t pointerStrokeWidth() const { return pointerStrokeWidth_; }
  void setPointerStrokeWidth(uint64_t w) {
    pointerStrokeWidth_ = w;
    update();
  }
  double circleRadiusOffset() const { return circleRadiusOffset_; }
  void setCircleRadiusOffset(double v) {
    circleRadiusOffset_ = v;
    update();
  }
  bool initialized() const { return initialized_; }

  // The value arc in degrees counter-clockwise from the positive x axis,
  // drawn clockwise from start to end; equal angles draw nothing.
  void arcAngles(double& startDegrees, double& endDegrees) const;
  // The pointer's direction in radians (0 points up, growing clockwise).
  double pointerAngle() const;

  void setAction(Action action) { action_ = std::move(action); }
  void sendAction();
  const XWidgetObject* notificationObject() const { return object_.get(); }
  bool acceptsFirstMouse() const { return true; }

protected:
  void commonInit();
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void beginTracking(const QPointF& at, int clickCount, bool controlClick);
  void post(const char* name);

  std::unique_ptr<CXTableValueUser> mapper_;
  Ref<XWidgetObject> object_;
  Action action_;
  double doubleValue_ = 0.0;
  double minValue_ = 0.0;
  double maxValue_ = 1.0;
  double defaultValue_ = 0.0;
  bool elastic_ = false;
  bool actsAroundCenter_ = false;
  bool drawPointerFromCenter_ = false;
  int32_t interactionStyle_ = kBoth;
  int64_t textControlType_ = 2;
  QColor backGoundColor_;
  QColor circleColor_;
  QColor pointerColor_;
  uint64_t circleStrokeWidth_ = 3;
  uint64_t pointerStrokeWidth_ = 3;
  double circleRadiusOffset_ = 0.9;
  QString minTextValue_;
  QString maxTextValue_;
  QString minText_;
  QPointer<QWidget> sliderValueLabel_;
  bool initialized_ = false;

  // Mouse tracking between press and release.
  bool tracking_ = false;
  bool moved_ = false;
  bool controlClick_ = false;
  int clickCount_ = 0;
  QPointF previous_;
};
