#pragma once
// A split view whose dividers move in a short animation, that finds divider
// positions while panes are collapsed, and that collapses and restores its
// side panes with a delegate remembering their widths.

#include <QList>
#include <QSplitter>
#include <cstdint>
#include <vector>

class QVariantAnimation;
class XSplitView;

class XSplitViewDelegate {
public:
  virtual int64_t splitViewNumOfSubviews(XSplitView* sv) = 0;
  virtual void splitViewLastLeftFrameWidth(XSplitView* sv, float width) = 0;
  virtual float splitViewLastLeftFrameWidth(XSplitView* sv) = 0;
  virtual void splitViewLastRightFrameWidth(XSplitView* sv, float width) = 0;
  virtual float splitViewLastRightFrameWidth(XSplitView* sv) = 0;

protected:
  ~XSplitViewDelegate() = default;
};

// Looked up on its own, independent of XSplitViewDelegate.
class XSplitViewAnimationObserver {
public:
  virtual void splitViewIsAnimating(XSplitView* sv, bool animating) = 0;

protected:
  ~XSplitViewAnimationObserver() = default;
};

class XSplitView : public QSplitter {
public:
  static constexpr int kAnimationMs = 250;

  explicit XSplitView(Qt::Orientation o = Qt::Horizontal, QWidget* parent = nullptr);

  // Either may be null; an owner may implement one without the other.
  void setDelegate(XSplitViewDelegate* d) { delegate_ = d; }
  void setAnimationObserver(XSplitViewAnimationObserver* obs) { observer_ = obs; }

  bool setPositions(const std::vector<double>& positions, const std::vector<int64_t>& indexes);
  bool setPosition(double position, int64_t index, bool animated);
  double positionOfDividerAtIndex(int64_t index) const;
  int64_t subviewIndex(int64_t which);
  void collapseLeftView();
  void collapseRightView();
  void uncollapseLeftView();
  void uncollapseRightView();
  bool isLeftViewCollapsed() const;
  bool isRigthViewCollapsed() const;

  bool isAnimating() const;
  // Vertical in the platform's sense: panes side by side.
  bool isVertical() const { return orientation() == Qt::Horizontal; }
  bool isSubviewCollapsed(int i) const;
  // x (or y) and width (or height) of pane i.
  int paneOrigin(int i) const;
  int paneLength(int i) const;
  int boundsLength() const { return isVertical() ? width() : height(); }

private:
  void finishAnimation(const QList<int>& target);

  XSplitViewDelegate* delegate_ = nullptr;
  XSplitViewAnimationObserver* observer_ = nullptr;
  QVariantAnimation* animation_ = nullptr;
};
