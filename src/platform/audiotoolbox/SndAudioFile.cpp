#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/audiotoolbox/SymmetricFloatWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/StatusException.h"
#include "platform/audiotoolbox/PackedSampleKernels.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/audiotoolbox/ContainerView.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/audiotoolbox/OggStreamEnd.h"
#include "platform/audiotoolbox/StreamFormat.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

[[noreturn]] void fail(OSStatus status, const char* call) {
  std::string m = std::string(call) + " failed";
  ThrowStatus(status, m.c_str());
}

// AIFF and AIFC share libsndfile's major format: the form type tells them apart.
uint32_t aiffFormType(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  unsigned char h[12] = {};
  const size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n < 12 || std::memcmp(h, "FORM", 4) != 0) return 0;
  return (uint32_t(h[8]) << 24) | (uint32_t(h[9]) << 16) | (uint32_t(h[10]) << 8) | uint32_t(h[11]);
}

// Whether the file starts like one of the containers ContainerChunks walks.
bool isWalkedContainer(int fd) {
  unsigned char m[4] = {};
  ssize_t n;
  do n = ::pread(fd, m, sizeof m, 0);
  while (n < 0 && errno == EINTR);
  if (n != 4) return false;
  return std::memcmp(m, "RIFF", 4) == 0 || std::memcmp(m, "RF64", 4) == 0 || std::memcmp(m, "FORM", 4) == 0 ||
         std::memcmp(m, "caff", 4) == 0;
}

// The status of libsndfile's last failed open, its text in *reason. A file
// it takes for complete but whose rate or channels are 0 is damaged.
OSStatus openErrorStatus(std::string* reason) {
  const int e = sf_error(nullptr);
  *reason = sf_strerror(nullptr);
  const OSStatus s = SndErrorToStatus(e);
  if (s == kAudioFileUnspecifiedError && reason->find("SF_INFO") != std::string::npos)
    return kAudioFileInvalidFileError;
  return s;
}

// Containers whose header libsndfile writes as it creates the file.
bool writesHeaderOnOpen(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
    case SF_FORMAT_W64:
    case SF_FORMAT_AU: return true;
    default: return false;
  }
}

constexpr size_t kDirectBlockBytes = 64 * 1024;

// Containers whose PCM or float samples lie in one data chunk, frame after
// frame, where libsndfile seeks by plain arithmetic.
bool mayReadDirectly(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64: break;
    default: return false;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return true;
    default: return false;
  }
}

// Sample decoders, each as libsndfile turns the sample into a float (its
// normalised scale; every product is exact but the 32-bit int's rounding,
// which is the same cast).
template <bool Swap>
struct S16 {
  static constexpr size_t kBytes = 2;
  static constexpr bool kBlock = true;
  static constexpr bool kBig = (std::endian::native == std::endian::big) != Swap;
  float operator()(const uint8_t* p) const {
    uint16_t u;
    std::memcpy(&u, p, 2);
    if constexpr (Swap) u = uint16_t((u >> 8) | (u << 8));
    return float(int16_t(u)) * (1.0f / 32768.0f);
  }
};
template <bool Big>
struct S24 {
  static constexpr size_t kBytes = 3;
  static constexpr bool kBlock = true;
  static constexpr bool kBig = Big;
  float operator()(const uint8_t* p) const {
    const uint32_t u = Big ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8)
                           : (uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8);
    return float(int32_t(u)) * (1.0f / 2147483648.0f);
  }
};
template <bool Swap>
struct S32 {
  static constexpr size_t kBytes = 4;
  static constexpr bool kBlock = true;
  static constexpr bool kBig = (std::endian::native == std::endian::big) != Swap;
  float operator()(const uint8_t* p) const {
    uint32_t u;
    std::memcpy(&u, p, 4);
    if constexpr (Swap) u = __builtin_bswap32(u);
    return float(int32_t(u)) * (1.0f / 2147483648.0f);
  }
};
template <bool Swap>
struct F32 {
  static constexpr size_t kBytes = 4;
  static constexpr bool kBlock = false;
  static constexpr bool kBig = false;
  float operator()(const uint8_t* p) const {
    uint32_t u;
    std::memcpy(&u, p, 4);
    if constexpr (Swap) u = __builtin_bswap32(u);
    return std::bit_cast<float>(u);
  }
};
template <bool Swap>
struct F64 {
  static constexpr size_t kBytes = 8;
  static constexpr bool kBlock = false;
  static constexpr bool kBig = false;
  float operator()(const uint8_t* p) const {
    uint64_t u;
    std::memcpy(&u, p, 8);
    if constexpr (Swap) u = __builtin_bswap64(u);
    return float(std::bit_cast<double>(u));
  }
};
struct S8 {
  static constexpr size_t kBytes = 1;
  static constexpr bool kBlock = false;
  float operator()(const uint8_t* p) const { return float(int8_t(*p)) * (1.0f / 128.0f); }
};
struct U8 {
  static constexpr size_t kBytes = 1;
  static constexpr bool kBlock = false;
  float operator()(const uint8_t* p) const { return float(int(*p) - 128) * (1.0f / 128.0f); }
};

template <class Sample>
void deinterleave(const uint8_t* src, uint32_t ch, float* const* dst, uint32_t numOfChannels, uint32_t at,
                  uint32_t frames) {
  const Sample sample;
  constexpr size_t b = Sample::kBytes;
  if (ch == 2 && numOfChannels >= 2 && dst[0] && dst[1]) {
    float* l = dst[0] + at;
    float* r = dst[1] + at;
    // The integer forms through the core block loops: the same values.
    if constexpr (Sample::kBlock) {
      UnpackFloatSamples(src, frames, 2, b, Sample::kBig, l, r, false);
      return;
    }
    for (uint32_t f = 0; f < frames; ++f) {
      l[f] = sample(src + 2 * b * f);
      r[f] = sample(src + 2 * b * f + b);
    }
    return;
  }
  for (uint32_t c = 0; c < numOfChannels && c < ch; ++c) {
    float* d = dst[c];
    if (!d) continue;
    d += at;
    if constexpr (Sample::kBlock) {
      if (c == 0 && ch <= 2) {
        UnpackFloatSamples(src, frames, ch, b, Sample::kBig, d, nullptr, false);
        continue;
      }
    }
    for (uint32_t f = 0; f < frames; ++f) d[f] = sample(src + (size_t(f) * ch + c) * b);
  }
}

}  // namespace

