#pragma once
// The parameters of one export: an effect processor to render through
// first (with its tail and fade-out), the mixdown mode and its mono gain,
// the sample-rate conversion quality, whether the system's extended file
// parameters are written, and the base name of the mono files of a split.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioFileExportPrms : public CfObject {
public:
  // Mixdown modes: 0 the source's channels as they are, 1 all channels
  // summed into one (times the mono gain, or 1/n when that gain is not
  // positive), 2 one channel spread to every channel, 3 one mono file per
  // channel, 4 + k channel k alone.
  static constexpr int32_t kMixModeSplitToMonoFiles = 3;

  // `init`: the defaults.
  XAudioFileExportPrms() = default;
  // The scalar fields; the copy has neither processor nor name.
  Ref<XAudioFileExportPrms> copy() const;

  // An XAudioIOProcessor; none by default. The processor and the name are
  // read and written under a lock.
  CfRef ioProcessor() const;
  void setIoProcessor(const CfRef& processor);
  bool processPluginsAddTail() const noexcept { return processPluginsAddTail_; }
  void setProcessPluginsAddTail(bool v) noexcept { processPluginsAddTail_ = v; }
  uint64_t processPluginsTailLength() const noexcept { return processPluginsTailLength_; }
  void setProcessPluginsTailLength(uint64_t frames) noexcept { processPluginsTailLength_ = frames; }
  bool processPluginsFadeOutOnTail() const noexcept { return processPluginsFadeOutOnTail_; }
  void setProcessPluginsFadeOutOnTail(bool v) noexcept { processPluginsFadeOutOnTail_ = v; }
  int32_t monoStereoMixMode() const noexcept { return monoStereoMixMode_; }
  void setMonoStereoMixMode(int32_t mode) noexcept { monoStereoMixMode_ = mode; }
  float monoStereoMixToMonoGain() const noexcept { return monoStereoMixToMonoGain_; }
  void setMonoStereoMixToMonoGain(float gain) noexcept { monoStereoMixToMonoGain_ = gain; }
  int64_t srcQuality() const noexcept { return srcQuality_; }
  void setSrcQuality(int64_t quality) noexcept { srcQuality_ = quality; }
  bool saveExtendedAudioFilePrms() const noexcept { return saveExtendedAudioFilePrms_; }
  void setSaveExtendedAudioFilePrms(bool v) noexcept { saveExtendedAudioFilePrms_ = v; }
  // Empty means none.
  std::string destAudioFileName() const;
  void setDestAudioFileName(std::string name);
  // The file whose tag an MP3 export keeps the pictures of (the file a
  // project's copy was made from); none: the source's own file. Not copied.
  Ref<CfURL> tagSourceURL() const;
  void setTagSourceURL(const Ref<CfURL>& url);

protected:
  ~XAudioFileExportPrms() override = default;

private:
  mutable std::mutex referencesGuard_;
  CfRef ioProcessor_;
  bool processPluginsAddTail_ = false;
  uint64_t processPluginsTailLength_ = 0;
  bool processPluginsFadeOutOnTail_ = true;
  int32_t monoStereoMixMode_ = 0;
  float monoStereoMixToMonoGain_ = 0.5f;
  int64_t srcQuality_ = 3;
  bool saveExtendedAudioFilePrms_ = true;
  std::string destAudioFileName_;
  Ref<CfURL> tagSourceURL_;
};
