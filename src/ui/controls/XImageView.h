#pragma once
// An image view that takes the first click in an inactive window.

#include <QLabel>

class XImageView : public QLabel {
public:
  explicit XImageView(QWidget* parent = nullptr);
  bool acceptsFirstMouse() const { return true; }
};
