#pragma once
// The audio-file service's generic marker and region lists ('mkls', 'rgls')
// as the metadata code exchanges them with a container: entries owning their
// names, and the property form of the lists (a 32-bit SMPTE time type, a
// 32-bit count, then AudioFileMarker records; each region record followed by
// its own markers) for callers that pass the lists as property bytes.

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

class XAudioFileMarkerList {
public:
  static constexpr size_t kHeaderSize = 8;
  static constexpr size_t kMarkerSize = sizeof(AudioFileMarker);
  static constexpr size_t kRegionSize = sizeof(AudioFileRegion);

  // Property bytes; the names stay borrowed from the entries, which must
  // outlive the bytes.
  static std::vector<uint8_t> markerListProperty(const std::vector<XAudioFileMarkerEntry>& markers);
  static std::vector<uint8_t> regionListProperty(const std::vector<XAudioFileRegionEntry>& regions);
  // Entries from property bytes; a count past the bytes stops at their end.
  static std::vector<XAudioFileMarkerEntry> parseMarkerListProperty(const void* data, size_t size);
  static std::vector<XAudioFileRegionEntry> parseRegionListProperty(const void* data, size_t size);
};
