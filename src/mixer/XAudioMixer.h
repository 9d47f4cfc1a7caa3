#pragma once
// The project's mixer, as yet without strips: it keeps the solo flag the
// documents list reports to every source.

#include "engine/XAudioGenerator.h"

class XAudioMixer : public XAudioGenerator {
public:
  XAudioMixer();

  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  bool hasAStripSoloON() const noexcept { return stripSoloON_; }
  // A strip's solo changed: the flag goes to the documents list too, where
  // the sources read it on the audio thread.
  void setHasAStripSoloON(bool on);

protected:
  ~XAudioMixer() override;

private:
  bool stripSoloON_ = false;
};
