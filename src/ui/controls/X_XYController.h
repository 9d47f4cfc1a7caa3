#pragma once
// A two-dimensional drag pad. While pressed it reports the pointer as
// fractions of its container's width and height (y grows upwards, as the
// envelope editors expect), optionally limited to the unit square, with the
// change since the previous report, to its delegate: start, continue, stop.

#include <QColor>
#include <QPointF>
#include <QPushButton>

class X_XYController;

class X_XYControllerDelegate {
public:
  virtual void xyControllerStartTrackingAt(X_XYController* pad, QPointF at) = 0;
  virtual void xyControllerContinueTrackingAt(X_XYController* pad, QPointF at, float deltaX, float deltaY) = 0;
  virtual void xyControllerStopTrackingAt(X_XYController* pad, QPointF at, float deltaX, float deltaY) = 0;

protected:
  ~X_XYControllerDelegate() = default;
};

class X_XYController : public QPushButton {
public:
  explicit X_XYController(QWidget* parent = nullptr);

  bool limitXYToUnityRange() const { return limitXYToUnityRange_; }
  void setLimitXYToUnityRange(bool v) { limitXYToUnityRange_ = v; }
  QColor fillColor() const { return fillColor_; }
  void setFillColor(const QColor& c) { fillColor_ = c; }
  QColor strokeColor() const { return strokeColor_; }
  void setStrokeColor(const QColor& c) {
    strokeColor_ = c;
    update();
  }
  // Not owned; the owner clears it before it goes.
  X_XYControllerDelegate* xyControllerDelegate() const { return delegate_; }
  void setXyControllerDelegate(X_XYControllerDelegate* d) { delegate_ = d; }

  bool acceptsFirstMouse() const { return true; }

protected:
  void commonInit();
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  QPointF pointOf(const QPointF& local) const;
  void containerSize();

  bool limitXYToUnityRange_ = true;
  QColor fillColor_;
  QColor strokeColor_;
  X_XYControllerDelegate* delegate_ = nullptr;

  bool tracking_ = false;
  float containerWidth_ = 1.0f;
  float containerHeight_ = 1.0f;
  QPointF previous_;
};
