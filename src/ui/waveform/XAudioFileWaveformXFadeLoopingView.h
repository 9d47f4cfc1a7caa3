#pragma once
// The dual view of the cross-fade loop sheet: the two cross-fade regions of
// the loop (before its start and before its end) darkened, and a faint copy
// of the source's peaks over the second.

#include "effects/XBREVEffectXFadeLooper.h"
#include "ui/waveform/XDualAudioFilePlayerWaveformView.h"

class XAudioFileWaveformXFadeLoopingView : public XDualAudioFilePlayerWaveformView {
public:
  explicit XAudioFileWaveformXFadeLoopingView(QWidget* parent = nullptr);

  Ref<XBREVEffectXFadeLooper> xFadeLooper() const { return xFadeLooper_.lock(); }
  void setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper);

  // The two regions clipped to the dirty rectangle (document coordinates).
  void xFadeRectsToDraw(const QRectF& r, QRectF* xFadeRect1, QRectF* xFadeRect2) const;
  void drawBackPlane(const QRectF& r) override;
  void drawWaveform(const QRectF& r) override;
  using XAudioFilePlayerWaveformView::drawWaveform;
  void drawSumWaveform(const QRectF& r);
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

private:
  WeakRef<XBREVEffectXFadeLooper> xFadeLooper_;
};