OSStatus SndErrorToStatus(int e) {
  switch (e) {
    case SF_ERR_NO_ERROR: return 0;
    case SF_ERR_UNRECOGNISED_FORMAT: return kAudioFileUnsupportedFileTypeError;
    case SF_ERR_MALFORMED_FILE: return kAudioFileInvalidFileError;
    case SF_ERR_UNSUPPORTED_ENCODING: return kAudioFileUnsupportedDataFormatError;
    case SF_ERR_SYSTEM: return kAudioFileUnspecifiedError;
    default: break;
  }
  // libsndfile's other errors have no public numbers, only their texts.
  const std::string t = sf_error_number(e);
  auto has = [&t](const char* what) { return t.find(what) != std::string::npos; };
  if (has("malloc")) return kStatusMemFullErr;
  if (has("nsupported") || has("nimplemented") || has("WAVPACK") || has("unknown format") || has("Invalid bit width") ||
      has("Invalid number of") || has("Invalid format chunk") || has("ad bit width") || has("compression"))
    return kAudioFileUnsupportedDataFormatError;
  if (t.rfind("Error in", 0) == 0 || has("chunk") || has("marker") || has("header") || has("alformed") ||
      has("hannel count") || has("Not a") || has("Not an") || has("bad data") || has("offset"))
    return kAudioFileInvalidFileError;
  return kAudioFileUnspecifiedError;
}

OSStatus SndFailureStatus(int sfError, int systemError) {
  if (sfError == SF_ERR_SYSTEM && systemError > 0) return OSStatus(systemError);
  const OSStatus s = SndErrorToStatus(sfError);
  return s != 0 ? s : kAudioFileUnspecifiedError;
}

SndAudioFile::~SndAudioFile() { close(); }

namespace {
thread_local std::string tDecodeRefusal;
}  // namespace

const std::string& SndAudioFile::decodeRefusal() noexcept { return tDecodeRefusal; }

