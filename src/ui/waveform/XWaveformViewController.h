#pragma once
// The controller of one scrolling waveform display of any source: the zoom
// step and its rules, the document's width, scrolling, the rulers' answers,
// wheel and pinch. The message, marker and mouse-selection sides are filled
// by the marker work; until then those calls do nothing.

#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <optional>

#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XWaveformRulerDelegates.h"
#include "ui/waveform/XWaveformViewDelegate.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class QWidget;
class XAudioFileEditorZoomController;
class XAudioGenerator;
class XAudioGeneratorGUI;
class XAudioTransportUser;
class XWaveformContainerView;
class XWaveformHRuler;
class XWaveformScrollView;
class XWaveformVRuler;
class XWaveformZoomController;

inline constexpr const char kXWaveformViewControllerUpdtNumOfFramesPerPixel[] =
    "kXWaveformViewControllerUpdtNumOfFramesPerPixel";

class XWaveformViewController : public CfObject,
                                public XReceiverDelegate,
                                public XWaveformViewDelegate,
                                public XWaveformHRulerDelegate,
                                public XWaveformVRulerDelegate,
                                public XZoomInOutControllerDelegate {
public:
  XWaveformViewController();
  ~XWaveformViewController() override;

  // ---- Views ----
  // Builds the pane (time ruler over the scroll view, amplitude ruler beside
  // it) around the container, which the pane then owns; viewDidLoad follows.
  QWidget* loadView(XWaveformContainerView* container, QWidget* parent = nullptr);
  QWidget* pane() const;
  XWaveformContainerView* view() const;
  XWaveformContainerView* waveformContainer() const { return view(); }
  XWaveformScrollView* scrollView() const;
  XWaveformHRuler* waveformHRuler() const;
  XWaveformVRuler* waveformVRuler() const;
  XWaveformZoomController* waveformZoomController() const;
  void setWaveformZoomController(XWaveformZoomController* lens);
  // The zoom buttons' relay: the controller becomes its delegate and keeps
  // its ratio text up to date.
  void setZoomButtons(XAudioFileEditorZoomController* buttons);
  void viewDidLoad();
  void viewDidAppear();

  // ---- Source ----
  Ref<XAudioGenerator> audioTransportUser() const;
  void setAudioTransportUser(const Ref<XAudioGenerator>& source);
  void syncToAudioFilePlayer();
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }

  // ---- Zoom state ----
  int32_t numOfFramesPerPixelID() const { return id_; }
  int32_t maxZoomIn() const { return maxZoomIn_; }
  void setMaxZoomIn(int32_t v) { maxZoomIn_ = v; }
  float yZoomFactor() const { return yZoomFactor_; }
  float xZoomFactor() const;
  int64_t playbackCursorFollowMode() const { return playbackCursorFollowMode_; }
  void setPlaybackCursorFollowMode(int64_t v) { playbackCursorFollowMode_ = v; }
  bool followRealTimeMarkerScrolling() const { return followRealTimeMarkerScrolling_; }
  bool mouseDownDisabled() const;
  void setMouseDownDisabled(bool v);

  // ---- Conversions ----
  float numOfFramesPerPixel() const;
  double framesToXCoord(double frames) const;
  double xCoordToFrames(double x, bool allowNegValues) const;
  double xCoordToFrames(double x) const { return xCoordToFrames(x, false); }
  double waveformMaxXCoord() const;
  int32_t numOfFramesPerPixelIDToFitFrameWidth(float width) const;
  float frameWidthByNumOfFramesPerPixelID(int32_t id) const;
  int32_t maxSuggestedNumOfFramesPerPixelID() const;
  // The enclosing scroll view's bounds width, else the view's frame width.
  double visibleWidth() const;

  // ---- Zoom commands ----
  void doHZoomByRatio(float ratio);
  void doHZoom(float ratio, bool centerOn);
  void doHZoom(float ratio, bool centerOn, uint64_t frame);
  void doHZoomByRatio(float ratio, float onFrame);
  void doHZoomByFramesPerPixel(int32_t id) { doHZoomByFramesPerPixel(id, true); }
  void doHZoomByFramesPerPixel(int32_t id, bool checkIfCanZoomIn);
  void doHZoomFromFrame(uint64_t from, uint64_t to);
  void doHFullZoomIn();
  void doHFullZoomOut();
  void doVZoomIn();
  void doVZoomOut();
  void doVFullZoomOut();
  void updateNumOfFramesPerPixel();
  void containerFrameChanged(float width);
  void doEndEditing();

  // ---- Scrolling ----
  void scrollToCenterFrame(uint64_t frame);
  void scrollToFrame(uint64_t frame);
  uint64_t scrollXCoordToFrame() const;
  void scrollByDeltaX(float dx);

  // ---- Rulers ----
  void updateTimeRulerCycle();
  QPointF timeRulerMouseClickPosition() const { return timeRulerMouseClickPosition_; }
  std::optional<QString> waveformHRulerStringAt(XWaveformHRuler* ruler, float x) override;
  void waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) override;
  int64_t waveformVRulerNumOfChannels() override;
  float waveformVRulerVerticalZoomFactor() override { return yZoomFactor_; }
  QStringList waveformVRulerLabelsArray(int64_t numOfLabels) override;

  // ---- Waveform view delegate ----
  std::optional<float> waveformViewNumOfFramesPerPixel(XWaveformView*) override { return numOfFramesPerPixel(); }
  std::optional<bool> waveformViewScrollWheel(XWaveformView* view, float where, int32_t channelID, int32_t areaID,
                                              QInputEvent* event) override;
  bool waveformViewScrollWheel(XWaveformView* view, float where, int32_t channelID, int32_t areaID,
                               QInputEvent* event, bool zoomOnPlayback);
  bool waveformViewDoZoom(XWaveformView* view, float ratio, float where, QInputEvent* event) override;

  // ---- Zoom buttons ----
  void doHZoomFromFrame(void*, uint64_t from, uint64_t to) override { doHZoomFromFrame(from, to); }
  void doHFullZoomOut(void*) override { doHFullZoomOut(); }
  void doHFullZoomIn(void*) override { doHFullZoomIn(); }
  void doHFullZoomIn(void*, uint64_t atFrame) override;
  void doHZoomIn(void*) override;
  void doHZoomOut(void*) override;
  void doVZoomIn(void*) override { doVZoomIn(); }
  void doVZoomOut(void*) override { doVZoomOut(); }
  void doVFullZoomOut(void*) override { doVFullZoomOut(); }
  void doHVFullZoomOut(void*) override;

  // ---- Messages (the source's side comes with the marker work) ----
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message,
                                         const CfRef& prms) override;
  // Marker views: filled by the marker work; nothing to place yet.
  void syncMarkersPosition() {}

  static constexpr float kButtonZoomRatio = 2.0f;

private:
  void applyYZoomFactor(float v);
  uint64_t sourceFrames() const;
  bool followsPlayback() const;

  WeakRef<XAudioGenerator> source_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  QPointer<QWidget> pane_;
  QPointer<XWaveformScrollView> scrollView_;
  QPointer<XWaveformContainerView> container_;
  QPointer<XWaveformHRuler> hRuler_;
  QPointer<XWaveformVRuler> vRuler_;
  QPointer<XWaveformZoomController> zoomLens_;
  XAudioFileEditorZoomController* zoomButtons_ = nullptr;

  int32_t id_ = 0;
  int32_t maxZoomIn_ = -8;
  float yZoomFactor_ = 1.0f;
  int64_t playbackCursorFollowMode_ = 0;
  bool followRealTimeMarkerScrolling_ = true;
  QPointF timeRulerMouseClickPosition_;
};
