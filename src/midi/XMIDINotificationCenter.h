#pragma once
// A notification centre of its own for MIDI events; one shared instance.

#include "platform/foundation/NotificationCenter.h"

class XMIDINotificationCenter : public NotificationCenter {
public:
  XMIDINotificationCenter() = default;
  // Made on first use.
  static XMIDINotificationCenter& defaultMIDINoticationCenter();
};
