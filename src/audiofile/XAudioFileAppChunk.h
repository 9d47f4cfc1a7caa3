#pragma once
// The payload of the system's application chunk: a keyed archive of one root
// dictionary, framed per container ('APPL' and 'BReV' chunks begin with the
// signature 'BReV', the CAF 'umid' chunk with a 16-byte tag). Decoding takes
// only the archive's own classes and plain collections, within limits.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/KeyedUnarchiver.h"

class XAudioFileAppChunk {
public:
  static constexpr uint32_t kSignature = 0x42526556u;        // 'BReV'
  static constexpr uint32_t kLegacySignature = 0x56654E2Bu;  // 'VeN+'
  static constexpr uint32_t kAIFFChunkID = 0x4150504Cu;      // 'APPL'
  static constexpr uint32_t kWAVEChunkID = kSignature;       // 'BReV'
  static constexpr uint32_t kCAFChunkID = 0x756D6964u;       // 'umid'
  static constexpr std::array<uint8_t, 16> kCAFTag = {0xfd, 0x64, 0xdf, 0xfa, 0x41, 0xaa, 0x4b, 0xe5,
                                                      0xbf, 0x0a, 0x68, 0x0b, 0x75, 0xf6, 0x92, 0xe3};
  static constexpr const char kRootKey[] = "XExtAFPhysicalFile";
  static constexpr const char kTestKey[] = "Test";
  static constexpr const char kRegionsKey[] = "regionsList";
  static constexpr const char kMarkersKey[] = "markersList";
  static constexpr const char kCDTextKey[] = "audioCDTextRecord";

  // Bounds of what an application chunk may hold.
  static KeyedUnarchiver::Limits decodingLimits();

  // The archive of the root; empty when it cannot be archived.
  static std::vector<uint8_t> archive(const CfDictionary* root);
  // The root dictionary of an archive; nil for anything else (a damaged
  // archive, a class outside the chunk's own, a root that is no dictionary).
  static Ref<CfDictionary> unarchive(const uint8_t* bytes, size_t length);

  // Chunk data for the signature-framed chunks and for CAF.
  static std::vector<uint8_t> frameWithSignature(const std::vector<uint8_t>& archive);
  static std::vector<uint8_t> frameWithCAFTag(const std::vector<uint8_t>& archive);
  // Whether chunk data is framed as ours.
  static bool hasSignature(const std::vector<uint8_t>& payload);
  static bool hasCAFTag(const std::vector<uint8_t>& payload);
  // The root inside our framing; nil when the framing is not ours or the
  // archive does not decode.
  static Ref<CfDictionary> rootOfSignedChunk(const std::vector<uint8_t>& payload);
  static Ref<CfDictionary> rootOfCAFChunk(const std::vector<uint8_t>& payload);
};