OSStatus SndAudioFile::open(const std::string& path, int permission, uint32_t typeHint,
                            std::unique_ptr<SndAudioFile>* out) {
  tDecodeRefusal.clear();
  if (!out) return -50;
  out->reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kAudioFileFileNotFoundError;
  std::unique_ptr<SndAudioFile> f(new SndAudioFile());
  f->path_ = path;
  f->permission_ = permission;
  f->readOnlyHandle_ = true;
  // Existing files are read through SFM_READ; writing into them switches to
  // read-write on the first write (libsndfile rewrites the header on close).
  // Containers we walk ourselves reach libsndfile only through a view of
  // their format and audio data chunks (ContainerView): it never parses a
  // metadata chunk, and a layout the walk refuses never reaches it. Files
  // whose samples we may read ourselves are opened on a descriptor of our
  // own, so that both ways read the one file, even if another takes its
  // path; any other file is left to libsndfile's own open.
  uint32_t formType = 0;
  std::string reason;
  OSStatus status = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    status = kAudioFilePermissionsError;
    reason = "the file cannot be read";
  } else if (fd >= 0 && isWalkedContainer(fd)) {
    ContainerChunks walk;
    // The walk reads the very file the descriptor holds.
    status = walk.load("/proc/self/fd/" + std::to_string(fd));
    if (status == kAudioFileFileNotFoundError) status = walk.load(path);
    reason = walk.refusal();
    if (status == kAudioFileUnsupportedFileTypeError) {
      // A form we do not walk (8SVX, RMID ...): libsndfile's own.
      status = 0;
      reason.clear();
    } else {
      if (!status) status = ContainerView::build(walk, fd, &f->view_, &reason);
      if (!status) {
        f->file_ = sf_open_virtual(ContainerView::io(), SFM_READ, &f->info_, f->view_.get());
        if (!f->file_) status = openErrorStatus(&reason);
      }
      if (f->file_) {
        f->fd_ = fd;
        formType = walk.formType();
      } else {
        f->view_.reset();
        ::close(fd);
        if (!status) status = kAudioFileUnspecifiedError;
      }
    }
  }
  if (!status && !f->file_ && fd >= 0) {
    f->file_ = sf_open_fd(fd, SFM_READ, &f->info_, SF_FALSE);
    if (f->file_ && !mayReadDirectly(f->info_.format)) {
      sf_close(f->file_);
      f->file_ = nullptr;
    }
    if (f->file_) {
      f->fd_ = fd;
    } else {
      ::close(fd);
      f->info_ = SF_INFO{};
    }
  }
  if (!status && !f->file_) {
    f->file_ = sf_open(path.c_str(), SFM_READ, &f->info_);
    if (!f->file_) {
      status =
          errno == EACCES && sf_error(nullptr) == SF_ERR_SYSTEM ? kAudioFilePermissionsError : openErrorStatus(&reason);
      formType = 0;
      // The module decodes what libsndfile does not read, and what of a
      // damaged Ogg file it refuses.
      if (status != kAudioFilePermissionsError) status = f->openDecoded(permission, status, &reason);
    }
  }
  if (status) {
    SystemLogf("[SndAudioFile open] failed - err:'%s' - %d - %s: %s", FourCharText(status).c_str(), int(status),
               reason.c_str(), path.c_str());
    return status;
  }
  if (!formType) formType = aiffFormType(path);
  if ((f->info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && f->info_.frames >= 0 &&
      f->info_.frames != SF_COUNT_MAX) {
    if (const OSStatus s = f->checkOggEnd(permission, &reason)) {
      SystemLogf("[SndAudioFile open] failed - err:'%s' - %d - %s: %s", FourCharText(s).c_str(), int(s), reason.c_str(),
                 path.c_str());
      return s;
    }
  }
  if (f->info_.frames < 0 || f->info_.frames == SF_COUNT_MAX) {
    // A look at an Ogg stream proves its first block and counts nothing.
    const bool look = DecodedAudioFile::firstBlockOnly() && (f->info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    OSStatus s = look ? f->lookAtFirstBlock(true) : f->countFramesOfUnknownLength();
    // What of a damaged Ogg stream libsndfile cannot count, the module may
    // decode; a count cancelled stays cancelled.
    if (s && s != OSStatus(ENOSPC) && s != OSStatus(ECANCELED) &&
        (f->info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
      sf_close(f->file_);
      f->file_ = nullptr;
      f->closeDescriptor();
      f->info_ = SF_INFO{};
      s = f->openDecoded(permission, s, &reason, true);
    }
    if (s) {
      SystemLogf("[SndAudioFile open] failed - err:'%s' - %d - its length cannot be found: %s", FourCharText(s).c_str(),
                 int(s), path.c_str());
      return s;
    }
  }
  // Decoded samples live in a copy: the file itself is never written.
  if (f->decodedType_ && (permission == 2 || permission == 3)) {
    SystemLogf("[SndAudioFile open] failed - a decoded file is opened for reading only: %s", path.c_str());
    return kAudioFilePermissionsError;
  }
  if (permission == 2 || permission == 3) {
    if (::access(path.c_str(), W_OK) != 0) {
      sf_close(f->file_);
      f->file_ = nullptr;
      return kAudioFilePermissionsError;
    }
  }
  const int major = f->info_.format & SF_FORMAT_TYPEMASK;
  f->fileType_ = AudioFileTypeTable::typeForMajorFormat(major);
  if (major == SF_FORMAT_AIFF && formType == uint32_t(FourCharCode("AIFC")))
    f->fileType_ = uint32_t(FourCharCode("AIFC"));
  if (f->decodedType_) f->fileType_ = f->decodedType_;
  if (typeHint && f->fileType_ == 0) f->fileType_ = typeHint;
  f->dataFormat_ = StreamFormat::fromSndFormat(f->info_.format, f->info_.samplerate, uint32_t(f->info_.channels));
  f->writtenEnd_ = f->info_.frames;
  *out = std::move(f);
  return 0;
}

OSStatus SndAudioFile::countFramesOfUnknownLength() {
  // An Ogg stream cut short has no last page to tell its length, and
  // libsndfile cannot seek in it: what decodes is what it holds, copied into
  // an unnamed CAF file that is read from then on.
  constexpr int kMaxCountedChannels = 256;
  if (info_.channels <= 0 || info_.channels > kMaxCountedChannels) return kAudioFileInvalidFileError;
  const int copy = DecodedAudioFile::unnamedTemporaryFile();
  if (copy < 0) return kAudioFileUnspecifiedError;
  SF_INFO out{};
  out.samplerate = info_.samplerate;
  out.channels = info_.channels;
  out.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
  SNDFILE* writer = sf_open_fd(copy, SFM_WRITE, &out, SF_FALSE);
  std::vector<float> block(size_t(kMaxFramesPerCall) * size_t(info_.channels));
  int64_t frames = 0;
  bool ok = writer != nullptr;
  // Like the module's decodes, the copy stops where the temporary folder runs out of room.
  bool room = true;
  // The decodes' watch sees the count too, and may stop it.
  bool cancelled = false;
  const int64_t checkEvery = DecodedAudioFile::kSpaceCheckBytes / int64_t(block.size() * sizeof(float));
  for (sf_count_t got; ok && (got = sf_readf_float(file_, block.data(), kMaxFramesPerCall)) > 0; frames += got) {
    errno = 0;
    ok = sf_writef_float(writer, block.data(), got) == got;
    if (!ok && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) room = false;
    if (ok && (frames / kMaxFramesPerCall) % std::max<int64_t>(1, checkEvery) == 0 && !DecodedAudioFile::roomLeft(copy))
      ok = room = false;
    if (ok && !DecodedAudioFile::watched(frames + got, -1)) ok = !(cancelled = true);
  }
  if (writer && sf_close(writer) != 0) ok = false;
  SNDFILE* reader = nullptr;
  SF_INFO in{};
  if (ok && frames > 0 && ::lseek(copy, 0, SEEK_SET) == 0) reader = sf_open_fd(copy, SFM_READ, &in, SF_FALSE);
  if (!reader) {
    ::close(copy);
    if (cancelled) {
      tDecodeRefusal = "could not be decoded: the decoding was cancelled";
      return OSStatus(ECANCELED);
    }
    if (room) return kAudioFileInvalidFileError;
    tDecodeRefusal = DecodedAudioFile::ranOutOfRoom();
    return OSStatus(ENOSPC);
  }
  sf_close(file_);
  closeDescriptor();
  file_ = reader;
  fd_ = copy;
  // The type stays the Ogg file's.
  decodedType_ = AudioFileTypeTable::typeForMajorFormat(info_.format);
  info_ = in;
  cutShort_ = true;
  return 0;
}

OSStatus SndAudioFile::lookAtFirstBlock(bool cut) {
  std::vector<float> block(size_t(kMaxFramesPerCall) * size_t(std::max(1, info_.channels)));
  if (info_.channels <= 0 || sf_readf_float(file_, block.data(), kMaxFramesPerCall) <= 0)
    return kAudioFileInvalidFileError;
  // Its length is not known until it is counted: none is told.
  sf_seek(file_, 0, SEEK_SET);
  info_.frames = 0;
  cutShort_ = cut;
  return 0;
}

OSStatus SndAudioFile::checkOggEnd(int permission, std::string* reason) {
  switch (OggStreamEnd::check(path_)) {
    case OggStreamEnd::Verdict::sound: return 0;
    case OggStreamEnd::Verdict::cut: cutShort_ = true; return 0;
    case OggStreamEnd::Verdict::tooLong:
      // Its audio is all there: counted as it decodes, the encoder's end
      // padding kept. A look proves its first block only.
      if (DecodedAudioFile::firstBlockOnly()) {
        if (lookAtFirstBlock(false) == 0) return 0;
        *reason = "its length cannot be counted";
        return kAudioFileInvalidFileError;
      }
      if (const OSStatus s = countFramesOfUnknownLength()) {
        *reason = s == OSStatus(ENOSPC) ? tDecodeRefusal : "its length cannot be counted";
        return s;
      }
      cutShort_ = false;
      return 0;
    case OggStreamEnd::Verdict::misleading: break;
  }
  sf_close(file_);
  file_ = nullptr;
  closeDescriptor();
  info_ = SF_INFO{};
  return openDecoded(permission, kAudioFileInvalidFileError, reason, true);
}

OSStatus SndAudioFile::openDecoded(int permission, OSStatus refusal, std::string* reason, bool anyType) {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refusal;
  const bool ours = anyType || DecodedAudioFile::mayDecode(fd);
  ::close(fd);
  if (!ours) return refusal;
  // Decoded files are read, never written: their samples live in a copy.
  if (permission == 2 || permission == 3) {
    *reason = "a decoded file is opened for reading only";
    return kAudioFilePermissionsError;
  }
  int decoded = -1;
  DecodedAudioInfo info;
  if (const OSStatus s = DecodedAudioFile::decode(path_, &decoded, &info, reason)) {
    tDecodeRefusal = *reason;
    return s;
  }
  if (::lseek(decoded, 0, SEEK_SET) != 0 || !(file_ = sf_open_fd(decoded, SFM_READ, &info_, SF_FALSE))) {
    ::close(decoded);
    info_ = SF_INFO{};
    *reason = tDecodeRefusal = "could not be decoded: the decoded samples cannot be read back";
    return kAudioFileUnspecifiedError;
  }
  fd_ = decoded;
  decodedType_ = info.fileType;
  // Decoders end a frame or two off the container's duration; more is a cut.
  const int64_t slack = std::max<int64_t>(4096, info.framesAnnounced / 100);
  cutShort_ = info.framesAnnounced > 0 && info_.frames + slack < info.framesAnnounced;
  // Where only the first block was decoded, the container's table tells.
  if (DecodedAudioFile::firstBlockOnly()) cutShort_ = info.dataPastEnd > 0;
  // An Ogg stream declares no length the module trusts: its pages tell.
  if (decodedType_ == uint32_t(FourCharCode("OggS")))
    cutShort_ = OggStreamEnd::check(path_) == OggStreamEnd::Verdict::cut;
  return 0;
}

OSStatus SndAudioFile::create(const std::string& path, uint32_t fileType, const AudioStreamBasicDescription& asbd,
                              std::unique_ptr<SndAudioFile>* out) {
  if (!out) return -50;
  out->reset();
  if (!AudioFileTypeTable::find(fileType)) return kAudioFileUnsupportedFileTypeError;
  const int format = StreamFormat::toSndFormat(fileType, asbd);
  if (format == 0) return kAudioFileUnsupportedDataFormatError;
  std::unique_ptr<SndAudioFile> f(new SndAudioFile());
  f->path_ = path;
  f->permission_ = 3;
  f->info_.samplerate = int(asbd.mSampleRate + 0.5);
  f->info_.channels = int(asbd.mChannelsPerFrame);
  f->info_.format = format;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  errno = 0;
  f->file_ = sf_open(path.c_str(), SFM_RDWR, &f->info_);
  if (!f->file_) {
    const int openErrno = errno;
    const int e = sf_error(nullptr);
    if (e == SF_ERR_SYSTEM && openErrno == EACCES) return kAudioFilePermissionsError;
    // A header write that failed (a full disk) is told by some formats as a
    // header error; the system's reason is the cause.
    return SndFailureStatus(openErrno > 0 ? SF_ERR_SYSTEM : e, openErrno);
  }
  // The open writes the header, and its failure leaves a handle all the
  // same, with no error: an empty file tells it.
  const int openErrno = errno;
  struct stat st {};
  if (writesHeaderOnOpen(format) && (::stat(path.c_str(), &st) != 0 || st.st_size == 0))
    return openErrno > 0 ? OSStatus(openErrno) : OSStatus(EIO);
  // Long files must not fall back to a truncated RIFF header.
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) sf_command(f->file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_FALSE);
  f->fileType_ = fileType;
  f->dataFormat_ = StreamFormat::fromSndFormat(f->info_.format, f->info_.samplerate, uint32_t(f->info_.channels));
  f->info_.frames = 0;
  *out = std::move(f);
  return 0;
}

int64_t SndAudioFile::lengthFrames() const noexcept {
  if (!file_) return 0;
  return std::max<int64_t>(std::max(writtenEnd_, position_ + asyncQueued_.load(std::memory_order_relaxed)), 0);
}

void SndAudioFile::switchToSyncAccess() {
  if (async_) {
    const OSStatus s = async_->drain();
    position_ += int64_t(async_->framesStored());
    writtenEnd_ = std::max(writtenEnd_, position_);
    asyncQueued_ = 0;
    async_.reset();
    if (s && !writeFailure_) writeFailure_ = s;
    if (s) fail(s, "ExtAudioFileWriteAsync");
  }
}

void SndAudioFile::setLengthFrames(int64_t frames) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileSetProperty");
  switchToSyncAccess();
  if (frames < 0) fail(-50, "ExtAudioFileSetProperty");
  if (frames < writtenEnd_) {
    if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileSetProperty");
    reopenForWriting();
    sf_count_t n = frames;
    if (sf_command(file_, SFC_FILE_TRUNCATE, &n, sizeof(n)) != 0)
      fail(kAudioFileUnspecifiedError, "ExtAudioFileSetProperty");
    writtenEnd_ = frames;
    if (position_ > frames) position_ = frames;
  }
}

