#pragma once
// The CAF metadata chunks: instrument ('inst'), markers ('mark'), regions
// ('regn') and the string table ('strg') that names markers by ID.
// Big-endian fields; payloads exclude the chunk header. Readers never leave
// the payload; counts larger than the payload holds stop at its end.

#include <cstdint>
#include <utility>
#include <vector>

#include "audiofile/XAudioFileMarkerList.h"

class XAudioMIDIPrms;

struct XCAFInstrument {
  float baseNote = 0;
  uint8_t lowNote = 0;
  uint8_t highNote = 0;
  uint8_t lowVelocity = 0;
  uint8_t highVelocity = 0;
  float gainDB = 0;
  uint32_t startRegionID = 0;
  uint32_t sustainRegionID = 0;
  uint32_t releaseRegionID = 0;
  uint32_t instrumentID = 0;
};

class XCAFMetadataChunks {
public:
  static constexpr uint32_t kInstID = 0x696E7374u;  // 'inst'
  static constexpr uint32_t kMarkID = 0x6D61726Bu;  // 'mark'
  static constexpr uint32_t kRegnID = 0x7265676Eu;  // 'regn'
  static constexpr uint32_t kStrgID = 0x73747267u;  // 'strg'
  static constexpr size_t kInstSize = 28;
  static constexpr size_t kMarkerSize = 28;

  static std::vector<uint8_t> instChunk(const XCAFInstrument& inst);
  // Reads at most 28 bytes; fields beyond a shorter payload are 0.
  static XCAFInstrument readInstChunk(const std::vector<uint8_t>& payload);

  static std::vector<uint8_t> markChunk(const std::vector<XAudioFileMarkerEntry>& markers);
  // Names are not in this chunk (see strgChunk).
  static std::vector<XAudioFileMarkerEntry> parseMarkChunk(const std::vector<uint8_t>& payload);
  static std::vector<uint8_t> regnChunk(const std::vector<XAudioFileRegionEntry>& regions);
  static std::vector<XAudioFileRegionEntry> parseRegnChunk(const std::vector<uint8_t>& payload);

  // String IDs with UTF-8 texts.
  static std::vector<uint8_t> strgChunk(const std::vector<std::pair<uint32_t, Ref<CfString>>>& strings);
  // Entries whose offset lies outside the string data are left out.
  static std::vector<std::pair<uint32_t, Ref<CfString>>> parseStrgChunk(const std::vector<uint8_t>& payload);
};
