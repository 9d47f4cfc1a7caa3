/*
 * Lays out a background box with an image in its middle, and puts such a panel behind another
 * view's content. installBackSquareView uses a controller to build the panel, colours it if asked
 * and embeds it.
 */
#include "ui/controls/XBackSquareView.h"

#include <QFrame>

#include "ui/controls/XBackSquareViewController.h"
#include "ui/controls/XViewEmbedding.h"

XBackSquareView::XBackSquareView(QWidget* parent) : QWidget(parent) {}

void XBackSquareView::resizeEvent(QResizeEvent*) {
  // The box fills the panel; the image sits in its middle.
  for (QObject* c : children())
    if (auto* box = qobject_cast<QFrame*>(c)) box->setGeometry(rect());
  if (centralView_) {
    const QSize s = centralView_->sizeHint().boundedTo(size());
    centralView_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
  }
}

void XBackSquareView::installBackSquareView(QWidget* view) { installBackSquareView(view, std::nullopt); }

void XBackSquareView::installBackSquareView(QWidget* view, std::optional<QColor> fillColor) {
  if (!view) return;
  // This local controller deletes the panel on return if it still has no parent, so the embedding
  // below must give it one.
  XBackSquareViewController controller;
  if (fillColor) XBackSquareViewController::setFillColor(controller.backgroundView(), *fillColor);
  XViewEmbedding::addAndCenterSubviewInContentView(controller.view(), view, true, true);
}
