// An MP3 file decoded into a CAF file by the MP3 import, as a project
// import does; the output is removed again.
#include <filesystem>

#include "core/XError.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "export/XLame_mp3.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzMp3Import(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  brevFuzzUseFrameworkManager();
  const std::string source = brevFuzzWriteFile("in.mp3", data, size);
  const std::string dest = brevFuzzScratchFolder() + "/out.caf";
  Ref<XError> error;
  XLame_mp3::lame_mp3()->importMP3(CfURL::fromFilePath(source).get(), CfURL::fromFilePath(dest).get(),
                                   kXPhysicalAudioFileCAFType, &error);
  std::error_code ec;
  std::filesystem::remove(dest, ec);
  return 0;
}
