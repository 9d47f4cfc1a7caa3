/*
 * A label that centres its picture and never stretches it.
 */
#include "ui/controls/XImageView.h"

XImageView::XImageView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setScaledContents(false);
}
