// The encoders' module's decoder (AAC and ALAC in MPEG-4, ADTS AAC, Ogg
// Vorbis and Opus) on its own, then the same bytes opened as a document opens them: the decoded
// copy read to its end and the file's tag loaded.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "audiofile/XExtAFPhysicalFile.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace {

// An ADTS frame header or an ID3v2 tag at the start names the file as a
// stream; anything else as an MPEG-4 file (the tag reader goes by the name).
const char* nameFor(const uint8_t* data, size_t size) {
  const bool adts = size >= 2 && data[0] == 0xFF && (data[1] & 0xF6) == 0xF0;
  const bool id3 = size >= 3 && std::equal(data, data + 3, "ID3");
  return adts || id3 ? "decode.aac" : "decode.m4a";
}

}  // namespace

int brevFuzzDecodedAudioFile(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::string path = brevFuzzWriteFile(nameFor(data, size), data, size);
  int fd = -1;
  DecodedAudioInfo info;
  std::string reason;
  if (DecodedAudioFile::decode(path, &fd, &info, &reason) == 0) ::close(fd);
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  if (!file) return 0;
  (void)brevFuzzReadFrames(*file, 1u << 20);
  file->dispose();
  return 0;
}
