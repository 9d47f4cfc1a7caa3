#pragma once
// An audio file held in memory: planar channels holding what a file of its
// sample format gives back when read. Integer formats round and clip on the
// way in as the platform file's writer does; floats are kept as written.
// The files share one budget of bytes: none is made past it, so callers
// fall back to a file on disk. The blocks of files that go (two at most)
// are kept for the next files made on the same thread until
// `releaseSpare`, so a chain of steps does not map and fault in fresh
// pages for every step.

#include <cstdint>
#include <memory>

#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XPhysicalAudioFile.h"

class XMemoryPhysicalAudioFile : public XPhysicalAudioFile {
public:
  // The samples of a file: `floats` of them, counted in the budget.
  struct Block {
    std::unique_ptr<float[]> data;
    uint64_t floats = 0;
  };

  // bitDepth 16 or 24 for integers, -32 for floats. None when the expected
  // frames do not fit in what the budget has left.
  static Ref<XMemoryPhysicalAudioFile> make(uint32_t numOfChannels, float sampleRate, int32_t bitDepth,
                                            uint64_t expectedFrames);
  // The bytes all memory files (and the kept blocks) may take together: a
  // quarter of the machine's memory, from 256 MiB to 4 GiB; and what they
  // hold now.
  static int64_t budgetBytes() noexcept;
  static int64_t bytesInUse() noexcept;
  // Frees the blocks this thread keeps for its next files.
  static void releaseSpare() noexcept;

  XMemoryPhysicalAudioFile(uint32_t numOfChannels, float sampleRate, int32_t bitDepth, Block block);

  Ref<XAudioFilePrms> audioFilePrms() const override { return prms_; }
  uint32_t audioFileType() const override { return kXPhysicalAudioFileCAFType; }

  using XPhysicalAudioFile::readASync;
  using XPhysicalAudioFile::readSync;
  using XPhysicalAudioFile::writeASync;
  using XPhysicalAudioFile::writeSync;
  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus readASync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                     uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus writeSync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                     uint32_t* numOfFramesOut) override;
  OSStatus writeASync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                      uint32_t* numOfFramesOut) override;
  OSStatus startWriting() override;
  OSStatus endWriting(uint64_t numOfFrames) override;

protected:
  ~XMemoryPhysicalAudioFile() override;

private:
  void store(const float* src, float* dst, uint32_t n) const noexcept;
  float* channel(uint32_t c) const noexcept { return block_.data.get() + c * capacity_; }
  // Room for `frames` in every channel, the frames held kept.
  void grow(uint64_t frames);

  Ref<XAudioFilePrms> prms_;
  uint32_t channels_ = 0;
  // Channel c at c * capacity_; left uninitialised past what was written.
  Block block_;
  uint64_t capacity_ = 0;
  // Full scale of the integer format; 0 for floats.
  float scale_ = 0;
  uint64_t position_ = 0;
};
