#pragma once
// Walking a window's menus as a person picks each item: the dialogs the
// commands open are closed as they come up, and the log tells which items
// reached no command.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/foundation/SystemLog.h"

namespace brevtest {

// Triggers the item with `visit` called every 20 ms, also inside a modal loop
// the command runs, and ten times more once it has returned.
inline void triggerVisiting(QAction* item, const std::function<void()>& visit) {
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, visit);
  poll.start();
  item->trigger();
  for (int i = 0; i < 10; ++i) {
    QTest::qWait(20);
    visit();
  }
}

// Rejects every visible dialog every 20 ms until stopped, counting them.
class DialogCloser {
public:
  DialogCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
          ++closed;
          d->reject();
        }
    });
    timer_.start(20);
  }
  void stop() { timer_.stop(); }
  int closed = 0;

private:
  QTimer timer_;
};

// The log's "No command for the menu item" lines, each on a line of its own.
inline std::string unhandledMenuItems(const SystemLogCapture& log) {
  std::string unhandled;
  for (const std::string& line : log.lines())
    if (line.rfind("No command for the menu item", 0) == 0) unhandled += "\n  " + line;
  return unhandled;
}

}  // namespace brevtest
