// The information readers: the WAVE "INFO" list and the AIFF text chunks;
// what they read is written back.
#include <vector>

#include "audiofile/XAudioFileInfoChunks.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzInfoChunks(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::vector<uint8_t> payload(data, data + size);
  if (XAudioFileInfoChunks::isInfoList(payload)) {
    Ref<CfDictionary> info = XAudioFileInfoChunks::parseInfoList(payload);
    if (info) {
      (void)info->description();
      (void)XAudioFileInfoChunks::infoList(info.get());
    }
  }
  Ref<CfString> text = XAudioFileInfoChunks::parseAIFFText(payload);
  if (text) (void)XAudioFileInfoChunks::aiffText(text.get());
  return 0;
}
