#pragma once
// The whole-file overview above the editor: always the whole source in its
// width, never scrolled, never zoomed.

#include "ui/waveform/XWaveformViewController.h"

class XWaveformOverviewViewController : public XWaveformViewController {
public:
  void viewDidLoad() override;
  // The base's attach, then the fit its frame change gives.
  void setAudioTransportUser(const Ref<XAudioGenerator>& source) override;
  void frameChanged() override;
  void containerFrameChanged(float width) override;
  void doEndEditing() override;
};
