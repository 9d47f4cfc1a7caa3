#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"

XAudioCD_DDPExportCustomSettings::XAudioCD_DDPExportCustomSettings(QWidget* parent) : QWidget(parent) {}
