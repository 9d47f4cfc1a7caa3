#include "mixer/XAudioMixer.h"

#include "project/XAudioDocsListController.h"

XAudioMixer::XAudioMixer() : XAudioGenerator(2) { setTitle(CfString::fromUTF8("Mixer")); }

XAudioMixer::~XAudioMixer() = default;

void XAudioMixer::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioGenerator::setDocsListController(list);
  if (list) list->setHasAStripSoloON(stripSoloON_);
}

void XAudioMixer::setHasAStripSoloON(bool on) {
  stripSoloON_ = on;
  if (Ref<XAudioDocsListController> list = docsListController()) list->setHasAStripSoloON(on);
}
