/*
 * Copies the export settings and guards the processor, file name and tag URL with one mutex, so
 * that they can be exchanged while another thread reads them.
 */
#include "export/XAudioFileExportPrms.h"

// Goes field by field because a mutex cannot be copied. It takes no lock, as it touches none of
// the guarded members. A new scalar setting must be added here or copies silently get its default.
Ref<XAudioFileExportPrms> XAudioFileExportPrms::copy() const {
  Ref<XAudioFileExportPrms> c = makeRef<XAudioFileExportPrms>();
  c->processPluginsAddTail_ = processPluginsAddTail_;
  c->processPluginsTailLength_ = processPluginsTailLength_;
  c->processPluginsFadeOutOnTail_ = processPluginsFadeOutOnTail_;
  c->monoStereoMixMode_ = monoStereoMixMode_;
  c->monoStereoMixToMonoGain_ = monoStereoMixToMonoGain_;
  c->srcQuality_ = srcQuality_;
  c->saveExtendedAudioFilePrms_ = saveExtendedAudioFilePrms_;
  return c;
}

CfRef XAudioFileExportPrms::ioProcessor() const {
  std::lock_guard<std::mutex> g(referencesGuard_);
  return ioProcessor_;
}

void XAudioFileExportPrms::setIoProcessor(const CfRef& processor) {
  std::lock_guard<std::mutex> g(referencesGuard_);
  ioProcessor_ = processor;
}

// Returned by value: a reference would be read after the lock is released.
std::string XAudioFileExportPrms::destAudioFileName() const {
  std::lock_guard<std::mutex> g(referencesGuard_);
  return destAudioFileName_;
}

void XAudioFileExportPrms::setDestAudioFileName(std::string name) {
  std::lock_guard<std::mutex> g(referencesGuard_);
  destAudioFileName_ = std::move(name);
}

Ref<CfURL> XAudioFileExportPrms::tagSourceURL() const {
  std::lock_guard<std::mutex> g(referencesGuard_);
  return tagSourceURL_;
}

void XAudioFileExportPrms::setTagSourceURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(referencesGuard_);
  tagSourceURL_ = url;
}
