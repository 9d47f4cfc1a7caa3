#pragma once
// The AIFF/AIFC metadata chunks: the instrument chunk ('INST') and the
// marker chunk ('MARK'). Big-endian fields; payloads exclude the chunk
// header. Readers never leave the payload.

#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class XAudioMIDIPrms;

struct XAIFFInstrument {
  uint8_t baseNote = 0;
  uint8_t lowNote = 0;
  uint8_t highNote = 0;
  uint8_t lowVelocity = 0;
  uint8_t highVelocity = 0;
  int16_t gain = 0;
  uint16_t sustainPlayMode = 0;
  uint16_t sustainBeginID = 0;
  uint16_t sustainEndID = 0;
};

struct XAIFFMarker {
  int16_t markerID = 0;
  uint32_t position = 0;
  Ref<CfString> name;
};

class XAIFFMetadataChunks {
public:
  static constexpr uint32_t kInstID = 0x494E5354u;  // 'INST'
  static constexpr uint32_t kMarkID = 0x4D41524Bu;  // 'MARK'
  static constexpr uint32_t kApplID = 0x4150504Cu;  // 'APPL'
  static constexpr size_t kInstSize = 20;
  // Marker IDs are positive signed 16-bit values.
  static constexpr int32_t kMaxMarkerID = 32767;

  // Gain scaled by 32767 (32767 above 1.0); loop type 0 plays forward, 1
  // forward and backward, anything else not at all; loop markers 1 and 2.
  static std::vector<uint8_t> instChunk(const XAudioMIDIPrms& midi, float gain, int32_t loopType);
  static int16_t gainField(float gain) noexcept;
  // Reads at most 20 bytes; fields beyond a shorter payload are 0.
  static XAIFFInstrument readInstChunk(const std::vector<uint8_t>& payload);

  // Names in Mac Roman, at most 255 bytes.
  static std::vector<uint8_t> markChunk(const std::vector<XAIFFMarker>& markers);
  // Records that would run past the payload are not read.
  static std::vector<XAIFFMarker> parseMarkChunk(const std::vector<uint8_t>& payload);
};
