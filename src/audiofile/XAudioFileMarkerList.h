#pragma once
// The entries of the audio-file service's generic marker and region lists
// ('mkls', 'rgls') as the metadata code exchanges them with a container:
// AudioFileMarker and AudioFileRegion records that own their names.

#include <cstdint>
#include <vector>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

inline constexpr uint32_t kAudioFilePropertyMarkerList = 0x6D6B6C73u;  // 'mkls'
inline constexpr uint32_t kAudioFilePropertyRegionList = 0x72676C73u;  // 'rgls'

// Region flags of the audio-file service.
inline constexpr uint32_t kAudioFileRegionFlagLoopEnable = 1;
inline constexpr uint32_t kAudioFileRegionFlagPlayForward = 2;
inline constexpr uint32_t kAudioFileRegionFlagPlayBackward = 4;

// Marker types of the audio-file service used for sustain loops.
inline constexpr uint32_t kAudioFileMarkerTypeSustainLoopStart = 0x736C6267u;  // 'slbg'
inline constexpr uint32_t kAudioFileMarkerTypeSustainLoopEnd = 0x736C656Eu;    // 'slen'

struct XAudioFileMarkerEntry {
  double framePosition = 0;
  Ref<CfString> name;
  int32_t markerID = 0;
  uint32_t type = 0;
  uint16_t channel = 0;
};

struct XAudioFileRegionEntry {
  uint32_t regionID = 0;
  Ref<CfString> name;
  uint32_t flags = 0;
  std::vector<XAudioFileMarkerEntry> markers;
};
