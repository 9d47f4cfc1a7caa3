#pragma once
// The clipping view of a scroll area with a top-left origin.

#include <QWidget>

class XFlippedClipView : public QWidget {
public:
  explicit XFlippedClipView(QWidget* parent = nullptr) : QWidget(parent) {}
  bool isFlipped() const { return true; }
};
