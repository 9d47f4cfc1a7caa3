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

// What the three windows share beyond the base: their own kind of recorder,
// held weakly, and the view controller made for it, handed the recorder
// whenever the window loads or the recorder changes. Defined for the three
// pairs in the source.
template <class Recorder, class ViewController>
class XAudioRecorderWindowControllerOf : public XAudioRecorderWindowController {
public:
  void setRecorder(const Ref<XAudioFileRecorder>& recorder) override;

protected:
  using XAudioRecorderWindowController::XAudioRecorderWindowController;
  Ref<Recorder> ownRecorder() const { return recorder_.lock(); }
  void setOwnRecorder(const Ref<Recorder>& recorder);
  ViewController* ownViewController() const { return viewController_.get(); }
  Ref<XAudioRecorderViewController> makeViewController() override;
  Ref<XAudioFileRecorder> recorder() const override;
  void bindViewController() override;

private:
  WeakRef<Recorder> recorder_;
  Ref<ViewController> viewController_;
};

class XAudioOutputRecorderWindowController
    : public XAudioRecorderWindowControllerOf<XAudioOutputRecorder, XAudioOutRecorderViewController> {
public:
  XAudioOutputRecorderWindowController();
  Ref<XAudioOutputRecorder> audioOutputRecorder() const { return ownRecorder(); }
  void setAudioOutputRecorder(const Ref<XAudioOutputRecorder>& recorder) { setOwnRecorder(recorder); }
  XAudioOutRecorderViewController* outRecorderViewController() const { return ownViewController(); }
  bool windowShouldClose() override;
};

class XAudioInputOutputRecorderWindowController
    : public XAudioRecorderWindowControllerOf<XAudioInputOutputRecorder, XAudioInputOutputRecorderViewController> {
public:
  XAudioInputOutputRecorderWindowController();
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder() const { return ownRecorder(); }
  void setAudioInputOutputRecorder(const Ref<XAudioInputOutputRecorder>& recorder) { setOwnRecorder(recorder); }
  XAudioInputOutputRecorderViewController* recorderViewController() const { return ownViewController(); }
  bool windowShouldClose() override;
};

class XAudioInputRecorderWindowController
    : public XAudioRecorderWindowControllerOf<XAudioInputRecorder, XAudioInputRecorderViewController> {
public:
  XAudioInputRecorderWindowController();
  Ref<XAudioInputRecorder> audioInputRecorder() const { return ownRecorder(); }
  void setAudioInputRecorder(const Ref<XAudioInputRecorder>& recorder) { setOwnRecorder(recorder); }
  XAudioInputRecorderViewController* recorderViewController() const { return ownViewController(); }
  bool windowShouldClose() override;
};

// Installs the factory through which projects make their recorder windows.
class XAudioRecorderWindows {
public:
  XAudioRecorderWindows() = delete;
  static void install();
};
