/*
 * Decides which key presses count as transport keys and takes them from the widgets of one window.
 * A filter on the application object sees each press first: while the window is active it leaves
 * keys to a focused text field, and otherwise asks the shared manager whether the typed character
 * is listed and gives a listed one to the window's callback. The off switch is a global outside
 * the manager, and isTransportBarKey() reads it before anything else.
 */
#include "app/XKeyboardManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <memory>

namespace {

std::unique_ptr<XKeyboardManager> gManager;
bool gDisabled = false;

// The typed character; Return and Enter may come without text.
QString typedCharacter(const QKeyEvent& event) {
  // One form for both keys, so that the single "\r" entry in the list matches either.
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return QStringLiteral("\r");
  return event.text();
}

}  // namespace

bool XKeyboardManager::takesTypedKeys(const QWidget* w) {
  if (!w) return false;
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QComboBox*>(w)) return e->isEditable();
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
  // A key sequence edit records the keys pressed, so it counts without a read-only test.
  return qobject_cast<const QKeySequenceEdit*>(w) != nullptr;
}

namespace {

// Sees every key press of the application before its widget does.
class KeyDownMonitor : public QObject {
public:
  // As a child of the window the monitor is deleted with it, and Qt drops the event filter of a
  // deleted object.
  KeyDownMonitor(QWidget* window, XKeyboardManager::KeyDown keyDown)
      : QObject(window), window_(window), keyDown_(std::move(keyDown)) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !window_ || QApplication::activeWindow() != window_) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // A field being typed in gets every key. Escape hands the keys back to
    // the transport once the field has had it (a table's editor reverts), and
    // before the next key is read.
    QWidget* focus = QApplication::focusWidget();
    if (XKeyboardManager::takesTypedKeys(focus)) {
      // passing_ is true while the Escape sent below comes back through this filter; returning
      // false then lets the field have it instead of sending it again without end.
      if (passing_ || receiver != focus || key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
      // Handling Escape may delete the field, as closing a table's editor does, so a QPointer
      // watches it.
      QPointer<QWidget> field = focus;
      passing_ = true;
      QCoreApplication::sendEvent(focus, key);
      passing_ = false;
      if (field && field->hasFocus()) field->clearFocus();
      key->accept();
      // The field has already had this key, so true stops a second delivery.
      return true;
    }
    if (!XKeyboardManager::keyboardManager().isTransportBarKey(*key)) return false;
    keyDown_(key);
    return true;
  }

private:
  QPointer<QWidget> window_;
  XKeyboardManager::KeyDown keyDown_;
  bool passing_ = false;
};

}  // namespace

XKeyboardManager::XKeyboardManager()
    : transportBarKeys_{QStringLiteral(" "), QStringLiteral("\r"), QStringLiteral("0"), QStringLiteral("1"),
                        QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"), QStringLiteral("5"),
                        QStringLiteral("6"), QStringLiteral("7"),  QStringLiteral("8"), QStringLiteral("9"),
                        QStringLiteral("."), QStringLiteral(","),  QStringLiteral("+"), QStringLiteral("-")} {}

XKeyboardManager& XKeyboardManager::keyboardManager() {
  if (!gManager) gManager.reset(new XKeyboardManager());
  return *gManager;
}

// References got from keyboardManager() end here, and keys registered later than the constructor's
// list are lost.
void XKeyboardManager::deallocKeyboardManager() { gManager.reset(); }

void XKeyboardManager::registerTransportBarKey(const QString& key) {
  if (!transportBarKeys_.contains(key, Qt::CaseSensitive)) transportBarKeys_.append(key);
}

bool XKeyboardManager::isTransportBarKey(const QKeyEvent& event) const {
  if (gDisabled) return false;
  Qt::KeyboardModifiers mods = event.modifiers();
  // Keys of the main keyboard count only without modifiers, so Ctrl+1 is left alone; a key with
  // the keypad flag skips this test.
  if (!mods.testFlag(Qt::KeypadModifier) && (mods & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  return transportBarKeys_.contains(typedCharacter(event), Qt::CaseSensitive);
}

bool XKeyboardManager::disableTrasportBarKeys(bool disable) {
  bool previous = gDisabled;
  gDisabled = disable;
  return previous;
}

bool XKeyboardManager::trasportBarKeysDisabled() { return gDisabled; }

QObject* XKeyboardManager::addLocalKeyDownMonitor(QWidget* window, KeyDown keyDown) {
  if (!window || !keyDown || !qApp) return nullptr;
  return new KeyDownMonitor(window, std::move(keyDown));
}
