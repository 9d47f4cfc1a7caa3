#pragma once
// The drawing surface of a scrolling waveform: maps frames of its source to
// pixels of a 64-bit wide virtual document and back, tells lanes and areas,
// tracks a press until its release (scrolling at the edges and starting the
// drag-out after a still hold of a second) and passes wheel and pinch on to
// its delegate. Coordinates given to and by the view are document
// coordinates with y up (lane 0 on top); the one conversion to the widget's
// pixels is made here.

#include <QElapsedTimer>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class QMouseEvent;
class QPainter;
class QUrl;
class XAudioGenerator;
class XWaveformScrollView;
class XWaveformViewDelegate;
class XWaveformViewScrollWheelDelegate;

class XWaveformView : public QWidget {
public:
  explicit XWaveformView(QWidget* parent = nullptr);
  ~XWaveformView() override;

  Ref<XAudioGenerator> audioGenerator() const;
  virtual void setAudioGenerator(const Ref<XAudioGenerator>& source);

  XWaveformViewDelegate* waveformViewDelegate() const { return delegate_; }
  void setWaveformViewDelegate(XWaveformViewDelegate* d) { delegate_ = d; }
  XWaveformViewScrollWheelDelegate* waveformViewScrollWheelDelegate() const { return wheelDelegate_; }
  void setWaveformViewScrollWheelDelegate(XWaveformViewScrollWheelDelegate* d) { wheelDelegate_ = d; }

  // ---- The virtual document ----
  XWaveformScrollView* scrollView() const { return scrollView_; }
  void setScrollView(XWaveformScrollView* s) { scrollView_ = s; }
  double frameWidth() const { return frameWidth_; }
  double frameHeight() const { return double(height()); }
  // Sets the document's width; frame listeners hear every change.
  void setFrameWidth(double width);
  void addFrameListener(std::function<void()> f) { frameListeners_.push_back(std::move(f)); }
  // The left edge of the visible part: the scroll offset; for a view laid
  // over another waveform view (an overlay), that view's less this view's
  // frame x in it; 0 otherwise.
  double visibleOriginX() const;
  // The view's x in the document of the waveform view it lies over.
  double frameOriginX() const { return frameOriginX_; }
  void setFrameOriginX(double x) {
    frameOriginX_ = x;
    update();
  }
  // The document rectangle on screen.
  QRectF visibleRect() const;
  // Widget position to document point (y up), and a document rectangle
  // (y up) to the widget's pixels.
  QPointF documentPoint(QPointF widgetPos) const;
  QRectF deviceRect(double x, double y, double w, double h) const;
  // The centre of the pixel at column x and row y (both whole).
  QPointF devicePixel(double x, double y) const;
  // Marks a document rectangle for redraw.
  void setNeedsDisplayInRect(const QRectF& documentRect);

  // ---- Settings ----
  bool canZoomInOut() const { return canZoomInOut_; }
  void setCanZoomInOut(bool v) { canZoomInOut_ = v; }
  float yZoomFactor() const { return yZoomFactor_; }
  virtual void setYZoomFactor(float v);
  bool useAmpEnvelope() const { return useAmpEnvelope_; }
  void setUseAmpEnvelope(bool v) { useAmpEnvelope_ = v; }
  bool drawSourceWaveform() const { return drawSourceWaveform_; }
  void setDrawSourceWaveform(bool v) {
    drawSourceWaveform_ = v;
    update();
  }
  bool drawProcessedWaveform() const { return drawProcessedWaveform_; }
  void setDrawProcessedWaveform(bool v) {
    drawProcessedWaveform_ = v;
    update();
  }
  bool drawEnvelope() const { return drawEnvelope_; }
  void setDrawEnvelope(bool v) {
    drawEnvelope_ = v;
    update();
  }
  bool drawXAxeOverWaveform() const { return drawXAxeOverWaveform_; }
  void setDrawXAxeOverWaveform(bool v) {
    drawXAxeOverWaveform_ = v;
    update();
  }
  bool scrollDragging() const { return scrollDragging_; }
  void setScrollDragging(bool v) { scrollDragging_ = v; }
  bool dragSourceEnabled() const { return dragSourceEnabled_; }
  void setDragSourceEnabled(bool v) { dragSourceEnabled_ = v; }
  bool mouseDownDisabled() const { return mouseDownDisabled_; }
  void setMouseDownDisabled(bool v) { mouseDownDisabled_ = v; }

  // ---- Mapping ----
  float framesPerPixel() const;
  double framesToXCoord(double frames) const;
  double xCoordToFrames(double x, bool allowNegValues) const;
  double xCoordToFrames(double x) const { return xCoordToFrames(x, false); }
  // y in document coordinates (up).
  virtual int32_t channelID(float y) const;
  virtual int32_t areaID(QPointF) const { return 0; }
  virtual bool allowNegFramesValues(int32_t) const { return false; }
  // Source channels the lanes count.
  virtual uint32_t numOfLanesChannels() const;

  // ---- Hooks ----
  virtual void mouseDownSelf(double, int32_t, int32_t, uint64_t, int64_t) {}
  virtual void mouseDraggedSelf(double, int32_t, int32_t, uint64_t) {}
  virtual void mouseUpSelf(double, int32_t, int32_t, uint64_t, int64_t) {}
  virtual void resetGraphicOverviewBuffer() {}
  // The drag-out (the container's drag and drop).
  virtual void startDragAndDropSession() {}
  virtual void dragDestinationAcceptedDrag(int64_t) {}
  virtual bool loadURLFromDragAndDrop(const QUrl&) { return false; }
  // The item is a documents list's audio-file item.
  virtual bool loadAudioFileItemFromDragAndDrop(const CfRef&) { return false; }
  // Where the last press was, in the widget's pixels.
  QPointF pressPosition() const { return pressPosition_; }

  // Edge scrolling during a press: x in document coordinates.
  virtual bool checkIfNeedsToScrollTo(QPointF point, int32_t areaID);
  // Scrolls the scroll view towards a document x beyond its visible part.
  static bool edgeScroll(XWaveformScrollView* scrollView, double x);
  bool isTrackingMouse() const { return tracking_; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void press(QMouseEvent* e, int64_t clicks);
  void trackEvent(QPointF windowPos, bool isDrag);
  void endTracking();
  void onTimer();

  WeakRef<XAudioGenerator> audioGenerator_;
  XWaveformViewDelegate* delegate_ = nullptr;
  XWaveformViewScrollWheelDelegate* wheelDelegate_ = nullptr;
  XWaveformScrollView* scrollView_ = nullptr;
  double frameWidth_ = 0;
  double frameOriginX_ = 0;
  std::vector<std::function<void()>> frameListeners_;

  bool canZoomInOut_ = true;
  float yZoomFactor_ = 1.0f;
  bool useAmpEnvelope_ = false;
  bool drawSourceWaveform_ = true;
  bool drawProcessedWaveform_ = false;
  bool drawEnvelope_ = false;
  bool drawXAxeOverWaveform_ = false;
  bool scrollDragging_ = true;
  bool dragSourceEnabled_ = true;
  bool mouseDownDisabled_ = false;

  // The press being tracked.
  bool tracking_ = false;
  bool keptPressX_ = true;
  bool sentStartDrag_ = false;
  int32_t pressArea_ = 0;
  uint64_t pressModifiers_ = 0;
  double pressWindowX_ = 0;
  QPointF pressPosition_;
  QPointF lastWindowPos_;
  QElapsedTimer pressClock_;
  int64_t lastClicks_ = 0;
  QElapsedTimer lastClickClock_;
  QTimer periodic_;
};
