#pragma once
// A Qt key press as the models read it: the modifier flags of
// XKeyboardUtilities and the key's characters without Ctrl, Alt or Meta
// applied (Shift applied), so Ctrl+X reads "x" whatever control character
// the platform typed. Backspace and Delete both read as the Delete
// character (0x7F), Return and Enter as "\r".

#include "core/XKeyEvent.h"

class QKeyEvent;

class XQtKeyEvent {
public:
  XQtKeyEvent() = delete;

  static XKeyEvent keyEvent(const QKeyEvent& event);
};
