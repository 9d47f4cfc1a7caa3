/*
 * Builds the title row and the command menus that the marker and region tabs share, and opens such
 * a menu under its button. It keeps no state: the calling tab holds the button and the menu and
 * passes both back to popUp.
 */
#include "ui/editor/XAudioFileEditorInfoCommandsButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/editor/XAudioFilePlayerGUI.h"

XButton* XAudioFileEditorInfoCommandsButton::addHeader(QVBoxLayout* column, const QString& title,
                                                       std::function<void()> pressed) {
  auto* header = new QHBoxLayout;
  header->addWidget(new QLabel(title), 1);
  auto* button = new XButton;
  button->setObjectName(QStringLiteral("commandsButton"));
  button->setTitle(QStringLiteral("Commands"));
  button->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  button->setAction([pressed = std::move(pressed)](QObject*) { pressed(); });
  header->addWidget(button);
  // The label and button were made without a parent; joining the column hands them to the widget
  // it lays out.
  column->addLayout(header);
  return button;
}

QMenu* XAudioFileEditorInfoCommandsButton::makeMenu(
    XAudioFilePlayerGUI& gui, std::initializer_list<std::pair<const char*, const char*>> commands) {
  // The menu has no parent, so the caller must delete it.
  auto* menu = new QMenu;
  for (const auto& [title, selector] : commands) gui.addMenuCommand(menu, title, selector);
  return menu;
}

void XAudioFileEditorInfoCommandsButton::popUp(QMenu* menu, XButton* button) {
  // The point (0, height) is the button's lower left corner. popup returns at once rather than
  // waiting for a choice.
  if (menu && button) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}
