#pragma once
// One piece of one audio file placed on the CD layout's timeline: the file
// range lives in the region's own player (a region player with an
// attack-hold-decay envelope, whose attack is the fade-in, hold the gain and
// decay the fade-out); the region adds where it sits on the layout, the two
// fade modes and a comment.
//
// Threads: `read` runs on the thread that renders the layout while it holds
// the layout's lock; everything else on the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/XUndoer.h"
#include "dsp/XAHDEnvController.h"
#include "platform/corefoundation/CfRef.h"

class CfDictionary;
class CfString;
class QMimeData;
class CfURL;
class XAudioFile;
class XAudioFileRegionWAHDEnvPlayer;
class XError;

// The region is the envelope controller of its handles in the waveform pane.
class XAudioCDAudioRegion : public CfObject, public XAHDEnvController {
public:
  // Statuses of a block that does not touch the region; the mix ignores them.
  static constexpr OSStatus kBlockBeforeRegion = 1649;
  static constexpr OSStatus kBlockAfterRegion = 1648;
  // The most frames one read takes.
  static constexpr uint32_t kScratchFrames = 8192;
  // Where a restored or imported region may lie: 24 hours at 192 kHz (about
  // 104 hours at 44.1 kHz, far past the 80 minutes a disc holds).
  static constexpr uint64_t kMaxLayoutFrames = 24ull * 3600 * 192000;
  static constexpr const char kUndoKey[] = "XAudioCDAudioRegion";
  static constexpr const char kRestoreKey[] = "XAudioFileRegionPlayer";
  // The pasteboard's file-URL type, and the writing option of a region
  // without a file (promised).
  static constexpr const char kPasteboardType[] = "text/uri-list";
  static constexpr uint32_t kPasteboardWritingPromised = 512;
  static constexpr uint32_t kPasteboardReadingAsString = 1;