void SndAudioFile::seek(int64_t frame) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileSeek");
  switchToSyncAccess();
  if (frame < 0) frame = 0;
  // libsndfile refuses seeks past the end; the next write or read meets the end there.
  const int64_t target = std::min(frame, lengthFrames());
  // Direct reads keep their own position; libsndfile's is set again when
  // the file is reopened for writing.
  if (direct_ != Direct::on && sf_seek(file_, target, SEEK_SET) < 0)
    fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileSeek");
  position_ = target;
}

void SndAudioFile::ensureInterleave() {
  const size_t need = size_t(kMaxFramesPerCall) * size_t(std::max(info_.channels, 1));
  if (interleave_.size() < need) interleave_.resize(need);
}

void SndAudioFile::read(float* const* channels, uint32_t numOfChannels, uint32_t* ioFrames) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileRead");
  switchToSyncAccess();
  if (direct_ == Direct::undecided) setUpDirectReads();
  uint32_t n = std::min(*ioFrames, maxFramesPerRead());
  *ioFrames = 0;
  if (n == 0) return;
  if (direct_ == Direct::on) {
    const int64_t end = info_.frames;
    uint32_t done = 0;
    while (done < n && position_ < end) {
      const bool held = position_ >= blockStart_ && position_ < blockStart_ + blockFrames_;
      if (!held && fillBlock(position_, n - done) == 0) break;
      const uint32_t m = uint32_t(std::min<int64_t>(n - done, blockStart_ + blockFrames_ - position_));
      decode(block_.data() + size_t(position_ - blockStart_) * bytesPerFrame_, channels, numOfChannels, done, m);
      done += m;
      position_ += m;
    }
    // Outside a read-ahead nothing is kept from one read to the next.
    if (aheadTo_ <= aheadFrom_) blockFrames_ = 0;
    *ioFrames = done;
    return;
  }
  ensureInterleave();
  const sf_count_t got = sf_readf_float(file_, interleave_.data(), n);
  if (got < 0) fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileRead");
  const uint32_t ch = uint32_t(info_.channels);
  const float* src = interleave_.data();
  if (ch == 2 && numOfChannels >= 2 && channels[0] && channels[1]) {
    float* l = channels[0];
    float* r = channels[1];
    for (sf_count_t f = 0; f < got; ++f) {
      l[f] = src[2 * f];
      r[f] = src[2 * f + 1];
    }
  } else {
    for (uint32_t c = 0; c < numOfChannels && c < ch; ++c) {
      float* d = channels[c];
      if (!d) continue;
      for (sf_count_t f = 0; f < got; ++f) d[f] = src[size_t(f) * ch + c];
    }
  }
  position_ += got;
  *ioFrames = uint32_t(got);
}

void SndAudioFile::write(const float* const* channels, uint32_t numOfChannels, uint32_t frames) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileWrite");
  if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileWrite");
  switchToSyncAccess();
  reopenForWriting();
  if (frames == 0) return;
  if (frames > kMaxFramesPerCall) fail(-50, "ExtAudioFileWrite");
  ensureInterleave();
  const uint32_t ch = uint32_t(info_.channels);
  const int bits = SymmetricWriteBits(info_.format);
  if (writeFailure_) fail(writeFailure_, "ExtAudioFileWrite");
  OSStatus s = 0;
  if (bits == 16) {
    // Shorts straight from the planar floats: one pass, no float conversion
    // left to libsndfile.
    if (interleave16_.size() < size_t(frames) * ch) interleave16_.resize(size_t(kMaxFramesPerCall) * ch);
    s = SymmetricWrite16(file_, channels, numOfChannels, ch, frames, interleave16_.data());
  } else {
    float* dst = interleave_.data();
    if (ch == 2 && numOfChannels >= 2 && channels[0] && channels[1]) {
      // Stereo in one sequential pass: the common case of a decoded copy.
      const float* left = channels[0];
      const float* right = channels[1];
      for (uint32_t f = 0; f < frames; ++f) {
        dst[2 * size_t(f)] = left[f];
        dst[2 * size_t(f) + 1] = right[f];
      }
    } else {
      for (uint32_t c = 0; c < ch; ++c) {
        const float* src = c < numOfChannels ? channels[c] : nullptr;
        for (uint32_t f = 0; f < frames; ++f) dst[size_t(f) * ch + c] = src ? src[f] : 0.0f;
      }
    }
    s = SymmetricWriteFloat(file_, bits, dst, frames, int(ch));
  }
  if (s) {
    // Kept for close(): a caller that drops this status still meets it there.
    writeFailure_ = s;
    fail(s, "ExtAudioFileWrite");
  }
  position_ += frames;
  writtenEnd_ = std::max(writtenEnd_, position_);
}

