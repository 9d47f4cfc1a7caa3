#pragma once
// The amplitude ruler beside a waveform: per channel band five texts (full,
// half, zero, minus half, minus full) on ticks four steps apart; the odd ones
// are left out when a step is shorter than a text. Each label is centred on
// its tick, kept inside the ruler, and dropped where it would overlap the one
// above it.

#include <QPointer>
#include <QStringList>
#include <vector>

#include "ui/waveform/XWaveformRuler.h"

class XWaveformVRulerDelegate;

class XWaveformVRuler : public XWaveformRuler {
public:
  explicit XWaveformVRuler(QWidget* parent = nullptr);

  float upperOffset = 0;
  float bottomOffset = 0;

  XWaveformVRulerDelegate* delegate() const { return delegate_; }
  void setDelegate(XWaveformVRulerDelegate* d) {
    delegate_ = d;
    update();
  }

  // The labels the ruler draws, top to bottom.
  std::vector<Label> labels() const;

  // Keeps the offsets at the widget's top and bottom edge as seen beside
  // the ruler, so that the scale spans the waveform the widget draws.
  void followVerticalExtentOf(QWidget* waveform);

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void alignWithFollowed();

  XWaveformVRulerDelegate* delegate_ = nullptr;
  QPointer<QWidget> followed_;
};
