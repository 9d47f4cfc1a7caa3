/*
 * Runs the decoder found in the codec module over a file and streams its samples into a Target,
 * watching free space on the way. decode() wraps a nameless temporary file in a TemporaryCAF and
 * calls decodeInto(), which gives the decoder Pass::put as its sink. Pass begins the target at the
 * first block and notes why it stopped; decodeInto() turns those notes into a status and a reason.
 * The watch and the first-block switch are per thread, so they must be set on the thread that
 * decodes, while the free-space query is shared by all threads.
 */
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

// The status for a sink that stopped or failed. decode() turns it into kAudioFileUnspecifiedError,
// but decodeInto() can return it as it is.
constexpr OSStatus kWriteFailed = FourCharCode("wrt?");
constexpr OSStatus kNoRoom = OSStatus(ENOSPC);

// f_bavail counts the blocks open to unprivileged users, in units of f_frsize. A failed query
// answers -1, which callers take as unknown and let pass.
int64_t statvfsFreeSpace(int fd) {
  struct statvfs st {};
  if (::fstatvfs(fd, &st) != 0) return -1;
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

std::atomic<DecodedAudioFile::FreeSpaceQuery> freeSpaceQuery{&statvfsFreeSpace};

thread_local DecodedAudioFile::Watch tWatch;
thread_local bool tFirstBlockOnly = false;

// Units are binary: 1610612736 bytes reads as "1.5 GB", and anything below 2^30 is given in MB.
std::string megabytes(int64_t bytes) {
  char text[32];
  if (bytes >= (int64_t(1) << 30))
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(int64_t(1) << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(int64_t(1) << 20));
  return text;
}

// Retries after a signal, but may still return fewer bytes than asked, so callers compare the
// count with what they need.
ssize_t readAt(int fd, void* to, size_t n, off_t at) {
  ssize_t got;
  do got = ::pread(fd, to, n, at);
  while (got < 0 && errno == EINTR);
  return got;
}

// The mask keeps the last four sync bits and the two layer bits, which must be 0 in ADTS, and
// ignores the version and protection bits. FF F1 and FF F9 pass; FF FB, an MPEG layer III header,
// gives F2 and does not.
bool isADTSHeader(const unsigned char* h) { return h[0] == 0xFF && (h[1] & 0xF6) == 0xF0; }

}  // namespace

// The previous watch is put back by the destructor, so scopes can nest. They must end in reverse
// order, on the thread that opened them.
DecodedAudioFile::Watching::Watching(Watch watch) : previous_(std::move(tWatch)) { tWatch = std::move(watch); }
DecodedAudioFile::Watching::~Watching() { tWatch = std::move(previous_); }
bool DecodedAudioFile::watched(int64_t decoded, int64_t announced) { return !tWatch || tWatch(decoded, announced); }

DecodedAudioFile::FirstBlockOnly::FirstBlockOnly() : previous_(tFirstBlockOnly) { tFirstBlockOnly = true; }
DecodedAudioFile::FirstBlockOnly::~FirstBlockOnly() { tFirstBlockOnly = previous_; }
bool DecodedAudioFile::firstBlockOnly() noexcept { return tFirstBlockOnly; }

void DecodedAudioFile::setFreeSpaceQuery(FreeSpaceQuery query) {
  // A null query restores the real one.
  freeSpaceQuery.store(query ? query : &statvfsFreeSpace);
}

int64_t DecodedAudioFile::freeSpace(int fd) { return freeSpaceQuery.load()(fd); }

bool DecodedAudioFile::roomLeft(int fd) {
  const int64_t free = freeSpace(fd);
  // Unknown free space counts as room, so a file system that cannot be queried does not stop the
  // decoding.
  return free < 0 || free >= kReserveBytes;
}

std::string DecodedAudioFile::ranOutOfRoom() { return ranOutOfRoom("the temporary folder " + temporaryFolder()); }

std::string DecodedAudioFile::ranOutOfRoom(const std::string& place) {
  return "could not be decoded: " + place + " ran out of space";
}