void SndAudioFile::beginWriting() {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileWrite");
  if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileWrite");
  reopenForWriting();
}

void SndAudioFile::writeAsync(const float* const* channels, uint32_t numOfChannels, uint32_t frames) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileWriteAsync");
  if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileWriteAsync");
  if (!async_) reopenForWriting();
  if (!async_) async_ = std::make_unique<AsyncFileWriter>(file_, uint32_t(info_.channels));
  const OSStatus s = async_->write(channels, numOfChannels, frames);
  if (s) fail(s, "ExtAudioFileWriteAsync");
  asyncQueued_ += frames;
}

void SndAudioFile::beginAsyncWriting() {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileWriteAsync");
  if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileWriteAsync");
  if (async_) return;
  reopenForWriting();
  async_ = std::make_unique<AsyncFileWriter>(file_, uint32_t(info_.channels));
}

OSStatus SndAudioFile::tryWriteAsync(const float* const* channels, uint32_t numOfChannels, uint32_t frames) noexcept {
  AsyncFileWriter* writer = async_.get();
  if (!writer) return kAudioFileNotOpenError;
  if (const OSStatus failed = writer->failure()) return failed;
  const OSStatus s = writer->write(channels, numOfChannels, frames);
  if (s == 0) asyncQueued_.fetch_add(frames, std::memory_order_relaxed);
  return s;
}

void SndAudioFile::reopenForWriting() {
  if (!readOnlyHandle_) return;
  dropDirectReads();
  setAsideMetadataChunks();
  SF_INFO info{};
  errno = 0;
  SNDFILE* rw = sf_open(path_.c_str(), SFM_RDWR, &info);
  if (!rw) {
    const int e = sf_error(nullptr);
    const OSStatus s = SndFailureStatus(e, errno);
    restoreMetadataChunks();
    fail(s, "ExtAudioFileWrite");
  }
  sf_close(file_);
  closeDescriptor();
  file_ = rw;
  readOnlyHandle_ = false;
  if (sf_seek(file_, position_, SEEK_SET) < 0) fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileSeek");
}

void SndAudioFile::setAsideMetadataChunks() {
  ContainerChunks c;
  // Containers we do not walk (FLAC, W64, raw ...) are left to libsndfile as they are.
  if (c.load(path_) != 0) return;
  std::vector<HeldChunk> held;
  uint64_t total = 0;
  for (const ContainerChunk& chunk : c.chunks()) {
    if (c.isSampleLayoutChunk(chunk.id)) continue;
    total += chunk.size;
    if (total > ContainerChunks::kMaxChunkRead) fail(kStatusMemFullErr, "ExtAudioFileWrite");
    held.push_back({chunk.id, {}});
  }
  if (held.empty()) return;
  std::vector<uint32_t> seen;
  for (HeldChunk& h : held) {
    const uint32_t index = uint32_t(std::count(seen.begin(), seen.end(), h.id));
    seen.push_back(h.id);
    const OSStatus s = c.read(h.id, index, &h.payload);
    if (s) fail(s, "ExtAudioFileWrite");
  }
  // Every chunk before the first metadata chunk is layout, so it is the first of its ID.
  for (;;) {
    const auto& all = c.chunks();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const ContainerChunk& x) { return !c.isSampleLayoutChunk(x.id); });
    if (it == all.end()) break;
    const OSStatus s = c.remove(it->id, 0);
    if (s) fail(s, "ExtAudioFileWrite");
  }
  // A WAVE file keeps their room as padding before the audio data, which
  // libsndfile leaves where it is: the close writes them back into it
  // instead of copying the samples into a new file.
  int64_t padIndex = -1;
  if (c.kind() == ContainerKind::riff) {
    std::vector<uint64_t> sizes;
    for (const HeldChunk& h : held) sizes.push_back(h.payload.size());
    const uint32_t pad = uint32_t(FourCharCode("PAD "));
    padIndex = int64_t(c.count(pad));
    const OSStatus s = c.set(pad, c.count(pad), std::vector<uint8_t>(size_t(ContainerChunks::riffBytesOf(sizes) - 8)));
    if (s) fail(s, "ExtAudioFileWrite");
  }
  const OSStatus s = c.save();
  if (s) fail(s, "ExtAudioFileWrite");
  heldChunks_ = std::move(held);
  heldPadIndex_ = padIndex;
}

uint64_t SndAudioFile::samplesTakenBytes(const Taken& samples) const {
  return uint64_t(samples.frames) * uint64_t(SymmetricWriteBits(info_.format) / 8) * uint64_t(info_.channels);
}

// The samples lie at the end of the audio data chunk, after its own header
// fields (none, a CAF edit count, the AIFF offset and block size) and before
// at most a pad byte libsndfile counts in: a header that grew over them
// would show here.
bool SndAudioFile::samplesFitData(const ContainerChunks& c, uint64_t samplesAt, uint64_t bytes) {
  const auto& all = c.chunks();
  const auto data =
      std::find_if(all.begin(), all.end(), [&](const ContainerChunk& x) { return x.id == c.audioDataChunkID(); });
  return data != all.end() && samplesAt >= data->fileOffset && samplesAt - data->fileOffset <= 8 &&
         data->size >= samplesAt - data->fileOffset + bytes && data->size - (samplesAt - data->fileOffset + bytes) <= 1;
}

// Whether the held chunks can go where the whole way would put them without
// moving a byte: into the kept padding right before the audio data, which
// they fill exactly, of a hidden file (flushed by whoever renames it), with
// no chunk of theirs written by libsndfile.
bool SndAudioFile::inPlaceTakes(const ContainerChunks& c, uint32_t pad) const {
  const size_t slash = path_.rfind('/');
  if (!SafeFileReplace::isHiddenName(slash == std::string::npos ? path_ : path_.substr(slash + 1))) return false;
  if (heldChunks_.empty() || heldPadIndex_ < 0 || int64_t(c.count(pad)) != heldPadIndex_ + 1) return false;
  if (std::any_of(heldChunks_.begin(), heldChunks_.end(), [&](const HeldChunk& h) { return c.count(h.id) > 0; }))
    return false;
  const auto& all = c.chunks();
  const auto data =
      std::find_if(all.begin(), all.end(), [&](const ContainerChunk& x) { return x.id == c.audioDataChunkID(); });
  if (data == all.begin() || data == all.end() || (data - 1)->id != pad) return false;
  std::vector<uint64_t> sizes;
  for (const HeldChunk& h : heldChunks_) sizes.push_back(h.payload.size());
  return ContainerChunks::riffBytesOf(sizes) == 8 + (data - 1)->size + ((data - 1)->size & 1);
}

