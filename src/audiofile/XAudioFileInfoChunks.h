#pragma once
// The information dictionary of a container (texts under the keys "title",
// "artist", "album", "year", "genre", "comments", "composer", "ISRC" ...)
// and the chunks that hold it: the WAVE 'LIST' of type "INFO", the AIFF text
// chunks 'NAME', 'AUTH', 'ANNO' and '(c) ', and the CAF 'info' chunk.
// Readers never leave their payload.

#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"

class XAudioFileInfoChunks {
public:
  static constexpr uint32_t kListID = 0x4C495354u;       // 'LIST'
  static constexpr uint32_t kInfoType = 0x494E464Fu;     // 'INFO'
  static constexpr uint32_t kCAFInfoID = 0x696E666Fu;    // 'info'
  static constexpr uint32_t kNameID = 0x4E414D45u;       // 'NAME'
  static constexpr uint32_t kAuthID = 0x41555448u;       // 'AUTH'
  static constexpr uint32_t kAnnoID = 0x414E4E4Fu;       // 'ANNO'
  static constexpr uint32_t kCopyrightID = 0x28632920u;  // '(c) '

  static bool isInfoList(const std::vector<uint8_t>& payload);
  // Known sub-chunks under their dictionary keys, others under their four
  // characters (so they are written back unchanged).
  static Ref<CfDictionary> parseInfoList(const std::vector<uint8_t>& payload);
  static std::vector<uint8_t> infoList(const CfDictionary* info);

  static Ref<CfDictionary> parseCAFInfo(const std::vector<uint8_t>& payload);
  static std::vector<uint8_t> cafInfo(const CfDictionary* info);

  // The key of an AIFF text chunk, or null for other IDs.
  static const char* aiffKey(uint32_t chunkID) noexcept;
  static Ref<CfString> parseAIFFText(const std::vector<uint8_t>& payload);
  static std::vector<uint8_t> aiffText(const CfString* text);
};
