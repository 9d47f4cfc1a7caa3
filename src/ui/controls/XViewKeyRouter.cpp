/*
 * Translates each key press that reaches the view and lets the handler's answer decide whether Qt
 * stops there; with an empty handler the press passes on.
 */
#include "ui/controls/XViewKeyRouter.h"

#include <QKeyEvent>
#include <QWidget>

#include "ui/controls/XQtKeyEvent.h"

XViewKeyRouter::XViewKeyRouter(QWidget* view, KeyDown keyDown) : QObject(view), keyDown_(std::move(keyDown)) {
  if (view) view->installEventFilter(this);
}

bool XViewKeyRouter::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !keyDown_) return false;
  return keyDown_(XQtKeyEvent::keyEvent(*static_cast<QKeyEvent*>(event)));
}
