#pragma once
// A platform audio track fed by its burn track producer.

#include "cd/ddp/XAudioCDBurnerTrackProducer.h"
#include "platform/discrecording/DRTrack.h"

class XAudioCDBurnerTrack : public DRTrack {
public:
  // initWithProducer: block counts, audio block form, ISRC (a 12-character
  // text only), pre-emphasis, and the copy-free state without copy protection.
  explicit XAudioCDBurnerTrack(XAudioCDBurnerTrackProducer* producer);
};
