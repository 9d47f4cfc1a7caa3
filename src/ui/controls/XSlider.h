#pragma once
// The linear slider: it moves over a normalised range and a value table maps
// the position to the model's value. It restores a default on release under
// the modifier rules, steps by 0.01 on the wheel, announces the start and end
// of every drag ("XSliderMouseDown" / "XSliderMouseUp", object its
// notificationObject()) and gives its value as text for a value field.
//
// The double value lives in the cell; QSlider's integer position follows it
// at a fine resolution and only drives the style's drawing and tracking.

#include <QSlider>
#include <functional>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSliderCell.h"
#include "ui/controls/XSliderControl.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XWidgetObject.h"

class XSlider : public QSlider, public XSliderControl, public XTextControlDelegate {
public:
  using Action = std::function<void(XSlider* sender)>;
  static constexpr int kTicks = 100000;
  static constexpr double kWheelStep = 0.01;

  explicit XSlider(QWidget* parent = nullptr);
  explicit XSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
  ~XSlider() override;

  // The platform slider's value and range.
  double doubleValue() const { return cell_.doubleValue(); }
  void setDoubleValue(double value);
  void setMinValue(double value);
  void setMaxValue(double value);
  double minValue() const override { return cell_.minValue(); }
  double maxValue() const override { return cell_.maxValue(); }

  OSStatus setTable(const double* table, uint32_t count) override;
  void reset() override;
  double tableValue() const override;
  void setTableValue(double value) override;
  double normToTableValue(double norm) const override;
  double tableValueToNorm(double value) const override;
  double normalizedValue() const override;
  void setNormalizedValue(double norm) override;
  bool isTableMinValue(double value) const override;
  double dBToDoubleValue() const override;
  void doubleTodBValue(double amplitude) override;
  QString minTextValue() const override { return minTextValue_; }
  QString maxTextValue() const override { return maxTextValue_; }
  void setMinTextValue(const QString& text) { minTextValue_ = text; }
  void setMaxTextValue(const QString& text) { maxTextValue_ = text; }
  QString getSliderTextValue() const override;

  // A sender that is a control gives its value as the new table value.
  void takeDBValueFrom(QObject* sender);

  double defaultValue() const { return defaultValue_; }
  bool hasDefaultValue() const { return hasDefaultValue_; }
  void setDefaultValue(double value);
  bool elastic() const { return elastic_; }
  void setElastic(bool elastic) { elastic_ = elastic; }
  int64_t textControlType() const { return textControlType_; }
  void setTextControlType(int64_t type) { textControlType_ = type; }

  // Answers for a value field whose delegate is this slider.
  int64_t textControlType(XTextControl* field) override;
  // After the field has set the value: announces the change.
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  void setThumbImage(const QImage& image);
  void setBarImage(const QImage& image);
  XSliderCell& cell() { return cell_; }
  const XSliderCell& cell() const { return cell_; }

  // The target and action; sent while dragging when continuous (the default).
  void setAction(Action action) { action_ = std::move(action); }
  void sendAction();
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  // The object this slider posts its notifications with.
  const XWidgetObject* notificationObject() const { return object_.get(); }
  bool acceptsFirstMouse() const { return true; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void sliderChange(SliderChange change) override;

private:
  void commonInit();
  void syncTicks();
  void post(const char* name);
  void endTracking(Qt::KeyboardModifiers modifiers);

  XSliderCell cell_;
  std::unique_ptr<CXTableValueUser> mapper_;
  Ref<XWidgetObject> object_;
  Action action_;
  QString minTextValue_;
  QString maxTextValue_;
  double defaultValue_ = 0.0;
  bool hasDefaultValue_ = false;
  bool elastic_ = false;
  bool continuous_ = true;
  bool syncing_ = false;
  bool tracking_ = false;
  bool changedWhileTracking_ = false;
  int64_t textControlType_ = 2;
};
