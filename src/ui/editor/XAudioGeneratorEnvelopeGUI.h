#pragma once
// The common part of the envelope control sets laid over a waveform: one
// handle per point of the source's amplitude envelope (each stage's start,
// and the last stage's end), placed in a rectangle of the pane over which
// the source's frames run from left to right and the gain from the bottom
// (0) to the top (1).

#include <QPointer>
#include <QWidget>
#include <QRect>
#include <vector>

#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioGeneratorEnvelopeGUI : public XAudioGeneratorGUI {
public:
  static constexpr int kHandleSize = 7;

  // The widget the handles are children of.
  void setControlsParent(QWidget* parent);
  QWidget* controlsParent() const { return parent_; }
  void placeEnvelopeCntrlsInFrame(const QRect& frame);
  // Again in the last rectangle.
  void placeEnvelopeCntrlsInFrame();
  QRect lastFrame() const { return frame_; }
  const std::vector<QPointer<QWidget>>& envelopeControls() const { return controls_; }

protected:
  ~XAudioGeneratorEnvelopeGUI() override;

private:
  QPointer<QWidget> parent_;
  QRect frame_;
  std::vector<QPointer<QWidget>> controls_;
};
