/*
 * Makes compact effect-slot rows and relays their selection calls to an observer. The observer's
 * raw pointer is used only while a weak reference to the same object still locks, so a row may
 * outlive its observer.
 */
#include "mixer/gui/XAudioMixerStripFxTableItemViewController.h"

Ref<XAudioMixerStripFxTableItemViewController> XAudioMixerStripFxTableItemViewController::initWithNibName(
    const QString& nibName) {
  return Ref<XAudioMixerStripFxTableItemViewController>::adopt(new XAudioMixerStripFxTableItemViewController(nibName));
}

Ref<XAudioMixerStripFxTableItemViewController>
XAudioMixerStripFxTableItemViewController::initWithPasteboardPropertyList(const CfRef&, const QString&) {
  Ref<XAudioMixerStripFxTableItemViewController> row = initWithNibName(QString::fromLatin1(kNibName));
  row->view();
  return row;
}

XAudioMixerStripFxTableItemViewControllerObserver* XAudioMixerStripFxTableItemViewController::observer() const {
  return observerObject_.lock() ? observer_ : nullptr;
}

void XAudioMixerStripFxTableItemViewController::setObserver(
    XAudioMixerStripFxTableItemViewControllerObserver* observer) {
  // The weak reference needs the observer's CfObject side. Null, or an observer that is no
  // CfObject, clears both members and leaves the row without one.
  auto* obj = dynamic_cast<CfObject*>(observer);
  observerObject_ = WeakRef<CfObject>(obj);
  observer_ = obj ? observer : nullptr;
}

bool XAudioMixerStripFxTableItemViewController::observerSaysSelected() {
  // The strong reference keeps the observer alive through the call; without a live observer the
  // answer is false.
  Ref<CfObject> keep = observerObject_.lock();
  return keep && observer_->XAudioMixerStripFxTableItemViewControllerIsRowSelected(this, rowID());
}

void XAudioMixerStripFxTableItemViewController::observerSelectRow() {
  if (Ref<CfObject> keep = observerObject_.lock())
    observer_->XAudioMixerStripFxTableItemViewControllerSelectRowAt(this, rowID());
}
