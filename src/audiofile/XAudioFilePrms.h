#pragma once
// The parameter record of one audio file: sample format, length, header
// offset, container type, gain, tempo and fine tune, the coding of 8-bit data
// and the metadata travelling with the file (generic markers, regions, loop,
// CD-Text record, MIDI parameters). Changed on the main thread; the sample
// paths on other threads only read it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "core/XError.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class XAudioCDTextRecord;
class XAudioLoop;
class XAudioMarker;
class XAudioMIDIPrms;
class XAudioRegion;
class KeyedUnarchiver;

// Byte-order codes of the record: 1 big-endian, 2 little-endian (0: not PCM).
inline constexpr int32_t kXAudioFilePrmsBigEndian = 1;
inline constexpr int32_t kXAudioFilePrmsLittleEndian = 2;

// The raw sample coders count the other way round (1 little-endian, anything
// else big-endian): the record's 1 becomes 2, its 2 becomes 1, any other
// code 0 (which the coders read as big-endian).
constexpr int32_t XAudioFilePrmsByteOrderToCoderByteOrder(int32_t recordByteOrder) noexcept {
  return recordByteOrder == kXAudioFilePrmsBigEndian ? 2 : recordByteOrder == kXAudioFilePrmsLittleEndian ? 1 : 0;
}
constexpr int32_t XAudioFilePrmsByteOrderFromCoderByteOrder(int32_t coderByteOrder) noexcept {
  return coderByteOrder == 1 ? kXAudioFilePrmsLittleEndian : kXAudioFilePrmsBigEndian;
}

inline constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636Du;  // 'lpcm'
inline constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 1u << 5;
inline constexpr uint32_t kXAudioFilePrmsAnyFileType = 0x2A2A2A2Au;  // '****'

class XAudioFilePrms : public CfObject, public ArchiveCoding, public XUndoer {
public:
  static constexpr const char kClassName[] = "XAudioFilePrms";
  // Channel counts above this in an archive or undo state are damaged data.
  static constexpr uint32_t kMaxNumOfChannels = 1024;

  // 44100 Hz, 2 channels, 16-bit big-endian signed packed linear PCM,
  // gain 1, bpm 120, fine tune 1, file type '****', new loop (off), MIDI
  // parameters and CD-Text record, empty lists.
  XAudioFilePrms();
  // Packed linear PCM from the arguments; copies of the three objects (new
  // default ones for those not given); empty lists; 8-bit coding 0.
  XAudioFilePrms(uint32_t numOfChannels, int32_t bitPerSample, uint64_t sampleOffset, float sampleRate,
                 uint32_t fileType, uint64_t numOfSampleFrames, float gain, float fineTune, float bpm,
                 const XAudioLoop* audioLoop, const XAudioMIDIPrms* audioMIDIPrms, int32_t byteOrder,
                 bool wordsAreFloats, const XAudioCDTextRecord* audioCDTextRecord);
  // The whole description when given, else the default one; file type 0.
  XAudioFilePrms(const AudioStreamBasicDescription* asbd, uint64_t sampleOffset, uint64_t numOfSampleFrames, float gain,
                 float fineTune, float bpm, const XAudioLoop* audioLoop, const XAudioMIDIPrms* audioMIDIPrms,
                 const XAudioCDTextRecord* audioCDTextRecord);
  // Packed linear PCM with that file type; new loop and MIDI parameters.
  XAudioFilePrms(uint32_t numOfChannels, int32_t bitPerSample, float sampleRate, uint32_t fileType, int32_t byteOrder,
                 bool wordsAreFloats, const XAudioCDTextRecord* audioCDTextRecord);
  // A copy of `other` (file type 0; markers and regions copied with new IDs).
  explicit XAudioFilePrms(const XAudioFilePrms& other);

  Ref<XAudioFilePrms> copy() const;

  // -50 without a source. Takes over everything but the file type's absence:
  // copies of the loop, MIDI parameters, CD-Text record, markers and regions.
  int32_t assignAudioFilePrms(const XAudioFilePrms* other);
  // -50 without a description; else copies all 40 bytes.
  int32_t assignStreamBasicDescription(const AudioStreamBasicDescription* asbd);
  // The record's own description: writing through it changes the record.
  AudioStreamBasicDescription* audioStreamBasicDescription() noexcept { return &asbd_; }
  const AudioStreamBasicDescription* audioStreamBasicDescription() const noexcept { return &asbd_; }

  float sampleRate() const noexcept { return static_cast<float>(asbd_.mSampleRate); }
  void setSampleRate(float v) noexcept { asbd_.mSampleRate = v; }
  uint32_t numOfChannels() const noexcept { return asbd_.mChannelsPerFrame; }
  // For packed interleaved linear PCM the bytes per frame and per packet
  // follow the channel count.
  void setNumOfChannels(uint32_t v) noexcept;

