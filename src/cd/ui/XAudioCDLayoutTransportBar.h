#pragma once
// The CD layout view's transport bar.
//
// Main thread only.

#include "ui/editor/XAudioTransportBarViewController.h"

class XAudioCDLayoutGUI;

class XAudioCDLayoutTransportBar : public XAudioTransportBarViewController {
public:
  static constexpr const char kNibName[] = "XAudioCDTransportBarViewController";
  XAudioCDLayoutTransportBar();
  // The bar's controller object when it is a CD layout GUI, else null.
  XAudioCDLayoutGUI* audioCDLayoutGUI() const;

protected:
  ~XAudioCDLayoutTransportBar() override;
};
