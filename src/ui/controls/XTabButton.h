#pragma once
// A button that draws itself as one tab of a tab strip through its
// XTabCell, and keeps its width between the cell's minimum and maximum.

#include <QAbstractButton>
#include <memory>

#include "ui/controls/XTabCell.h"

class XTabButton : public QAbstractButton {
public:
  explicit XTabButton(QWidget* parent = nullptr);
  ~XTabButton() override;

  XTabCell* cell() const { return cell_.get(); }
  void setCell(std::unique_ptr<XTabCell> cell);
  // Makes, changes or drops the width limits after the cell's min and max.
  void constrainSizeWithCell(XTabCell* cell);
  bool hasMinWidthConstraint() const { return hasMinConstraint_; }
  bool hasMaxWidthConstraint() const { return hasMaxConstraint_; }

  bool showsMenu() const { return cell_->showsMenu(); }
  void setShowsMenu(bool v) { cell_->setShowsMenu(v); }
  bool isShowingMenu() const { return cell_->isShowingMenu(); }
  int32_t borderMask() const { return cell_->borderMask(); }
  void setBorderMask(int32_t m) { cell_->setBorderMask(m); }
  QColor borderColor() const { return cell_->borderColor(); }
  void setBorderColor(const QColor& c) { cell_->setBorderColor(c); }
  QColor backgroundColor() const { return cell_->backgroundColor(); }
  void setBackgroundColor(const QColor& c) { cell_->setBackgroundColor(c); }
  QColor titleColor() const { return cell_->titleColor(); }
  void setTitleColor(const QColor& c) { cell_->setTitleColor(c); }
  QColor titleHighlightColor() const { return cell_->titleHighlightColor(); }
  void setTitleHighlightColor(const QColor& c) { cell_->setTitleHighlightColor(c); }
  double minWidth() const { return cell_->minWidth(); }
  void setMinWidth(double w) { cell_->setMinWidth(w); }
  double maxWidth() const { return cell_->maxWidth(); }
  void setMaxWidth(double w) { cell_->setMaxWidth(w); }

  void setTitle(const QString& t);
  QString title() const { return cell_->title(); }
  void setTabMenu(QMenu* menu) { cell_->setMenu(menu); }
  // Called by the cell when its menu pops up and when it closes.
  void menuShown(QMenu* menu);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  std::unique_ptr<XTabCell> cell_;
  bool hasMinConstraint_ = false;
  bool hasMaxConstraint_ = false;
};
