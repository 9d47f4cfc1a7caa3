#pragma once
// A table view that also tells a second, extended delegate of clicks on
// rows and of key presses, beside the item model's own handling.

#include <QKeyEvent>
#include <QTableView>
#include <cstdint>

class XTableView;

class XTableViewDelegate {
public:
  virtual void tableViewDidClickedRow(XTableView* /*table*/, int64_t /*row*/) {}
  virtual void tableViewDidKeyDownOnRow(XTableView* /*table*/, int64_t /*row*/, QKeyEvent* /*event*/) {}

protected:
  ~XTableViewDelegate() = default;
};

class XTableView : public QTableView {
public:
  explicit XTableView(QWidget* parent = nullptr);

  XTableViewDelegate* extendedDelegate() const { return extendedDelegate_; }
  void setExtendedDelegate(XTableViewDelegate* d) { extendedDelegate_ = d; }
  // The row under a point of the view (viewport coordinates), or -1.
  int64_t rowAtPoint(const QPoint& viewportPos) const;

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  XTableViewDelegate* extendedDelegate_ = nullptr;
  int64_t pressedRow_ = -1;
  bool tracking_ = false;
};
