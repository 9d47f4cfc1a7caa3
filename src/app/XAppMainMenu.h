#pragma once
// The application's main menu, built into a window's menu bar: File (new,
// open, recent files, quit), Edit (undo and redo), View (the five display settings), Plug-ins
// (the installed effects and instruments by maker), Settings and Help. Its
// setting items become the delegate's outlets. Any main window takes it.

#include <functional>

class BREVAppDelegate;
class QMainWindow;
class QMenuBar;

class XAppMainMenu {
public:
  XAppMainMenu() = delete;

  struct Commands {
    std::function<void()> quit;
    std::function<void()> showHelp;
  };

  // Replaces the window's menu bar; answers it (the window owns it).
  static QMenuBar* build(QMainWindow* window, BREVAppDelegate& delegate, const Commands& commands);
};
