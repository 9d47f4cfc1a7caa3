#pragma once
// The amplitude ruler beside a waveform: per channel band five texts (full,
// half, zero, half, full) on ticks four steps apart; the odd ones are left
// out when a step is shorter than a text.

#include <QStringList>

#include "ui/waveform/XWaveformRuler.h"

class XWaveformVRulerDelegate;

class XWaveformVRuler : public XWaveformRuler {
public:
  explicit XWaveformVRuler(QWidget* parent = nullptr);

  float upperOffset = 0;
  float bottomOffset = 0;

  XWaveformVRulerDelegate* delegate() const { return delegate_; }
  void setDelegate(XWaveformVRulerDelegate* d) { delegate_ = d; update(); }

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  XWaveformVRulerDelegate* delegate_ = nullptr;
};
