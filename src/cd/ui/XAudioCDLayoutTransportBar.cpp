/*
 * Passes the bar's nib name to the base class and narrows the inherited player GUI with a checked
 * cast.
 */
#include "cd/ui/XAudioCDLayoutTransportBar.h"

#include "cd/ui/XAudioCDLayoutGUI.h"

XAudioCDLayoutTransportBar::XAudioCDLayoutTransportBar() : XAudioTransportBarViewController(kNibName) {}

XAudioCDLayoutTransportBar::~XAudioCDLayoutTransportBar() = default;

XAudioCDLayoutGUI* XAudioCDLayoutTransportBar::audioCDLayoutGUI() const {
  return dynamic_cast<XAudioCDLayoutGUI*>(filePlayerGUI());
}