std::string DecodedAudioFile::temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

int DecodedAudioFile::unnamedTemporaryFile() {
  const std::string folder = temporaryFolder();
  // O_TMPFILE makes a file that never has a name, but not every file system supports it; the
  // fallback below creates a named one.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/brevane-decoded-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  // Unlinked while open, the file lives on through its descriptor alone, and its space is freed
  // when the last descriptor closes.
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

namespace {

// The sink's end: the room and the watch around the target, which is begun
// at the first block once the declared length shows that it fits.
struct Pass {
  DecodedAudioFile::Target* target = nullptr;
  const DecodedAudioInfo* info = nullptr;
  // Set once target->begin() has succeeded. refusalReason() uses it to tell a copy that would
  // never have fitted from one that ran out of room midway.
  bool begun = false;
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

  bool roomFor(int64_t bytes) {
    available = DecodedAudioFile::freeSpace(target->roomDescriptor());
    // The reserve is subtracted from the free space rather than added to bytes, which may be
    // INT64_MAX and would overflow.
    return available < 0 || bytes <= available - DecodedAudioFile::kReserveBytes;
  }
  bool begin() {
    // Only an announced length is checked up front; an estimate is not enough to refuse a file, so
    // such a decode relies on the checks in put().
    if (info->framesAnnounced > 0) {
      const int64_t perFrame = std::max<int64_t>(1, target->bytesPerFrame(*info));
      // Saturates instead of overflowing. 2646000 frames of 16-bit stereo need 2646000 * 4 =
      // 10584000 bytes.
      needed = info->framesAnnounced > INT64_MAX / perFrame ? INT64_MAX : info->framesAnnounced * perFrame;
      if (!roomFor(needed)) {
        refusal = kNoRoom;
        return false;
      }
    }
    begun = target->begin(*info);
    return begun;
  }
  // The decoder calls this for each block, and false tells it to stop. Each stop sets a flag
  // first, because the decoder's status alone cannot tell a failure from a sample or a
  // cancellation.
  static bool put(void* context, const void* interleaved, int64_t frames) {
    auto* p = static_cast<Pass*>(context);
    if (!p->begun && !p->begin()) return !(p->failed = true);
    p->bytesSinceCheck += frames * p->target->bytesPerFrame(*p->info);
    // Free space is queried again only after this many bytes, not for every block; it catches
    // other writers filling the disk and lengths that were never announced.
    if (p->bytesSinceCheck >= DecodedAudioFile::kSpaceCheckBytes) {
      p->bytesSinceCheck = 0;
      if (!DecodedAudioFile::roomLeft(p->target->roomDescriptor())) {
        p->refusal = kNoRoom;
        return !(p->failed = true);
      }
    }
    if (const int e = p->target->put(interleaved, frames)) {
      p->failed = true;
      p->writeErrno = e;
      // A file size limit or a used-up quota is reported like a full disk.
      if (e == ENOSPC || e == EFBIG || e == EDQUOT) p->refusal = kNoRoom;
      return false;
    }
    p->decoded += frames;
    // Tested before the watch, so a first-block pass ends as sampled and never consults the watch.
    if (p->firstBlockOnly) return !(p->sampled = true);
    const int64_t length = p->info->framesAnnounced > 0 ? p->info->framesAnnounced : p->info->framesEstimated;
    if (tWatch && !tWatch(p->decoded, length)) return !(p->cancelled = true);
    return true;
  }
};

// decode()'s target: a CAF file of the module's own samples in the temporary folder.
class TemporaryCAF : public DecodedAudioFile::Target {
public:
  explicit TemporaryCAF(int fd) : fd_(fd) {}
  bool begin(const DecodedAudioInfo& info) override {
    // Zero bits per sample means the decoder delivers floats; otherwise it delivers ints, and
    // put() picks the matching write call.
    lossless_ = info.bitsPerSample != 0;
    SF_INFO sf{};
    sf.samplerate = int(info.sampleRate);
    sf.channels = int(info.channels);
    const int subtype = info.bitsPerSample == 16   ? SF_FORMAT_PCM_16
                        : info.bitsPerSample == 24 ? SF_FORMAT_PCM_24
                        : info.bitsPerSample == 32 ? SF_FORMAT_PCM_32
                                                   : SF_FORMAT_FLOAT;
    sf.format = SF_FORMAT_CAF | subtype;
    // SF_FALSE leaves the descriptor open when libsndfile closes the file, as decode() still has
    // to hand it on or close it.
    file_ = sf_open_fd(fd_, SFM_WRITE, &sf, SF_FALSE);
    return file_ != nullptr;
  }
  int put(const void* interleaved, int64_t frames) override {
    // Cleared so that a stale errno is not blamed for a short write; one that sets no errno is
    // reported as EIO.
    errno = 0;
    const sf_count_t written = lossless_ ? sf_writef_int(file_, static_cast<const int*>(interleaved), frames)
                                         : sf_writef_float(file_, static_cast<const float*>(interleaved), frames);
    return written == frames ? 0 : errno ? errno : EIO;
  }
  int64_t bytesPerFrame(const DecodedAudioInfo& info) const override {
    // 24-bit stereo takes 2 * 3 = 6 bytes, and float samples take 4 bytes per channel.
    return int64_t(info.channels) * int64_t(info.bitsPerSample ? info.bitsPerSample / 8 : 4);
  }
  int roomDescriptor() const override { return fd_; }
  std::string place() const override { return "the temporary folder " + DecodedAudioFile::temporaryFolder(); }
  // 0, or the close's failure.
  int close() {
    // A target that was never begun closes with 0, and so does a second call.
    const int closed = file_ ? sf_close(file_) : 0;
    file_ = nullptr;
    return closed;
  }
  bool opened() const { return file_ != nullptr; }

private:
  int fd_;
  SNDFILE* file_ = nullptr;
  bool lossless_ = false;
};

enum class Kind { mpeg4, ogg, stream };

// Used only to word a refusal, so a file that cannot be opened or is shorter than 8 bytes simply
// counts as a plain stream.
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

std::string refusalReason(OSStatus status, const Pass& p, Kind kind) {
  const std::string place = p.target->place();
  // Room is examined before the status, since a sink stopped for lack of space otherwise looks
  // like any failed write.
  if (p.refusal && p.needed > 0 && !p.begun)
    return "cannot be opened: its decoded copy (" + megabytes(p.needed) + ") would not fit in " + place + " (" +
           megabytes(std::max<int64_t>(0, p.available)) + " free, " + megabytes(DecodedAudioFile::kReserveBytes) +
           " of it kept free)";
  if (p.refusal) return DecodedAudioFile::ranOutOfRoom(place);
  const bool mpeg4 = kind == Kind::mpeg4;
  const std::string noHeader =
      mpeg4               ? "is damaged: its header (the sample table of its 'moov' box) is missing or cannot be read"
      : kind == Kind::ogg ? "is damaged: no whole page of its audio can be read"
                          : "is damaged: no frame header of its stream can be read";
  switch (status) {
    case kAudioFileUnsupportedFileTypeError: return mpeg4 ? "holds no audio track" : noHeader;
    case kAudioFileUnsupportedDataFormatError: return "is in a codec that is not decoded here";
    case kWriteFailed:
      // writeErrno is still 0 when the target could not be begun, and the text then falls back on
      // EIO.
      return "could not be decoded: its samples could not be written into " + place + ": " +
             std::strerror(p.writeErrno ? p.writeErrno : EIO);
    default:
      if (p.info->damage) return std::string("is damaged: ") + p.info->damage;
      // A sample rate shows that the header was read, so the fault is put on the audio after it.
      if (p.info->sampleRate != 0) return "is damaged: none of its audio decodes";
      return noHeader;
  }
}

}  // namespace

// Looks only at the leading bytes, plus two more behind an ID3 tag. True means worth trying, not
// that decoding will succeed; a file under 10 bytes answers false.
bool DecodedAudioFile::mayDecode(int fd) {
  unsigned char h[10] = {};
  if (readAt(fd, h, sizeof h, 0) != ssize_t(sizeof h)) return false;
  if (std::memcmp(h + 4, "ftyp", 4) == 0 || std::memcmp(h, "OggS", 4) == 0) return true;
  if (isADTSHeader(h)) return true;
  // An ADTS stream behind an ID3v2 tag: its size is four 7-bit bytes.
  if (std::memcmp(h, "ID3", 3) != 0) return false;
  // The tag's size leaves out its own 10-byte header. Size bytes 00 00 02 01 give 2 * 128 + 1 =
  // 257, so the stream is looked for at 267.
  const off_t tagEnd =
      10 + ((off_t(h[6] & 0x7F) << 21) | (off_t(h[7] & 0x7F) << 14) | (off_t(h[8] & 0x7F) << 7) | off_t(h[9] & 0x7F));
  unsigned char a[2] = {};
  return readAt(fd, a, sizeof a, tagEnd) == ssize_t(sizeof a) && isADTSHeader(a);
}

OSStatus DecodedAudioFile::decodeInto(const std::string& path, Target& target, DecodedAudioInfo* info,
                                      std::string* reason) {
  *info = DecodedAudioInfo{};
  auto decodeFile = reinterpret_cast<DecodedAudioFileEntry>(CodecModule::entry(kDecodedAudioFileEntry));
  if (!decodeFile) {
    *reason = "cannot be decoded: the decoders' module cannot be loaded";
    return kAudioFileUnsupportedFileTypeError;
  }
  Pass p;
  p.target = &target;
  p.info = info;
  // The decoder fills *info while Pass reads it through the same pointer, so the format must be in
  // place before the first block arrives.
  OSStatus status = decodeFile(path.c_str(), info, &Pass::put, &p);
  // Stopping after the first block was asked for, so the decoder's complaint about its sink counts
  // as success here.
  if (p.sampled && status == kWriteFailed) status = 0;
  if (p.cancelled) {
    *reason = "could not be decoded: the decoding was cancelled";
    return OSStatus(ECANCELED);
  }
  // No block arrived although the decoder succeeded: the target is begun all the same, so an empty
  // result still has its format and the room check still applies.
  if (status == 0 && !p.begun && !p.begin()) status = kWriteFailed;
  // Catches a decoder that answers 0 even though its sink reported a failure.
  if (status == 0 && p.failed) status = kWriteFailed;
  if (status != 0) {
    *reason = refusalReason(status, p, kindOf(path));
    // Lack of room comes back as ENOSPC, whatever status the decoder gave.
    return p.refusal ? p.refusal : status;
  }
  return 0;
}

// On success the caller owns *fd and must close it; on every failure it is -1 and the copy is
// already closed. The descriptor is not rewound here.
OSStatus DecodedAudioFile::decode(const std::string& path, int* fd, DecodedAudioInfo* info, std::string* reason) {
  *fd = -1;
  *info = DecodedAudioInfo{};
  const int copy = unnamedTemporaryFile();
  if (copy < 0) {
    *reason = "could not be decoded: no file can be made in the temporary folder " + temporaryFolder() + ": " +
              std::strerror(errno);
    return kAudioFileUnspecifiedError;
  }
  TemporaryCAF target(copy);
  OSStatus status = decodeInto(path, target, info, reason);
  // Asked before close(), which clears the handle that opened() tests.
  const bool wasOpen = target.opened();
  // Closing can fail too, as libsndfile finishes the file then. An earlier failure keeps its own
  // status and reason.
  if (target.close() != 0 && status == 0) {
    status = kAudioFileUnspecifiedError;
    *reason = "could not be decoded: its samples could not be written into the temporary folder " + temporaryFolder() +
              ": " + std::strerror(EIO);
  }
  if (status != 0 || !wasOpen) {
    ::close(copy);
    if (status == kWriteFailed) return kAudioFileUnspecifiedError;
    return status ? status : kAudioFileUnspecifiedError;
  }
  *fd = copy;
  return 0;
}
