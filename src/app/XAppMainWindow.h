#pragma once
// The shell's own window while no project window is open: titled
// "Brevane", it holds the main menu (the application puts it there) and says
// what is running (the version, the output device and its rate, the
// plug-ins found). Transport keys typed in it are taken by its key monitor
// and shown in the status bar.

#include <QMainWindow>

class QLabel;
class QKeyEvent;

class XAppMainWindow : public QMainWindow {
public:
  XAppMainWindow();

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
