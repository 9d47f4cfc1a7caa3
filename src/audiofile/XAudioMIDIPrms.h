#pragma once
// The sampler-instrument data of an audio file (original key, key and
// velocity range) and the note-name and note-frequency conversions.

#include <cstdint>
#include <string>

#include "core/XUndoer.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;

class XAudioMIDIPrms : public CfObject, public ArchiveCoding, public XUndoer {
public:
  static constexpr const char kClassName[] = "XAudioMIDIPrms";

  // 60, 0, 127, 0, 127.
  XAudioMIDIPrms() = default;
  explicit XAudioMIDIPrms(const XAudioMIDIPrms& other);
  Ref<XAudioMIDIPrms> copy() const { return makeRef<XAudioMIDIPrms>(*this); }

  uint16_t orgKeyNum() const noexcept { return orgKeyNum_; }
  void setOrgKeyNum(uint16_t v) noexcept { orgKeyNum_ = v; }
  uint16_t lowKey() const noexcept { return lowKey_; }
  void setLowKey(uint16_t v) noexcept { lowKey_ = v; }
  uint16_t highKey() const noexcept { return highKey_; }
  void setHighKey(uint16_t v) noexcept { highKey_ = v; }
  uint16_t lowVel() const noexcept { return lowVel_; }
  void setLowVel(uint16_t v) noexcept { lowVel_ = v; }
  uint16_t highVel() const noexcept { return highVel_; }
  void setHighVel(uint16_t v) noexcept { highVel_ = v; }

  // "C-1" for 0 to "G9" for 127; empty above 127.
  static std::string noteNumToName(uint32_t note);
  static double noteNumToFreq(double note, double a4Freq);
  static double noteNumToFreq(double note) { return noteNumToFreq(note, 440.0); }

  // Entry "XAudioMIDIPrms" with the five values.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // A missing entry: code 0 "Invalid Data in [XAudioMIDIPrms doUndoState]";
  // a value outside 16 bits or of the wrong kind: 'iErr'; nothing changes.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // Each field as a 32-bit integer under its own name; decoding starts from
  // all zeros and refuses values outside 16 bits.
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioMIDIPrms> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  ~XAudioMIDIPrms() override = default;

private:
  uint16_t orgKeyNum_ = 60;
  uint16_t lowKey_ = 0;
  uint16_t highKey_ = 127;
  uint16_t lowVel_ = 0;
  uint16_t highVel_ = 127;
};
