#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/audiotoolbox/SymmetricFloatWrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/CXException.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/audiotoolbox/StreamFormat.h"

namespace {

[[noreturn]] void fail(OSStatus status, const char* call) {
  std::string m = std::string(call) + " failed";
  ThrowCX(status, m.c_str());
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

}  // namespace

OSStatus SndErrorToStatus(int e) {
  switch (e) {
    case SF_ERR_NO_ERROR: return 0;
    case SF_ERR_UNRECOGNISED_FORMAT: return kAudioFileUnsupportedFileTypeError;
    case SF_ERR_MALFORMED_FILE: return kAudioFileInvalidFileError;
    case SF_ERR_UNSUPPORTED_ENCODING: return kAudioFileUnsupportedDataFormatError;
    default: return kAudioFileUnspecifiedError;
  }
}

SndAudioFile::~SndAudioFile() { close(); }

OSStatus SndAudioFile::open(const std::string& path, int permission, uint32_t typeHint,
                            std::unique_ptr<SndAudioFile>* out) {
  if (!out) return -50;
  out->reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kAudioFileFileNotFoundError;
  std::unique_ptr<SndAudioFile> f(new SndAudioFile());
  f->path_ = path;
  f->permission_ = permission;
  // Existing files are read through SFM_READ; writing into them switches to
  // read-write on the first write (libsndfile rewrites the header on close).
  f->file_ = sf_open(path.c_str(), SFM_READ, &f->info_);
  f->readOnlyHandle_ = true;
  if (!f->file_) {
    const int e = sf_error(nullptr);
    if (e == SF_ERR_SYSTEM && errno == EACCES) return kAudioFilePermissionsError;
    return SndErrorToStatus(e);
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
  if (major == SF_FORMAT_AIFF && aiffFormType(path) == uint32_t(FourCharCode("AIFC")))
    f->fileType_ = uint32_t(FourCharCode("AIFC"));
  if (typeHint && f->fileType_ == 0) f->fileType_ = typeHint;
  f->dataFormat_ = StreamFormat::fromSndFormat(f->info_.format, f->info_.samplerate, uint32_t(f->info_.channels));
  f->writtenEnd_ = f->info_.frames;
  *out = std::move(f);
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
  f->file_ = sf_open(path.c_str(), SFM_RDWR, &f->info_);
  if (!f->file_) {
    const int e = sf_error(nullptr);
    if (e == SF_ERR_SYSTEM && errno == EACCES) return kAudioFilePermissionsError;
    return SndErrorToStatus(e);
  }
  // Long files must not fall back to a truncated RIFF header.
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
    sf_command(f->file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_FALSE);
  f->fileType_ = fileType;
  f->dataFormat_ = StreamFormat::fromSndFormat(f->info_.format, f->info_.samplerate, uint32_t(f->info_.channels));
  f->info_.frames = 0;
  *out = std::move(f);
  return 0;
}

int64_t SndAudioFile::lengthFrames() const noexcept {
  if (!file_) return 0;
  return std::max<int64_t>(std::max(writtenEnd_, position_ + asyncQueued_), 0);
}

void SndAudioFile::switchToSyncAccess() {
  if (async_) {
    const OSStatus s = async_->drain();
    position_ += int64_t(async_->framesStored());
    writtenEnd_ = std::max(writtenEnd_, position_);
    asyncQueued_ = 0;
    async_.reset();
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
    if (sf_command(file_, SFC_FILE_TRUNCATE, &n, sizeof(n)) != 0) fail(kAudioFileUnspecifiedError, "ExtAudioFileSetProperty");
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
  if (sf_seek(file_, target, SEEK_SET) < 0) fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileSeek");
  position_ = target;
}

void SndAudioFile::ensureInterleave() {
  const size_t need = size_t(kMaxFramesPerCall) * size_t(std::max(info_.channels, 1));
  if (interleave_.size() < need) interleave_.resize(need);
}

void SndAudioFile::read(float* const* channels, uint32_t numOfChannels, uint32_t* ioFrames) {
  if (!file_) fail(kAudioFileNotOpenError, "ExtAudioFileRead");
  switchToSyncAccess();
  uint32_t n = std::min(*ioFrames, kMaxFramesPerCall);
  *ioFrames = 0;
  if (n == 0) return;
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
  float* dst = interleave_.data();
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < ch; ++c)
      dst[size_t(f) * ch + c] = (c < numOfChannels && channels[c]) ? channels[c][f] : 0.0f;
  const sf_count_t put = SymmetricWriteFloat(file_, SymmetricWriteBits(info_.format), dst, frames, int(ch));
  if (put != sf_count_t(frames)) fail(SndErrorToStatus(sf_error(file_)), "ExtAudioFileWrite");
  position_ += put;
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

void SndAudioFile::reopenForWriting() {
  if (!readOnlyHandle_) return;
  setAsideMetadataChunks();
  SF_INFO info{};
  SNDFILE* rw = sf_open(path_.c_str(), SFM_RDWR, &info);
  if (!rw) {
    const OSStatus s = SndErrorToStatus(sf_error(nullptr));
    restoreMetadataChunks();
    fail(s, "ExtAudioFileWrite");
  }
  sf_close(file_);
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
    if (total > ContainerChunks::kMaxChunkRead) fail(kCXErrMemFull, "ExtAudioFileWrite");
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
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ContainerChunk& x) { return !c.isSampleLayoutChunk(x.id); });
    if (it == all.end()) break;
    const OSStatus s = c.remove(it->id, 0);
    if (s) fail(s, "ExtAudioFileWrite");
  }
  const OSStatus s = c.save();
  if (s) fail(s, "ExtAudioFileWrite");
  heldChunks_ = std::move(held);
}

OSStatus SndAudioFile::restoreMetadataChunks() {
  if (heldChunks_.empty()) return 0;
  ContainerChunks c;
  OSStatus s = c.load(path_);
  // Ours replace whatever libsndfile wrote of the same IDs.
  for (const HeldChunk& h : heldChunks_)
    while (!s && c.count(h.id) > 0) s = c.remove(h.id, 0);
  for (HeldChunk& h : heldChunks_) {
    if (s) break;
    s = c.set(h.id, c.count(h.id), std::move(h.payload));
  }
  if (!s) s = c.save();
  heldChunks_.clear();
  return s;
}

OSStatus SndAudioFile::close() {
  if (!file_) return 0;
  OSStatus status = 0;
  try {
    switchToSyncAccess();
  } catch (const CXException& e) {
    status = e.GetCode();
  }
  // libsndfile cuts a read-write file at the current position on close.
  if (!readOnlyHandle_) sf_seek(file_, lengthFrames(), SEEK_SET);
  const int e = sf_close(file_);
  file_ = nullptr;
  if (!status && e) status = SndErrorToStatus(e);
  const OSStatus restored = restoreMetadataChunks();
  if (!status) status = restored;
  return status;
}
