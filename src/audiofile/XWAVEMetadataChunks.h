#pragma once
// The WAVE metadata chunks the physical file writes and parses itself:
// instrument ('inst'), sampler ('smpl'), the cue list ('cue ') and the
// associated-data list ('LIST' of type "adtl" with 'labl' and 'ltxt').
// Little-endian fields; payloads exclude the chunk header. Readers are
// bounded by the payload: a field that does not fit is not read, and a
// sub-chunk that claims more than its list holds ends the walk.

#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class XAudioMIDIPrms;

struct XWAVECuePoint {
  uint32_t cueID = 0;
  uint32_t position = 0;
};

struct XWAVELabel {
  uint32_t cueID = 0;
  Ref<CfString> text;
};

struct XWAVELabeledText {
  uint32_t cueID = 0;
  uint32_t sampleLength = 0;
  Ref<CfString> text;
};

struct XWAVESamplerLoop {
  uint32_t type = 0;
  uint32_t start = 0;
  uint32_t end = 0;
};

class XWAVEMetadataChunks {
public:
  static constexpr uint32_t kInstID = 0x696E7374u;    // 'inst'
  static constexpr uint32_t kSmplID = 0x736D706Cu;    // 'smpl'
  static constexpr uint32_t kListID = 0x4C495354u;    // 'LIST'
  static constexpr uint32_t kCueID = 0x63756520u;     // 'cue '
  static constexpr uint32_t kAdtlType = 0x6164746Cu;  // 'adtl'
  static constexpr uint32_t kLablID = 0x6C61626Cu;    // 'labl'
  static constexpr uint32_t kLtxtID = 0x6C747874u;    // 'ltxt'
  static constexpr uint32_t kDataID = 0x64617461u;    // 'data'
  static constexpr size_t kInstSize = 8;
  static constexpr size_t kSmplSize = 60;
  // Longest name a label or labelled text holds, in bytes.
  static constexpr size_t kMaxNameBytes = 255;

  static std::vector<uint8_t> instChunk(const XAudioMIDIPrms& midi);
  // Needs 7 bytes; fine tune and gain are not read.
  static bool readInstChunk(const std::vector<uint8_t>& payload, XAudioMIDIPrms& midi);

  // One loop record; with loopOn false the count is 0 and the record zero.
  static std::vector<uint8_t> smplChunk(float sampleRate, uint16_t orgKeyNum, bool loopOn, int32_t loopType,
                                        uint64_t loopStart, uint64_t loopEnd);
  // True when the chunk has a loop count other than 0 and holds the first record.
  static bool readSmplChunk(const std::vector<uint8_t>& payload, XWAVESamplerLoop& loop);

  static std::vector<uint8_t> cueChunk(const std::vector<XWAVECuePoint>& points);
  // The points the chunk holds; a count past the payload stops at its end.
  static std::vector<XWAVECuePoint> parseCueChunk(const std::vector<uint8_t>& payload);

  // A name as the bytes a label holds: ISO Latin-1, at most kMaxNameBytes,
  // characters outside Latin-1 as '?'.
  static std::string latin1Name(const CfString* name);
  // Append one sub-chunk (size field = bytes written, pad byte when odd).
  static void storeMarkerLabel(std::vector<uint8_t>& list, uint32_t cueID, const CfString* name);
  static void storeLabeledText(std::vector<uint8_t>& list, uint32_t cueID, uint32_t sampleLength, const CfString* name);

  static bool isAssociatedDataList(const std::vector<uint8_t>& payload);
  // The labels and labelled texts of an "adtl" list in file order; nothing
  // for a list of another type. Sub-chunks too short for their fixed fields
  // are skipped.
  static void parseAssociatedDataList(const std::vector<uint8_t>& payload, std::vector<XWAVELabel>* labels,
                                      std::vector<XWAVELabeledText>* texts);
};
