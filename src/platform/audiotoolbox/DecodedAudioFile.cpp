#include "platform/audiotoolbox/DecodedAudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/CodecModule.h"

namespace {

constexpr OSStatus kWriteFailed = FourCharCode("wrt?");
constexpr OSStatus kNoRoom = OSStatus(ENOSPC);

int64_t statvfsFreeSpace(int fd) {
  struct statvfs st {};
  if (::fstatvfs(fd, &st) != 0) return -1;
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

std::atomic<DecodedAudioFile::FreeSpaceQuery> freeSpaceQuery{&statvfsFreeSpace};

thread_local DecodedAudioFile::Watch tWatch;
thread_local bool tFirstBlockOnly = false;

std::string megabytes(int64_t bytes) {
  char text[32];
  if (bytes >= (int64_t(1) << 30))
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(int64_t(1) << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(int64_t(1) << 20));
  return text;
}

ssize_t readAt(int fd, void* to, size_t n, off_t at) {
  ssize_t got;
  do got = ::pread(fd, to, n, at);
  while (got < 0 && errno == EINTR);
  return got;
}

bool isADTSHeader(const unsigned char* h) { return h[0] == 0xFF && (h[1] & 0xF6) == 0xF0; }

}  // namespace

DecodedAudioFile::Watching::Watching(Watch watch) : previous_(std::move(tWatch)) { tWatch = std::move(watch); }
DecodedAudioFile::Watching::~Watching() { tWatch = std::move(previous_); }

DecodedAudioFile::FirstBlockOnly::FirstBlockOnly() : previous_(tFirstBlockOnly) { tFirstBlockOnly = true; }
DecodedAudioFile::FirstBlockOnly::~FirstBlockOnly() { tFirstBlockOnly = previous_; }
bool DecodedAudioFile::firstBlockOnly() noexcept { return tFirstBlockOnly; }

void DecodedAudioFile::setFreeSpaceQuery(FreeSpaceQuery query) {
  freeSpaceQuery.store(query ? query : &statvfsFreeSpace);
}

int64_t DecodedAudioFile::freeSpace(int fd) { return freeSpaceQuery.load()(fd); }

bool DecodedAudioFile::roomLeft(int fd) {
  const int64_t free = freeSpace(fd);
  return free < 0 || free >= kReserveBytes;
}

std::string DecodedAudioFile::ranOutOfRoom() {
  return "could not be decoded: the temporary folder " + temporaryFolder() + " ran out of space";
}

std::string DecodedAudioFile::temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

int DecodedAudioFile::unnamedTemporaryFile() {
  const std::string folder = temporaryFolder();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/brevane-decoded-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

namespace {

// The sink's end: the CAF file the blocks are written into, made at the first
// one once the declared length shows that it fits.
struct Writer {
  int fd = -1;
  const DecodedAudioInfo* info = nullptr;
  SNDFILE* file = nullptr;
  bool failed = false;
  OSStatus refusal = 0;  // kNoRoom, or 0
  int writeErrno = 0;
  int64_t needed = 0;  // bytes of the declared length
  int64_t available = 0;
  int64_t bytesSinceCheck = 0;
  int64_t decoded = 0;
  bool firstBlockOnly = tFirstBlockOnly;
  bool sampled = false;    // stopped after its first block, as asked
  bool cancelled = false;  // stopped by the watch

  int64_t bytesPerFrame() const {
    return int64_t(info->channels) * int64_t(info->bitsPerSample ? info->bitsPerSample / 8 : 4);
  }
  bool roomFor(int64_t bytes) {
    available = DecodedAudioFile::freeSpace(fd);
    return available < 0 || bytes <= available - DecodedAudioFile::kReserveBytes;
  }
  bool start() {
    if (info->framesAnnounced > 0) {
      const int64_t perFrame = std::max<int64_t>(1, bytesPerFrame());
      needed = info->framesAnnounced > INT64_MAX / perFrame ? INT64_MAX : info->framesAnnounced * perFrame;
      if (!roomFor(needed)) {
        refusal = kNoRoom;
        return false;
      }
    }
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
    w->bytesSinceCheck += frames * w->bytesPerFrame();
    if (w->bytesSinceCheck >= DecodedAudioFile::kSpaceCheckBytes) {
      w->bytesSinceCheck = 0;
      if (!DecodedAudioFile::roomLeft(w->fd)) {
        w->refusal = kNoRoom;
        return !(w->failed = true);
      }
    }
    errno = 0;
    const sf_count_t written = w->info->bitsPerSample
                                   ? sf_writef_int(w->file, static_cast<const int*>(interleaved), frames)
                                   : sf_writef_float(w->file, static_cast<const float*>(interleaved), frames);
    if (written != frames) {
      w->failed = true;
      w->writeErrno = errno;
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) w->refusal = kNoRoom;
    }
    if (w->failed) return false;
    w->decoded += frames;
    if (w->firstBlockOnly) return !(w->sampled = true);
    if (tWatch && !tWatch(w->decoded, w->info->framesAnnounced)) return !(w->cancelled = true);
    return true;
  }
};

enum class Kind { mpeg4, ogg, stream };

Kind kindOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Kind::stream;
  unsigned char h[8] = {};
  const bool read = readAt(fd, h, sizeof h, 0) == ssize_t(sizeof h);
  ::close(fd);
  if (read && std::memcmp(h + 4, "ftyp", 4) == 0) return Kind::mpeg4;
  if (read && std::memcmp(h, "OggS", 4) == 0) return Kind::ogg;
  return Kind::stream;
}

std::string refusalReason(OSStatus status, const Writer& w, Kind kind) {
  const std::string folder = DecodedAudioFile::temporaryFolder();
  if (w.refusal && w.needed > 0 && !w.file)
    return "cannot be opened: its decoded copy (" + megabytes(w.needed) + ") would not fit in the temporary folder " +
           folder + " (" + megabytes(std::max<int64_t>(0, w.available)) + " free, " +
           megabytes(DecodedAudioFile::kReserveBytes) + " of it kept free)";
  if (w.refusal) return DecodedAudioFile::ranOutOfRoom();
  const bool mpeg4 = kind == Kind::mpeg4;
  const std::string noHeader =
      mpeg4               ? "is damaged: its header (the sample table of its 'moov' box) is missing or cannot be read"
      : kind == Kind::ogg ? "is damaged: no whole page of its audio can be read"
                          : "is damaged: no frame header of its stream can be read";
  switch (status) {
    case kAudioFileUnsupportedFileTypeError: return mpeg4 ? "holds no audio track" : noHeader;
    case kAudioFileUnsupportedDataFormatError: return "is in a codec that is not decoded here";
    case kWriteFailed:
      return "could not be decoded: its samples could not be written into the temporary folder " + folder + ": " +
             std::strerror(w.writeErrno ? w.writeErrno : EIO);
    default:
      if (w.info->damage) return std::string("is damaged: ") + w.info->damage;
      if (w.info->sampleRate != 0) return "is damaged: none of its audio decodes";
      return noHeader;
  }
}

}  // namespace

