/*
 * Adds bit depth and handshake to the shared dialog, writes all values back to the sampler, then
 * starts or cancels a transmit on it.
 */
#include "midi/gui/XMIDISDSTxDLG.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "midi/XSDSSampler.h"

XMIDISDSTxDLG::XMIDISDSTxDLG() : XMIDISDSDLG(tr("MIDI Sample Dump: Transmit"), tr("Transmit")) {}

void XMIDISDSTxDLG::addOwnControls(QVBoxLayout* panel) {
  auto* row = new QHBoxLayout;
  // The new controls hang on the panel's widget, so they are deleted with the window.
  QWidget* parent = panel->parentWidget();
  row->addWidget(new QLabel(tr("Bit depth:"), parent));
  bitDepthCntrl_ = new QComboBox(parent);
  bitDepthCntrl_->addItems({tr("8 bit"), tr("12 bit"), tr("14 bit"), tr("16 bit")});
  row->addWidget(bitDepthCntrl_);
  midiHandshakingCntrl_ = new QCheckBox(tr("MIDI handshaking"), parent);
  row->addWidget(midiHandshakingCntrl_);
  panel->addLayout(row);
}

void XMIDISDSTxDLG::fillOwnControls() {
  const uint32_t depth = SDSSampler()->bitDepth();
  // A depth other than 8, 12 or 14 selects the last item, 16 bit. The item order must match
  // kDepths below, where index 2 is read back as 14.
  bitDepthCntrl_->setCurrentIndex(depth == 8 ? 0 : depth == 12 ? 1 : depth == 14 ? 2 : 3);
  midiHandshakingCntrl_->setChecked(SDSSampler()->midiHandshaking());
}

void XMIDISDSTxDLG::sendCntrlValuesToSDSSampler() {
  XSDSSampler* sampler = SDSSampler();
  if (!sampler) return;
  writeSampleNumber();
  sampler->setMidiHandshaking(midiHandshakingCntrl_->checkState() == Qt::Checked);
  static constexpr uint32_t kDepths[] = {8, 12, 14, 16};
  const int i = bitDepthCntrl_->currentIndex();
  // With no item selected the index is -1 and the sampler keeps its depth.
  if (i >= 0 && i <= 3) sampler->setBitDepth(kDepths[i]);
  writeLoopOffset();
  writeDeviceID();
}

void XMIDISDSTxDLG::confirm() {
  if (SDSSampler()) SDSSampler()->transmit(static_cast<const XSDSSamplerWindow*>(this));
}

void XMIDISDSTxDLG::cancelled() {
  if (SDSSampler()) SDSSampler()->cancelTx(static_cast<const XSDSSamplerWindow*>(this));
}
