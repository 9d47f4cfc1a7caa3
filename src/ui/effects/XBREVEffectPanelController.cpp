/*
 * Loads an editor's view on first request and gives the derived controllers their containers and
 * the common layout. A subclass fills the view in viewDidLoad, which runs once, with the empty top
 * widget already in place.
 */
#include "ui/effects/XBREVEffectPanelController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/effects/XBREVEffectGUI.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"

XBREVEffectPanelController::~XBREVEffectPanelController() {
  // A view with a parent is deleted by that parent under Qt's ownership, so only a parentless one
  // is deleted here.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XBREVEffectPanelController::view() {
  if (view_) return view_;
  // view_ is set before viewDidLoad runs, because containers become its children and layout code
  // calls view() again, which must return this widget and not start another load.
  view_ = new QWidget();
  view_->setObjectName(QString::fromLatin1(nibName_));
  try {
    viewDidLoad();
  } catch (const CXException& e) {
    // After a CXException the caller still gets the view as far as it was built, and later calls
    // return it without a new attempt.
    ReportError("XBREVEffectGUIController viewDidLoad", e.GetCode());
  }
  return view_;
}

QWidget* XBREVEffectPanelController::makeContainer(const char* name, bool backdrop) {
  auto* c = new QWidget(view_);
  c->setObjectName(QString::fromLatin1(name));
  if (backdrop) XBackSquareView::installBackSquareView(c);
  return c;
}

void XBREVEffectPanelController::addMeters(QWidget* metersView, QWidget* container) {
  if (!metersView || !container) return;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(metersView, 0, Qt::AlignHCenter);
}

void XBREVEffectPanelController::layOutPanel(XBREVEffectGUI& panel, QPointer<QWidget>& container1,
                                             QPointer<QWidget>& container2, QPointer<QWidget>& container3) {
  container1 = makeContainer("container1", true);
  container2 = makeContainer("container2", true);
  container3 = makeContainer("container3", true);
  panel.buildCommonControls(container1);
  panel.buildOwnControls(container2);
  // Awakening follows both builds, so the controls exist when it sets them up, and precedes the
  // request for the meters, which a panel may make only then.
  panel.awakeFromNib();
  if (Ref<XBREVEffectVMetersGUI> meters = panel.brevEffectVMetersGUI()) addMeters(meters->view(), container3);
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  column->addWidget(container1);
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  row->addWidget(container2);
  row->addWidget(container3, 1);
  column->addLayout(row, 1);
}
