#pragma once
// What the accessory view of an export panel lets the user choose: the
// destination file type, its format (channels, sample rate, bit depth) and
// the processing options of the export. The view itself is built by the
// GUI over this object; a value of 0 keeps the source's own. Confirming
// turns the choices into the destination type, its stream description and
// the export parameter record the driver runs.

#include <cstdint>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioFileExportPrms;
class XPhysicalAudioFile;

class XExportAudioFileCustomViewController : public CfObject {
public:
  XExportAudioFileCustomViewController();

  // The type last set on any panel or last confirmed (0 at start); a new
  // panel opens with it.
  static uint32_t defaultAudioFileTypeID() noexcept;
  static void setDefaultAudioFileTypeID(uint32_t type) noexcept;
  // The type a panel opens with for a source of the type: the default one,
  // the source's while there is none; 'AIFF' where that one cannot be
  // written.
  static uint32_t openingAudioFileTypeID(uint32_t sourceType) noexcept;

  uint32_t audioFileTypeID() const noexcept { return audioFileTypeID_; }
  void setAudioFileTypeID(uint32_t type) noexcept { audioFileTypeID_ = type; }
  uint32_t numOfChannels() const noexcept { return numOfChannels_; }
  void setNumOfChannels(uint32_t n) noexcept { numOfChannels_ = n; }
  uint32_t sampleRate() const noexcept { return sampleRate_; }
  void setSampleRate(uint32_t rate) noexcept { sampleRate_ = rate; }
  // Negative for floating point.
  int32_t bitDepth() const noexcept { return bitDepth_; }
  void setBitDepth(int32_t bits) noexcept { bitDepth_ = bits; }

  // The file the panel shows its choices for, while it runs.
  XPhysicalAudioFile* sourceAudioFile() const noexcept { return sourceAudioFile_.get(); }
  void setSourceAudioFile(XPhysicalAudioFile* file);

  // One mono file per channel: one channel, mixdown mode 3.
  bool multiMonoOnly() const noexcept { return multiMonoOnly_; }
  void setMultiMonoOnly(bool on) noexcept { multiMonoOnly_ = on; }

  // Rendering through the source's insert effects, with a tail (in
  // milliseconds) that may fade out.
  bool mustProcessInsertPlugins() const noexcept { return processInsertPlugins_; }
  void setMustProcessInsertPlugins(bool on) noexcept { processInsertPlugins_ = on; }
  bool processPluginsAddTail() const noexcept { return addTail_; }
  void setProcessPluginsAddTail(bool on) noexcept { addTail_ = on; }
  bool processPluginsFadeOutOnTail() const noexcept { return fadeOutOnTail_; }
  void setProcessPluginsFadeOutOnTail(bool on) noexcept { fadeOutOnTail_ = on; }
  uint32_t processPluginsTailTime() const noexcept { return tailTimeMs_; }
  void setProcessPluginsTailTime(uint32_t ms) noexcept { tailTimeMs_ = ms; }

  // The processing options, as the export reads them (a copy).
  Ref<XAudioFileExportPrms> outputPrms() const;
  void setOutputPrms(const Ref<XAudioFileExportPrms>& prms);

  // The type the export writes for a source of the given type.
  uint32_t destAudioFileTypeID(uint32_t sourceType) const noexcept;
  // The description of a destination of that type for a source of that
  // format.
  void fillDestASBD(uint32_t destType, uint32_t sourceChannels, double sourceRate, int32_t sourceBits,
                    AudioStreamBasicDescription* asbd) const;

  // Confirming: the record of an export of the source to the URL (a file,
  // or the folder of a split), through the processor when the insert
  // effects are to be rendered. The type and the description receive the
  // destination's; null after reporting -50 without source, type or
  // description.
  Ref<XAudioFileExportPrms> destAudioFileExportPrms(const XPhysicalAudioFile* source, const CfURL* destURL,
                                                    const CfRef& audioIOProcessor, uint32_t* destAudioFileTypeID,
                                                    AudioStreamBasicDescription* asbd) const;

  // The description of a destination of the type with the computed
  // channels, rate and bits (negative: float). `asbd` comes in as the
  // source's; the linear PCM types get every field, the encoded ones only
  // their format ID. AIFF with float samples changes the type to AIFC.
  static void describeDestination(uint32_t channels, uint32_t rate, int32_t bits, uint32_t* destAudioFileTypeID,
                                  AudioStreamBasicDescription* asbd);

protected:
  ~XExportAudioFileCustomViewController() override;

private:
  uint32_t audioFileTypeID_ = 0;
  uint32_t numOfChannels_ = 0;
  uint32_t sampleRate_ = 0;
  int32_t bitDepth_ = 0;
  Ref<XPhysicalAudioFile> sourceAudioFile_;
  bool multiMonoOnly_ = false;
  bool processInsertPlugins_ = false;
  bool addTail_ = false;
  bool fadeOutOnTail_ = false;
  uint32_t tailTimeMs_ = 0;
  Ref<XAudioFileExportPrms> outputPrms_;
};