bool DecodedAudioFile::mayDecode(int fd) {
  unsigned char h[10] = {};
  if (readAt(fd, h, sizeof h, 0) != ssize_t(sizeof h)) return false;
  if (std::memcmp(h + 4, "ftyp", 4) == 0 || std::memcmp(h, "OggS", 4) == 0) return true;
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
    *reason = "cannot be decoded: the decoders' module cannot be loaded";
    return kAudioFileUnsupportedFileTypeError;
  }
  Writer w;
  w.fd = unnamedTemporaryFile();
  w.info = info;
  if (w.fd < 0) {
    *reason = "could not be decoded: no file can be made in the temporary folder " + temporaryFolder() + ": " +
              std::strerror(errno);
    return kAudioFileUnspecifiedError;
  }
  OSStatus status = decodeFile(path.c_str(), info, &Writer::put, &w);
  if (w.sampled && status == kWriteFailed) status = 0;
  if (w.cancelled) {
    if (w.file) sf_close(w.file);
    ::close(w.fd);
    *reason = "could not be decoded: the decoding was cancelled";
    return OSStatus(ECANCELED);
  }
  if (status == 0 && !w.file && !w.start()) status = kWriteFailed;
  if (w.file && sf_close(w.file) != 0 && status == 0) status = kWriteFailed;
  if (status == 0 && w.failed) status = kWriteFailed;
  if (status != 0) {
    ::close(w.fd);
    *reason = refusalReason(status, w, kindOf(path));
    if (w.refusal) return w.refusal;
    return status == kWriteFailed ? kAudioFileUnspecifiedError : status;
  }
  *fd = w.fd;
  return 0;
}
