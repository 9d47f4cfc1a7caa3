/*
 * Rearranges the inherited insert table once its view has loaded, moving the header bar and the
 * table into two stacked containers with backdrops. The hidden flag is stored apart from the table
 * widget, so it can be set before or after loading.
 */
#include "mixer/gui/XAudioMixerStripFxViewController.h"

#include <QVBoxLayout>

#include "ui/controls/XBackSquareView.h"
#include "ui/effects/XAudioInsertFxViewsTableView.h"

void XAudioMixerStripFxViewController::viewDidLoad() {
  XAudioInsertFxViewsTableViewController::viewDidLoad();
  QWidget* v = view();
  v->setObjectName(QString::fromLatin1(kNibName));
  // The header bar sits on one backdrop, the table on the other.
  backSquareContainer_ = new QWidget(v);
  backSquareContainer_->setObjectName("backSquareContainer");
  auto* top = new QVBoxLayout(backSquareContainer_);
  top->setContentsMargins(2, 2, 2, 2);
  viewLayout()->removeWidget(headerBarContainer());
  top->addWidget(headerBarContainer());
  backSquareContainer2_ = new QWidget(v);
  backSquareContainer2_->setObjectName("backSquareContainer2");
  auto* bottom = new QVBoxLayout(backSquareContainer2_);
  bottom->setContentsMargins(2, 2, 2, 2);
  viewLayout()->removeWidget(tableView());
  bottom->addWidget(tableView());
  viewLayout()->addWidget(backSquareContainer_);
  // The stretch of 1 gives spare height to the table's container rather than the header's, whose
  // stretch is 0.
  viewLayout()->addWidget(backSquareContainer2_, 1);
  XBackSquareView::installBackSquareView(backSquareContainer_);
  XBackSquareView::installBackSquareView(backSquareContainer2_);
  // Applies a setTableViewHidden call that came before the table existed and so could only store
  // the flag.
  if (tableViewHidden_) tableView()->setHidden(true);
}

void XAudioMixerStripFxViewController::setTableViewHidden(bool hidden) {
  tableViewHidden_ = hidden;
  if (tableView()) tableView()->setHidden(hidden);
}
