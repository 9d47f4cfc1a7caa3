#pragma once
// The peak and RMS sheet on the project window: the statistics of the
// selection and the box that puts a generic marker on the first peak.

#include "players/XAudioFilePlayerProcessorRMSDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioFileStatisticsPanel;

class XAudioFilePlayerProcessorRMSSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorRMSDLG> {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorRMSDLG";

  XAudioFilePlayerProcessorRMSSheetDLG();

  XAudioFileStatisticsPanel* statisticsPanel() {
    window();
    return panel_;
  }

protected:
  ~XAudioFilePlayerProcessorRMSSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;
  void willShow() override { initDLGPrms(); }
  void prmsChanged() override { initDLGPrms(); }

private:
  void initDLGPrms();

  XAudioFileStatisticsPanel* panel_ = nullptr;
};
