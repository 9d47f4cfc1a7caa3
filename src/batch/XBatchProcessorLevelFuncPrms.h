/*
 * Holds the settings of the batch steps that change level, channels, fades, dither, clicks and
 * plug-ins, and applies them to the row's open working file. A step that has values also writes
 * them to a slot dictionary and reads them back, which is how presets carry them. A run first
 * gives the steps their sample rate, then calls process() on the same objects for row after row,
 * possibly from several worker threads at once. State that belongs to one file therefore has no
 * place in the fields here; the plug-in chain is the exception that forces a run onto one thread.
 */
#pragma once
// The parameters of the level, channel, fade, dither, declick and plug-in
// functions of the batch chain.

#include <cstdint>

#include "batch/XBatchProcessorFuncPrms.h"

// Declared without its definition to keep this header light; code that calls into the chain
// includes effects/XAudioSendsManager.h itself, as the preview does.
class XAudioSendsManager;

// Being inline, each name is one array with one address in the whole program.
inline constexpr const char kXBatchProcessorFadeInOutPrmsChanged[] = "kXBatchProcessorFadeInOutPrmsChanged";
inline constexpr const char kXBatchProcessorNormalizeToPrmsChanged[] = "kXBatchProcessorNormalizeToPrmsChanged";
inline constexpr const char kXBatchProcessorApplyDitherPrmsChanged[] = "kXBatchProcessorApplyDitherPrmsChanged";

// 1, "Remove DC": no fields.
class XBatchProcessorDCRemovalFuncPrms : public XBatchProcessorFuncPrms {
public:
  explicit XBatchProcessorDCRemovalFuncPrms(XBatchProcessor* b);
  // The outcome a run gets for a step decides the row: failure with an error of code 0 passes on
  // to the next slot, any other code abandons the row, and failure with no error abandons it
  // without an alert.
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
};

// 7, "Swap Channels": no fields.
class XBatchProcessorSwapChannelsFuncPrms : public XBatchProcessorFuncPrms {
public:
  explicit XBatchProcessorSwapChannelsFuncPrms(XBatchProcessor* b);
  // The working file has 2 channels even for a mono source, since renderItem converts it first;
  // the destination's channel count applies only at export.
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
};

// 14, "Declick/Repair": no fields.
class XBatchProcessorDeclickerFuncPrms : public XBatchProcessorFuncPrms {
public:
  explicit XBatchProcessorDeclickerFuncPrms(XBatchProcessor* b);
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
};

// 4, "Plug-ins": an insert chain of 2 channels and 8 slots, owned; the batch
// processor is its undo client and gives it its rate.
class XBatchProcessorPluginsFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr uint32_t kNumOfChannels = 2;
  static constexpr uint32_t kNumOfSlots = 8;
  explicit XBatchProcessorPluginsFuncPrms(XBatchProcessor* b);
  Ref<XAudioSendsManager> audioSendsManager() const;
  float sampleRate() const override;
  // A run sets the destination rate on every slot that has parameters, switched on or not, before
  // its first row is rendered.
  void setSampleRate(float rate) override;
  bool canRenderOffLine() const override;
  void dispose() override;
  // The chain's own undo-state keys in the slot's dictionary.
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  // The chain keeps one set of processors, so runThreadsFor answers 1 as soon as a switched-on
  // slot is of this class, and rows never meet here within a run.
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

protected:
  ~XBatchProcessorPluginsFuncPrms() override;

private:
  Ref<XAudioSendsManager> audioSendsManager_;
};

// 5, "Fade In/Out"; 11 and 12 use one side. Lengths in ms (0 to 10000),
// curve codes 0 to 2.
class XBatchProcessorFadeInOutFuncPrms : public XBatchProcessorFuncPrms {
public:
  // The values are unsigned, so a range check needs only the upper bound. At 44100 Hz the longest
  // fade spans 441000 frames.
  static constexpr uint64_t kMaxLength = 10000;
  static constexpr uint64_t kMaxCurve = 2;
  explicit XBatchProcessorFadeInOutFuncPrms(XBatchProcessor* b);
  uint64_t fadeInLength() const noexcept { return fadeInLength_; }
  uint64_t fadeOutLength() const noexcept { return fadeOutLength_; }
  uint64_t fadeInCurve() const noexcept { return fadeInCurve_; }
  uint64_t fadeOutCurve() const noexcept { return fadeOutCurve_; }
  void setFadeInLength(uint64_t v);
  void setFadeOutLength(uint64_t v);
  void setFadeInCurve(uint64_t v);
  void setFadeOutCurve(uint64_t v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  // Fade In/Out: both halves, the fade-out on the faded file.
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
  // The two halves are separate so that the one-sided classes below can run just one of them.
  bool processFadeIn(XEditablePhysicalAudioFile* f, Ref<XError>* error);
  bool processFadeOut(XEditablePhysicalAudioFile* f, Ref<XError>* error);

private:
  uint64_t fadeInLength_ = 0, fadeOutLength_ = 0, fadeInCurve_ = 1, fadeOutCurve_ = 1;
};

// Inherits all four values and the dictionary methods; only the choice of half differs.
class XBatchProcessorFadeInFuncPrms : public XBatchProcessorFadeInOutFuncPrms {
public:
  explicit XBatchProcessorFadeInFuncPrms(XBatchProcessor* b);
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override { return processFadeIn(f, error); }
};

class XBatchProcessorFadeOutFuncPrms : public XBatchProcessorFadeInOutFuncPrms {
public:
  explicit XBatchProcessorFadeOutFuncPrms(XBatchProcessor* b);
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override { return processFadeOut(f, error); }
};

// 6, "NormalizeTo": the new peak in dB, -96 to +6.
class XBatchProcessorNormalizeToFuncPrms : public XBatchProcessorFuncPrms {
public:
  // As linear peaks, with 10^(dB/20): -96 dB is about 0.000016, 0 dB is 1.0 and +6 dB is about
  // 1.995, so the top of the range lies above full scale.
  static constexpr float kMinDb = -96.0f, kMaxDb = 6.0f;
  explicit XBatchProcessorNormalizeToFuncPrms(XBatchProcessor* b);
  float normalizeTodBValue() const noexcept { return normalizeTodBValue_; }
  void setNormalizeTodBValue(float v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  float normalizeTodBValue_ = 0.0f;
};

// 8, "Dither": 8, 12 or 16 bits.
class XBatchProcessorDitherFuncPrms : public XBatchProcessorFuncPrms {
public:
  explicit XBatchProcessorDitherFuncPrms(XBatchProcessor* b);
  uint32_t bitDepth() const noexcept { return bitDepth_; }
  void setBitDepth(uint32_t v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  uint32_t bitDepth_ = 0;
};
