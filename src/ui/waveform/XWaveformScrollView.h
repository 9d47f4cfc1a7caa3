#pragma once
// The scroll view of a waveform: its document is virtual (a widget cannot be
// wider than 2^24 pixels), so the document view is a child filling the
// viewport that paints the visible columns of a 64-bit wide document at the
// scroll offset. The horizontal scroll bar is scaled when the document passes
// the int range.

#include <QAbstractScrollArea>
#include <functional>
#include <vector>

class QWheelEvent;
class XWaveformView;

class XWaveformScrollView : public QAbstractScrollArea {
public:
  explicit XWaveformScrollView(QWidget* parent = nullptr);

  XWaveformView* documentView() const { return documentView_; }
  void setDocumentView(XWaveformView* view);

  // The left edge of the visible part, in document pixels (whole pixels).
  double originX() const { return originX_; }
  // Sets the origin directly, not limited above (the clip view's bounds).
  void setOriginX(double x);
  // Scrolls the document so that x is at the left edge, kept inside the document.
  void scrollToPoint(double x);
  double maxOriginX() const;
  // The visible width (the clip view's bounds width).
  double visibleWidth() const;

  // Called after every change of the origin, and after a resize of the viewport.
  void addScrollListener(std::function<void()> f) { scrollListeners_.push_back(std::move(f)); }
  void addResizeListener(std::function<void(double width)> f) { resizeListeners_.push_back(std::move(f)); }

  // The document's width changed: the scroll bar follows, and an origin
  // past the document's end comes back to it.
  void updateScrollBar();
  // The platform's handling of a wheel the view did not take.
  void passWheelEvent(QWheelEvent* e) { QAbstractScrollArea::wheelEvent(e); }

protected:
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void originChanged();

  XWaveformView* documentView_ = nullptr;
  double originX_ = 0;
  double barScale_ = 1;
  bool syncingBar_ = false;
  std::vector<std::function<void()>> scrollListeners_;
  std::vector<std::function<void(double)>> resizeListeners_;
};
