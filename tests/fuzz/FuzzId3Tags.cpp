// The tag readers (ID3v2 in AIFF and WAVE, RIFF INFO, plain MP3 tags) over a
// file of the bytes. TagLib picks its reader by the file's extension, so the
// first byte chooses it.
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzId3Tags(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SystemLogCapture quiet;
  static const char* const kNames[] = {"tags.wav", "tags.aiff", "tags.mp3", "tags.aifc"};
  const std::string path = brevFuzzWriteFile(kNames[data[0] % 4u], data + 1, size - 1);
  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  if (XAudioFileID3Tags::read(path, record.get())) (void)record->description();
  return 0;
}
