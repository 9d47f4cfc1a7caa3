#pragma once
// The loop tool's content: the audio on both sides of the loop's splice at
// one frame per pixel (the end pane keeps the loop end at its right edge,
// the start pane the loop start at its left edge), buttons that move either
// loop point by 1 or 10 frames or to the previous or next zero crossing, the
// loop length in the source's time unit and the vertical zoom of both panes.
//
// Main thread only.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class XAudioFIleEditorWaveformLoopToolView;
class XAudioFileEditorZoomController;
class XAudioFilePlayer;
class XAudioGeneratorGUI;
class XAudioTransportUser;

class XAudioLoopToolViewController : public CfObject, public XZoomInOutControllerDelegate, public XReceiverDelegate {
public:
  XAudioLoopToolViewController();

  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();
  Ref<XAudioTransportUser> audioTransportUser() const;
  void setAudioTransportUser(const Ref<XAudioTransportUser>& source);
  // The source when it is a file player.
  XAudioFilePlayer* audioFilePlayer() const;
  void syncGUI();
  void updateSize();

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Buttons ----
  void startLoopMoveFastBackward(XButton* sender);
  void startLoopMoveBackward(XButton* sender);
  void startLoopMoveForward(XButton* sender);
  void startLoopMoveFastForward(XButton* sender);
  void startLoopMovePrevZeroCrossing(XButton* sender);
  void startLoopMoveNextZeroCrossing(XButton* sender);
  void endLoopMoveFastBackward(XButton* sender);
  void endLoopMoveBackward(XButton* sender);
  void endLoopMoveForward(XButton* sender);
  void endLoopMoveFastForward(XButton* sender);
  void endLoopMovePrevZeroCrossing(XButton* sender);
  void endLoopMoveNextZeroCrossing(XButton* sender);
  void autoLoop(XButton* sender);

  // ---- Zoom: only the vertical zoom acts; the horizontal scale is fixed ----
  void doHZoomFromFrame(void*, uint64_t, uint64_t) override {}
  void doHFullZoomOut(void*) override {}
  void doHFullZoomIn(void*) override {}
  void doHFullZoomIn(void*, uint64_t) override {}
  void doHZoomIn(void*) override {}
  void doHZoomOut(void*) override {}
  void doVZoomIn(void* sender) override;
  void doVZoomOut(void* sender) override;
  void doVFullZoomOut(void*) override {}
  void doHVFullZoomOut(void*) override {}

  // ---- Outlets ----
  QWidget* container(int number) const;
  QWidget* startLoopViewContainer() const { return startLoopViewContainer_; }
  QWidget* endLoopViewContainer() const { return endLoopViewContainer_; }
  XButton* startLoopButton(int index) const { return startButtons_[index]; }
  XButton* endLoopButton(int index) const { return endButtons_[index]; }
  // The six buttons of each point, in this order.
  enum ButtonIndex { kPrevZeroCrossing, kNextZeroCrossing, kFastBackward, kBackward, kForward, kFastForward };
  XButton* autoLoopButton() const { return autoLoop_; }
  QLabel* loopLengthText() const { return loopLengthText_; }
  XAudioFileEditorZoomController* zoomController() const { return zoomController_.get(); }
  XAudioFIleEditorWaveformLoopToolView* startLoopWaveformView() const { return startLoopWaveformView_.get(); }
  XAudioFIleEditorWaveformLoopToolView* endLoopWaveformView() const { return endLoopWaveformView_.get(); }
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }

protected:
  ~XAudioLoopToolViewController() override;

private:
  class ResizeWatcher;
  void buildWidgets();
  void moveLoopPoint(bool start, int64_t by);
  void moveLoopPointToZeroCrossing(bool start, bool next);

  WeakRef<XAudioTransportUser> audioTransportUser_;
  QPointer<QWidget> view_;
  QPointer<QWidget> containers_[4];
  QPointer<QWidget> startLoopViewContainer_, endLoopViewContainer_;
  QPointer<XButton> startButtons_[6], endButtons_[6];
  QPointer<XButton> autoLoop_;
  QPointer<QLabel> loopLengthText_;
  std::unique_ptr<XAudioFileEditorZoomController> zoomController_;
  Ref<XAudioFIleEditorWaveformLoopToolView> startLoopWaveformView_, endLoopWaveformView_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  QObject* resizeWatcher_ = nullptr;
};
