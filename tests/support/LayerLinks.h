#pragma once
// The links the program's start-up installs for the model's lower layers:
// every test program installs them before its first test, as the program does.

#include "editing/XMasterTransport.h"
#include "effects/XAudioSendsManager.h"
#include "export/XAudioFileEditingServices.h"
#include "midi/CXMIDIClockGenerator.h"
#include "midi/XMIDIInPort.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioEditorProjectServices.h"
#include "project/XAudioFilePlayerProjectServices.h"

namespace brevtest {

inline void installLayerLinks() {
  XAudioFileEditingServices::install();
  CXMIDIClockGenerator::InstallAsMasterClock();
  XMasterTransport::installAsTransportClock();
  XMIDIInPort::InstallAsProcessorInput();
  XAudioSendsManager::installAsSourceChain();
  XAudioDocsListController::installAsSourceList();
  XAudioFilePlayerProjectServices::install();
  XAudioEditorProjectServices::install();
}

}  // namespace brevtest
