#pragma once
// The controller of a project's window: it loads the window, fills it with
// the project view, hands the project's documents list to the view, sends
// the transport keys typed anywhere in the window to the project document
// (through an application-wide key monitor that acts only while this window
// is the active one, removed when it closes), asks the document before the
// window closes and tells it when it does, and keeps the window's frame in
// the user defaults under its autosave name.
//
// Main thread only. The document is held weakly.

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <memory>

#include "project/XAudioProjectMainWindowControllerInterface.h"
#include "project/gui/XAudioProjectMainWindow.h"

class QKeyEvent;
class QObject;
class QWidget;
class XAudioProjectDocument;
class XAudioProjectMainWindow;
class XAudioProjectViewController;

class XAudioProjectMainWindowController : public XAudioProjectMainWindowControllerInterface {
public:
  static constexpr const char kNibName[] = "XAudioProjectMainWindowController";
  static constexpr const char kFrameKeyPrefix[] = "NSWindow Frame ";

  explicit XAudioProjectMainWindowController(XAudioProjectDocument& document);

  // The window's minimum content size; 1280 x 768 unless changed.
  static void setAudioProjectWindowMinSize(double width, double height);
  static QSizeF audioProjectWindowMinSize();

  // Loads the window on first use.
  XAudioProjectMainWindow* window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void windowDidLoad();
  QWidget* view() const { return view_; }

  Ref<XAudioProjectDocument> audioProjectDocument() const;
  XAudioProjectViewController* audioProjectViewController() const { return audioProjectViewController_.get(); }
  const QString& audioProjectViewControllerNibName() const { return audioProjectViewControllerNibName_; }
  static QString windowTitleForDocumentDisplayName(const QString& displayName);
  // Null once the window has closed.
  QObject* eventMonitor() const { return eventMonitor_; }

  void keyDown(QKeyEvent* event);
  bool windowShouldClose();
  void windowWillClose();

  // The interface the document uses.
  int32_t currentViewID() const override;
  bool prepareProjectRestore(CfDictionary* dictionary, bool* hasViewController) override;
  bool projectRestore(const CfDictionary* dictionary, bool* hasViewController) override;
  void setWindowFrameAutosaveName(const std::string& name) override;
  const QString& windowFrameAutosaveName() const { return frameAutosaveName_; }
  void showWindow() override;
  void setWindowFrameToMainScreen() override;
  // The File menu is the application window's menu named "fileMenu"; its
  // items carry their action's name, without the colon, as object name.
  void removeFileMenuItems(const std::vector<std::string>& actions) override;
  void close() override;
  void synchronizeWindowTitle() override;

protected:
  ~XAudioProjectMainWindowController() override;

private:
  // The least size, no taller than the screen's available area holds with
  // the window manager's frame once that frame is known.
  void fitMinimumSizeToScreen();
  void saveFrame();
  // False when nothing usable is stored under the name.
  bool restoreFrame();

  WeakRef<XAudioProjectDocument> document_;
  Ref<XAudioProjectViewController> audioProjectViewController_;
  QString audioProjectViewControllerNibName_;
  QString frameAutosaveName_;
  QPointer<XAudioProjectMainWindow> window_;
  QPointer<QWidget> view_;
  QPointer<QObject> eventMonitor_;
  bool closed_ = false;
  bool restoringFrame_ = false;
};
