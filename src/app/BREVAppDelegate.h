#pragma once
// The application's delegate: the start-up behind the splash and the
// shut-down, the routing of the files handed to the application into the
// document world, the recent-files submenu and the check marks of the five
// display settings. Main thread only.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/XFrameworkManagerInitObserverProtocol.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class QAction;
class QMenu;
class XAppDocumentController;
class XFrameworkManager;
class XSplashDLG;

// Settings keys of the addresses the shell opens or asks; empty by default
// (nothing is asked, nothing opens).
inline constexpr const char kBrevaneVersionFileURLKey[] = "kBrevaneVersionFileURL";
inline constexpr const char kBrevaneWebSiteURLKey[] = "kBrevaneWebSiteURL";
inline constexpr const char kBrevaneUserAreaURLKey[] = "kBrevaneUserAreaURL";
inline constexpr const char kBrevaneHelpURLKey[] = "kBrevaneHelpURL";

class BREVAppDelegate : public QObject, public XFrameworkManagerInitObserverProtocol {
public:
  // The menu items whose state follows a setting; the menu owns them.
  struct MenuOutlets {
    QPointer<QAction> xAxisUnitToTime, xAxisUnitToFrames, xAxisUnitToMilliseconds, xAxisUnitToSeconds,
        xAxisUnitToAudioCD;
    QPointer<QAction> yAxisUnitToFloat, yAxisUnitTodB;
    QPointer<QAction> autoZero;
    QPointer<QAction> wavefromDrawsDots, wavefromDrawsLines, wavefromDrawsVLines;
    QPointer<QAction> playbackCursorFollowOFF, playbackCursorFollowNextScreen;
    QPointer<QMenu> recentAudioFiles;
    QPointer<QAction> showMasterOut;
  };

  BREVAppDelegate();
  ~BREVAppDelegate() override;

  // Once, before the first delegate: the kit's services, then the chained
  // defaults, then the registration of every default.
  static void initializeClass();

  // ---- Launch and termination ----
  // Runs initialize. False when the user chose to quit after a failed start.
  bool applicationWillFinishLaunching();
  OSStatus initialize();
  void applicationDidFinishLaunching();
  bool applicationShouldOpenUntitledFile();
  bool applicationShouldHandleReopen(bool hasVisibleWindows) {
    (void)hasVisibleWindows;
    return false;
  }
  // True: terminate now; false: keep running (the controller's Cancel).
  bool applicationShouldTerminate();
  void applicationWillTerminate();
  OSStatus dispose();
  bool applicationHasStarted() const { return applicationHasStarted_; }
  // True when the user chose Quit in the failed start-up's alert.
  bool quitAfterFailedStart() const { return quitAfterFailedStart_; }

  void xFrameworkManagerInitStep(float ratio, const std::string& stepText) override;

  // ---- Documents ----
  // The installed document controller, or null.
  XAppDocumentController* documentController() const;
  // Routes a file handed over: a ".brevproject" package opens as the
  // project, any other existing file goes to openNonProjectFile; a file that
  // cannot be opened shows the load alert. False only without a document
  // controller.
  bool applicationOpenFile(const std::string& path);
  bool openAudioFile(const std::string& path);
  void openRecentAudioFile(QAction* sender);
  const std::vector<std::string>& recentAudioFileURLs() const { return recentAudioFileURLs_; }

  // ---- Menus ----
  MenuOutlets& outlets() { return outlets_; }
  void xAxisUnit(QAction* sender);
  void yAxisUnit(QAction* sender);
  void waveformDrawsAs(QAction* sender);
  void playbackFollowCursorMode(QAction* sender);
  void autoZero(QAction* sender);
  void updateXAxisUnitMenuItems();
  void updateYAxisUnitMenuItems();
  void updateAutoZeroMenuItem();
  void updateWaveformDrawAsItem();
  void updatePlaybackCursorMenuItems();
  // Reads the recent files and rebuilds the submenu from them.
  void updateRecentAudioFilesMenuItems();
  // All of the above, in the start-up's order; the recent files are read
  // once, a menu built later lists what was read then.
  void updateAllMenuItems();

  // ---- Dialogs ----
  void showAboutDLG();
  void checkForUpdates();
  void showPreferencesDialog();

  const std::string& aboutDLGNibName() const { return aboutDLGNibName_; }
  const std::string& splashDLGNibName() const { return splashDLGNibName_; }
  const std::string& appUrlLastVersion() const { return appUrlLastVersion_; }
  // The splash during initialize, else null (tests).
  XSplashDLG* splashDLG() const { return splashDLG_.get(); }

protected:
  // An existing file that is no project: openAudioFile. False shows the
  // load alert.
  virtual bool openNonProjectFile(const std::string& path) { return openAudioFile(path); }
  bool openProjectFile(const std::string& path);
  // The file named, and the reason when one is known.
  static void showLoadAlert(OSStatus code, const std::string& path, const std::string& reason);

  std::string aboutDLGNibName_;
  std::string splashDLGNibName_;
  std::string appUrlLastVersion_;

private:
  void showFailedStartAlert(OSStatus status, const std::string& stepText);

  std::unique_ptr<XSplashDLG> splashDLG_;
  bool session_ = false;
  bool applicationHasStarted_ = false;
  bool quitAfterFailedStart_ = false;
  // A start-up that failed leaves its manager here; its shut-down releases
  // what it made.
  Ref<XFrameworkManager> failedManager_;
  // The submenu's items from recentAudioFileURLs_.
  void fillRecentAudioFilesMenu();

  std::vector<std::string> recentAudioFileURLs_;
  bool recentAudioFilesRead_ = false;
  MenuOutlets outlets_;
};
