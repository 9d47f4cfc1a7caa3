// A whole-file open through the physical file, as opening a document does:
// the container is opened, its metadata (chunks, application chunk, tags)
// loaded, every frame read, and the file closed.
#include <algorithm>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace {

// The type by the container's magic, so that mutated files keep theirs.
const char* nameFor(const uint8_t* data, size_t size) {
  if (size >= 4 && (std::equal(data, data + 4, "RIFF") || std::equal(data, data + 4, "RF64"))) return "open.wav";
  if (size >= 4 && std::equal(data, data + 4, "FORM")) return "open.aiff";
  if (size >= 4 && std::equal(data, data + 4, "caff")) return "open.caf";
  return "open.snd";
}

}  // namespace

int brevFuzzPhysicalFile(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::string path = brevFuzzWriteFile(nameFor(data, size), data, size);
  Ref<CfURL> url = CfURL::fromFilePath(path);
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url.get(), 1);
  if (!file) return 0;
  if (Ref<CfArray> markers = file->genericMarkersList()) (void)markers->description();
  if (Ref<CfArray> regions = file->audioFileRegionsList()) (void)regions->description();
  if (Ref<XAudioCDTextRecord> cd = file->audioCDTextRecord()) (void)cd->description();
  (void)file->loadBREVv4AppSpecificChunk();
  (void)brevFuzzReadFrames(*file, 1u << 20);
  file->dispose();
  return 0;
}
