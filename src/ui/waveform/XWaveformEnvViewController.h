#pragma once
// The common part of the envelope panes: an envelope control set laid over
// the container, placed again when the container's frame or the source's
// envelope (and, for fades, its loop) changes.

#include "ui/waveform/XWaveformViewController.h"

class XAudioGeneratorEnvelopeGUI;

class XWaveformEnvViewController : public XWaveformViewController {
public:
  ~XWaveformEnvViewController() override;
  void viewDidLoad() override;
  void waveformContainerFrameChanged() override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void setAudioTransportUser(const Ref<XAudioGenerator>& source) override;

protected:
  XWaveformEnvViewController(const Ref<XAudioGeneratorEnvelopeGUI>& gui, bool followsLoop);
  XAudioGeneratorEnvelopeGUI* envelopeGUI() const { return envelopeGUI_.get(); }

private:
  QRect containerFrame() const;

  Ref<XAudioGeneratorEnvelopeGUI> envelopeGUI_;
  bool followsLoop_;
};
