#include "export/XAudioFileExportPrms.h"

Ref<XAudioFileExportPrms> XAudioFileExportPrms::copy() const {
  Ref<XAudioFileExportPrms> c = makeRef<XAudioFileExportPrms>();
  c->ioProcessor_ = ioProcessor_;
  c->processPluginsAddTail_ = processPluginsAddTail_;
  c->processPluginsTailLength_ = processPluginsTailLength_;
  c->processPluginsFadeOutOnTail_ = processPluginsFadeOutOnTail_;
  c->monoStereoMixMode_ = monoStereoMixMode_;
  c->monoStereoMixToMonoGain_ = monoStereoMixToMonoGain_;
  c->srcQuality_ = srcQuality_;
  c->saveExtendedAudioFilePrms_ = saveExtendedAudioFilePrms_;
  c->destAudioFileName_ = destAudioFileName_;
  return c;
}