OSStatus SndAudioFile::restoreMetadataChunks(const Taken* samples, uint64_t samplesAt) {
  if (heldChunks_.empty() && !samples) return 0;
  ContainerChunks c;
  OSStatus s = c.load(path_);
  if (!s && !samples &&
      std::none_of(heldChunks_.begin(), heldChunks_.end(), [&](const HeldChunk& h) { return c.count(h.id) > 0; })) {
    std::vector<ContainerChunks::ChunkBytes> bytes;
    for (const HeldChunk& h : heldChunks_) bytes.push_back({h.id, &h.payload});
    bool written = false;
    s = c.writeIntoPadding(bytes, &written);
    if (s || written) {
      heldChunks_.clear();
      heldPadIndex_ = -1;
      return s;
    }
  }
  const uint32_t pad = uint32_t(FourCharCode("PAD "));
  // A CAF save in the making may take the chunks into the free chunk
  // libsndfile writes before the audio data, as the close after writes does.
  const size_t slash = path_.rfind('/');
  const bool cafInPlace =
      c.kind() == ContainerKind::caf &&
      SafeFileReplace::isHiddenName(slash == std::string::npos ? path_ : path_.substr(slash + 1)) &&
      std::none_of(heldChunks_.begin(), heldChunks_.end(), [&](const HeldChunk& h) { return c.count(h.id) > 0; });
  // A save in the making whose kept padding holds the chunks exactly (or a
  // CAF file's free chunk holds them) takes them and the samples in place:
  // the same bytes as the whole way, written once.
  if (!s && samples && (cafInPlace || inPlaceTakes(c, pad))) {
    std::vector<ContainerChunks::ChunkBytes> bytes;
    for (const HeldChunk& h : heldChunks_) bytes.push_back({h.id, &h.payload});
    bool written = false;
    s = c.writeIntoPadding(bytes, &written);
    if (!s && written) {
      heldChunks_.clear();
      heldPadIndex_ = -1;
      const uint64_t n = samplesTakenBytes(*samples);
      if (!samplesFitData(c, samplesAt, n)) return kAudioFileInvalidFileError;
      return c.fillInPlace(samplesAt, n, samples->fd, uint64_t(samples->offset), decodingWatch(samples->watch));
    }
  }
  // The chunks go in the whole way: the padding kept for them goes.
  if (!s && heldPadIndex_ >= 0 && int64_t(c.count(pad)) > heldPadIndex_) s = c.remove(pad, uint32_t(heldPadIndex_));
  heldPadIndex_ = -1;
  // Ours replace whatever libsndfile wrote of the same IDs.
  for (const HeldChunk& h : heldChunks_)
    while (!s && c.count(h.id) > 0) s = c.remove(h.id, 0);
  for (HeldChunk& h : heldChunks_) {
    if (s) break;
    s = c.set(h.id, c.count(h.id), std::move(h.payload));
  }
  // Taken samples fill their place in the same write as the chunks.
  if (!s && samples) {
    const uint64_t bytes = samplesTakenBytes(*samples);
    if (!samplesFitData(c, samplesAt, bytes)) s = kAudioFileInvalidFileError;
    if (!s) s = c.fillFrom(samplesAt, bytes, samples->fd, uint64_t(samples->offset), decodingWatch(samples->watch));
  }
  if (!s) s = c.save();
  heldChunks_.clear();
  return s;
}

OSStatus SndAudioFile::close() {
  if (!file_) {
    closeDescriptor();
    return 0;
  }
  if (taken_.fd >= 0) return closeTakingSampleBytes();
  OSStatus status = 0;
  try {
    switchToSyncAccess();
  } catch (const StatusException& e) {
    status = e.status();
  }
  dropDirectReads();
  if (!status) status = writeFailure_;
  if (!readOnlyHandle_) {
    // libsndfile cuts a read-write file at the current position on close.
    sf_seek(file_, lengthFrames(), SEEK_SET);
    // sf_close rewrites the header but answers only the descriptor's close:
    // the same header is written here first, where its failure shows.
    errno = 0;
    sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    const int systemError = errno;
    if (const int headerError = sf_error(file_); !status && headerError)
      status = SndFailureStatus(headerError, systemError);
  }
  errno = 0;
  const int e = sf_close(file_);
  const int closeErrno = errno;
  file_ = nullptr;
  closeDescriptor();
  if (!status && e) status = SndFailureStatus(SF_ERR_SYSTEM, closeErrno);
  const OSStatus restored = restoreMetadataChunks();
  if (!status) status = restored;
  return status;
}

bool SndAudioFile::sampleBytes(int* fd, int64_t* frame0, uint32_t* bytesPerFrame) {
  if (!readsDataDirectly()) return false;
  if (fd) *fd = fd_;
  if (frame0) *frame0 = dataOffset_;
  if (bytesPerFrame) *bytesPerFrame = bytesPerFrame_;
  return true;
}

