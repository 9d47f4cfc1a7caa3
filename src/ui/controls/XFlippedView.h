#pragma once
// A view whose origin is its top-left corner (y grows downwards); Qt's
// views already are, so only the question is answered.

#include <QWidget>

class XFlippedView : public QWidget {
public:
  explicit XFlippedView(QWidget* parent = nullptr) : QWidget(parent) {}
  bool isFlipped() const { return true; }
};
