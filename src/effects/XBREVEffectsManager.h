#pragma once
// The one object that keeps what all built-in effects share: the preset
// clipboard (one container dictionary, main thread only).

#include "core/XController.h"
#include "platform/corefoundation/CfDictionary.h"

class XBREVEffectsManager : public XController {
public:
  static XBREVEffectsManager* allocBREVEffectsManager();
  static void deallocBREVEffectsManager();
  // Null until made.
  static XBREVEffectsManager* defaultBREVEffectsManager();

  const Ref<CfDictionary>& clipboardPreset() const noexcept { return clipboardPreset_; }
  void setClipboardPreset(const Ref<CfDictionary>& preset) { clipboardPreset_ = preset; }
  bool isPresetClipboardEmpty() const noexcept { return !clipboardPreset_; }

private:
  Ref<CfDictionary> clipboardPreset_;
};
