#pragma once
// The window of the effect sheet: a floating panel (fully opaque, shadowed,
// above the other windows)
// whose content is sized to the effect's panel: the panel's width plus the
// room of the slot's column, the panel's height plus a margin but never less
// than the least height, a short panel centred in that height.

#include <QPoint>
#include <QSize>

#include "ui/editor/XProcessingSheetWindow.h"

class XAudioFileProcessorFXWindow : public XProcessingSheetWindow {
public:
  static constexpr int kExtraWidth = 336;
  static constexpr int kExtraHeight = 12;
  static constexpr int kMinContentHeight = 238;
  static constexpr int kPanelMargin = 4;

  XAudioFileProcessorFXWindow(const QString& nibName, bool withTransportStrip, const QString& otherTitle = {});

  static QSize contentSizeFor(QSize panel);
  // Where the panel's container goes in the content.
  static QPoint panelOriginFor(QSize panel);
};
