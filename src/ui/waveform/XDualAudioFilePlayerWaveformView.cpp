/*
 * Shows a dual player in two stacked views: this one draws the main file, and a child view of the
 * same size draws the auxiliary file on top. The child has its own source and drawing switches,
 * but its frame width, vertical zoom and horizontal origin are derived from this view. Each change
 * of frame, size, source or auxiliary offset therefore ends in
 * updateAuxAudioFilePlayerWaveformView, which copies those values again.
 */
#include "ui/waveform/XDualAudioFilePlayerWaveformView.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "players/XDualAudioFilePlayer.h"

XDualAudioFilePlayerWaveformView::XDualAudioFilePlayerWaveformView(QWidget* parent)
    : XAudioFilePlayerWaveformView(parent), aux_(new XAudioFilePlayerWaveformView(this)) {
  setUseAmpEnvelope(true);
  setDrawEnvelope(true);
  setDrawSourceWaveform(false);
  setDrawProcessedWaveform(true);
  aux_->setUseAmpEnvelope(true);
  aux_->setDrawEnvelope(true);
  aux_->setDrawSourceWaveform(false);
  aux_->setDrawProcessedWaveform(true);
  // Axes and back plane come from the view beneath; drawn again here they would cover the main
  // waveform.
  aux_->setDrawAxes(false);
  aux_->setDrawBackPlane(false);
  aux_->ampEnvelopeColor = QColor(Qt::yellow);
  // Laid over: presses reach this view, and this view shows through.
  aux_->setAttribute(Qt::WA_OpaquePaintEvent, false);
  aux_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  aux_->setGeometry(rect());
  setAuxWaveformColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.7f));
  addFrameListener([this] { updateAuxAudioFilePlayerWaveformView(); });
}

void XDualAudioFilePlayerWaveformView::setAuxWaveformColor(const QColor& c) {
  auxWaveformColor_ = c;
  if (aux_) {
    aux_->waveformColor = c;
    aux_->update();
  }
}

bool XDualAudioFilePlayerWaveformView::auxAudioFilePlayerWaveformViewIsHidden() const {
  // isHidden() reports the child's own hidden state, so it can be false while the parent is not on
  // screen. isVisible() would mix the two.
  return aux_ && aux_->isHidden();
}
void XDualAudioFilePlayerWaveformView::setAuxAudioFilePlayerWaveformViewHidden(bool v) {
  if (aux_) aux_->setVisible(!v);
}
bool XDualAudioFilePlayerWaveformView::drawAuxWaveform() const { return aux_ && aux_->drawSourceWaveform(); }
void XDualAudioFilePlayerWaveformView::setDrawAuxWaveform(bool v) {
  if (aux_) aux_->setDrawSourceWaveform(v);
}
bool XDualAudioFilePlayerWaveformView::drawProcessedAuxWaveform() const {
  return aux_ && aux_->drawProcessedWaveform();
}
void XDualAudioFilePlayerWaveformView::setDrawProcessedAuxWaveform(bool v) {
  if (aux_) aux_->setDrawProcessedWaveform(v);
}
bool XDualAudioFilePlayerWaveformView::drawAuxEnvelope() const { return aux_ && aux_->XWaveformView::drawEnvelope(); }
void XDualAudioFilePlayerWaveformView::setDrawAuxEnvelope(bool v) {
  if (aux_) aux_->setDrawEnvelope(v);
}

XDualAudioFilePlayer* XDualAudioFilePlayerWaveformView::dualAudioFilePlayer() const {
  return dynamic_cast<XDualAudioFilePlayer*>(audioGenerator().get());
}

void XDualAudioFilePlayerWaveformView::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  try {
    auto* dual = dynamic_cast<XDualAudioFilePlayer*>(source.get());
    // Thrown before anything is changed, so a refused source leaves both views on their previous
    // one. A null source passes and clears both.
    ThrowIf(source && !dual, kCXErrIErr);
    XAudioFilePlayerWaveformView::setAudioGenerator(source);
    if (aux_) aux_->setAudioGenerator(dual ? Ref<XAudioGenerator>(dual->auxAudioFilePlayer()) : Ref<XAudioGenerator>());
    updateAuxAudioFilePlayerWaveformView();
  } catch (const CXException& e) {
    ReportError("XDualAudioFilePlayerWaveformView setAudioGenerator", e.GetCode());
  }
}

void XDualAudioFilePlayerWaveformView::setYZoomFactor(float v) {
  XAudioFilePlayerWaveformView::setYZoomFactor(v);
  if (aux_) aux_->setYZoomFactor(v);
}

void XDualAudioFilePlayerWaveformView::updateAuxAudioFilePlayerWaveformView() {
  if (!aux_) return;
  XDualAudioFilePlayer* dual = dualAudioFilePlayer();
  aux_->setGeometry(rect());
  aux_->setFrameWidth(frameWidth());
  // The offset is in frames and is turned into an x at this view's current scale, so it has to be
  // worked out again after each zoom. Without a dual player the origin is that of frame 0.
  aux_->setFrameOriginX(framesToXCoord(double(dual ? dual->auxAudioFileStartOffset() : 0)));
  aux_->setYZoomFactor(yZoomFactor());
  aux_->update();
}

void XDualAudioFilePlayerWaveformView::resizeEvent(QResizeEvent* e) {
  // The base class handles the resize first, so the overlay copies the frame values that result
  // from it.
  XAudioFilePlayerWaveformView::resizeEvent(e);
  updateAuxAudioFilePlayerWaveformView();
}

OSStatus XDualAudioFilePlayerWaveformView::listenToMessageFromController(const CfRef& controller,
                                                                         std::string_view message, const CfRef& prms) {
  // An envelope change needs only a repaint of the overlay, while a new offset moves it. Both
  // messages still go on to the base class, whose status is returned.
  if (message == kXAudioGeneratorAmpEnvChanged && aux_) aux_->update();
  if (message == kDualAudioFilePlayerAuxStartOffsetChanged) updateAuxAudioFilePlayerWaveformView();
  return XAudioFilePlayerWaveformView::listenToMessageFromController(controller, message, prms);
}
