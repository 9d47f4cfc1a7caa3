/*
 * Copies a producer's block counts and its CD track's ISRC and flags into the platform track's
 * properties, all in the constructor.
 */
#include "cd/ddp/XAudioCDBurnerTrack.h"

#include "audiofile/XAudioCDTextRecord.h"

XAudioCDBurnerTrack::XAudioCDBurnerTrack(XAudioCDBurnerTrackProducer* producer)
    : DRTrack(Ref<DRTrackProducer>::retain(producer)) {
  DRTrackProperties p;
  // The length is read once, here, so the producer's setPadsLastBlock has to be called before the
  // track is built.
  p.trackLength = producer->lengthDRMSF();
  p.blockSize = uint16_t(kDRAudioBlockSize);
  p.preGapLength = producer->preGapDRMSF();
  if (Ref<XAudioCDTrack> t = producer->audioCDTrack()) {
    if (const Ref<XAudioCDTextRecord>& r = t->audioCDTextRecord(); r && r->cdTextISRCCode()) {
      std::string ascii;
      if (r->cdTextISRCCode()->length() == 12 && r->cdTextISRCCode()->toBytes(CfStringEncoding::ASCII, ascii) &&
          ascii.size() == 12)
        p.isrc = ascii;
    }
    p.audioPreEmphasis = t->preEmphasis();
    if (!t->copyProtection()) p.serialCopyManagementState = DRSCMSCopyrightFree;
  }
  setProperties(p);
}