  // initByAudioFile:numOfChannels:numOfSendEfx: the region covers the whole file.
  static Ref<XAudioCDAudioRegion> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                  uint32_t numOfSendEfx);
  // initByAudioFile:start:length:numOfChannels:numOfSendEfx:, each clamped to the file.
  static Ref<XAudioCDAudioRegion> initByAudioFile(const Ref<XAudioFile>& file, uint64_t start, uint64_t length,
                                                  uint32_t numOfChannels, uint32_t numOfSendEfx);

  // copyWithZone: the same file opened again through the factory (nil:
  // straight from disk), the same range, channels and effect slots, and the
  // settings below; a new ID. Null without a player.
  Ref<XAudioCDAudioRegion> copy(CfObject* audioFileFactory) const;
  // Offset, gain, fade lengths, modes, title, comment, curve types and
  // control points; not the file, range, envelope span, chain or ID.
  void copySettingsTo(XAudioCDAudioRegion* other) const;

  Ref<XAudioFileRegionWAHDEnvPlayer> audioCDRegionPlayer() const;

  int32_t fadeInMode() const noexcept { return fadeInMode_; }
  void setFadeInMode(int32_t m) noexcept { fadeInMode_ = m; }
  int32_t fadeOutMode() const noexcept { return fadeOutMode_; }
  void setFadeOutMode(int32_t m) noexcept { fadeOutMode_ = m; }
  // "MAN" 0, "AUTO" 1, "-" otherwise.
  static const char* fadeModeText(int32_t mode);
  uint64_t offset() const noexcept { return offset_; }
  void setOffset(uint64_t o) noexcept { offset_ = o; }
  const std::string& comment() const noexcept { return comment_; }
  void setComment(std::string c) { comment_ = std::move(c); }

  // Forwarded to the player (frames in the file).
  uint64_t start() const;
  void setStart(uint64_t start);
  uint64_t length() const;
  void setLength(uint64_t length);
  uint64_t end() const;
  void setEnd(uint64_t end);
  void setStart(uint64_t start, uint64_t length);
  // "-" without a player.
  std::string title() const;
  void setTitle(const std::string& title);
  float gain() const;
  void setGain(float gain);
  uint64_t fadeInLength() const override;
  void setFadeInLength(uint64_t length) override;
  uint64_t fadeOutLength() const override;
  void setFadeOutLength(uint64_t length) override;
  void fadeInCntrlPoint(float* x, float* y) const override;
  void setFadeInCntrlPoint(float x, float y) override;
  void fadeOutCntrlPoint(float* x, float* y) const override;
  void setFadeOutCntrlPoint(float x, float y) override;
  int32_t fadeInCurveType() const override;
  void setFadeInCurveType(int32_t type) override;
  int32_t fadeOutCurveType() const override;
  void setFadeOutCurveType(int32_t type) override;
  // The rest of the envelope, forwarded to the player; neutral without one.
  Ref<XAHDEnvelope> ahdEnvelope() const override;
  uint64_t envStart() const override;
  void setEnvStart(uint64_t frame) override;
  uint64_t envLength() const override;
  void setEnvLength(uint64_t length) override;
  float envGain() const override { return gain(); }
  void setEnvGain(float g) override { setGain(g); }
  float envAttackStartGain() const override;
  void setEnvAttackStartGain(float gain) override;
  float envDecayEndGain() const override;
  void setEnvDecayEndGain(float gain) override;

  // The first layout frame after the region.
  uint64_t endFrameValue() const { return offset_ + length(); }
  // The file's frame count: the largest possible end.
  uint64_t maxRegionEndValue() const;
  uint64_t uniqueID() const;
  Ref<CfURL> fileURL() const;
  double sampleRate() const;

  // Clears the processing history of the player and its chain.
  void reset();
  // The read-ahead, work and envelope buffers of the player and its file
  // exist only while the region plays or renders: made here (main or worker
  // thread, before the audio thread reads the region) and dropped again by
  // releaseReadStorage. A region reads silence on the audio thread without
  // them; a synchronous read makes them.
  void prepareToRead();
  void releaseReadStorage();
  // Mixes the region's part of the block of `numOfFramesIn` frames that
  // starts at layout frame `position` into the buffers (adding when
  // `accumulate`); statuses as above.
  OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool sync);

  // The region's undo entries under kUndoKey (the player's own inside).
  // The same placement through the player's real-time fill at an output
  // rate (which plays from the player's own position while it plays):
  // frames before the region are left untouched; skip + the frames filled,
  // 0 for a block that misses the region and on failure.
  uint32_t fillAudioBuffers(uint64_t position, float* const* buffers, uint32_t numOfChannels, uint32_t numOfFrames,
                            float outSampleRate, bool accumulate);

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  // A region an undo brings back: its file reopened through the factory
  // (nil: straight from disk); null without a usable entry.
  static Ref<XAudioCDAudioRegion> initWithUndoState(const CfDictionary& state, CfObject* audioFileFactory);

  // The project's entry under kRestoreKey (the player's own inside); the
  // file is not part of it. A restore refuses an entry without an offset or
  // one that would put the region's end past 2^63 - 1 ('iErr').
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error);
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error);

  // On the pasteboard a region is its file's URL.
  std::vector<std::string> writableTypesForPasteboard() const;
  // The URL text for kPasteboardType; empty otherwise or without a file.
  std::string pasteboardPropertyListForType(std::string_view type) const;
  uint32_t writingOptionsForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard();
  static uint32_t readingOptionsForType(std::string_view type);
  // A region over the whole file the URL text names, 2 channels and the
  // application's effect slots; null when it cannot be opened.
  static Ref<XAudioCDAudioRegion> initWithPasteboardPropertyList(std::string_view propertyList, std::string_view type,
                                                                 CfObject* audioFileFactory);
  // The pasteboard form as mime data, and back (the first URL).
  void writeToMimeData(QMimeData& data) const;
  static Ref<XAudioCDAudioRegion> initWithMimeData(const QMimeData& data, CfObject* audioFileFactory);

  // Leaves the buses and the time poller; send before dropping the region.
  void dispose();

  // Use initByAudioFile; a region without a player answers neutral values.
  XAudioCDAudioRegion() = default;

protected:
  ~XAudioCDAudioRegion() override;

private:
  struct StoredFields;
  static StoredFields readFields(const CfDictionary& dict);
  void applyFields(const StoredFields& fields);
  void writeFields(CfDictionary& dict) const;

  Ref<XAudioFileRegionWAHDEnvPlayer> player_;
  // The channel count given at creation: reads ask for no more.
  uint32_t numOfChannels_ = 0;
  int32_t fadeInMode_ = 1;
  int32_t fadeOutMode_ = 1;
  uint64_t offset_ = 0;
  std::string comment_;
};
