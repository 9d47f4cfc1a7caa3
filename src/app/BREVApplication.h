#pragma once
// The application object: it launches the delegate ("will finish
// launching" before the event loop, "did finish launching" and the files
// handed over on its first turn) and puts every quit (the Quit command,
// closing the last window, SIGTERM or SIGINT) through the delegate's
// termination question before the shut-down.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/XAppMainMenu.h"
#include "app/XAppMainWindow.h"

class BREVAppDelegate;
class XAppSignalPipe;

class BREVApplication : public QApplication {
public:
  BREVApplication(int& argc, char** argv);
  ~BREVApplication() override;

  // The program: refuses to start without a display, then launches the
  // product's delegate with the files among the arguments and runs the
  // event loop. Answers the exit status.
  static int main(int argc, char** argv);
  // False when neither the platform nor the environment names a display.
  static bool hasDisplay();

  static BREVApplication* instance() { return dynamic_cast<BREVApplication*>(QCoreApplication::instance()); }

  void setDelegate(BREVAppDelegate* delegate) { delegate_ = delegate; }
  BREVAppDelegate* delegate() const { return delegate_; }

  // False when the start-up failed and the user chose to quit (the
  // shut-down has then run).
  bool launch(const QStringList& files);
  // Asks the delegate; on yes shuts down and leaves the event loop with 0.
  // Answers whether the application terminates.
  bool terminate();
  bool isTerminated() const { return terminated_; }

  // Opens the help page setting in the browser (nothing when empty).
  static void showHelp();

  // The main menu is the menu bar of the project window; without one it is
  // in the shell's own window, which is shown only then. Null before
  // launching has finished, or while no project window needed it.
  XAppMainWindow* mainWindow() const { return mainWindow_; }
  // The window whose menu bar is the main menu, or null.
  QMainWindow* mainMenuHost() const;
  QMenuBar* mainMenu() const { return mainMenu_; }
  // Builds the main menu into the window; the one before goes, and the
  // shell's own window hides when it is not the host.
  void placeMainMenu(QMainWindow* host);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void didFinishLaunching(const QStringList& files);
  XAppMainMenu::Commands menuCommands();
  // Once the window holding the menu has hidden or gone: a project window
  // that is shown takes it, else the shell's own window, shown.
  void rehomeMainMenu();
  void scheduleRehome();
  void rehomeWhenBackAt(int loopLevel);
  void dropMainMenu();
  // Logs the rows of the documents pane of the window holding the menu.
  void logDocumentsPane();
  void logLaunched();
  // The delegate's will-terminate and the shut-down, once.
  void shutDown();

  BREVAppDelegate* delegate_ = nullptr;
  QPointer<XAppMainWindow> mainWindow_;
  QPointer<QMenuBar> mainMenu_;
  bool rehomePending_ = false;
  bool launchLogged_ = false;
  std::unique_ptr<XAppSignalPipe> signals_;
  bool asking_ = false;
  bool terminated_ = false;
  bool launching_ = false;
  bool quitDuringLaunch_ = false;
};
