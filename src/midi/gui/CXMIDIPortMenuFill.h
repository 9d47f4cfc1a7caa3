#pragma once
// The device pop-up of the numeric port controllers: fill and select.

#include "midi/CXMIDIPortInterface.h"

class QComboBox;

struct CXMIDIPortMenuFill {
  // "MIDI OFF", then with devices a separator at position 1 and one item
  // per device position (its name, empty when it has none).
  static void fill(QComboBox& menu, CXMIDIPortInterface* port);
  // Position 0 for no device, else the device position + 2.
  static void select(QComboBox& menu, CXMIDIPortInterface& port);
  // The device position of the selected item, -1 for "MIDI OFF".
  static int32_t chosenDevice(const QComboBox& menu);
};
