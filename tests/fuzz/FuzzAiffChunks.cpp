// The AIFF/AIFC metadata decoders ('MARK', 'INST'), each given the whole
// input as its payload; what they read is written back.
#include <vector>

#include "audiofile/XAIFFMetadataChunks.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzAiffChunks(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::vector<uint8_t> payload(data, data + size);
  const std::vector<XAIFFMarker> markers = XAIFFMetadataChunks::parseMarkChunk(payload);
  (void)XAIFFMetadataChunks::markChunk(markers);
  (void)XAIFFMetadataChunks::readInstChunk(payload);
  return 0;
}
