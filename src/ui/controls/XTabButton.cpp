/*
 * Sizes and paints a checkable button through the cell it owns. Checked and pressed state go from
 * button to cell just before painting, while width limits come from the cell through
 * constrainSizeWithCell. A left press is offered to the cell's arrow first and gets the normal
 * button handling only when the arrow declines it.
 */
#include "ui/controls/XTabButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

XTabButton::XTabButton(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCell(std::make_unique<XTabCell>());
}

XTabButton::~XTabButton() = default;

void XTabButton::setCell(std::unique_ptr<XTabCell> cell) {
  if (!cell) return;
  cell_ = std::move(cell);
  cell_->setControlView(this);
  cell_->setState(isChecked());
  constrainSizeWithCell(cell_.get());
  update();
}

void XTabButton::constrainSizeWithCell(XTabCell* cell) {
  if (!cell) return;
  const double minW = cell->minWidth();
  if (minW > 0) {
    hasMinConstraint_ = true;
    setMinimumWidth(static_cast<int>(std::ceil(minW)));
  } else if (hasMinConstraint_) {
    // Dropped only if it was made here, so a minimum set directly on the widget survives a cell
    // without one.
    hasMinConstraint_ = false;
    setMinimumWidth(0);
  }
  const double maxW = cell->maxWidth();
  if (maxW > 0) {
    hasMaxConstraint_ = true;
    setMaximumWidth(static_cast<int>(std::floor(maxW)));
  } else if (hasMaxConstraint_) {
    hasMaxConstraint_ = false;
    setMaximumWidth(QWIDGETSIZE_MAX);
  }
  updateGeometry();
}

void XTabButton::setTitle(const QString& t) {
  cell_->setTitle(t);
  setText(t);
  updateGeometry();
  update();
}

void XTabButton::menuShown(QMenu* menu) {
  if (!menu) return;
  // The cell calls this for each pop-up, so a lasting connection would add one more menuDidClose
  // call every time the menu opened.
  connect(
      menu, &QMenu::aboutToHide, this,
      [this] {
        cell_->menuDidClose();
        update();
      },
      Qt::SingleShotConnection);
}

QSize XTabButton::sizeHint() const {
  const QSizeF s = cell_->cellSizeForBounds(QRectF(rect()));
  return QSize(static_cast<int>(std::ceil(s.width())), std::max(24, static_cast<int>(std::ceil(s.height()))));
}

void XTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  cell_->setState(isChecked());
  cell_->setHighlighted(isDown());
  cell_->drawWithFrame(p, QRectF(rect()));
}

void XTabButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && cell_->trackMouse(e->position(), QRectF(rect()))) {
    e->accept();
    return;
  }
  QAbstractButton::mousePressEvent(e);
}
