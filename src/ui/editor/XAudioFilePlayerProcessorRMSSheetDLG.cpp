/*
 * Fills a statistics panel when the window loads, when the sheet is about to show and when the
 * parameters change, and hands clicks on its marker box to the base class.
 */
#include "ui/editor/XAudioFilePlayerProcessorRMSSheetDLG.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "ui/editor/XAudioFileStatisticsPanel.h"

XAudioFilePlayerProcessorRMSSheetDLG::XAudioFilePlayerProcessorRMSSheetDLG() = default;
XAudioFilePlayerProcessorRMSSheetDLG::~XAudioFilePlayerProcessorRMSSheetDLG() = default;

void XAudioFilePlayerProcessorRMSSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  auto* layout = new QVBoxLayout(window()->contentView());
  panel_ = new XAudioFileStatisticsPanel(window()->contentView());
  layout->addWidget(panel_);
  QObject::connect(panel_->addGenericMarkerCntrl(), &QCheckBox::clicked, panel_,
                   [this](bool on) { setAddGenericMarker(on); });
  initDLGPrms();
}

void XAudioFilePlayerProcessorRMSSheetDLG::initDLGPrms() {
  // The panel is null until the window has been built.
  if (panel_) panel_->initDLGPrms(statistics().get(), sampleRate(), addGenericMarker());
}
