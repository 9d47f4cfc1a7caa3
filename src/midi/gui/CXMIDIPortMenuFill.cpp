/*
 * Maps pop-up positions to 0-based device positions and back, with "MIDI OFF" and the separator
 * taking the first two places.
 */
#include "midi/gui/CXMIDIPortMenuFill.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <string>

void CXMIDIPortMenuFill::fill(QComboBox& menu, CXMIDIPortInterface* port) {
  QSignalBlocker block(&menu);
  menu.clear();
  menu.addItem(QStringLiteral("MIDI OFF"));
  if (!port) return;
  const int32_t count = port->GetNumDevices();
  if (count < 1) return;
  menu.insertSeparator(1);
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!port->GetDeviceName(i, &name)) name.clear();
    menu.addItem(QString::fromStdString(name));
  }
}

void CXMIDIPortMenuFill::select(QComboBox& menu, CXMIDIPortInterface& port) {
  const int32_t p = port.GetCurrentDevice();
  // Device 0 sits at position 2 and device 3 at 5; a negative device gives 0.
  const int index = p < 0 ? 0 : p + 2;
  QSignalBlocker block(&menu);
  // A position past the end leaves the selection as it was.
  if (index < menu.count()) menu.setCurrentIndex(index);
}

int32_t CXMIDIPortMenuFill::chosenDevice(const QComboBox& menu) {
  const int i = menu.currentIndex();
  return i >= 2 ? i - 2 : -1;
}
