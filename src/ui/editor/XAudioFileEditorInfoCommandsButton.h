#pragma once
// The commands of the editor's information tabs that list markers or
// regions: the list's title with the "Commands" button that pops the tab's
// menu up below itself, and the menus of the player GUI's commands.

#include <QMenu>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

#include "ui/controls/XButton.h"

class QVBoxLayout;
class XAudioFilePlayerGUI;

class XAudioFileEditorInfoCommandsButton {
public:
  // Adds the title and the button as a row of the column; a press calls `pressed`.
  static XButton* addHeader(QVBoxLayout* column, const QString& title, std::function<void()> pressed);
  // A new menu of the player GUI's commands: a title and its selector each.
  static QMenu* makeMenu(XAudioFilePlayerGUI& gui, std::initializer_list<std::pair<const char*, const char*>> commands);
  // The menu below the button; nothing when either is gone.
  static void popUp(QMenu* menu, XButton* button);
};
