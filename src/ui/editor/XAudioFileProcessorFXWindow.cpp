#include "ui/editor/XAudioFileProcessorFXWindow.h"

#include <algorithm>

XAudioFileProcessorFXWindow::XAudioFileProcessorFXWindow(const QString& nibName, bool withTransportStrip,
                                                         const QString& otherTitle)
    : XProcessingSheetWindow(nibName, withTransportStrip, otherTitle) {
  // Opaque in Qt's sense: a translucent top level leaves what lay under it
  // wherever the content does not paint, so the window keeps its grey.
  setWindowOpacity(1.0);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::NoDropShadowWindowHint, false);
}

QSize XAudioFileProcessorFXWindow::contentSizeFor(QSize panel) {
  return {panel.width() + kExtraWidth, std::max(panel.height() + kExtraHeight, kMinContentHeight)};
}

QPoint XAudioFileProcessorFXWindow::panelOriginFor(QSize panel) {
  if (panel.height() + kExtraHeight < kMinContentHeight)
    return {kPanelMargin, (kMinContentHeight - panel.height()) / 2};
  return {kPanelMargin, kPanelMargin};
}
