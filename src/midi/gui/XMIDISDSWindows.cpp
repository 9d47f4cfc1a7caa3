/*
 * Supplies the sample-dump transfer with its windows: the factory makes a new dialog for the kind
 * asked and hands over its ownership, and uninstalling puts an empty factory in its place.
 */
#include "midi/gui/XMIDISDSWindows.h"

#include "midi/gui/XMIDISDSProgressDLG.h"
#include "midi/gui/XMIDISDSRxDLG.h"
#include "midi/gui/XMIDISDSTxDLG.h"

void XMIDISDSWindows::install() {
  XSDSSamplerWindow::installFactory([](XSDSSamplerWindow::Kind kind) -> std::unique_ptr<XSDSSamplerWindow> {
    switch (kind) {
      case XSDSSamplerWindow::Kind::Transmit: return std::make_unique<XMIDISDSTxDLG>();
      case XSDSSamplerWindow::Kind::Receive: return std::make_unique<XMIDISDSRxDLG>();
      case XSDSSamplerWindow::Kind::Progress: return std::make_unique<XMIDISDSProgressDLG>();
    }
    return nullptr;
  });
}

void XMIDISDSWindows::uninstall() { XSDSSamplerWindow::installFactory({}); }
