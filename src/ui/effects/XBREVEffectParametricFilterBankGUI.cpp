/*
 * Fills six slots with band controllers, numbers their panels from 0 and passes an accepted effect
 * on to them, so that all bands edit one shared object. The base class takes the source first and
 * the bands follow its decision. awakeFromNib has to run before setAudioGenerator, because a slot
 * that is still empty at binding time is skipped.
 */
#include "ui/effects/XBREVEffectParametricFilterBankGUI.h"

#include "ui/effects/XBREVEffectParametricFilterGUI.h"
#include "ui/effects/XBREVEffectParametricFilterGUIController.h"

XBREVEffectParametricFilterBankGUI::XBREVEffectParametricFilterBankGUI() = default;

XBREVEffectParametricFilterBankGUI::~XBREVEffectParametricFilterBankGUI() = default;

void XBREVEffectParametricFilterBankGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  for (int n = 0; n < kBands; ++n) {
    // A filled slot is kept, so a repeated call neither replaces a controller nor renumbers its
    // band.
    if (banks_[n]) continue;
    banks_[n] = makeRef<XBREVEffectParametricFilterGUIController>();
    // The controller makes its panel in viewDidLoad, so the view is requested before
    // DSPEffectGUI() is read.
    banks_[n]->view();
    if (XBREVEffectParametricFilterGUI* band = banks_[n]->DSPEffectGUI()) band->setBankID(static_cast<uint32_t>(n));
  }
}

Ref<XBREVEffectParametricFilterBank> XBREVEffectParametricFilterBankGUI::dspEffect() const {
  return refCast<XBREVEffectParametricFilterBank>(audioGenerator());
}

bool XBREVEffectParametricFilterBankGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectParametricFilterBank*>(object) != nullptr;
}

void XBREVEffectParametricFilterBankGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XBREVEffectGUI::setAudioGenerator(source);
  // If the base did not take this source, the bands keep their earlier binding as well.
  if (audioGenerator().get() != source.get()) return;
  for (const auto& bank : banks_)
    if (bank && bank->DSPEffectGUI()) bank->DSPEffectGUI()->setAudioGenerator(source);
}

XBREVEffectParametricFilterGUIController* XBREVEffectParametricFilterBankGUI::bankGUI(int n) const {
  return n >= 1 && n <= kBands ? banks_[n - 1].get() : nullptr;
}
