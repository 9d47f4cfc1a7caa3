#pragma once
// Takes the key presses that reach a view: those its focused control did
// not accept travel up to it and go to the handler. Key releases stay with
// the widgets: a release of the space bar would run a space key twice.
// Main thread only; the router is a child of the view.

#include <QObject>
#include <functional>

#include "core/XKeyEvent.h"

class QWidget;

class XViewKeyRouter : public QObject {
public:
  // Answers whether it took the key.
  using KeyDown = std::function<bool(const XKeyEvent& event)>;

  // Installs itself on the view.
  XViewKeyRouter(QWidget* view, KeyDown keyDown);

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  KeyDown keyDown_;
};
