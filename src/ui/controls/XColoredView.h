#pragma once
// A view that fills itself with one colour, white when none is set.

#include <QColor>
#include <QWidget>
#include <optional>

class XColoredView : public QWidget {
public:
  explicit XColoredView(QWidget* parent = nullptr);

  std::optional<QColor> color() const { return color_; }
  void setColor(std::optional<QColor> c);
  // The view's own opacity, applied to everything it draws.
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double a);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  std::optional<QColor> color_;
  double alpha_ = 1.0;
};
