#pragma once
// Process-wide values that belong to classes of later subsystems (the sound
// sources' peak hold, the batch processor's destination defaults, the MP3
// encoder's parameters, the DDP image-name seed). They live here so that the
// settings manager can forward to them and the owning classes can answer from
// the same storage without a second copy.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class XForwardedSettings {
public:
  // Level meters hold their peak value (sound-source base).
  static bool keepValueOnPeak() noexcept { return keepValueOnPeak_.load(std::memory_order_relaxed); }
  static void setKeepValueOnPeak(bool v) noexcept { keepValueOnPeak_.store(v, std::memory_order_relaxed); }

  // Destination files of new batch processors.
  static uint32_t defaultDestAudioFileTypeID() noexcept { return destTypeID_.load(std::memory_order_relaxed); }
  static void setDefaultDestAudioFileTypeID(uint32_t v) noexcept { destTypeID_.store(v, std::memory_order_relaxed); }
  static int64_t defaultDestAudioFileBitDepth() noexcept { return destBitDepth_.load(std::memory_order_relaxed); }
  static void setDefaultDestAudioFileBitDepth(int64_t v) noexcept { destBitDepth_.store(v, std::memory_order_relaxed); }
  static int64_t defaultDestAudioFileSampleRate() noexcept { return destSampleRate_.load(std::memory_order_relaxed); }
  static void setDefaultDestAudioFileSampleRate(int64_t v) noexcept {
    destSampleRate_.store(v, std::memory_order_relaxed);
  }
  static int64_t defaultDestAudioFileSrcQuality() noexcept { return destSrcQuality_.load(std::memory_order_relaxed); }
  static void setDefaultDestAudioFileSrcQuality(int64_t v) noexcept {
    destSrcQuality_.store(v, std::memory_order_relaxed);
  }
  static int64_t defaultDestAudioFileNumOfChannels() noexcept { return destChannels_.load(std::memory_order_relaxed); }
  static void setDefaultDestAudioFileNumOfChannels(int64_t v) noexcept {
    destChannels_.store(v, std::memory_order_relaxed);
  }

  // MP3 encoder parameters.
  static int32_t lameDefaultVBRType() noexcept { return lameVBRType_.load(std::memory_order_relaxed); }
  static void setLameDefaultVBRType(int32_t v) noexcept { lameVBRType_.store(v, std::memory_order_relaxed); }
  static int32_t lameDefaultVBRQuality() noexcept { return lameVBRQuality_.load(std::memory_order_relaxed); }
  static void setLameDefaultVBRQuality(int32_t v) noexcept { lameVBRQuality_.store(v, std::memory_order_relaxed); }
  static int32_t lameDefaultMPEGMode() noexcept { return lameMPEGMode_.load(std::memory_order_relaxed); }
  static void setLameDefaultMPEGMode(int32_t v) noexcept { lameMPEGMode_.store(v, std::memory_order_relaxed); }
  static int32_t lameDefaultBitRate() noexcept { return lameBitRate_.load(std::memory_order_relaxed); }
  static void setLameDefaultBitRate(int32_t v) noexcept { lameBitRate_.store(v, std::memory_order_relaxed); }
  static int32_t lameDefaultEngineQuality() noexcept { return lameEngineQuality_.load(std::memory_order_relaxed); }
  static void setLameDefaultEngineQuality(int32_t v) noexcept {
    lameEngineQuality_.store(v, std::memory_order_relaxed);
  }

  // Name seed of the audio data file of DDP images, "IMAGE" at start.
  static std::string defaultAudioFileNameSeed();
  // Ignores the empty text; otherwise drops a "DAT" extension and turns every
  // '/', ':', '.' and blank into "_". The result is stored only when it holds
  // nothing but ASCII letters, digits, '_' and '-' and the image name (seed
  // and ".DAT") takes at most 17 bytes; else the seed stays and the answer is
  // false.
  static bool setDefaultAudioFileNameSeed(std::string_view name);
  static constexpr size_t kMaxImageFileNameBytes = 17;

  // Back to the built-in values (tests).
  static void resetForTesting();

private:
  static inline std::atomic<bool> keepValueOnPeak_{true};
  static inline std::atomic<uint32_t> destTypeID_{0x41494646u};  // 'AIFF'
  static inline std::atomic<int64_t> destBitDepth_{0};
  static inline std::atomic<int64_t> destSampleRate_{44100};
  static inline std::atomic<int64_t> destSrcQuality_{3};
  static inline std::atomic<int64_t> destChannels_{0};
  static inline std::atomic<int32_t> lameVBRType_{0};
  static inline std::atomic<int32_t> lameVBRQuality_{4};
  static inline std::atomic<int32_t> lameMPEGMode_{4};
  static inline std::atomic<int32_t> lameBitRate_{128};
  static inline std::atomic<int32_t> lameEngineQuality_{2};
};
