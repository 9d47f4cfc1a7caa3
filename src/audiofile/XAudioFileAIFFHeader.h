#pragma once
// Reader of AIFF and AIFC headers: FORM, COMM, MARK, INST and SSND into the
// parameter record. It never writes a header.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "audiofile/XAudioFileBREVHeader.h"

class XAppSpecificChunk;

// Status codes of the reader.
inline constexpr OSStatus kXAIFFErrForm = 11100;  // no FORM, wrong form type or compression
inline constexpr OSStatus kXAIFFErrNoComm = 11101;
inline constexpr OSStatus kXAIFFErrNoSsnd = 11102;
inline constexpr OSStatus kXAIFFErrNoMark = 11103;
inline constexpr OSStatus kXAIFFErrNoInst = 11104;
inline constexpr OSStatus kXAIFFErrSampleSize = 11560;
inline constexpr OSStatus kXAIFFErrChannels = 11561;

class XAudioFileAIFFHeader : public XAudioFileBREVHeader {
public:
  struct FormChunk {
    uint32_t ckID = 0;
    int32_t ckSize = 0;
    uint32_t formType = 0;
  };
  struct CommonChunk {
    uint32_t ckID = 0;
    int32_t ckSize = 0;
    int16_t numChannels = 0;
    uint32_t numSampleFrames = 0;
    int16_t sampleSize = 0;
    std::array<uint8_t, 10> sampleRate{};
    uint32_t compressionType = 0;
  };
  struct Marker {
    int16_t id = 0;
    uint32_t position = 0;
    std::string name;
  };
  struct Loop {
    int16_t playMode = 0;
    int16_t beginLoop = 0;
    int16_t endLoop = 0;
  };
  struct InstrumentChunk {
    uint32_t ckID = 0;
    int32_t ckSize = 0;
    uint8_t baseNote = 0, detune = 0, lowNote = 0, highNote = 0, lowVelocity = 0, highVelocity = 0;
    int16_t gain = 0;
    Loop sustainLoop, releaseLoop;
  };
  struct SoundDataChunk {
    uint32_t ckID = 0;
    int32_t ckSize = 0;
    uint32_t offset = 0;
    uint32_t blockSize = 0;
  };

  explicit XAudioFileAIFFHeader(const Ref<XFile>& file);

  OSStatus loadHeader() override;
  OSStatus saveHeader() override;
  OSStatus saveAppChunk(const CfRef& chunk) override;

  // The older application chunk ('APPL' with 'VeN+'), given whole with its
  // 8-byte header and its length (defined in XAppSpecificChunk.cpp).
  // 0, -50 (another ID or signature, or counts that overrun the chunk: what
  // was read stays in the target) or -108.
  static OSStatus readDataChunk(const uint8_t* chunk, size_t chunkLength, XAppSpecificChunk* legacyChunk);
  // The chunk is never written: 0.
  static OSStatus fillDataChunk(const XAppSpecificChunk* source, void* buffer);

  OSStatus takeFORMChunk();
  OSStatus takeCOMMChunk();
  OSStatus takeMARKChunk();
  OSStatus takeINSTChunk();
  OSStatus takeSSNDChunk();
  // 0 when the file has the chunk (its header position becomes the chunk
  // marker), else -39.
  OSStatus findChunk(uint32_t chunkID);
  // Leaves the chunk marker after the last complete chunk.
  OSStatus goAfterLastChunk();

  const FormChunk& form() const noexcept { return mForm_; }
  const CommonChunk& comm() const noexcept { return mComm_; }
  const InstrumentChunk& inst() const noexcept { return mInst_; }
  const SoundDataChunk& ssnd() const noexcept { return mSsnd_; }
  int32_t numOfMarkerFound() const noexcept { return numOfMarkerFound_; }
  // The marker read with that ID, or null.
  const Marker* markerByID(int32_t markerID) const;

  // The 80-bit extended float of the AIFF sample rate, big-endian.
  static double extendedToDouble(const uint8_t bytes[10]);
  static void doubleToExtended(double value, uint8_t bytes[10]);

protected:
  ~XAudioFileAIFFHeader() override;

private:
  OSStatus takeFORMChunkBody();
  OSStatus takeMARKChunkBody();
  OSStatus takeINSTChunkBody();
  OSStatus takeSSNDChunkBody();
  // Reads exactly n bytes at the current position, or throws `failure`.
  void readExactly(XFile& file, void* buffer, uint64_t n, OSStatus failure);
  // Offset just past the chunk at the chunk marker, cut to the file's end.
  uint64_t chunkEnd(XFile& file, uint32_t chunkSizeWithHeader) const;

  FormChunk mForm_;
  CommonChunk mComm_;
  InstrumentChunk mInst_;
  SoundDataChunk mSsnd_;
  // Markers by ID; only IDs 0 to 65534 are kept.
  std::map<int32_t, Marker> mMarkerVector_;
  int32_t numOfMarkerFound_ = 0;
  uint32_t foundChunkSize_ = 0;
};
