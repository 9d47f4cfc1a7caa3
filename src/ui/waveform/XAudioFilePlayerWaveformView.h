#pragma once
// Draws one file player's waveform from peak overviews at the view's zoom:
// asks the player only for the dirty columns not already read, keeps them in
// a buffer, and draws them as dots, lines or vertical lines by the setting
// read at each draw; optionally the peaks multiplied by the player's
// envelope over the source ones, and the envelope curve.

#include <QColor>
#include <memory>
#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"
#include "ui/waveform/XWaveformContainerView.h"

class XAudioGeneratorGUI;
class XOverviewBuffer;

class XAudioFilePlayerWaveformView : public XWaveformContainerView {
public:
  static constexpr uint32_t kBufferLength = 131072;

  explicit XAudioFilePlayerWaveformView(QWidget* parent = nullptr);
  ~XAudioFilePlayerWaveformView() override;

  // Only a file player is accepted; anything else is reported and ignored.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

  XOverviewBuffer* overviewBuffer() const { return overviewBuffer_.get(); }
  XOverviewBuffer* processedOverviewBuffer() const { return processedOverviewBuffer_.get(); }
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }

  void resetGraphicOverviewBuffer() override;
  void resetGraphicOverviewBuffer(int32_t bufferID);
  void allocGraphicOverviewBufferIfNeeded(int32_t bufferID);
  void setupOverviewToDraw(float firstFrame, uint64_t numOfPix);
  void setupProcessedOverviewWAmpEnvelope();

  void drawWaveform(const QRectF& r) override;
  void drawWaveform(XOverviewBuffer* buffer, const QRectF& frame, uint64_t from, uint64_t numOfPixels, uint64_t offset,
                    QColor color, QColor selColor, bool selected, bool emphasize);
  void drawEnvelope(const QRectF& r);

  virtual OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms);

protected:
  // The one place where the player is asked for peaks.
  virtual OSStatus requestOverviews(XOverviewBuffer* buffer, uint64_t numOfPix);

  uint64_t firstBufferPixel(const XOverviewBuffer& b) const;

private:
  Ref<XOverviewBuffer> overviewBuffer_;
  Ref<XOverviewBuffer> processedOverviewBuffer_;
  std::unique_ptr<float[]> ampEnvelopeGain_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  CfRef relay_;
};
