#pragma once
// The view object of an effect: a source view bound to one effect. It adds
// nothing to the source view; the built-in panels and the plug-in views
// derive from it.
//
// Main thread only.

#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioEffectGUI : public XAudioGeneratorGUI {
public:
  XAudioEffectGUI() = default;

protected:
  ~XAudioEffectGUI() override = default;
};
