#pragma once
// A loop or cycle range with its loop type: 0 forward, 1 alternating,
// 2 backward, 3 off. A file's sampler loop and a logical file's cycle.

#include <cstdint>
#include <mutex>

#include "audiofile/XAudioMarker.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;

inline constexpr int32_t kXAudioLoopTypeForward = 0;
inline constexpr int32_t kXAudioLoopTypeAlternating = 1;
inline constexpr int32_t kXAudioLoopTypeBackward = 2;
inline constexpr int32_t kXAudioLoopTypeOff = 3;

class XAudioLoop : public CfObject, public ArchiveCoding, public XUndoer {
public:
  static constexpr const char kClassName[] = "XAudioLoop";

  // Start 0, length 0, off.
  XAudioLoop() = default;
  XAudioLoop(uint64_t loopStart, uint64_t loopLength, int32_t loopType)
      : loopType_(loopType), loopStart_(loopStart), loopLength_(loopLength) {}
  // Start, length and type; the markers are not copied.
  Ref<XAudioLoop> copy() const { return makeRef<XAudioLoop>(loopStart_, loopLength_, loopType_); }

  int32_t loopType() const noexcept { return loopType_; }
  void setLoopType(int32_t v) noexcept { loopType_ = v; }
  uint64_t loopStart() const noexcept { return loopStart_; }
  void setLoopStart(uint64_t v) noexcept { loopStart_ = v; }
  uint64_t loopLength() const noexcept { return loopLength_; }
  void setLoopLength(uint64_t v) noexcept { loopLength_ = v; }
  uint64_t loopEnd() const noexcept { return loopStart_ + loopLength_; }
  // Length = end - start, 0 when the end lies before the start.
  void setLoopEnd(uint64_t end) noexcept { loopLength_ = end > loopStart_ ? end - loopStart_ : 0; }
  bool isOn() const noexcept { return loopType_ != kXAudioLoopTypeOff; }

  void setLoop(uint64_t loopStart, uint64_t loopLength, int32_t loopType) noexcept {
    setLoopStart(loopStart);
    setLoopLength(loopLength);
    setLoopType(loopType);
  }
  void setLoop(const XAudioLoop& other) noexcept { setLoop(other.loopStart_, other.loopLength_, other.loopType_); }

  // Shown at the edges; neither coded, copied nor part of the undo state.
  Ref<XAudioMarker> loopStartMarker() const;
  void setLoopStartMarker(const Ref<XAudioMarker>& m);
  Ref<XAudioMarker> loopEndMarker() const;
  void setLoopEndMarker(const Ref<XAudioMarker>& m);

  // Entry "XAudioLoop": "loopStart", "loopLength", "loopType".
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // 'iErr' without the entry or with a damaged value (a type outside 0 to
  // 3); nothing changes then. A missing inner key restores 0.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Starts from all zeros: an archive without "loopType" is a forward loop.
  static Ref<XAudioLoop> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  ~XAudioLoop() override;

private:
  int32_t loopType_ = kXAudioLoopTypeOff;
  uint64_t loopStart_ = 0;
  uint64_t loopLength_ = 0;
  mutable std::mutex markers_;
  Ref<XAudioMarker> loopStartMarker_;
  Ref<XAudioMarker> loopEndMarker_;
};
