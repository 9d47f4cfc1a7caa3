#pragma once
// Serves one CD track of the disc data file (headerless 16-bit stereo at
// 44100 Hz, 4 bytes a frame) to the disc recording service: the track's
// pause as pregap blocks, then its audio as data blocks, read from one
// contiguous range through one cursor. The service asks whole blocks of 588
// frames, so the range is cut at block boundaries: it starts at the block
// holding the pause's first frame, the pregap ends at the block holding the
// track's first frame, and it ends at the block where the next track's range
// starts; the last track's end is rounded up to a whole block of silence.
// Consecutive tracks so tile the file, no frame lost or read twice.

#include <atomic>
#include <cstdint>
#include <string>

#include "cd/layout/XAudioCDTrack.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/discrecording/DRTrack.h"

class XAudioCDBurnerTrackProducer : public DRTrackProducer {
public:
  static constexpr uint32_t kFramesPerBlock = 588;

  // init:audioCDTrack:length: with the track's own length in frames.
  XAudioCDBurnerTrackProducer(const CfURL* url, XAudioCDTrack* audioCDTrack, uint64_t length);

  uint32_t numChannels() const noexcept { return numChannels_; }
  uint32_t sampleFreq() const noexcept { return sampleFreq_; }
  uint32_t sampleBits() const noexcept { return sampleBits_; }
  uint32_t sampleBytes() const noexcept { return sampleBytes_; }
  Ref<CfURL> url() const;
  Ref<XAudioCDTrack> audioCDTrack() const;
  uint64_t length() const noexcept { return length_; }
  uint64_t cursor() const noexcept { return cursor_; }
  bool isOpen() const noexcept { return fd_ >= 0; }

  // The last track's range ends at the block after its last frame, padded
  // with silence.
  void setPadsLastBlock(bool v) noexcept { padsLastBlock_ = v; }
  bool padsLastBlock() const noexcept { return padsLastBlock_; }

  uint64_t framesToBytes(uint64_t frames) const noexcept { return frames * sampleBytes_ * numChannels_; }
  static DRMSF byteSizeToDRMSF(uint64_t bytes) { return DRMSF::msfWithFrames(uint32_t(bytes) / kDRAudioBlockSize); }
  // The range in bytes: [rangeStart, dataEnd); the pregap is
  // [rangeStart, preGapEnd).
  uint64_t rangeStart() const noexcept { return rangeStartBlock_ * kDRAudioBlockSize; }
  uint64_t preGapEnd() const noexcept { return preGapEndBlock_ * kDRAudioBlockSize; }
  uint64_t dataEnd() const noexcept;
  DRMSF lengthDRMSF() const noexcept;
  DRMSF preGapDRMSF() const noexcept;

  bool prepareTrack(DRTrack* track, DRBurn* burn, const DRMediaInfo* mediaInfo) override;
  uint32_t producePreGapForTrack(DRTrack* track, char* buffer, uint32_t length, uint64_t address, uint32_t blockSize,
                                 uint32_t* ioFlags) override;
  uint32_t produceDataForTrack(DRTrack* track, char* buffer, uint32_t length, uint64_t address, uint32_t blockSize,
                               uint32_t* ioFlags) override;
  bool verifyPreGapForTrack(DRTrack* track, const char* buffer, uint32_t length, uint64_t address, uint32_t blockSize,
                            uint32_t* ioFlags) override;
  bool verifyDataForTrack(DRTrack* track, const char* buffer, uint32_t length, uint64_t address, uint32_t blockSize,
                          uint32_t* ioFlags) override;
  void cleanupTrackAfterBurn(DRTrack* track) override;

protected:
  ~XAudioCDBurnerTrackProducer() override;

private:
  // The bytes of the range at `offset`: from the file up to the true end of
  // the audio, silence after it. False when the file answers short.
  bool readRange(uint64_t offset, char* out, uint64_t n) const;
  uint32_t produce(const char* where, char* buffer, uint32_t length);
  bool verify(uint64_t offset, const char* buffer, uint32_t length) const;

  const uint32_t numChannels_ = 2, sampleFreq_ = 44100, sampleBits_ = 16, sampleBytes_ = 2;
  Ref<CfURL> url_;
  Ref<XAudioCDTrack> audioCDTrack_;
  uint64_t length_;
  uint64_t start_, pause_;
  uint64_t rangeStartBlock_, preGapEndBlock_;
  bool padsLastBlock_ = false;
  int fd_ = -1;
  uint64_t cursor_ = 0;
};
