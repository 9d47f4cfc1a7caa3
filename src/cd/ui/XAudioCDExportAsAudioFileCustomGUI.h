#pragma once
// The format view of the CD layout's export panels: the export settings
// view as it stands.

#include "export/gui/XExportAsAudioFileCustomGUI.h"

class XAudioCDExportAsAudioFileCustomGUI : public XExportAsAudioFileCustomGUI {
public:
  using XExportAsAudioFileCustomGUI::XExportAsAudioFileCustomGUI;
};
