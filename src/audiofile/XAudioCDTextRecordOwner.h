#pragma once
// What a sound source with its own CD-Text record answers (the file player,
// the CD layout): the record its text editors show and change.

#include "platform/corefoundation/CfRef.h"

class XAudioCDTextRecord;

class XAudioCDTextRecordOwner {
public:
  virtual Ref<XAudioCDTextRecord> audioCDTextRecord() const = 0;

  // The object's record when it is an owner, else null.
  static Ref<XAudioCDTextRecord> recordOf(const CfObject* object);

protected:
  ~XAudioCDTextRecordOwner() = default;
};
