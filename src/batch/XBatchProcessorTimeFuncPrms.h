#pragma once
// The parameters of the pitch, speed, time, length and loop functions of the
// batch chain.

#include <cstdint>

#include "batch/XBatchProcessorFuncPrms.h"

inline constexpr const char kXBatchProcessorLoopOffsetPrmsChanged[] = "kXBatchProcessorLoopOffsetPrmsChanged";
inline constexpr const char kXBatchProcessorTrimFxPrmsChanged[] = "kXBatchProcessorTrimFxPrmsChanged";
inline constexpr const char kXBatchProcessorPitchChangePrmsChanged[] = "kXBatchProcessorPitchChangePrmsChanged";
inline constexpr const char kXBatchProcessorTimeStretchingPrmsChanged[] = "kXBatchProcessorTimeStretchingPrmsChanged";

// 2, "Change Pitch": a frequency ratio (0.5 to 2) and whether the speed
// changes with it.
class XBatchProcessorChangePitchFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr float kMinRatio = 0.5f, kMaxRatio = 2.0f;
  explicit XBatchProcessorChangePitchFuncPrms(XBatchProcessor* b);
  float pitchChangeRatio() const noexcept { return pitchChangeRatio_; }
  bool pitchChangeAlsoSpeed() const noexcept { return pitchChangeAlsoSpeed_; }
  void setPitchChangeRatio(float v);
  void setPitchChangeAlsoSpeed(bool v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  float pitchChangeRatio_ = 1.0f;
  bool pitchChangeAlsoSpeed_ = false;
};

// 3, "Time Stretching": a ratio, 0.5 to 2.
class XBatchProcessorTimeStretchingFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr float kMinRatio = 0.5f, kMaxRatio = 2.0f;
  explicit XBatchProcessorTimeStretchingFuncPrms(XBatchProcessor* b);
  float timeStretchingRatio() const noexcept { return timeStretchingRatio_; }
  void setTimeStretchingRatio(float v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  float timeStretchingRatio_ = 0.0f;
};

// 13, "Add Silence": the length in ms (0 to 10000) that tail and pre-gap share.
class XBatchProcessorAddSilenceFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr uint64_t kMaxLength = 10000;
  explicit XBatchProcessorAddSilenceFuncPrms(XBatchProcessor* b);
  uint64_t length() const noexcept { return length_; }
  void setLength(uint64_t v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;

protected:
  // Inserts `length` ms of silence at the start (markers moved) or the end.
  bool addSilence(XEditablePhysicalAudioFile* f, bool atStart, const char* failureText, Ref<XError>* error);

private:
  uint64_t length_ = 0;
};

// 9, "Add Tail".
class XBatchProcessorAddTailFuncPrms : public XBatchProcessorAddSilenceFuncPrms {
public:
  explicit XBatchProcessorAddTailFuncPrms(XBatchProcessor* b);
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
};

// 10, "Add PreGap".
class XBatchProcessorAddPreGapFuncPrms : public XBatchProcessorAddSilenceFuncPrms {
public:
  explicit XBatchProcessorAddPreGapFuncPrms(XBatchProcessor* b);
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
};

// 15, "Trim Start/End": ms cut from each end, 0 to 10000.
class XBatchProcessorTrimStartEndFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr uint64_t kMaxLength = 10000;
  explicit XBatchProcessorTrimStartEndFuncPrms(XBatchProcessor* b);
  uint64_t trimStart() const noexcept { return trimStart_; }
  uint64_t trimEnd() const noexcept { return trimEnd_; }
  void setTrimStart(uint64_t v);
  void setTrimEnd(uint64_t v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;
  bool processCutAtStart(XEditablePhysicalAudioFile* f, Ref<XError>* error);
  bool processCutAtEnd(XEditablePhysicalAudioFile* f, Ref<XError>* error);

private:
  uint64_t trimStart_ = 0, trimEnd_ = 0;
};

// 16, "Loop Offset": frames added to the loop's edges, either way.
class XBatchProcessorLoopOffsetFuncPrms : public XBatchProcessorFuncPrms {
public:
  explicit XBatchProcessorLoopOffsetFuncPrms(XBatchProcessor* b);
  int64_t loopStartOffset() const noexcept { return loopStartOffset_; }
  int64_t loopEndOffset() const noexcept { return loopEndOffset_; }
  void setLoopStartOffset(int64_t v);
  void setLoopEndOffset(int64_t v);
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  int64_t loopStartOffset_ = 0, loopEndOffset_ = 0;
};

// 17, "PitchByRPM": turntable speeds, 20 to 180 rpm, and the engine flag;
// a new object starts from the last values set in the process.
class XBatchProcessorPitchAndSpeedByRPMFuncPrms : public XBatchProcessorFuncPrms {
public:
  static constexpr double kMinRPM = 20.0, kMaxRPM = 180.0;
  explicit XBatchProcessorPitchAndSpeedByRPMFuncPrms(XBatchProcessor* b);
  double sourceRPM() const noexcept { return sourceRPM_; }
  double destRPM() const noexcept { return destRPM_; }
  bool useHDEngineToRender() const noexcept { return useHDEngineToRender_; }
  void setSourceRPM(double v);
  void setDestRPM(double v);
  void setUseHDEngineToRender(bool v);
  static double lastSourceRPM();
  static double lastDestRPM();
  static bool lastUseHDEngineToRender();
  // Back to 78, 78 and YES (tests).
  static void resetLastValues();
  bool prepareProjectRestoreSelf(CfDictionary& dict) override;
  bool projectRestoreSelf(const CfDictionary& dict) override;
  bool processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) override;

private:
  double sourceRPM_ = 0, destRPM_ = 0;
  bool useHDEngineToRender_ = false;
};
