/*
 * Extends the insert table controller with a header strip, a commands button and a framed
 * container around the table, and registers a factory that opens it for the matching effect. The
 * factory creates the view before binding the effect. The button and a right click on the table
 * open the same menu, which is borrowed from the chain's own panel.
 */
#include "ui/effects/XBREVEffectAudioSendsManagerGUIController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTableHeader.h"
#include "ui/effects/XAudioInsertFxViewsTableView.h"
#include "ui/effects/XAudioSendsManagerGUI.h"

// Defined here because the header only declares XTableHeader, and the unique_ptr needs the
// complete type to delete it.
XBREVEffectAudioSendsManagerGUIController::~XBREVEffectAudioSendsManagerGUIController() = default;

void XBREVEffectAudioSendsManagerGUIController::registerView() {
  XAudioEffectViewRegistry::registerView(kEffectID, [](XAudioEffect& effect) -> CfRef {
    // An effect of another class gets an empty reference, so no editor is made for it.
    if (!dynamic_cast<XBREVEffectAudioSendsManager*>(&effect)) return {};
    Ref<XBREVEffectAudioSendsManagerGUIController> gui = makeRef<XBREVEffectAudioSendsManagerGUIController>();
    gui->view();
    gui->setAudioGenerator(Ref<XAudioGenerator>::retain(&effect));
    return gui;
  });
}

// The base class must run first: the code below rearranges the table and layout it works with.
void XBREVEffectAudioSendsManagerGUIController::viewDidLoad() {
  XAudioInsertFxViewsTableViewController::viewDidLoad();
  QWidget* v = view();
  v->setObjectName(QString::fromLatin1(kNibName));
  setTableItemViewNibName(QString::fromLatin1(XAudioInsertFxTableItemViewController::kSlimNibName));

  headerViewContainer_ = new QWidget(v);
  headerViewContainer_->setObjectName("headerViewContainer");
  headerViewContainer_->setFixedHeight(20);
  auto* headerRow = new QHBoxLayout(headerViewContainer_);
  headerRow->setContentsMargins(0, 0, 0, 0);
  tableHeader_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), headerViewContainer_);
  commandsButton_ = new XButton(QStringLiteral("Commands"), headerViewContainer_);
  commandsButton_->setObjectName("commandsButton");
  commandsButton_->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  headerRow->addStretch(1);
  headerRow->addWidget(commandsButton_);
  // Index 0 places the header strip above whatever the layout already holds.
  viewLayout()->insertWidget(0, headerViewContainer_);

  // The commands are the chain header's own.
  commandsMenu_ = audioGeneratorGUI()->fxCommandsMenu();
  tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is not owned here, so both ways of opening it go through a QPointer and do nothing
  // once it is deleted.
  QPointer<QMenu> menu = commandsMenu_;
  // For a scroll area such as the table, Qt reports this position in viewport coordinates, hence
  // the mapping through viewport() rather than the table itself.
  QObject::connect(tableView(), &QWidget::customContextMenuRequested, tableView(), [menu, this](const QPoint& p) {
    if (menu) menu->popup(tableView()->viewport()->mapToGlobal(p));
  });
  // Held weakly so that the button's action does not keep the controller alive.
  WeakRef<XBREVEffectAudioSendsManagerGUIController> self(this);
  commandsButton_->setAction([self](XButton*) {
    if (Ref<XBREVEffectAudioSendsManagerGUIController> me = self.lock()) me->commandsButton();
  });

  efxContainer_ = new QWidget(v);
  efxContainer_->setObjectName("efxContainer");
  auto* efxLayout = new QVBoxLayout(efxContainer_);
  efxLayout->setContentsMargins(4, 4, 4, 4);
  // Moves the table out of the base layout into the container. The stretch of 1 then gives the
  // container the spare height, while the header keeps its fixed 20.
  viewLayout()->removeWidget(tableView());
  efxLayout->addWidget(tableView());
  viewLayout()->addWidget(efxContainer_, 1);
  XBackSquareView::installBackSquareView(efxContainer_);
  // The height adds up to 318, of which 8 * 32 = 256 is room for eight rows of heightOfRow.
  v->setMinimumSize(360, 20 + 30 + 8 * 32 + 12);
}

// Opens the menu with its corner at the button's lower left. popup returns at once and does not
// wait for a choice.
void XBREVEffectAudioSendsManagerGUIController::commandsButton() {
  if (!commandsMenu_ || !commandsButton_) return;
  commandsMenu_->popup(commandsButton_->mapToGlobal(QPoint(0, commandsButton_->height())));
}
