#pragma once
// The shell's own window while no project window exists: titled "Brevane",
// it hosts the main menu and says what is running (the version, the output
// device and its rate, the plug-ins found). Transport keys typed in it are
// taken by its key monitor and shown in the status bar.

#include <QMainWindow>

#include "app/XAppMainMenu.h"

class BREVAppDelegate;
class QLabel;
class QKeyEvent;

class XAppMainWindow : public QMainWindow {
public:
  XAppMainWindow(BREVAppDelegate& delegate, const XAppMainMenu::Commands& commands);

  // Rewrites the lines from the running services.
  void refreshStatus();
  // The version, the audio output and the plug-ins found, one per line.
  static QStringList statusLines();
  // The last transport key taken, as typed (tests).
  const QString& lastTransportKey() const { return lastTransportKey_; }

private:
  void keyDown(QKeyEvent* event);

  QLabel* status_ = nullptr;
  QString lastTransportKey_;
};
