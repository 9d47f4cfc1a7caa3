#pragma once
// The background of the CD layout's waveforms, under the region views: a
// dark plane with a black strip along its top edge and one centre line. It
// draws no waveform itself; drops of files and documents-list items go to
// the layout's documents list.

#include "ui/waveform/XWaveformContainerView.h"

class XAudioCDLayout;

class XAudioCDWaveformView : public XWaveformContainerView {
public:
  explicit XAudioCDWaveformView(QWidget* parent = nullptr);

  XAudioCDLayout* audioCDLayout() const;
  void drawBackPlane(const QRectF& r) override;
  void drawAxes(const QRectF& r) override;
  void drawWaveform(const QRectF&) override {}
  void drawWaveform(const QRectF&, uint64_t, uint64_t, uint64_t) override {}
  bool loadURLFromDragAndDrop(const QUrl& url) override;
  bool loadAudioFileItemFromDragAndDrop(const CfRef& item) override;
};
