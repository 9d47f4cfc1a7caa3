#pragma once
// The logical audio file's class-wide settings and their registration into
// the settings manager's table of defaults.

#include <atomic>
#include <cstdint>

class CfDictionary;

inline constexpr const char kXAudioFileEnableSingleChannelCutPasteKey[] = "kXAudioFileEnableSingleChannelCutPasteKey";
inline constexpr const char kXAudioFileTempFileUseSameBitResolutionKey[] = "kXAudioFileTempFileUseSameBitResolutionKey";
inline constexpr const char kXAudioFileTempFileBitResolutionCodeKey[] = "kXAudioFileTempFileBitResolutionCodeKey";
inline constexpr const char kXAudioFileBlendTimeKey[] = "kXAudioFileBlendTimeKey";
inline constexpr const char kXAudioFileUseBlendKey[] = "kXAudioFileUseBlendKey";

struct XAudioFileDefaults {
  static inline std::atomic<bool> enableSingleChannelCutPaste{true};
  static inline std::atomic<bool> tempFileUseSameBitResolution{true};
  static inline std::atomic<int32_t> tempFileBitResolutionCode{5};
  static inline std::atomic<uint32_t> blendTime{15};
  static inline std::atomic<bool> useBlend{true};

  // Adds the five keys with the current class-wide values.
  static void registerDefaultSettings(CfDictionary& defaults);
  static void install();
};
