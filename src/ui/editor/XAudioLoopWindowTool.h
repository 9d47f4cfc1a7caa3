#pragma once
// The loop tool's floating window: the loop tool view in a tool window that
// hides instead of closing, offers the keys it gets to the source's project
// and, while it is the active window, passes the transport keys typed into
// any of its controls to the project as well (an application event filter
// installed while it is active stands for the key monitor).
//
// Main thread only.

#include <QPointer>
#include <QWidget>
#include <string_view>

#include "editing/XLoopWindowTool.h"

class QKeyEvent;
class XAudioLoopToolViewController;
class XAudioTransportUser;

class XAudioLoopWindowTool : public XLoopWindowTool {
public:
  XAudioLoopWindowTool();
  // The transport base's maker of loop tools.
  static void installMaker();

  QWidget* window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void windowDidLoad();
  QWidget* mainView() const { return mainView_; }
  XAudioLoopToolViewController* loopToolViewController() const { return loopToolViewController_.get(); }
  Ref<XAudioTransportUser> audioTransportUser() const;
  void setAudioTransportUser(XAudioTransportUser* transport) override;
  void showWindow() override;
  void orderOut() override;
  bool isVisible() const override;

  // Answers whether the key was used.
  bool keyDown(QKeyEvent* event);
  // The window delegate.
  bool windowShouldClose();
  void windowDidBecomeKey();
  void windowDidResignKey();
  void windowWillClose();
  bool hasEventMonitor() const { return eventMonitor_ != nullptr; }

protected:
  ~XAudioLoopWindowTool() override;

private:
  class Window;
  void removeEventMonitor();

  QPointer<QWidget> window_;
  QPointer<QWidget> mainView_;
  Ref<XAudioLoopToolViewController> loopToolViewController_;
  WeakRef<XAudioTransportUser> audioTransportUser_;
  QPointer<QObject> eventMonitor_;
};
