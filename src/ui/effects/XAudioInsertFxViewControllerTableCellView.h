#pragma once
// The cell that holds a row controller's view inside an insert table. Its
// presses, moves and releases (those the row's buttons do not take) go to
// the table, which selects rows and starts drags from them.

#include <QPointer>
#include <QWidget>

class XAudioInsertFxViewsTableView;

class XAudioInsertFxViewControllerTableCellView : public QWidget {
public:
  static constexpr const char kIdentifier[] = "fxItem";

  XAudioInsertFxViewControllerTableCellView(XAudioInsertFxViewsTableView* table, int row);

  QWidget* customView() const { return customView_; }
  // Places the view in the middle of the cell.
  void setContent(QWidget* view);
  int row() const { return row_; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  QPointer<XAudioInsertFxViewsTableView> table_;
  QPointer<QWidget> customView_;
  int row_;
};
