/*
 * Adds a trailing control to the shared slot row, either a remove button or a drag handle, and
 * forwards selection and removal to the table observing it. The base class calls viewDidLoad once
 * its view exists, and the answers given here decide whether clicks in the row act. The observer
 * is kept as a raw interface pointer beside a weak reference to the same object, and the pointer
 * is used only while that reference locks.
 */
#include "ui/effects/XAudioInsertFxTableItemViewController.h"

#include <QHBoxLayout>

#include "core/CXException.h"
#include "core/ReportError.h"

XAudioInsertFxTableItemViewController::XAudioInsertFxTableItemViewController(const QString& nibName)
    : XAudioEffectSlotRow(nibName, nibName == QLatin1String(kSlimNibName)) {}

Ref<XAudioInsertFxTableItemViewController> XAudioInsertFxTableItemViewController::initWithNibName(
    const QString& nibName) {
  return Ref<XAudioInsertFxTableItemViewController>::adopt(new XAudioInsertFxTableItemViewController(nibName));
}

Ref<XAudioInsertFxTableItemViewController> XAudioInsertFxTableItemViewController::initWithPasteboardPropertyList(
    const CfRef&, const QString&) {
  Ref<XAudioInsertFxTableItemViewController> row = initWithNibName(QString::fromLatin1(kNibName));
  row->view();
  return row;
}

void XAudioInsertFxTableItemViewController::viewDidLoad() {
  try {
    // view() returns the widget the base class has just stored, so this does not start a second
    // load.
    auto* trailing = new QWidget(view());
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    remEfxSlotButton_ = new XButton(QStringLiteral("\u2212"), trailing);
    remEfxSlotButton_->setObjectName("remEfxSlotButton");
    remEfxSlotButton_->setAccessibleName(QStringLiteral("Remove Slot"));
    remEfxSlotButton_->setFixedSize(24, 20);
    dragArrowUpDown_ = new QLabel(QStringLiteral("\u2195"), trailing);
    dragArrowUpDown_->setObjectName("dragArrowUpDown");
    dragArrowUpDown_->setFixedWidth(24);
    dragArrowUpDown_->setAlignment(Qt::AlignCenter);
    trailingLayout->addWidget(remEfxSlotButton_);
    trailingLayout->addWidget(dragArrowUpDown_);
    buildRow(trailing);
    WeakRef<XAudioInsertFxTableItemViewController> self(this);
    remEfxSlotButton_->setAction([self](XButton* sender) {
      if (Ref<XAudioInsertFxTableItemViewController> me = self.lock()) me->remEfxSlotButton(sender);
    });
    // Applies a value that may have been set before the view existed, when the setter could only
    // store it.
    setCanRemEfxSlot(canRemEfxSlot_);
  } catch (const CXException& e) {
    ReportError("XAudioInsertFxTableItemViewController viewDidLoad", e.GetCode());
  }
}

void XAudioInsertFxTableItemViewController::setCanRemEfxSlot(bool can) {
  canRemEfxSlot_ = can;
  if (remEfxSlotButton_) remEfxSlotButton_->setVisible(can);
  if (dragArrowUpDown_) dragArrowUpDown_->setVisible(!can);
}

XAudioInsertFxTableItemViewControllerObserver* XAudioInsertFxTableItemViewController::observer() const {
  return observerObject_.lock() ? observer_ : nullptr;
}

// The cast finds the counted object behind the interface. Null, or an observer that is not a
// CfObject, leaves the row with no observer.
void XAudioInsertFxTableItemViewController::setObserver(XAudioInsertFxTableItemViewControllerObserver* observer) {
  auto* obj = dynamic_cast<CfObject*>(observer);
  observerObject_ = WeakRef<CfObject>(obj);
  observer_ = obj ? observer : nullptr;
}

bool XAudioInsertFxTableItemViewController::observerSaysSelected() {
  // The strong reference keeps the observer alive for the length of the call.
  Ref<CfObject> keep = observerObject_.lock();
  return keep && observer_->XAudioInsertFxTableItemViewControllerIsRowSelected(this, rowID());
}

void XAudioInsertFxTableItemViewController::observerSelectRow() {
  if (Ref<CfObject> keep = observerObject_.lock())
    observer_->XAudioInsertFxTableItemViewControllerSelectRowAt(this, rowID());
}

void XAudioInsertFxTableItemViewController::remEfxSlotButton(XButton*) {
  // Removing the row may drop the table's last reference to it, so the row holds itself until the
  // call returns.
  Ref<XAudioInsertFxTableItemViewController> keepSelf = Ref<XAudioInsertFxTableItemViewController>::retain(this);
  if (Ref<CfObject> keep = observerObject_.lock())
    observer_->XAudioInsertFxTableItemViewControllerRemoveRow(this, rowID());
}
