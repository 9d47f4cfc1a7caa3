// A headerless (raw) file as the import reads it. The first four bytes give
// the record the user would choose: channels, bit depth (or float), byte
// order, 8-bit coding and a sample offset; the rest is the file.
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzHeaderlessFile(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  SystemLogCapture quiet;
  static const int32_t kBits[] = {8, 16, 24, 32, 32, 12, 0, 64};
  const uint32_t channels = data[0] % 4u;  // 0 and 3 are refused
  const int32_t bits = kBits[data[1] % 8u];
  const bool floats = (data[1] & 8u) != 0;
  const int32_t byteOrder = (data[2] & 1u) ? 1 : 2;
  const int32_t coding = int32_t((data[2] >> 1) % 5u);
  const uint64_t sampleOffset = data[3];
  const std::string path = brevFuzzWriteFile("headerless.raw", data + 4, size - 4);
  Ref<CfURL> url = CfURL::fromFilePath(path);
  auto prms = makeRef<XAudioFilePrms>(channels, bits, 8000.0f, kXBinaryPhysicalFileType, byteOrder, floats, nullptr);
  prms->setEightBitsCoding(coding);
  prms->setSampleOffset(sampleOffset);
  Ref<XBinaryPhysicalFile> file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
  if (!file) return 0;
  (void)file->numOfFramesOnFile();
  (void)brevFuzzReadFrames(*file, 1u << 20);
  file->setSourceFileMarker(3, 2);
  file->dispose();
  return 0;
}
