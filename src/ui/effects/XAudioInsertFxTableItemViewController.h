#pragma once
// One row of an insert-effect table: the slot control of one slot of the
// chain, the slot's label and a remove button (or, when the table does not
// offer removal, a drag handle). The observer (the table) selects rows and
// removes slots.
//
// Main thread only. The observer is held weakly.

#include "ui/effects/XAudioEffectSlotRow.h"

class XAudioInsertFxTableItemViewController;

class XAudioInsertFxTableItemViewControllerObserver {
public:
  virtual void XAudioInsertFxTableItemViewControllerSelectRowAt(XAudioInsertFxTableItemViewController* row,
                                                                int64_t rowID) = 0;
  virtual bool XAudioInsertFxTableItemViewControllerIsRowSelected(XAudioInsertFxTableItemViewController* row,
                                                                  int64_t rowID) = 0;
  virtual void XAudioInsertFxTableItemViewControllerRemoveRow(XAudioInsertFxTableItemViewController* row,
                                                              int64_t rowID) = 0;

protected:
  ~XAudioInsertFxTableItemViewControllerObserver() = default;
};

class XAudioInsertFxTableItemViewController : public XAudioEffectSlotRow {
public:
  static constexpr const char kNibName[] = "XAudioInsertFxTableItemViewController";
  static constexpr const char kSlimNibName[] = "XAudioInsertFxTableItemViewControllerSlim";

  // The slim file gives the compact 32-point row.
  static Ref<XAudioInsertFxTableItemViewController> initWithNibName(const QString& nibName);

  bool canRemEfxSlot() const { return canRemEfxSlot_; }
  void setCanRemEfxSlot(bool can);
  // The observer must also be a CfObject.
  XAudioInsertFxTableItemViewControllerObserver* observer() const;
  void setObserver(XAudioInsertFxTableItemViewControllerObserver* observer);
  XButton* remEfxSlotButton() const { return remEfxSlotButton_; }
  QLabel* dragArrowUpDown() const { return dragArrowUpDown_; }

  void remEfxSlotButton(XButton* sender);

  // A new row from the default file with its view loaded, bound to nothing.
  static Ref<XAudioInsertFxTableItemViewController> initWithPasteboardPropertyList(const CfRef& propertyList,
                                                                                   const QString& type);

protected:
  explicit XAudioInsertFxTableItemViewController(const QString& nibName);
  ~XAudioInsertFxTableItemViewController() override = default;
  bool hasObserver() const override { return observer() != nullptr; }
  bool observerSaysSelected() override;
  void observerSelectRow() override;
  void viewDidLoad() override;

private:
  bool canRemEfxSlot_ = true;
  WeakRef<CfObject> observerObject_;
  XAudioInsertFxTableItemViewControllerObserver* observer_ = nullptr;
  QPointer<XButton> remEfxSlotButton_;
  QPointer<QLabel> dragArrowUpDown_;
};
