/*
 * Lays an envelope control set over a waveform and keeps it fitted to the container. Loading,
 * attaching a source and a changed container frame run the base class first and then place the
 * controls in the current frame. Messages go the other way round: the controls react first, then
 * the base handles the message and gives the result.
 */
#include "ui/waveform/XWaveformEnvViewController.h"

#include "editing/XAudioTransportUser.h"
#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"
#include "ui/waveform/XWaveformContainerView.h"

XWaveformEnvViewController::XWaveformEnvViewController(const Ref<XAudioGeneratorEnvelopeGUI>& gui, bool followsLoop)
    : envelopeGUI_(gui), followsLoop_(followsLoop) {}

XWaveformEnvViewController::~XWaveformEnvViewController() = default;

QRect XWaveformEnvViewController::containerFrame() const { return view() ? view()->geometry() : QRect(); }

void XWaveformEnvViewController::viewDidLoad() {
  XWaveformViewController::viewDidLoad();
  // The frame passed below is view()->geometry(), which is relative to the view's parent, so the
  // controls need that same parent to land over the view.
  if (view()) envelopeGUI_->setControlsParent(view()->parentWidget());
  envelopeGUI_->awakeFromNib();
  envelopeGUI_->placeEnvelopeCntrlsInFrame(QRectF(containerFrame()));
}

void XWaveformEnvViewController::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  XWaveformViewController::setAudioTransportUser(source);
  envelopeGUI_->setAudioGenerator(source);
  envelopeGUI_->placeEnvelopeCntrlsInFrame(QRectF(containerFrame()));
}

void XWaveformEnvViewController::waveformContainerFrameChanged() {
  XWaveformViewController::waveformContainerFrameChanged();
  envelopeGUI_->placeEnvelopeCntrlsInFrame(QRectF(containerFrame()));
}

OSStatus XWaveformEnvViewController::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                   const CfRef& prms) {
  Ref<XAudioGenerator> s = audioTransportUser();
  // Only messages from the attached source can move the controls; those from other controllers go
  // straight to the base.
  if (s && controller.get() == static_cast<CfObject*>(s.get())) {
    const bool loop = m == kXAudioTransportUserAudioLoopChanged || m == kXAudioTransportUserAudioLoopStartChanged ||
                      m == kXAudioTransportUserAudioLoopEndChanged;
    if (m == kXAudioGeneratorAmpEnvChanged || (followsLoop_ && loop)) envelopeGUI_->placeEnvelopeCntrlsInFrame();
  }
  return XWaveformViewController::listenToMessageFromController(controller, m, prms);
}
