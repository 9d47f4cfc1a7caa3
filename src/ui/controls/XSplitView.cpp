/*
 * Moves splitter dividers by position, at once or animated, and collapses or restores the outer
 * panes. Animated moves first compute the target length of the panes, then interpolate from the
 * current sizes and hide the panes that end at 0. Immediate moves go through moveSplitter. The
 * delegate is handed the outer panes' widths before a collapse and is asked for them on restore,
 * while the observer hears when an animation starts and finishes.
 */
#include "ui/controls/XSplitView.h"

#include <QVariantAnimation>
#include <algorithm>

XSplitView::XSplitView(Qt::Orientation o, QWidget* parent) : QSplitter(o, parent) { setChildrenCollapsible(true); }

// A pane counts as collapsed when hidden, as finishAnimation leaves it, or when squeezed to length
// 0. An index out of range answers false.
bool XSplitView::isSubviewCollapsed(int i) const {
  if (i < 0 || i >= count()) return false;
  return widget(i)->isHidden() || sizes()[i] == 0;
}

int XSplitView::paneOrigin(int i) const {
  const QRect g = widget(i)->geometry();
  return isVertical() ? g.x() : g.y();
}

int XSplitView::paneLength(int i) const { return sizes()[i]; }

bool XSplitView::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

bool XSplitView::setPositions(const std::vector<double>& positions, const std::vector<int64_t>& indexes) {
  // A view with n panes has n - 1 dividers, so as many indexes as panes is refused.
  if (positions.size() != indexes.size() || static_cast<int64_t>(indexes.size()) >= count()) return false;
  // Read before the panes are shown, so a hidden pane starts at 0 and grows from there.
  const QList<int> start = sizes();
  // The panes' places follow from their lengths: a hidden pane comes back
  // at length 0 where it was, whatever geometry it last had.
  std::vector<int> origin(static_cast<size_t>(count())), length(static_cast<size_t>(count()));
  for (int i = 0; i < count(); ++i) {
    const auto k = static_cast<size_t>(i);
    length[k] = start[i];
    origin[k] = i == 0 ? 0 : origin[k - 1] + length[k - 1] + handleWidth();
    widget(i)->show();
  }
  for (int64_t h : indexes) {
    if (h < 0 || h + 1 >= count()) continue;
    // Takes the first match, so an index listed twice uses its first position both times.
    const auto at = std::find(indexes.begin(), indexes.end(), h) - indexes.begin();
    const int p = static_cast<int>(positions[static_cast<size_t>(at)]);
    const auto a = static_cast<size_t>(h), b = a + 1;
    // The last pane ends at the split view's edge (a hidden one has no handle yet).
    const int farEdge = b + 1 == static_cast<size_t>(count()) ? boundsLength() : origin[b] + length[b];
    // With panes of 100 and 200, a handle of 5 and bounds of 305, moving divider 0 to 50 gives
    // lengths 50 and 305 - 50 - 5 = 250. Later dividers in the list build on lengths already
    // changed here.
    length[a] = std::max(0, p - origin[a]);
    // A divider at or beyond the far edge leaves no room for a handle, so none is subtracted.
    const int t = boundsLength() > p ? handleWidth() : 0;
    origin[b] = p + t;
    length[b] = std::max(0, farEdge - p - t);
  }
  QList<int> target(length.begin(), length.end());
  if (observer_) observer_->splitViewIsAnimating(this, true);
  if (!animation_) {
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
  }
  animation_->stop();
  // Removes the lambdas of the previous run, which would otherwise keep driving the panes towards
  // the old target. A run stopped midway does not emit finished, so the observer gets its false
  // from the run that completes.
  animation_->disconnect();
  connect(animation_, &QVariantAnimation::valueChanged, this, [this, start, target](const QVariant& v) {
    const double f = v.toDouble();
    QList<int> now;
    for (int i = 0; i < target.size(); ++i) now.push_back(static_cast<int>(start[i] + (target[i] - start[i]) * f));
    setSizes(now);
  });
  connect(animation_, &QVariantAnimation::finished, this, [this, target] { finishAnimation(target); });
  animation_->start();
  return true;
}

void XSplitView::finishAnimation(const QList<int>& target) {
  // Sets the exact lengths, since the steps were cut to whole pixels. Panes are hidden only now so
  // that they stay visible while shrinking.
  setSizes(target);
  for (int i = 0; i < count() && i < target.size(); ++i)
    if (target[i] == 0) widget(i)->hide();
  if (observer_) observer_->splitViewIsAnimating(this, false);
}

bool XSplitView::setPosition(double position, int64_t index, bool animated) {
  if (!animated) {
    // QSplitter's handle 0 is the unused one before the first pane, so divider 0 is handle 1. An
    // index out of range is ignored and still answers true.
    if (index >= 0 && index + 1 < count()) moveSplitter(static_cast<int>(position), static_cast<int>(index) + 1);
    return true;
  }
  if (index >= count()) return false;
  setPositions({position}, {index});
  return true;
}

// Collapsed panes are skipped backwards: with pane 0 ending at 100 and pane 1 collapsed, divider 1
// is at 100. An index past the end starts at the last pane.
double XSplitView::positionOfDividerAtIndex(int64_t index) const {
  if (index < 0) return 0;
  for (int64_t i = std::min<int64_t>(index, count() - 1); i >= 0; --i)
    if (!isSubviewCollapsed(static_cast<int>(i)))
      return paneOrigin(static_cast<int>(i)) + paneLength(static_cast<int>(i));
  return 0;
}

// Only 2 asks for the right pane. The answer 0 also means there is none, which is why callers test
// for r > 0 before using divider r - 1.
int64_t XSplitView::subviewIndex(int64_t which) {
  if (!delegate_ || which != 2) return 0;
  const int64_t n = delegate_->splitViewNumOfSubviews(this);
  return n == 2 ? 1 : n == 3 ? 2 : 0;
}

void XSplitView::collapseLeftView() {
  // The width must be handed over before the move, which changes it.
  if (delegate_ && count() > 0) delegate_->splitViewLastLeftFrameWidth(this, static_cast<float>(paneLength(0)));
  setPosition(0, 0, false);
}

void XSplitView::collapseRightView() {
  if (!delegate_) return;
  const int64_t r = subviewIndex(2);
  if (r < count()) delegate_->splitViewLastRightFrameWidth(this, static_cast<float>(paneLength(static_cast<int>(r))));
  if (r > 0) setPosition(boundsLength(), r - 1, false);
}

void XSplitView::uncollapseLeftView() {
  if (!delegate_) return;
  const float w = delegate_->splitViewLastLeftFrameWidth(this);
  if (count() > 0) widget(0)->show();
  setPosition(w < boundsLength() ? w : 0, 0, false);
}

void XSplitView::uncollapseRightView() {
  if (!delegate_) return;
  const float w = delegate_->splitViewLastRightFrameWidth(this);
  const int64_t r = subviewIndex(2);
  if (r <= 0) return;
  if (r < count()) widget(static_cast<int>(r))->show();
  // The remembered width is measured from the far edge: bounds 305 and width 100 put the divider
  // at 205. A width that does not fit gives position 0.
  setPosition(w < boundsLength() ? boundsLength() - w : 0, r - 1, false);
}

bool XSplitView::isLeftViewCollapsed() const { return count() > 0 && isSubviewCollapsed(0); }

// Goes by the number of panes in the splitter, not the delegate's count, so it also works without
// a delegate.
bool XSplitView::isRigthViewCollapsed() const {
  if (count() < 2) return false;
  return isSubviewCollapsed(count() == 2 ? 1 : 2);
}
