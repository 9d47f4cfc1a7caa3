// The AIFF/AIFC header reader of the older file format over a file of the
// bytes: FORM, COMM, MARK, INST and SSND.
#include "audiofile/XAudioFileAIFFHeader.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzAiffHeader(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::string path = brevFuzzWriteFile("header.aiff", data, size);
  Ref<CfURL> url = CfURL::fromFilePath(path);
  Ref<XFile> file = makeRef<XFile>(url.get(), 1);
  if (!file->isFileOpen()) return 0;
  Ref<XAudioFileAIFFHeader> header = makeRef<XAudioFileAIFFHeader>(file);
  if (header->loadHeader() == 0) {
    for (int32_t id = 0; id < 4; ++id) (void)header->markerByID(id);
    if (Ref<XAudioFilePrms> prms = header->audioFilePrms()) (void)prms->description();
  }
  // Every chunk by ID through the file's own walk.
  for (uint32_t id : {0x434F4D4Du, 0x4D41524Bu, 0x494E5354u, 0x53534E44u, 0x4150504Cu}) {
    uint32_t chunkSize = 0;
    uint64_t at = 0;
    (void)file->getChunkInfo(id, &chunkSize, &at);
  }
  file->close();
  return 0;
}
