/*
 * Casts across to the owner interface at run time; a null object also yields null.
 */
#include "audiofile/XAudioCDTextRecordOwner.h"

#include "audiofile/XAudioCDTextRecord.h"

Ref<XAudioCDTextRecord> XAudioCDTextRecordOwner::recordOf(const CfObject* object) {
  auto* owner = dynamic_cast<const XAudioCDTextRecordOwner*>(object);
  return owner ? owner->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}
