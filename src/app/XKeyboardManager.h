#pragma once
// The characters that drive the transport bar without a menu shortcut, and
// the process-wide switch modal dialogs use to keep typing in their fields
// from reaching the transport. Main thread only.

#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

class XKeyboardManager {
public:
  // Made on first use.
  static XKeyboardManager& keyboardManager();
  // The next keyboardManager() makes a fresh one.
  static void deallocKeyboardManager();

  // Adds the key unless an equal one is registered.
  void registerTransportBarKey(const QString& key);
  bool isTransportBarKey(const QKeyEvent& event) const;

  const QStringList& transportBarKeys() const noexcept { return transportBarKeys_; }
  void setTransportBarKeys(const QStringList& keys) { transportBarKeys_ = keys; }

  // Answers the previous state. The switch belongs to the process and
  // outlives the manager.
  static bool disableTrasportBarKeys(bool disable);
  static bool trasportBarKeysDisabled();

  // The window's key-down monitor: while the window is the active one and
  // no field that takes typing has the focus, a typed transport key goes to
  // keyDown and no further; every other key passes on. Escape in such a
  // field gives the keys back. The monitor belongs to the window (delete it
  // to remove it).
  using KeyDown = std::function<void(QKeyEvent*)>;
  static QObject* addLocalKeyDownMonitor(QWidget* window, KeyDown keyDown);

  // A widget that edits typed text: an editable line edit, spin box, combo
  // box or text edit, as a table's cell editor is one of them.
  static bool takesTypedKeys(const QWidget* widget);

private:
  XKeyboardManager();

  QStringList transportBarKeys_;
};
