#include "platform/audiotoolbox/DecodedAudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/CodecModule.h"

namespace {

constexpr OSStatus kWriteFailed = FourCharCode("wrt?");

ssize_t readAt(int fd, void* to, size_t n, off_t at) {
  ssize_t got;
  do got = ::pread(fd, to, n, at);
  while (got < 0 && errno == EINTR);
  return got;
}

bool isADTSHeader(const unsigned char* h) { return h[0] == 0xFF && (h[1] & 0xF6) == 0xF0; }

}  // namespace

int DecodedAudioFile::unnamedTemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = dir && *dir ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/brevane-decoded-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

namespace {

// The sink's end: the CAF file the blocks are written into, made at the first one.
struct Writer {
  int fd = -1;
  const DecodedAudioInfo* info = nullptr;
  SNDFILE* file = nullptr;
  bool failed = false;

  bool start() {
    SF_INFO sf{};
    sf.samplerate = int(info->sampleRate);
    sf.channels = int(info->channels);
    const int subtype = info->bitsPerSample == 16   ? SF_FORMAT_PCM_16
                        : info->bitsPerSample == 24 ? SF_FORMAT_PCM_24
                        : info->bitsPerSample == 32 ? SF_FORMAT_PCM_32
                                                    : SF_FORMAT_FLOAT;
    sf.format = SF_FORMAT_CAF | subtype;
    file = sf_open_fd(fd, SFM_WRITE, &sf, SF_FALSE);
    return file != nullptr;
  }
  static bool put(void* context, const void* interleaved, int64_t frames) {
    auto* w = static_cast<Writer*>(context);
    if (!w->file && !w->start()) return !(w->failed = true);
    const sf_count_t written = w->info->bitsPerSample
                                   ? sf_writef_int(w->file, static_cast<const int*>(interleaved), frames)
                                   : sf_writef_float(w->file, static_cast<const float*>(interleaved), frames);
    if (written != frames) w->failed = true;
    return !w->failed;
  }
};

}  // namespace

bool DecodedAudioFile::mayDecode(int fd) {
  unsigned char h[10] = {};
  if (readAt(fd, h, sizeof h, 0) != ssize_t(sizeof h)) return false;
  if (std::memcmp(h + 4, "ftyp", 4) == 0) return true;
  if (isADTSHeader(h)) return true;
  // An ADTS stream behind an ID3v2 tag: its size is four 7-bit bytes.
  if (std::memcmp(h, "ID3", 3) != 0) return false;
  const off_t tagEnd =
      10 + ((off_t(h[6] & 0x7F) << 21) | (off_t(h[7] & 0x7F) << 14) | (off_t(h[8] & 0x7F) << 7) | off_t(h[9] & 0x7F));
  unsigned char a[2] = {};
  return readAt(fd, a, sizeof a, tagEnd) == ssize_t(sizeof a) && isADTSHeader(a);
}

OSStatus DecodedAudioFile::decode(const std::string& path, int* fd, DecodedAudioInfo* info, std::string* reason) {
  *fd = -1;
  *info = DecodedAudioInfo{};
  auto decodeFile = reinterpret_cast<DecodedAudioFileEntry>(CodecModule::entry(kDecodedAudioFileEntry));
  if (!decodeFile) {
    *reason = "the decoders' module cannot be loaded";
    return kAudioFileUnsupportedFileTypeError;
  }
  Writer w;
  w.fd = unnamedTemporaryFile();
  w.info = info;
  if (w.fd < 0) {
    *reason = std::string("no temporary file for the decoded samples: ") + std::strerror(errno);
    return kAudioFileUnspecifiedError;
  }
  OSStatus status = decodeFile(path.c_str(), info, &Writer::put, &w);
  if (status == 0 && !w.file && !w.start()) status = kWriteFailed;
  if (w.file && sf_close(w.file) != 0 && status == 0) status = kWriteFailed;
  if (status == 0 && w.failed) status = kWriteFailed;
  if (status != 0) {
    ::close(w.fd);
    *reason = status == kAudioFileUnsupportedFileTypeError     ? "not a file the decoders know"
              : status == kAudioFileUnsupportedDataFormatError ? "its codec is not decoded here"
              : status == kWriteFailed                         ? "the decoded samples could not be written"
                                                               : "the file is damaged: nothing in it decodes";
    return status == kWriteFailed ? kAudioFileUnspecifiedError : status;
  }
  *fd = w.fd;
  return 0;
}
