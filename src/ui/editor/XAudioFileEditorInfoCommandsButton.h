#pragma once
// The head of the editor's information tabs that list markers or regions:
// the list's title and the "Commands" button that pops the tab's commands
// menu up below itself.

#include <QMenu>
#include <QString>
#include <functional>

#include "ui/controls/XButton.h"

class QVBoxLayout;

class XAudioFileEditorInfoCommandsButton {
public:
  // Adds the title and the button as a row of the column; a press calls `pressed`.
  static XButton* addHeader(QVBoxLayout* column, const QString& title, std::function<void()> pressed);
  // The menu below the button; nothing when either is gone.
  static void popUp(QMenu* menu, XButton* button);
};
