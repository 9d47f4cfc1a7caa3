#pragma once
// The player's sheet slots: the dialog in a slot, made from its nib on first
// use with the player as its owner; null (logged) when the GUI installed no
// maker for it. Main thread only.

#include <string>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

template <class Dialog>
Ref<Dialog> dialogInSlot(Ref<Dialog>& slot, const char* nibName, XAudioFilePlayerProcessorPrmsDLGOwner* owner) {
  if (!slot) {
    Ref<XAudioFilePlayerProcessorPrmsDLG> made = XAudioFilePlayerProcessorPrmsDLG::makeDialog(nibName);
    auto* d = dynamic_cast<Dialog*>(made.get());
    if (!d) {
      SystemLogf("[XAudioFilePlayer] no sheet \"%s\" can be opened", nibName);
      ReportError(std::string("XAudioFilePlayer ") + nibName, kCXErrNilP);
      return {};
    }
    slot = Ref<Dialog>::retain(d);
    slot->setAudioFilePlayerProcessorPrmsDLGOwner(owner);
  }
  return slot;
}
