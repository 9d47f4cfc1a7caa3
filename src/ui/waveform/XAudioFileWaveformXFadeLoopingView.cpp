/*
 * Darkens the two stretches, each as long as the crossfade, that end at the loop start and the
 * loop end, and draws the waveform over them. Both the back plane and the extra waveform pass take
 * their rectangles from xFadeRectsToDraw, clipped to the dirty area. A loop change message from
 * the view's own generator drops the peaks and repaints.
 */
#include "ui/waveform/XAudioFileWaveformXFadeLoopingView.h"

#include <cmath>

#include "audiofile/XOverviewBuffer.h"
#include "editing/XAudioTransportUser.h"
#include "players/XAudioFilePlayer.h"

XAudioFileWaveformXFadeLoopingView::XAudioFileWaveformXFadeLoopingView(QWidget* parent)
    : XDualAudioFilePlayerWaveformView(parent) {
  setAuxWaveformColor(QColor::fromRgbF(1, 1, 1, 0.5f));
  setDragSourceEnabled(false);
  if (auxAudioFilePlayerWaveformView()) auxAudioFilePlayerWaveformView()->setDragSourceEnabled(false);
}

void XAudioFileWaveformXFadeLoopingView::setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper) {
  xFadeLooper_ = looper;
  update();
}

namespace {
// One region [o, r) clipped to [X, X + W).
QRectF clipRegion(double o, double r, const QRectF& dirty) {
  const double X = dirty.x(), W = dirty.width();
  QRectF out(X, dirty.y(), 0, dirty.height());
  // No overlap or an empty region gives zero width, which callers test for.
  if (X > r || X + W < o || o == r) return out;
  if (X >= o) {
    out.setX(X);
    out.setWidth(X + W >= r ? r - X : W);
  } else {
    // setX keeps the right edge and so changes the width, hence setWidth comes after. Region 100
    // to 200 with dirty 50 to 150 gives x 100 and width 50.
    out.setX(o);
    out.setWidth((X + W >= r ? r : X + W) - o);
  }
  return out;
}
}  // namespace

void XAudioFileWaveformXFadeLoopingView::xFadeRectsToDraw(const QRectF& r, QRectF* r1, QRectF* r2) const {
  const QRectF empty(r.x(), r.y(), 0, r.height());
  *r1 = empty;
  *r2 = empty;
  Ref<XBREVEffectXFadeLooper> l = xFadeLooper();
  if (framesPerPixel() == 0 || !l) return;
  const double L = double(l->xFadeLength());
  // With a loop from 1000 to 5000 and length 400, the regions are frames 600 to 1000 and 4600 to
  // 5000.
  const double s = double(l->loopStart()), e = double(l->loopEnd());
  *r1 = clipRegion(std::trunc(framesToXCoord(s - L)), std::trunc(framesToXCoord(s)), r);
  *r2 = clipRegion(std::trunc(framesToXCoord(e - L)), std::trunc(framesToXCoord(e)), r);
}

void XAudioFileWaveformXFadeLoopingView::drawBackPlane(const QRectF& r) {
  XDualAudioFilePlayerWaveformView::drawBackPlane(r);
  QRectF r1, r2;
  xFadeRectsToDraw(r, &r1, &r2);
  const QColor dark = QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f);
  if (r1.width() > 0) fillDocRect(r1, dark);
  if (r2.width() > 0) fillDocRect(r2, dark);
}

void XAudioFileWaveformXFadeLoopingView::drawWaveform(const QRectF& r) {
  XDualAudioFilePlayerWaveformView::drawWaveform(r);
  // drawSumWaveform reads the overview buffer without filling it, so it comes after the base
  // drawing.
  drawSumWaveform(r);
}

void XAudioFileWaveformXFadeLoopingView::drawSumWaveform(const QRectF& r) {
  QRectF r1, r2;
  xFadeRectsToDraw(r, &r1, &r2);
  XAudioFilePlayer* p = audioFilePlayer();
  if (r2.width() <= 0 || !p || p->audioFileNumOfFrames() == 0 || framesPerPixel() == 0 || !overviewBuffer()) return;
  const uint64_t p0 = firstBufferPixel(*overviewBuffer());
  // Keeps the unsigned x0 - p0 below from wrapping.
  if (r2.x() < double(p0)) return;
  const uint64_t x0 = uint64_t(r2.x()), n = uint64_t(r2.width());
  const QColor faint = QColor::fromRgbF(1, 1, 1, 0.1f);
  // Draws the source peaks once more in faint white over the region before the loop end, as
  // unselected whatever the selection.
  drawWaveform(overviewBuffer(), r2, x0, n, x0 - p0, faint, faint, false, false);
}

OSStatus XAudioFileWaveformXFadeLoopingView::listenToMessageFromController(const CfRef& controller,
                                                                           std::string_view message,
                                                                           const CfRef& prms) {
  if (controller.get() == static_cast<CfObject*>(audioGenerator().get()) &&
      (message == kXAudioTransportUserAudioLoopChanged || message == kXAudioTransportUserAudioLoopStartChanged ||
       message == kXAudioTransportUserAudioLoopEndChanged)) {
    resetGraphicOverviewBuffer();
    update();
  }
  // Passed on in every case, so the base also receives loop messages.
  return XDualAudioFilePlayerWaveformView::listenToMessageFromController(controller, message, prms);
}
