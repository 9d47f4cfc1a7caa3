#pragma once
// The panel of the "External Audio Send&Return": the common buttons, the
// send's meters, mute and device output channels (its private output bus)
// and the return's meters, mute and device input channels (its private live
// input). The two mutes act alone.
//
// Main thread only.

#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "mixer/gui/XAudioOutputManagerGUI.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectStereoIOSendReturnGUI : public XBREVEffectGUI {
public:
  XBREVEffectStereoIOSendReturnGUI();

  // The send's mute and routing menus, and the return's.
  void buildSendControls(QWidget* parent);
  void buildReturnControls(QWidget* parent);
  void awakeFromNib() override;
  Ref<XBREVEffectStereoIOSendReturn> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The process and link buttons, then both mutes from the effect.
  void syncGUIsToAudioEffect() override;

  void muteInputBtn(XButton* sender);
  void muteOutputBtn(XButton* sender);

  XToggleButton* muteInputBtn() const { return muteInputBtn_; }
  XToggleButton* muteOutputBtn() const { return muteOutputBtn_; }
  XAudioInputGUI* audioInputGUI() const { return audioInputGUI_.get(); }
  XAudioOutputManagerGUI* audioOutputManagerGUI() const { return audioOutputManagerGUI_.get(); }
  Ref<XBREVEffectVMetersGUI> audioInputVMetersGUI() const { return audioInputVMetersGUI_; }

protected:
  ~XBREVEffectStereoIOSendReturnGUI() override;
  // The send strip meters the private bus, the return strip the private
  // input; the routing views follow them. The effect's own metering stays.
  void bindMeters(const Ref<XBREVEffect>& effect) override;

private:
  QPointer<XToggleButton> muteInputBtn_, muteOutputBtn_;
  Ref<XAudioInputGUI> audioInputGUI_;
  Ref<XAudioOutputManagerGUI> audioOutputManagerGUI_;
  Ref<XBREVEffectVMetersGUI> audioInputVMetersGUI_;
  bool ownReady_ = false;
};
