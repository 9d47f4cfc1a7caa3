/*
 * Paints the plane behind the region views and passes dropped files and items on to
 * XAudioCDLayoutDrops. The layout is looked up through the audio generator at each use, so no
 * pointer to it is stored here.
 */
#include "cd/ui/XAudioCDWaveformView.h"

#include <QPainter>
#include <cmath>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutDrops.h"

XAudioCDWaveformView::XAudioCDWaveformView(QWidget* parent) : XWaveformContainerView(parent) {
  setUseAmpEnvelope(true);
  setScrollDragging(false);
  setDrawXAxeOverWaveform(true);
  setDragSourceEnabled(false);
  setCursor(Qt::ArrowCursor);
}

// Null when there is no generator or it is not a CD layout.
XAudioCDLayout* XAudioCDWaveformView::audioCDLayout() const {
  return dynamic_cast<XAudioCDLayout*>(audioGenerator().get());
}

void XAudioCDWaveformView::drawBackPlane(const QRectF& r) {
  // A 1-point strip along the top edge (maximum y), the rest near black.
  const double top = std::max(r.y(), frameHeight() - 1);
  // With a frame height of 200 and the full rectangle to paint, top is 199: the strip covers 199
  // to 200 and the dark fill 0 to 199.
  if (r.bottom() > top) fillDocRect(QRectF(r.x(), top, r.width(), r.bottom() - top), QColor::fromRgbF(0, 0, 0, 1));
  if (top > r.y()) fillDocRect(QRectF(r.x(), r.y(), r.width(), top - r.y()), QColor::fromRgbF(0.05f, 0.05f, 0.05f, 1));
}

void XAudioCDWaveformView::drawAxes(const QRectF& r) {
  const double y = std::trunc(frameHeight() * 0.5);
  strokeLine(std::trunc(r.left()), y, std::trunc(r.right()), y, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1));
}

bool XAudioCDWaveformView::loadURLFromDragAndDrop(const QUrl& url) {
  return XAudioCDLayoutDrops::loadURL(audioCDLayout(), url);
}

bool XAudioCDWaveformView::loadAudioFileItemFromDragAndDrop(const CfRef& item) {
  return XAudioCDLayoutDrops::loadItem(audioCDLayout(), item);
}
