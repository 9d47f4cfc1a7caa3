#pragma once
// The CD layout's view object as the mixer's strip uses it: the transport
// controls of a layout, of which the strip shows the sync button. It binds
// only CD layouts.
//
// Main thread only.

#include "ui/editor/XAudioTransportUserGUI.h"

class XAudioCDLayout;

class XAudioCDLayoutGUI : public XAudioTransportUserGUI {
public:
  XAudioCDLayoutGUI() = default;

  XToggleButton* syncButton() const { return outlets().syncButton; }
  void setSyncButton(XToggleButton* b) { outlets().syncButton = b; }
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  Ref<XAudioCDLayout> audioCDLayout() const;

protected:
  ~XAudioCDLayoutGUI() override = default;
};
