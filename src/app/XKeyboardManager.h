#pragma once
// The characters that drive the transport bar without a menu shortcut, and
// the process-wide switch modal dialogs use to keep typing in their fields
// from reaching the transport. Main thread only.

#include <QString>
#include <QStringList>

class QKeyEvent;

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

private:
  XKeyboardManager();

  QStringList transportBarKeys_;
};