SndAudioFile::SampleCoding SndAudioFile::sampleCoding() const {
  SampleCoding c;
  c.subtype = info_.format & SF_FORMAT_SUBMASK;
  c.channels = info_.channels;
  c.sampleRate = info_.samplerate;
  c.swapped = file_ && sf_command(file_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  return c;
}

namespace {

// What libsndfile writes of a file, passed to the descriptor, except the
// sample bytes while `skip` is set (writes from samplesFrom on): those only
// move the position on.
struct LayoutSink {
  int fd = -1;
  sf_count_t pos = 0;
  sf_count_t length = 0;
  bool skip = false;
  sf_count_t samplesFrom = 0;
  int error = 0;
};

sf_count_t sinkLength(void* user) { return static_cast<LayoutSink*>(user)->length; }

sf_count_t sinkSeek(sf_count_t offset, int whence, void* user) {
  auto* s = static_cast<LayoutSink*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->length;
  if (base + offset < 0) return -1;
  s->pos = base + offset;
  return s->pos;
}

sf_count_t sinkRead(void* dst, sf_count_t n, void* user) {
  auto* s = static_cast<LayoutSink*>(user);
  const sf_count_t want = std::max<sf_count_t>(0, std::min(n, s->length - s->pos));
  sf_count_t got = 0;
  while (got < want) {
    const ssize_t r = ::pread(s->fd, static_cast<uint8_t*>(dst) + got, size_t(want - got), off_t(s->pos + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  // Skipped bytes read as the zeros the hole will hold until it is filled.
  std::memset(static_cast<uint8_t*>(dst) + got, 0, size_t(want - got));
  s->pos += want;
  return want;
}

sf_count_t sinkWrite(const void* src, sf_count_t n, void* user) {
  auto* s = static_cast<LayoutSink*>(user);
  // A header libsndfile writes before the first samples still goes to the file.
  if (!s->skip || s->pos < s->samplesFrom) {
    sf_count_t put = 0;
    while (put < n) {
      const ssize_t w = SafeFileReplace::calls().pwrite(s->fd, static_cast<const uint8_t*>(src) + put, size_t(n - put),
                                                        off_t(s->pos + put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        s->error = w < 0 ? errno : EIO;
        return put;
      }
      put += w;
    }
  }
  s->pos += n;
  s->length = std::max(s->length, s->pos);
  return n;
}

sf_count_t sinkTell(void* user) { return static_cast<LayoutSink*>(user)->pos; }

SF_VIRTUAL_IO gSinkIO = {sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};

}  // namespace

void SndAudioFile::takeSampleBytes(int fd, int64_t offset, int64_t frames, SampleWatch watch) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileWrite");
  if (!isWritable()) fail(kAudioFilePermissionsError, "ExtAudioFileWrite");
  if (fd < 0 || offset < 0 || frames < 0 || !readOnlyHandle_ || async_ || lengthFrames() != 0 ||
      SymmetricWriteBits(info_.format) == 0)
    fail(-50, "ExtAudioFileWrite");
  // The watch decodes the bytes as this file's reads will.
  swapBytes_ = sf_command(file_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  taken_ = {fd, offset, frames, std::move(watch)};
  writtenEnd_ = frames;
}

ContainerChunks::FillWatch SndAudioFile::decodingWatch(const SampleWatch& watch) {
  if (!watch) return {};
  const uint32_t channels = uint32_t(info_.channels);
  const uint32_t bytesPerFrame = uint32_t(SymmetricWriteBits(info_.format) / 8) * channels;
  static constexpr uint32_t kFrames = 16384;
  // A frame split between two blocks waits in `carry` for its other part.
  struct Decoding {
    std::vector<std::vector<float>> buffers;
    std::vector<float*> at;
    std::vector<uint8_t> carry;
  };
  auto d = std::make_shared<Decoding>();
  d->buffers.assign(channels, std::vector<float>(kFrames));
  for (auto& b : d->buffers) d->at.push_back(b.data());
  return [this, d, watch, bytesPerFrame](const uint8_t* bytes, size_t size) {
    auto pass = [&](const uint8_t* p, uint32_t frames) {
      for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(kFrames, frames - done);
        decode(p + size_t(done) * bytesPerFrame, d->at.data(), uint32_t(d->at.size()), 0, n);
        if (!watch(d->at.data(), n)) return false;
        done += n;
      }
      return true;
    };
    if (!d->carry.empty()) {
      const size_t k = std::min<size_t>(bytesPerFrame - d->carry.size(), size);
      d->carry.insert(d->carry.end(), bytes, bytes + k);
      bytes += k;
      size -= k;
      if (d->carry.size() < bytesPerFrame) return true;
      if (!pass(d->carry.data(), 1)) return false;
      d->carry.clear();
    }
    const size_t whole = size / bytesPerFrame;
    if (whole > 0 && !pass(bytes, uint32_t(whole))) return false;
    d->carry.assign(bytes + whole * bytesPerFrame, bytes + size);
    return true;
  };
}

// libsndfile rewrites the header of the file, read-write through a sink over
// the file's descriptor that lets the sample bytes pass without writing
// them: the header is the one the writes of those frames would give, their
// place in the file left unwritten (a hole until it is filled).
OSStatus SndAudioFile::writeHeaderFor(int64_t frames, uint64_t* samplesAt) {
  const int64_t bytesPerFrame = int64_t(SymmetricWriteBits(info_.format) / 8) * info_.channels;
  if (bytesPerFrame <= 0) return -50;
  LayoutSink sink;
  sink.fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (sink.fd < 0) return errno == EACCES ? kAudioFilePermissionsError : kAudioFileUnspecifiedError;
  struct stat st {};
  OSStatus status = ::fstat(sink.fd, &st) == 0 ? 0 : kAudioFileUnspecifiedError;
  sink.length = st.st_size;
  SF_INFO info{};
  SNDFILE* f = status ? nullptr : sf_open_virtual(&gSinkIO, SFM_RDWR, &info, &sink);
  if (!status && !f) status = SndErrorToStatus(sf_error(nullptr));
  if (f) {
    if (sf_seek(f, 0, SEEK_SET) != 0) status = kAudioFileUnspecifiedError;
    // libsndfile stands at frame 0.
    sink.samplesFrom = sink.pos;
    std::vector<uint8_t> zeros(size_t(std::max<int64_t>(1, (int64_t(1) << 20) / bytesPerFrame) * bytesPerFrame));
    sink.skip = true;
    for (int64_t left = frames * bytesPerFrame; left > 0 && !status;) {
      const sf_count_t n = sf_count_t(std::min<int64_t>(left, int64_t(zeros.size())));
      if (sf_write_raw(f, zeros.data(), n) != n) status = kAudioFileUnspecifiedError;
      left -= n;
    }
    sink.skip = false;
    // As close() leaves a read-write handle: at the end of the frames.
    if (!status && sf_seek(f, frames, SEEK_SET) != frames) status = kAudioFileUnspecifiedError;
    const int e = sf_close(f);
    if (!status && e) status = SndErrorToStatus(e);
  }
  if (sink.error) status = OSStatus(sink.error);
  if (!status && ::ftruncate(sink.fd, off_t(sink.length)) != 0) status = OSStatus(errno);
  if (::close(sink.fd) != 0 && !status) status = OSStatus(errno);
  if (!status) *samplesAt = uint64_t(sink.samplesFrom);
  return status;
}

OSStatus SndAudioFile::closeTakingSampleBytes() {
  const Taken taken = taken_;
  taken_ = Taken();
  OSStatus status = 0;
  // What the first write does: the metadata chunks set aside.
  dropDirectReads();
  try {
    setAsideMetadataChunks();
  } catch (const StatusException& e) {
    status = e.status();
  }
  sf_close(file_);
  file_ = nullptr;
  closeDescriptor();
  uint64_t samplesAt = 0;
  if (!status) status = writeHeaderFor(taken.frames, &samplesAt);
  if (status) {
    heldChunks_.clear();
    return status;
  }
  return restoreMetadataChunks(&taken, samplesAt);
}

void SndAudioFile::readAhead(int64_t fromFrame, int64_t toFrame) {
  aheadFrom_ = fromFrame;
  aheadTo_ = toFrame;
  blockFrames_ = 0;
}

void SndAudioFile::endReadAhead() {
  aheadFrom_ = aheadTo_ = 0;
  blockFrames_ = 0;
}

uint32_t SndAudioFile::maxFramesPerRead() {
  if (file_ && direct_ == Direct::undecided) setUpDirectReads();
  return direct_ == Direct::on ? blockCapacity_ : kMaxFramesPerCall;
}

bool SndAudioFile::readsDataDirectly() {
  if (file_ && direct_ == Direct::undecided) setUpDirectReads();
  return direct_ == Direct::on;
}

void SndAudioFile::setUpDirectReads() {
  direct_ = Direct::off;
  if (!file_ || fd_ < 0 || !readOnlyHandle_ || async_ || info_.channels <= 0 || info_.frames <= 0) return;
  switch (info_.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: bytesPerSample_ = 1; break;
    case SF_FORMAT_PCM_16: bytesPerSample_ = 2; break;
    case SF_FORMAT_PCM_24: bytesPerSample_ = 3; break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: bytesPerSample_ = 4; break;
    case SF_FORMAT_DOUBLE: bytesPerSample_ = 8; break;
    default: return;
  }
  bytesPerFrame_ = bytesPerSample_ * uint32_t(info_.channels);
  // libsndfile reads our descriptor: where it goes for frames 0 and 1 is
  // where the samples lie, and it knows their byte order.
  bool ok = sf_seek(file_, 0, SEEK_SET) == 0;
  dataOffset_ = libsndfileFileOffset();
  ok = ok && dataOffset_ >= 0;
  if (ok && info_.frames > 1)
    ok = sf_seek(file_, 1, SEEK_SET) == 1 && libsndfileFileOffset() == dataOffset_ + int64_t(bytesPerFrame_);
  swapBytes_ = sf_command(file_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  if (ok) {
    block_.resize(std::max(kDirectBlockBytes, size_t(kMaxFramesPerCall) * bytesPerFrame_));
    blockCapacity_ = uint32_t(block_.size() / bytesPerFrame_);
    // Our decoding must give libsndfile's floats, bit for bit.
    ok = decodesLikeLibsndfile(file_, 0) && decodesLikeLibsndfile(file_, info_.frames / 2) &&
         decodesLikeLibsndfile(file_, std::max<int64_t>(info_.frames - 64, 0));
  }
  if (!ok) {
    std::vector<uint8_t>().swap(block_);
    blockCapacity_ = 0;
  } else {
    direct_ = Direct::on;
  }
  // libsndfile's position moved above: its own reads carry on from ours.
  if (!ok && sf_seek(file_, position_, SEEK_SET) < 0) fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileSeek");
}

bool SndAudioFile::decodesLikeLibsndfile(SNDFILE* file, int64_t frame) {
  const uint32_t ch = uint32_t(info_.channels);
  const int64_t n = std::min<int64_t>(1024, info_.frames - frame);
  if (n <= 0) return true;
  std::vector<float> theirs(size_t(n) * ch), ours(size_t(n) * ch);
  if (sf_seek(file, frame, SEEK_SET) != frame || sf_readf_float(file, theirs.data(), n) != n) return false;
  try {
    if (fillBlock(frame, n) < n) return false;
  } catch (const StatusException&) {
    return false;
  }
  std::vector<float*> at(ch);
  for (uint32_t c = 0; c < ch; ++c) at[c] = ours.data() + size_t(n) * c;
  decode(block_.data(), at.data(), ch, 0, uint32_t(n));
  blockFrames_ = 0;
  for (int64_t f = 0; f < n; ++f)
    for (uint32_t c = 0; c < ch; ++c)
      if (std::memcmp(&theirs[size_t(f) * ch + c], &ours[size_t(n) * c + size_t(f)], sizeof(float)) != 0) return false;
  return true;
}

int64_t SndAudioFile::fillBlock(int64_t frame, int64_t frames) {
  int64_t want = frames;
  if (frame >= aheadFrom_ && frame < aheadTo_) want = std::max(want, aheadTo_ - frame);
  want = std::min({want, int64_t(blockCapacity_), info_.frames - frame});
  blockStart_ = frame;
  blockFrames_ = 0;
  if (want <= 0) return 0;
  const size_t bytes = size_t(want) * bytesPerFrame_;
  size_t got = 0;
  while (got < bytes) {
    const ssize_t r =
        ::pread(fd_, block_.data() + got, bytes - got, off_t(dataOffset_ + frame * bytesPerFrame_ + int64_t(got)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) fail(kAudioFileUnspecifiedError, "ExtAudioFileRead");
    if (r == 0) break;  // the file was cut short under us
    got += size_t(r);
  }
  blockFrames_ = int64_t(got / bytesPerFrame_);
  return blockFrames_;
}

void SndAudioFile::decode(const uint8_t* src, float* const* channels, uint32_t numOfChannels, uint32_t at,
                          uint32_t frames) const {
  const uint32_t ch = uint32_t(info_.channels);
  const bool big = (std::endian::native == std::endian::little) == swapBytes_;
  switch (info_.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: deinterleave<S8>(src, ch, channels, numOfChannels, at, frames); break;
    case SF_FORMAT_PCM_U8: deinterleave<U8>(src, ch, channels, numOfChannels, at, frames); break;
    case SF_FORMAT_PCM_16:
      if (swapBytes_)
        deinterleave<S16<true>>(src, ch, channels, numOfChannels, at, frames);
      else
        deinterleave<S16<false>>(src, ch, channels, numOfChannels, at, frames);
      break;
    case SF_FORMAT_PCM_24:
      if (big)
        deinterleave<S24<true>>(src, ch, channels, numOfChannels, at, frames);
      else
        deinterleave<S24<false>>(src, ch, channels, numOfChannels, at, frames);
      break;
    case SF_FORMAT_PCM_32:
      if (swapBytes_)
        deinterleave<S32<true>>(src, ch, channels, numOfChannels, at, frames);
      else
        deinterleave<S32<false>>(src, ch, channels, numOfChannels, at, frames);
      break;
    case SF_FORMAT_FLOAT:
      if (swapBytes_)
        deinterleave<F32<true>>(src, ch, channels, numOfChannels, at, frames);
      else
        deinterleave<F32<false>>(src, ch, channels, numOfChannels, at, frames);
      break;
    case SF_FORMAT_DOUBLE:
      if (swapBytes_)
        deinterleave<F64<true>>(src, ch, channels, numOfChannels, at, frames);
      else
        deinterleave<F64<false>>(src, ch, channels, numOfChannels, at, frames);
      break;
    default: break;
  }
}

int64_t SndAudioFile::libsndfileFileOffset() const {
  if (view_) return view_->fileOffsetAt(view_->tell());
  return ::lseek(fd_, 0, SEEK_CUR);
}

void SndAudioFile::closeDescriptor() {
  // Only after sf_close: libsndfile reads the view until then.
  view_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SndAudioFile::dropDirectReads() {
  // libsndfile reads on from where the direct reads left off.
  if (direct_ == Direct::on && file_) sf_seek(file_, position_, SEEK_SET);
  direct_ = Direct::off;
  blockFrames_ = 0;
  std::vector<uint8_t>().swap(block_);
  blockCapacity_ = 0;
}
