#pragma once
// A half-open range of frames [start, start + length) with a channel code
// (-1: all channels), optionally capped by a delegate. No lock: an owner that
// shares one between threads guards it.

#include <cstdint>

#include "core/XAudioProjectClient.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;
class XAudioSelection;

// Implemented by owners (a CfObject) that cap the positions of their selections.
class XAudioSelectionDelegate {
public:
  virtual ~XAudioSelectionDelegate() = default;
  // The largest frame position the selection may reach.
  virtual uint64_t audioSelectionMaxValue(const XAudioSelection& selection) = 0;
};

class XAudioSelection : public CfObject, public ArchiveCoding, public XUndoer, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioSelection";

  // Channel -1, start 0, length 0.
  XAudioSelection() = default;
  // Stored unchanged, not capped.
  XAudioSelection(int32_t channelCode, uint64_t start, uint64_t length)
      : channelCode_(channelCode), start_(start), length_(length) {}
  // Length end - start, 0 when end < start.
  static Ref<XAudioSelection> initStartEnd(int32_t channelCode, uint64_t start, uint64_t end);
  static Ref<XAudioSelection> initBySelection(const XAudioSelection& other);

  // Always a plain XAudioSelection, without delegate.
  virtual Ref<XAudioSelection> copyWithZone() const;
  Ref<XAudioSelection> copy() const { return copyWithZone(); }

  // A CfObject that implements XAudioSelectionDelegate, or null; anything
  // else is treated as none. Caps the range at once.
  void setAudioSelectionDelegate(const CfRef& delegate);
  CfRef audioSelectionDelegate() const { return delegate_.lock(); }
  uint64_t checkAudioSelectionMaxValue(uint64_t value) const;

  int32_t channelCode() const noexcept { return channelCode_; }
  void setChannelCode(int32_t v) noexcept { channelCode_ = v; }
  uint64_t start() const noexcept { return start_; }
  uint64_t length() const noexcept { return length_; }
  uint64_t end() const noexcept { return start_ + length_; }
  // Capped setters.
  virtual void setStart(uint64_t s);
  virtual void setLength(uint64_t l);
  void setEnd(uint64_t e);
  void setStartLength(uint64_t s, uint64_t l) {
    setStart(s);
    setLength(l);
  }
  // Start, length, then the channel code.
  void set(int32_t channelCode, uint64_t start, uint64_t length);
  void resetAudioSelection();
  // Start + delta, 0 when that is not positive.
  void moveByOffset(int64_t delta);

  // Entry "XAudioSelection": "channelCode", "start", "length".
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // 'iErr' without the entry or with a damaged value; nothing changes then.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override {
    return prepareUndoState(dict, error, nullptr);
  }
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override {
    return doUndoState(dict, error, nullptr);
  }

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioSelection> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  ~XAudioSelection() override = default;
  // The selection's part of decoding and undo restore: stores directly.
  void decodeSelectionFields(KeyedUnarchiver& coder);
  struct SelectionValues {
    int32_t channelCode = 0;
    uint64_t start = 0, length = 0;
  };
  // Throws 'iErr' without the entry or on a damaged value.
  static SelectionValues readSelectionState(const CfDictionary& state);
  void storeSelection(const SelectionValues& v) noexcept {
    channelCode_ = v.channelCode;
    start_ = v.start;
    length_ = v.length;
  }
  void storeSelectionRange(uint64_t start, uint64_t length) noexcept {
    start_ = start;
    length_ = length;
  }

private:
  int32_t channelCode_ = -1;
  WeakRef<CfObject> delegate_;
  uint64_t start_ = 0;
  uint64_t length_ = 0;
};
