// The RIFF/RF64, AIFF/AIFC and CAF chunk walker over a file of the bytes:
// load, then every listed chunk read whole and in part.
#include <vector>

#include "fuzz/FuzzHarnesses.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzContainerChunks(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::string path = brevFuzzWriteFile("container.bin", data, size);
  ContainerChunks chunks;
  if (chunks.load(path) != 0) return 0;
  (void)chunks.formType();
  (void)chunks.audioDataChunkID();
  // Each chunk by ID and index, as the metadata code asks for them.
  std::vector<uint32_t> seen;
  for (const ContainerChunk& c : chunks.chunks()) {
    bool known = false;
    for (uint32_t id : seen) known = known || id == c.id;
    if (!known) seen.push_back(c.id);
  }
  for (uint32_t id : seen) {
    const uint32_t n = chunks.count(id);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t bytes = 0;
      (void)chunks.info(id, i, &bytes);
      std::vector<uint8_t> payload;
      if (id != chunks.audioDataChunkID()) (void)chunks.read(id, i, &payload);
      (void)chunks.readPrefix(id, i, 16, &payload);
    }
    (void)chunks.find(
        id, [](const std::vector<uint8_t>& p) { return !p.empty() && p[0] == 0; }, 64);
    (void)chunks.isSampleLayoutChunk(id);
  }
  (void)chunks.holdPayloads();
  return 0;
}
