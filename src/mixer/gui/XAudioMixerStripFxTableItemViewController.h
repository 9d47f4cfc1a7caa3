#pragma once
// The compact effect-slot row: the slot control of one slot with its label,
// without a remove button or drag handle. Its observer, when it has one,
// selects rows; it asks for no removal.
//
// Main thread only. The observer is held weakly.

#include "ui/effects/XAudioEffectSlotRow.h"

class XAudioMixerStripFxTableItemViewController;

class XAudioMixerStripFxTableItemViewControllerObserver {
public:
  virtual bool XAudioMixerStripFxTableItemViewControllerIsRowSelected(XAudioMixerStripFxTableItemViewController* row,
                                                                      int64_t rowID) = 0;
  virtual void XAudioMixerStripFxTableItemViewControllerSelectRowAt(XAudioMixerStripFxTableItemViewController* row,
                                                                    int64_t rowID) = 0;

protected:
  ~XAudioMixerStripFxTableItemViewControllerObserver() = default;
};

class XAudioMixerStripFxTableItemViewController : public XAudioEffectSlotRow {
public:
  static constexpr const char kNibName[] = "XAudioMixerStripFxTableItemViewController";
  static constexpr const char kSlimNibName[] = "XAudioMixerStripFxTableItemViewControllerSlim";

  static Ref<XAudioMixerStripFxTableItemViewController> initWithNibName(const QString& nibName);

  // The observer must also be a CfObject.
  XAudioMixerStripFxTableItemViewControllerObserver* observer() const;
  void setObserver(XAudioMixerStripFxTableItemViewControllerObserver* observer);

  // A new row from the default file with its view loaded.
  static Ref<XAudioMixerStripFxTableItemViewController> initWithPasteboardPropertyList(const CfRef& propertyList,
                                                                                       const QString& type);

protected:
  explicit XAudioMixerStripFxTableItemViewController(const QString& nibName)
      : XAudioEffectSlotRow(nibName, nibName == QLatin1String(kSlimNibName)) {}
  ~XAudioMixerStripFxTableItemViewController() override = default;
  bool hasObserver() const override { return observer() != nullptr; }
  bool observerSaysSelected() override;
  void observerSelectRow() override;

private:
  WeakRef<CfObject> observerObject_;
  XAudioMixerStripFxTableItemViewControllerObserver* observer_ = nullptr;
};
