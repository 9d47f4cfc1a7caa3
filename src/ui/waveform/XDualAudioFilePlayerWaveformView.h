#pragma once
// The waveform of a dual player with its envelope applied, and over it a
// second view of the auxiliary file, shifted right by the auxiliary start
// offset and drawn translucent with its own envelope in yellow.

#include <QColor>
#include <QPointer>

#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class XDualAudioFilePlayer;

class XDualAudioFilePlayerWaveformView : public XAudioFilePlayerWaveformView {
public:
  explicit XDualAudioFilePlayerWaveformView(QWidget* parent = nullptr);

  XAudioFilePlayerWaveformView* auxAudioFilePlayerWaveformView() const { return aux_; }
  QColor auxWaveformColor() const { return auxWaveformColor_; }
  void setAuxWaveformColor(const QColor& c);
  bool auxAudioFilePlayerWaveformViewIsHidden() const;
  void setAuxAudioFilePlayerWaveformViewHidden(bool v);
  bool drawAuxWaveform() const;
  void setDrawAuxWaveform(bool v);
  bool drawProcessedAuxWaveform() const;
  void setDrawProcessedAuxWaveform(bool v);
  bool drawAuxEnvelope() const;
  void setDrawAuxEnvelope(bool v);

  // Only a dual player; anything else is reported and refused.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  XDualAudioFilePlayer* dualAudioFilePlayer() const;
  void setYZoomFactor(float v) override;
  void updateAuxAudioFilePlayerWaveformView();
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  QPointer<XAudioFilePlayerWaveformView> aux_;
  QColor auxWaveformColor_;
};
