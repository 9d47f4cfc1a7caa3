/*
 * Turns a region's frame into a layout frame by adding its offset; unknown IDs give 0.
 */
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"

uint64_t XAudioCDLayout::regionFrameToAudioCDLayoutFrame(uint64_t uniqueID, uint64_t frame) const {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(uniqueID);
  return r ? frame + r->offset() : 0;
}
