#pragma once
// One piece of one audio file placed on the CD layout's timeline: the file
// range lives in the region's own player (a region player with an
// attack-hold-decay envelope, whose attack is the fade-in, hold the gain and
// decay the fade-out); the region adds where it sits on the layout, the two
// fade modes, a comment and the scratch buffers its mix reads into.
//
// Threads: `read` runs on the thread that renders the layout while it holds
// the layout's lock; everything else on the main thread.

#include <cstdint>
#include <string>

#include "core/XUndoer.h"
#include "platform/corefoundation/CfRef.h"

class CfDictionary;
class CfString;
class CfURL;
class XAudioBufferUser;
class XAudioFile;
class XAudioFileRegionWAHDEnvPlayer;
class XError;

class XAudioCDAudioRegion : public CfObject {
public:
  // Statuses of a block that does not touch the region; the mix ignores them.
  static constexpr OSStatus kBlockBeforeRegion = 1649;
  static constexpr OSStatus kBlockAfterRegion = 1648;
  static constexpr uint32_t kScratchFrames = 8192;
  static constexpr const char kUndoKey[] = "XAudioCDAudioRegion";

  // initByAudioFile:numOfChannels:numOfSendEfx: the region covers the whole file.
  static Ref<XAudioCDAudioRegion> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                  uint32_t numOfSendEfx);
  // initByAudioFile:start:length:numOfChannels:numOfSendEfx:, each clamped to the file.
  static Ref<XAudioCDAudioRegion> initByAudioFile(const Ref<XAudioFile>& file, uint64_t start, uint64_t length,
                                                  uint32_t numOfChannels, uint32_t numOfSendEfx);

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
  uint64_t fadeInLength() const;
  void setFadeInLength(uint64_t length);
  uint64_t fadeOutLength() const;
  void setFadeOutLength(uint64_t length);
  void fadeInCntrlPoint(float* x, float* y) const;
  void setFadeInCntrlPoint(float x, float y);
  void fadeOutCntrlPoint(float* x, float* y) const;
  void setFadeOutCntrlPoint(float x, float y);
  int32_t fadeInCurveType() const;
  void setFadeInCurveType(int32_t type);
  int32_t fadeOutCurveType() const;
  void setFadeOutCurveType(int32_t type);

  // The first layout frame after the region.
  uint64_t endFrameValue() const { return offset_ + length(); }
  // The file's frame count: the largest possible end.
  uint64_t maxRegionEndValue() const;
  uint64_t uniqueID() const;
  Ref<CfURL> fileURL() const;
  double sampleRate() const;

  // Clears the processing history of the player and its chain.
  void reset();
  // Mixes the region's part of the block of `numOfFramesIn` frames that
  // starts at layout frame `position` into the buffers (adding when
  // `accumulate`); statuses as above.
  OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool sync);

  // The region's undo entries under kUndoKey (the player's own inside).
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  // A region an undo brings back: its file reopened through the factory
  // (nil: straight from disk); null without a usable entry.
  static Ref<XAudioCDAudioRegion> initWithUndoState(const CfDictionary& state, CfObject* audioFileFactory);

  // Leaves the buses and the time poller; send before dropping the region.
  void dispose();

  // Use initByAudioFile; a region without a player answers neutral values.
  XAudioCDAudioRegion() = default;

protected:
  ~XAudioCDAudioRegion() override;

private:
  Ref<XAudioFileRegionWAHDEnvPlayer> player_;
  Ref<XAudioBufferUser> scratch_;
  int32_t fadeInMode_ = 1;
  int32_t fadeOutMode_ = 1;
  uint64_t offset_ = 0;
  std::string comment_;
};
