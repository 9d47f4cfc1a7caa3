/*
 * Turns a Qt key press into an XKeyEvent, choosing the characters from the key code where the
 * typed text depends on the modifiers or the platform, and from the typed text otherwise.
 */
#include "ui/controls/XQtKeyEvent.h"

#include <QKeyEvent>

#include "core/XKeyboardUtilities.h"

XKeyEvent XQtKeyEvent::keyEvent(const QKeyEvent& event) {
  XKeyEvent k;
  k.modifierFlags = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(event.modifiers()));
  const int key = event.key();
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  QString text = event.text();
  // Built from the key code, because Ctrl+C types a control character: it reads "c", and with
  // Shift "C". Only Shift decides the case, so Caps Lock has no part in it.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    text = QChar(char((shift ? 'A' : 'a') + (key - Qt::Key_A)));
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    text = QStringLiteral("\r");
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    text = QString(QChar(0x7F));
  } else if (key == Qt::Key_Home) {
    text = QString(QChar(XKeyEvent::kHomeCharacter));
  } else if (key == Qt::Key_End) {
    text = QString(QChar(XKeyEvent::kEndCharacter));
  } else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && (text.isEmpty() || text.at(0) < QChar(0x20))) {
    // A control character typed with Ctrl: the key itself.
    text = QChar(char(key));
  }
  k.charactersIgnoringModifiers = text.toStdString();
  return k;
}
