/*
 * Creates the splitter first, then installs it as the central widget.
 */
#include "app/XTestWindow.h"

#include "ui/controls/XSplitView.h"

XTestWindow::XTestWindow(QWidget* parent) : QMainWindow(parent), splitView_(new XSplitView(Qt::Horizontal, this)) {
  setObjectName("XTestWindow");
  setCentralWidget(splitView_);
}
