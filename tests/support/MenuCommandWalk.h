#pragma once
// Walking a window's menus as a person picks each item: the dialogs the
// commands open are closed as they come up, and the log tells which items
// reached no command.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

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

// The items that open a window: those whose title ends in an ellipsis, as
// their menus validate them before they show, beside the about box and the
// recorders; the update check (it asks the network) left out. Menus of
// `earlier` (another test's) are passed over.
inline QList<QPointer<QAction>> windowItems(const QList<QPointer<QMenu>>& earlier) {
  QList<QPointer<QMenu>> menus;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w); menu && !earlier.contains(menu)) menus << menu;
  for (const QPointer<QMenu>& menu : menus)
    if (menu) QMetaObject::invokeMethod(menu, "aboutToShow");
  const QStringList shows{QStringLiteral("showAboutDLG"), QStringLiteral("showHideOutputRecorder"),
                          QStringLiteral("showHideInputRecorder")};
  QList<QPointer<QAction>> out;
  for (const QPointer<QMenu>& menu : menus)
    for (QAction* a : menu ? menu->actions() : QList<QAction*>()) {
      const QString t = a->text();
      if (a->isSeparator() || a->menu() || !a->isVisible() || !a->isEnabled() || out.contains(a)) continue;
      if (a->objectName() == QLatin1String("checkForUpdates")) continue;
      if (t.endsWith(QLatin1String("...")) || t.endsWith(QChar(0x2026)) || shows.contains(a->objectName())) out << a;
    }
  return out;
}

inline QString menuPath(const QAction* a) {
  QString path = a->text();
  for (const QObject* p = a->parent(); p; p = p->parent())
    if (auto* m = qobject_cast<const QMenu*>(p); m && !m->title().isEmpty())
      path.prepend(m->title() + QLatin1String(" > "));
  return path;
}

// Picks each item in the order of its menu path, `before` each, and hands
// every window the item shows to `onWindow` (with the path and the window's
// title), then closes it: a modal one from within its own event loop.
// `after` follows each item. Answers how many windows were visited.
inline int visitMenuWindows(QList<QPointer<QAction>> items, const std::function<void()>& before,
                            const std::function<void(QWidget*, const QString&)>& onWindow,
                            const std::function<void(QAction*)>& after) {
  std::stable_sort(items.begin(), items.end(),
                   [](const QPointer<QAction>& a, const QPointer<QAction>& b) { return menuPath(a) < menuPath(b); });
  int windows = 0;
  for (const QPointer<QAction>& item : items) {
    if (!item) continue;
    before();
    QSet<QWidget*> seen;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) seen.insert(w);
    bool busy = false;
    const auto visit = [&] {
      if (busy) return;
      busy = true;
      for (bool found = true; found;) {
        found = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (seen.contains(w) || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
          QPointer<QWidget> window = w;
          seen.insert(w);
          found = true;
          ++windows;
          QApplication::setActiveWindow(window);
          QApplication::processEvents();
          if (window && item) onWindow(window, menuPath(item) + QLatin1String(" -> ") + window->windowTitle());
          if (auto* box = qobject_cast<QMessageBox*>(window.data()); box && box->defaultButton())
            box->defaultButton()->click();
          else if (auto* d = qobject_cast<QDialog*>(window.data()))
            d->reject();
          else if (window)
            window->close();
          break;
        }
      }
      busy = false;
    };
    triggerVisiting(item, visit);
    if (item) after(item);
  }
  return windows;
}

}  // namespace brevtest