  bool isPCM() const noexcept { return asbd_.mFormatID == kAudioFormatLinearPCM; }
  bool isNativeEndian() const noexcept { return isPCM() && !(asbd_.mFormatFlags & kAudioFormatFlagIsBigEndian); }
  bool wordsAreFloats() const noexcept { return isPCM() && (asbd_.mFormatFlags & kAudioFormatFlagIsFloat); }
  // 0 not PCM, 1 big-endian, 2 little-endian.
  int32_t byteOrder() const noexcept;
  // Bits per channel, negated for float PCM.
  int32_t bitsPerSample() const noexcept;
  int32_t numOfBytesPerSample() const noexcept;
  uint64_t numOfSamples() const noexcept { return uint64_t(asbd_.mChannelsPerFrame) * numOfSampleFrames(); }
  void setNumOfSamples(uint64_t n) noexcept;

  // Linear PCM only; n < 0 selects float, 0 changes nothing.
  void setBitsPerSample(int32_t n) noexcept;
  // Linear PCM only; 1 or 2, anything else reported with -50.
  void setByteOrder(int32_t order) noexcept;
  void setWordsAreFloats(bool v) noexcept;
  // 0 linear, 1 A-law, 2 mu-law, 3 offset binary; excludes a float format.
  void setEightBitsCoding(int32_t v) noexcept;
  int32_t eightBitsCoding() const noexcept { return eightBitsCoding_; }

  // The file's read-ahead thread reads the length while an undo sets it.
  uint64_t numOfSampleFrames() const noexcept { return numOfSampleFrames_.load(std::memory_order_relaxed); }
  void setNumOfSampleFrames(uint64_t v) noexcept { numOfSampleFrames_.store(v, std::memory_order_relaxed); }
  uint64_t sampleOffset() const noexcept { return sampleOffset_; }
  void setSampleOffset(uint64_t v) noexcept { sampleOffset_ = v; }
  float gain() const noexcept { return gain_; }
  void setGain(float v) noexcept { gain_ = v; }
  float bpm() const noexcept { return bpm_; }
  void setBpm(float v) noexcept { bpm_ = v; }
  float fineTune() const noexcept { return fineTune_; }
  void setFineTune(float v) noexcept { fineTune_ = v; }
  uint32_t fileType() const noexcept { return fileType_; }
  void setFileType(uint32_t v) noexcept { fileType_ = v; }

  // Shared references, safe to read from another thread; setters only store.
  Ref<XAudioCDTextRecord> audioCDTextRecord() const;
  void setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& v);
  Ref<XAudioLoop> loop() const;
  void setLoop(const Ref<XAudioLoop>& v);
  Ref<XAudioMIDIPrms> audioMIDIPrms() const;
  void setAudioMIDIPrms(const Ref<XAudioMIDIPrms>& v);

  // Forwarded to the loop (no-ops without one).
  int32_t loopType() const;
  void setLoopType(int32_t v);
  uint64_t loopStart() const;
  void setLoopStart(uint64_t v);
  uint64_t loopEnd() const;
  void setLoopEnd(uint64_t v);

  // The live lists.
  const Ref<CfArray>& genericMarkersList() const noexcept { return markersList_; }
  const Ref<CfArray>& regionsList() const noexcept { return regionsList_; }
  // Copies of the given markers that keep their IDs; anything else is skipped.
  void setGenericMarkersList(const CfArray* markers);
  // Appends the marker itself; NO without one.
  bool addGenericMarker(const Ref<XAudioMarker>& marker);
  Ref<XAudioMarker> genericMarkerByMarkerID(int64_t markerID) const;
  bool removeGenericMarkerByMarkerID(int64_t markerID);
  // Copies of the given regions (new region IDs).
  void setRegionsList(const CfArray* regions);

  // Undo state: one entry "XAudioFilePrms" with gain, bpm, fine tune, channels,
  // sample rate, frames and the nested MIDI and loop entries.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // A missing entry: code 0 "Invalid Data in [XAudioFilePrms doUndoState]";
  // a damaged value: 'iErr'. Either way nothing changes.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // Keyed coding; the CD-Text record is not archived (none after decoding).
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioFilePrms> initWithCoder(KeyedUnarchiver& coder);
  // Registers this class and the classes it archives; idempotent.
  static void registerArchiveClass();
  // The class names a caller allows when unarchiving a record.
  static const std::set<std::string>& archiveClassNames();

protected:
  ~XAudioFilePrms() override;

private:
  struct RootInit {};
  explicit XAudioFilePrms(RootInit);
  void commonInit();
  void setPackedPCM(uint32_t numOfChannels, int32_t bits, int32_t byteOrder, bool floats);

  AudioStreamBasicDescription asbd_{};
  Ref<CfArray> regionsList_;
  Ref<CfArray> markersList_;
  uint8_t eightBitsCoding_ = 0;
  float gain_ = 0;
  float bpm_ = 0;
  float fineTune_ = 0;
  uint32_t fileType_ = 0;
  std::atomic<uint64_t> numOfSampleFrames_ = 0;
  uint64_t sampleOffset_ = 0;
  mutable std::mutex refs_;
  Ref<XAudioCDTextRecord> audioCDTextRecord_;
  Ref<XAudioLoop> loop_;
  Ref<XAudioMIDIPrms> audioMIDIPrms_;
};
