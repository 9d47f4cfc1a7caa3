/*
 * Writes the shared controls back to the sampler, then starts or cancels a receive on it, naming
 * this dialog as the window the request comes from.
 */
#include "midi/gui/XMIDISDSRxDLG.h"

#include "midi/XSDSSampler.h"

XMIDISDSRxDLG::XMIDISDSRxDLG() : XMIDISDSDLG(tr("MIDI Sample Dump: Receive"), tr("Receive")) {}

void XMIDISDSRxDLG::sendCntrlValuesToSDSSampler() {
  if (!SDSSampler()) return;
  writeSampleNumber();
  writeDeviceID();
  writeLoopOffset();
}

void XMIDISDSRxDLG::confirm() {
  if (SDSSampler()) SDSSampler()->receive(static_cast<const XSDSSamplerWindow*>(this));
}

void XMIDISDSRxDLG::cancelled() {
  if (SDSSampler()) SDSSampler()->cancelRx(static_cast<const XSDSSamplerWindow*>(this));
}
