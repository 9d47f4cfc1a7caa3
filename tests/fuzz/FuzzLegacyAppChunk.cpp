// The older fixed-layout application chunk ('APPL' / 'VeN+'), given whole
// with its header.
#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XLegacyAppChunk.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

// Parses the bytes into a fresh chunk and ignores the reader's result: the three arrays are
// described even after a refusal, so they have to exist then, while the disc info may be null and
// is tested.
int brevFuzzLegacyAppChunk(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  Ref<XAppSpecificChunk> chunk = makeRef<XAppSpecificChunk>();
  (void)XAudioFileAIFFHeader::readDataChunk(data, size, chunk.get());
  (void)chunk->markersDataArray()->description();
  (void)chunk->regionsDataArray()->description();
  (void)chunk->discImageTrackInfoArray()->description();
  if (chunk->discImageDiscInfo()) (void)chunk->discImageDiscInfo()->description();
  return 0;
}
