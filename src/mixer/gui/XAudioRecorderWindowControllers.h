#pragma once
// The floating windows of the recorders: a tool window holding one recorder
// view controller. Its close box and Ctrl+W only hide it (the recorder goes
// on recording); other keys go to the recorder's project, so the transport
// keys work in the window. The project opens the output recorder's and the
// input-output recorder's windows; the input recorder's has the same form.
//
// Main thread only. The recorder is held weakly.

#include <QPointer>
#include <QWidget>

#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "project/XAudioRecorderWindowControllerInterface.h"

class QKeyEvent;
class XAudioInputOutputRecorder;
class XAudioInputOutputRecorderViewController;
class XAudioInputRecorder;
class XAudioInputRecorderViewController;
class XAudioOutRecorderViewController;
class XAudioOutputRecorder;
class XAudioRecorderViewController;
class XAudioRecorderWindowController;

// The window itself: hands its close box and keys to its controller and
// moves when dragged by its background.
class XAudioRecorderWindow : public QWidget {
public:
  explicit XAudioRecorderWindow(XAudioRecorderWindowController* controller);
  void detach() { controller_ = nullptr; }
  void setMovableByWindowBackground(bool movable) { movable_ = movable; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  XAudioRecorderWindowController* controller_;
  bool movable_ = false;
  QPoint dragOffset_;
};

class XAudioRecorderWindowController : public XAudioRecorderWindowControllerInterface {
public:
  // Makes the window on first use.
  QWidget* window();
  QWidget* mainView() const { return mainView_; }

  void showWindow() override;
  void orderOut() override;
  bool isWindowVisible() const override;
  void close() override;

  // Always false: the window hides instead.
  virtual bool windowShouldClose();
  // True when the key was handled.
  bool keyDown(QKeyEvent* event);

protected:
  XAudioRecorderWindowController(const char* nibName, const char* title, bool movableByBackground);
  ~XAudioRecorderWindowController() override;
  virtual Ref<XAudioRecorderViewController> makeViewController() = 0;
  virtual Ref<XAudioFileRecorder> recorder() const = 0;
  // Hands the stored recorder to the view controller.
  virtual void bindViewController() = 0;
  bool isWindowLoaded() const { return window_ != nullptr; }

private:
  void windowDidLoad();

  const char* nibName_;
  const char* title_;
  bool movableByBackground_;
  QPointer<XAudioRecorderWindow> window_;
  QPointer<QWidget> mainView_;
  Ref<XAudioRecorderViewController> viewController_;
};

class XAudioOutputRecorderWindowController : public XAudioRecorderWindowController {
public:
  XAudioOutputRecorderWindowController();
  Ref<XAudioOutputRecorder> audioOutputRecorder() const { return audioOutputRecorder_.lock(); }
  void setAudioOutputRecorder(const Ref<XAudioOutputRecorder>& recorder);
  void setRecorder(const Ref<XAudioFileRecorder>& recorder) override;
  XAudioOutRecorderViewController* outRecorderViewController() const { return outRecorderViewController_.get(); }
  bool windowShouldClose() override;

protected:
  Ref<XAudioRecorderViewController> makeViewController() override;
  Ref<XAudioFileRecorder> recorder() const override;
  void bindViewController() override;

private:
  WeakRef<XAudioOutputRecorder> audioOutputRecorder_;
  Ref<XAudioOutRecorderViewController> outRecorderViewController_;
};

class XAudioInputOutputRecorderWindowController : public XAudioRecorderWindowController {
public:
  XAudioInputOutputRecorderWindowController();
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder() const { return audioInputOutputRecorder_.lock(); }
  void setAudioInputOutputRecorder(const Ref<XAudioInputOutputRecorder>& recorder);
  void setRecorder(const Ref<XAudioFileRecorder>& recorder) override;
  XAudioInputOutputRecorderViewController* recorderViewController() const { return recorderViewController_.get(); }
  bool windowShouldClose() override;

protected:
  Ref<XAudioRecorderViewController> makeViewController() override;
  Ref<XAudioFileRecorder> recorder() const override;
  void bindViewController() override;

private:
  WeakRef<XAudioInputOutputRecorder> audioInputOutputRecorder_;
  Ref<XAudioInputOutputRecorderViewController> recorderViewController_;
};

class XAudioInputRecorderWindowController : public XAudioRecorderWindowController {
public:
  XAudioInputRecorderWindowController();
  Ref<XAudioInputRecorder> audioInputRecorder() const { return audioInputRecorder_.lock(); }
  void setAudioInputRecorder(const Ref<XAudioInputRecorder>& recorder);
  void setRecorder(const Ref<XAudioFileRecorder>& recorder) override;
  XAudioInputRecorderViewController* recorderViewController() const { return recorderViewController_.get(); }
  bool windowShouldClose() override;

protected:
  Ref<XAudioRecorderViewController> makeViewController() override;
  Ref<XAudioFileRecorder> recorder() const override;
  void bindViewController() override;

private:
  WeakRef<XAudioInputRecorder> audioInputRecorder_;
  Ref<XAudioInputRecorderViewController> recorderViewController_;
};

// Installs the factory through which projects make their recorder windows.
class XAudioRecorderWindows {
public:
  XAudioRecorderWindows() = delete;
  static void install();
};
