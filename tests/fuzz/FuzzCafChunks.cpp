// The CAF metadata decoders ('mark', 'strg', 'regn', 'inst', 'info'), each
// given the whole input as its payload; what they read is written back.
#include <vector>

#include "audiofile/XAudioFileInfoChunks.h"
#include "audiofile/XCAFMetadataChunks.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzCafChunks(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::vector<uint8_t> payload(data, data + size);
  (void)XCAFMetadataChunks::readInstChunk(payload);
  const auto markers = XCAFMetadataChunks::parseMarkChunk(payload);
  (void)XCAFMetadataChunks::markChunk(markers);
  const auto regions = XCAFMetadataChunks::parseRegnChunk(payload);
  (void)XCAFMetadataChunks::regnChunk(regions);
  const auto strings = XCAFMetadataChunks::parseStrgChunk(payload);
  (void)XCAFMetadataChunks::strgChunk(strings);
  Ref<CfDictionary> info = XAudioFileInfoChunks::parseCAFInfo(payload);
  if (info) (void)XAudioFileInfoChunks::cafInfo(info.get());
  return 0;
}
