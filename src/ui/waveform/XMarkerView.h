#pragma once
// The base of a marker's two views (the flag and the line): a press runs a
// drag that reports moves to the view's controller, ten times a second while
// the pointer is held past an edge of the scroll view, which then scrolls by
// twice the overshoot.

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class XAudioMarkerViewSubviewController;
class XWaveformScrollView;

class XMarkerView : public QWidget {
public:
  explicit XMarkerView(QWidget* parent = nullptr);
  ~XMarkerView() override;

  int32_t markerType() const { return markerType_; }
  virtual void setMarkerType(int32_t type) { markerType_ = type; }
  bool selected() const { return selected_; }
  void setSelected(bool v);
  float imageOrigin() const { return imageOrigin_; }
  void setImageOrigin(float v) { imageOrigin_ = v; }
  XAudioMarkerViewSubviewController* controller() const { return controller_; }
  void setController(XAudioMarkerViewSubviewController* c) { controller_ = c; }
  // The scroll view whose edges scroll during a drag; none: no edge scrolling.
  void setScrollView(XWaveformScrollView* s) { scrollView_ = s; }
  bool isDragging() const { return dragging_; }

  static constexpr int kPeriodMs = 100;

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void track(QPointF windowPos, bool periodic);
  void endDrag();

  int32_t markerType_ = 0;
  bool selected_ = false;
  float imageOrigin_ = 0;
  XAudioMarkerViewSubviewController* controller_ = nullptr;
  XWaveformScrollView* scrollView_ = nullptr;
  bool dragging_ = false;
  QPointF lastWindowPos_;
  QTimer periodic_;
};
