#include "export/XEncodedAudioFileWriter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "export/XEncodedAudioStream.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kAAC = uint32_t(FourCharCode("aac "));
constexpr uint32_t kAC3 = uint32_t(FourCharCode("ac-3"));
constexpr uint32_t kIMA4 = uint32_t(FourCharCode("ima4"));

// The module's entry, loaded once and kept: the encoders' code lives in it.
XEncodedAudioStreamFactory encodersEntry() {
  static std::once_flag once;
  static XEncodedAudioStreamFactory entry = nullptr;
  std::call_once(once, [] {
    const std::string path = XEncodedAudioFileWriter::modulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) entry = reinterpret_cast<XEncodedAudioStreamFactory>(dlsym(module, kXEncodedAudioStreamFactory));
    if (!entry) {
      const char* why = dlerror();
      SystemLogf("[XEncodedAudioFileWriter] the encoders' module %s could not be loaded: %s", path.c_str(),
                 why ? why : "no entry point");
    }
  });
  return entry;
}

}  // namespace

bool XEncodedAudioFileWriter::canEncode(uint32_t fileType, uint32_t formatID) {
  if (formatID == kAAC)
    return fileType == uint32_t(FourCharCode("m4af")) || fileType == uint32_t(FourCharCode("m4bf")) ||
           fileType == uint32_t(FourCharCode("mp4f")) || fileType == uint32_t(FourCharCode("adts"));
  if (formatID == kAC3) return fileType == uint32_t(FourCharCode("ac-3"));
  if (formatID == kIMA4) return fileType == uint32_t(FourCharCode("caff"));
  return false;
}

bool XEncodedAudioFileWriter::takesBitRate(uint32_t formatID) { return formatID == kAAC || formatID == kAC3; }

std::string XEncodedAudioFileWriter::modulePath() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = program.parent_path();
    for (const std::filesystem::path& p : {dir / BREV_ENCODERS_MODULE, dir / BREV_ENCODERS_MODULE_INSTALLED_DIR / BREV_ENCODERS_MODULE})
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return BREV_ENCODERS_MODULE_BUILT;
}

XEncodedAudioFileWriter::XEncodedAudioFileWriter(XEncodedAudioStream* stream) : stream_(stream) {}

XEncodedAudioFileWriter::~XEncodedAudioFileWriter() = default;

std::unique_ptr<XEncodedAudioFileWriter> XEncodedAudioFileWriter::create(const std::string& outputPath,
                                                                         uint32_t fileType, uint32_t formatID,
                                                                         uint32_t sampleRate, uint32_t channels,
                                                                         uint32_t bitRate, OSStatus* status) {
  XEncodedAudioStreamFactory make = encodersEntry();
  if (!make) {
    *status = kModuleMissing;
    return {};
  }
  XEncodedAudioStream* stream = make(outputPath.c_str(), fileType, formatID, sampleRate, channels, bitRate, status);
  if (!stream) return {};
  return std::unique_ptr<XEncodedAudioFileWriter>(new XEncodedAudioFileWriter(stream));
}

OSStatus XEncodedAudioFileWriter::write(const float* interleaved, int64_t frames) {
  return stream_->write(interleaved, frames);
}

OSStatus XEncodedAudioFileWriter::finish() { return stream_->finish(); }
