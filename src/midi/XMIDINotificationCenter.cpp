/*
 * Holds the shared centre as a function-local static, so its construction is thread-safe.
 */
#include "midi/XMIDINotificationCenter.h"

XMIDINotificationCenter& XMIDINotificationCenter::defaultMIDINoticationCenter() {
  static XMIDINotificationCenter center;
  return center;
}
