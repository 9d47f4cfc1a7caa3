/*
 * Walks the chunks of WAVE (RIFF or RF64), AIFF, AIFC and CAF files into a list, lets callers read
 * and edit that list, and writes it back as a file. load records IDs, sizes and payload offsets;
 * set, remove and fillFrom change only memory and mark the list modified. save then writes a
 * complete new file through writeTo, commits it and loads it again, so that the offsets match the
 * disk. Audio data is never held in memory as a whole but copied by range, so the loaded file must
 * stay as it was until save is done. writeIntoPadding and fillInPlace avoid the rewrite and work
 * only on an unmodified list.
 */
#include "platform/audiotoolbox/ContainerChunks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/foundation/StatusException.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/foundation/SafeFileReplace.h"

namespace {

// IDs are compared with be32 of the file's bytes in little-endian files too: an ID is four
// characters in file order, and only the sizes follow the container's byte order.
constexpr uint32_t kRIFF = uint32_t(FourCharCode("RIFF"));
constexpr uint32_t kRF64 = uint32_t(FourCharCode("RF64"));
constexpr uint32_t kFORM = uint32_t(FourCharCode("FORM"));
constexpr uint32_t kCaff = uint32_t(FourCharCode("caff"));
constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));
constexpr uint32_t kAIFC = uint32_t(FourCharCode("AIFC"));
constexpr uint32_t kDs64 = uint32_t(FourCharCode("ds64"));
constexpr uint32_t kData = uint32_t(FourCharCode("data"));
constexpr uint32_t kSSND = uint32_t(FourCharCode("SSND"));

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The casts come before the shifts because a uint8_t is promoted to a signed int, where a top byte
// of 0x80 or more shifted by 24 would reach the sign bit.
uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t le32(const uint8_t* p) {
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
uint64_t be64(const uint8_t* p) { return (uint64_t(be32(p)) << 32) | be32(p + 4); }
uint64_t le64(const uint8_t* p) { return (uint64_t(le32(p + 4)) << 32) | le32(p); }
void putBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
void putLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
void putBE64(uint8_t* p, uint64_t v) {
  putBE32(p, uint32_t(v >> 32));
  putBE32(p + 4, uint32_t(v));
}
void putLE64(uint8_t* p, uint64_t v) {
  putLE32(p, uint32_t(v));
  putLE32(p + 4, uint32_t(v >> 32));
}

// Reads exactly n bytes or fails: a short read at the end of the file counts as an error, so
// callers never parse a half-filled buffer.
bool readAtOffset(FILE* f, uint64_t off, void* buf, size_t n) {
  if (fseeko(f, off_t(off), SEEK_SET) != 0) return false;
  return std::fread(buf, 1, n, f) == n;
}

// Owns a file descriptor. Copying is deleted because two owners would close the same number twice.
struct Descriptor {
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Callers that have written call this themselves to see the result, since an error may first
  // show at close. Setting fd to -1 makes the destructor's later call do nothing.
  int close() {
    const int r = fd >= 0 ? ::close(fd) : 0;
    fd = -1;
    return r;
  }
  int fd;
};

// 0 or the errno of the failed write.
int writeAt(int fd, const uint8_t* p, size_t n, uint64_t off) {
  while (n > 0) {
    const ssize_t w = SafeFileReplace::calls().pwrite(fd, p, n, off_t(off));
    if (w < 0 && errno == EINTR) continue;
    // A write of zero bytes is reported as EIO; trying again could loop forever without progress.
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= size_t(w);
    off += uint64_t(w);
  }
  return 0;
}

// Sequential output to a descriptor: small pieces are gathered, copies from
// another file run in the kernel where it can, and what is written is handed
// to the disk as the output grows, so that the closing flush has little
// left to wait for.
class Output {
public:
  // The kernel's copy would pass by calls a test swapped in.
  // Without a flush to come, nothing is handed to the disk early.
  Output(int fd, bool flushed)
      : fd_(fd), inKernel_(SafeFileReplace::calls().write == SafeFileReplace::systemCalls().write), flushed_(flushed) {
    // put flushes before the buffer would pass kGather, so this one reservation is enough for the
    // object's life.
    gathered_.reserve(kGather);
  }

  // The errno of the write that failed, 0 while none did.
  int error() const noexcept { return error_; }

  bool put(const void* p, size_t n) {
    if (n == 0) return true;
    // What was gathered goes out before a large piece is written directly, which keeps the bytes
    // in order. With 10 bytes gathered and a piece of 64 KiB the sum passes kGather, so the 10
    // bytes are written first.
    if (gathered_.size() + n > kGather && !flush()) return false;
    if (n >= kGather) return writeOut(static_cast<const uint8_t*>(p), n);
    const auto* b = static_cast<const uint8_t*>(p);
    gathered_.insert(gathered_.end(), b, b + n);
    return true;
  }

  // Appends n bytes of `from` at `off`; false when they cannot be read or
  // written, or when the watch (which sees them in order) stops the copy.
  bool copy(int from, uint64_t off, uint64_t n, const ContainerChunks::FillWatch& watch = {}) {
    if (n == 0) return true;
    // The copies below write straight to the descriptor, so bytes still gathered must reach it
    // first or they would land behind the copied ones.
    if (!flush()) return false;
    // The kernel copies without showing the bytes, so a watch forces the path through memory. The
    // input offset is passed explicitly and leaves the position of `from` alone; the output goes
    // to the current position of fd_ and moves it on.
    while (n > 0 && inKernel_ && !watch) {
      loff_t in = loff_t(off);
      const ssize_t r = ::copy_file_range(from, &in, fd_, nullptr, size_t(std::min<uint64_t>(n, kStep)), 0);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
                    errno == ETXTBSY || errno == EPERM)) {
        inKernel_ = false;  // not between these files: through memory
        break;
      }
      if (r < 0) error_ = errno;
      if (r <= 0) return false;  // a read or write error, or the file shorter than its walk
      off += uint64_t(r);
      n -= uint64_t(r);
      wrote(uint64_t(r));
    }
    if (n == 0) return true;
    // Picks up where the kernel's copy stopped: off and n already account for the bytes it moved,
    // so a refusal after some steps repeats and loses nothing.
    std::vector<uint8_t> block(size_t(std::min<uint64_t>(n, kMemoryBlock)));
    while (n > 0) {
      const size_t k = size_t(std::min<uint64_t>(n, block.size()));
      size_t got = 0;
      // pread may return less than asked, so the block is filled completely first; the watch and
      // the write then get the same k bytes.
      while (got < k) {
        const ssize_t r = ::pread(from, block.data() + got, k - got, off_t(off + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += size_t(r);
      }
      // The watch is asked before the block is written, so a refused block does not reach the
      // output. ECANCELED lets the caller tell this stop from an input that ended early, which
      // leaves error_ at 0.
      if (watch && !watch(block.data(), k)) {
        error_ = ECANCELED;
        return false;
      }
      if (!writeOut(block.data(), k)) return false;
      off += k;
      n -= k;
    }
    return true;
  }

  bool flush() {
    if (gathered_.empty()) return true;
    const bool ok = writeOut(gathered_.data(), gathered_.size());
    // Cleared after a failure as well, so that a later flush does not write the same bytes a
    // second time; the cause stays in error_.
    gathered_.clear();
    return ok;
  }

private:
  static constexpr size_t kGather = 64 * 1024;
  static constexpr uint64_t kStep = 8u << 20;
  // A copy through memory keeps its block in the core's cache: the write's
  // copy into the page cache from a block of several megabytes runs at a
  // fraction of the speed.
  static constexpr uint64_t kMemoryBlock = 256u << 10;

  bool writeOut(const uint8_t* p, size_t n) {
    while (n > 0) {
      const ssize_t w = SafeFileReplace::calls().write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error_ = w < 0 ? errno : EIO;
        return false;
      }
      p += w;
      n -= size_t(w);
      wrote(uint64_t(w));
    }
    return true;
  }

  void wrote(uint64_t n) {
    end_ += n;
    // Waits until at least 8 MiB have gathered since the last start, so small writes do not cost a
    // system call each.
    if (!flushed_ || end_ - started_ < kStep) return;
    // Only a start of the write-back: the flush at the end still decides.
    (void)::sync_file_range(fd_, off64_t(started_), off64_t(end_ - started_), SYNC_FILE_RANGE_WRITE);
    started_ = end_;
  }

  int fd_;
  std::vector<uint8_t> gathered_;
  bool inKernel_ = true;
  bool flushed_;
  int error_ = 0;
  uint64_t end_ = 0;
  uint64_t started_ = 0;
};

}  // namespace

// The ID that marks the audio data in this container. The other methods use it to keep that chunk
// out of memory and out of edits; it is 0 while no container is loaded.
uint32_t ContainerChunks::audioDataChunkID() const noexcept {
  switch (kind_) {
    case ContainerKind::aiff:
    case ContainerKind::aifc: return kSSND;
    case ContainerKind::unknown: return 0;
    default: return kData;
  }
}

// True for chunks that describe or hold the samples, or are mere filler, in the loaded container.
// The match is exact in case and blanks, which is why 'JUNK' and 'junk' both appear and 'fmt '
// needs its trailing space.
bool ContainerChunks::isSampleLayoutChunk(uint32_t id) const noexcept {
  auto is = [id](const char(&code)[5]) { return id == uint32_t(FourCharCode(code)); };
  switch (kind_) {
    case ContainerKind::riff:
    case ContainerKind::rf64:
      return is("fmt ") || is("fact") || is("data") || is("PEAK") || is("PAD ") || is("JUNK") || is("junk");
    case ContainerKind::aiff:
    case ContainerKind::aifc: return is("COMM") || is("SSND") || is("FVER") || is("PEAK");
    case ContainerKind::caf: return is("desc") || is("data") || is("pakt") || is("kuki") || is("peak") || is("free");
    case ContainerKind::unknown: break;
  }
  return false;
}

// Moves the payloads of all chunks but the audio data from the file into memory; afterwards readAt
// and writeTo take them from there. The list is not marked as modified, since the content is the
// same.
OSStatus ContainerChunks::holdPayloads() {
  if (!isLoaded()) return kAudioFileNotOpenError;
  // Summed over all chunks before anything is read, so a file over the limit is refused with the
  // list unchanged. Chunks already in memory count as well.
  uint64_t total = 0;
  for (const auto& c : chunks_)
    if (c.id != audioDataChunkID()) total += c.size;
  if (total > kMaxChunkRead) return kStatusMemFullErr;
  for (auto& c : chunks_) {
    if (c.isNew || c.id == audioDataChunkID()) continue;
    std::vector<uint8_t> payload;
    const OSStatus s = readAt(c, c.size, &payload);
    if (s) return s;
    // A chunk with isNew set has its bytes in payload, and its fileOffset is no longer used for
    // reading. size must equal payload.size(); it does here because readAt delivered c.size bytes.
    c.payload = std::move(payload);
    c.isNew = true;
  }
  return 0;
}

namespace {

// Chunk IDs are printable ASCII; a header that is not was most likely read
// one byte off.
bool plausibleID(const uint8_t* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  return true;
}

// Turns an ID into text for messages, first character from the top byte: 0x666D7420 gives "fmt ".
// Unprintable bytes become '?' so that a damaged header cannot garble the log.
std::string idText(uint32_t id) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((id >> shift) & 0xFF);
    s.push_back(c >= 0x20 && c <= 0x7E ? c : '?');
  }
  return s;
}

}  // namespace

// Starts from an empty state and walks the file header by header. The chunks gather in a local
// list, and kind_ and chunks_ are set only when the walk has succeeded, so a refused file leaves
// kind_ unknown and the list empty, with the reason in refusal_.
OSStatus ContainerChunks::load(const std::string& path) {
  path_ = path;
  kind_ = ContainerKind::unknown;
  formType_ = 0;
  chunks_.clear();
  ds64_.clear();
  refusal_.clear();
  modified_ = false;
  audioDataCutShort_ = false;
  fill_ = Fill();
  auto refuse = [this](OSStatus status, std::string why) {
    refusal_ = std::move(why);
    chunks_.clear();
    ds64_.clear();
    return status;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return refuse(kAudioFileFileNotFoundError, "no such file");
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return refuse(kAudioFilePermissionsError, "the file cannot be read");
  fileSize_ = std::filesystem::file_size(path, ec);
  if (ec) return refuse(kAudioFileUnspecifiedError, "the file's size is unknown");
  uint8_t h[12];
  if (fileSize_ < 12 || !readAtOffset(f.get(), 0, h, 12))
    return refuse(kAudioFileInvalidFileError, "the container header is truncated");
  const uint32_t magic = be32(h);
  ContainerKind kind;
  uint64_t pos = 12;
  uint64_t end = fileSize_;
  if (magic == kRIFF || magic == kRF64) {
    if (be32(h + 8) != kWAVE) return refuse(kAudioFileUnsupportedFileTypeError, "a RIFF form other than WAVE");
    kind = magic == kRIFF ? ContainerKind::riff : ContainerKind::rf64;
    // The size field does not count the first 8 bytes: a value of 1036 means the form ends at byte
    // 1044. The smaller of that and the real file size bounds the walk. RF64 keeps the file's size
    // as its bound, because its 32-bit field is only a placeholder.
    if (kind == ContainerKind::riff) end = std::min<uint64_t>(fileSize_, uint64_t(le32(h + 4)) + 8);
  } else if (magic == kFORM) {
    const uint32_t form = be32(h + 8);
    if (form != kAIFF && form != kAIFC)
      return refuse(kAudioFileUnsupportedFileTypeError, "a FORM other than AIFF or AIFC");
    kind = form == kAIFF ? ContainerKind::aiff : ContainerKind::aifc;
    end = std::min<uint64_t>(fileSize_, uint64_t(be32(h + 4)) + 8);
  } else if (magic == kCaff) {
    if ((h[4] << 8 | h[5]) != 1) return refuse(kAudioFileInvalidFileError, "an unknown CAF version");
    kind = ContainerKind::caf;
    // A CAF header is 8 bytes and has no form type, so its first chunk starts 4 bytes earlier than
    // in the other containers.
    pos = 8;
  } else {
    return refuse(kAudioFileUnsupportedFileTypeError, "not a container we walk");
  }
  const bool little = kind == ContainerKind::riff || kind == ContainerKind::rf64;
  const uint32_t dataID = (kind == ContainerKind::aiff || kind == ContainerKind::aifc) ? kSSND : kData;
  const uint64_t headerSize = kind == ContainerKind::caf ? 12 : 8;
  uint64_t rf64DataSize = 0;
  bool haveDs64 = false;
  bool haveData = false;
  const uint64_t declaredEnd = end;
  std::vector<ContainerChunk> found;
  for (;;) {
    // With a form size of 0, end is 8 and pos is 12, so the walk arrives here at once and goes on
    // with the real file size. Comparing end with declaredEnd allows this extension once only, and
    // it is not needed when the audio data was found.
    if (pos >= end) {
      // Writers that never fixed the form's size leave it short of the
      // samples (or at 0): the chunks run on to the end of the file.
      if (!haveData && end < fileSize_ && end == declaredEnd && fileSize_ - pos >= headerSize) {
        end = fileSize_;
        continue;
      }
      break;
    }
    if (end - pos < headerSize) {
      // A stray pad or a few trailing bytes after the last chunk.
      if (end - pos < 8 && kind != ContainerKind::caf) break;
      // The pad byte our writer leaves after an odd-sized audio data chunk
      // of a CAF file (24-bit mono with an odd frame count).
      if (kind == ContainerKind::caf && end - pos == 1 && haveData) break;
      return refuse(kAudioFileInvalidFileError, "a chunk header at byte " + std::to_string(pos) + " is truncated");
    }
    uint8_t ch[12];
    if (!readAtOffset(f.get(), pos, ch, size_t(headerSize)))
      return refuse(kAudioFileInvalidFileError, "the chunk header at byte " + std::to_string(pos) + " cannot be read");
    ContainerChunk c;
    c.id = be32(ch);
    uint64_t size;
    bool toEnd = false;
    if (kind == ContainerKind::caf) {
      const int64_t s = int64_t(be64(ch + 4));
      // A size of -1 is allowed for CAF audio data only: the chunk then takes the rest of the file
      // and is the last one. Any other negative size is refused before it is turned into an
      // unsigned number.
      if (s == -1 && c.id == kData) {
        toEnd = true;
        size = fileSize_ - (pos + headerSize);
      } else if (s < 0) {
        return refuse(kAudioFileInvalidFileError,
                      "the '" + idText(c.id) + "' chunk at byte " + std::to_string(pos) + " has a negative size");
      } else {
        size = uint64_t(s);
      }
    } else {
      size = little ? le32(ch + 4) : be32(ch + 4);
      // RF64 puts 0xFFFFFFFF in the 32-bit field of 'data' and the true size in 'ds64', which must
      // therefore have come first.
      if (kind == ContainerKind::rf64 && c.id == kData && size == 0xFFFFFFFFu) {
        if (!haveDs64) return refuse(kAudioFileInvalidFileError, "an RF64 'data' chunk without 'ds64' sizes");
        size = rf64DataSize;
      }
    }
    c.fileOffset = pos + headerSize;
    // Subtracting on the right avoids the overflow that fileOffset + size could have with a 64-bit
    // size. Audio data at byte 44 that claims 1000 bytes in a file of 544 is cut to 500 and ends
    // the walk.
    if (size > fileSize_ - c.fileOffset) {
      // A recording cut short keeps its samples; any other chunk past the end is damage.
      if (c.id != dataID)
        return refuse(kAudioFileInvalidFileError, "the '" + idText(c.id) + "' chunk at byte " + std::to_string(pos) +
                                                      " (" + std::to_string(size) +
                                                      " bytes) runs past the end of the file");
      // A streaming writer's placeholder size is no promise.
      audioDataCutShort_ = size != 0xFFFFFFFFu;
      size = fileSize_ - c.fileOffset;
      toEnd = true;
    }
    c.size = size;
    // The leading 'ds64' is kept in ds64_ and left out of the chunk list, because writeTo writes
    // it itself, right behind the header. It must hold at least its 28 fixed bytes.
    if (kind == ContainerKind::rf64 && found.empty() && !haveDs64 && c.id == kDs64) {
      if (size < 28 || size > 4096)
        return refuse(kAudioFileInvalidFileError, "a 'ds64' chunk of " + std::to_string(size) + " bytes");
      ds64_.resize(size_t(size));
      if (!readAtOffset(f.get(), c.fileOffset, ds64_.data(), ds64_.size()))
        return refuse(kAudioFileInvalidFileError, "the 'ds64' chunk cannot be read");
      // The table of further sizes must fit in the chunk.
      const uint64_t tableLength = le32(ds64_.data() + 24);
      if (tableLength > (size - 28) / 12)
        return refuse(kAudioFileInvalidFileError, "the 'ds64' table runs past its chunk");
      // Bytes 0 to 7 hold the size of the whole form, bytes 8 to 15 that of the audio data.
      rf64DataSize = le64(ds64_.data() + 8);
      haveDs64 = true;
    } else {
      if (found.size() >= kMaxChunks)
        return refuse(kAudioFileInvalidFileError, "more than " + std::to_string(kMaxChunks) + " chunks");
      haveData = haveData || c.id == dataID;
      found.push_back(c);
    }
    if (toEnd) break;
    uint64_t next = c.fileOffset + size;
    if (kind != ContainerKind::caf && (size & 1)) {
      // Some writers leave out the pad byte of an odd-sized chunk.
      ++next;
      uint8_t two[9];
      // Reads 9 bytes from the place of the pad byte, which covers a header at either position. A
      // 3-byte payload at 44 ends at 47: the next header is expected at 48, and 47 is taken only
      // if 48 does not look like a header and 47 does. When both fit, the padded reading wins, as
      // the format asks for it.
      if (next + 8 <= end && readAtOffset(f.get(), next - 1, two, 9)) {
        auto fits = [&](const uint8_t* hdr, uint64_t at) {
          const uint64_t s = little ? le32(hdr + 4) : be32(hdr + 4);
          return plausibleID(hdr) && s <= end - (at + 8);
        };
        if (!fits(two + 1, next) && fits(two, next - 1)) --next;
      }
    }
    pos = next;
  }
  if (kind == ContainerKind::rf64 && !haveDs64)
    return refuse(kAudioFileInvalidFileError, "an RF64 file without 'ds64' sizes");
  kind_ = kind;
  formType_ = kind == ContainerKind::caf    ? kCaff
              : kind == ContainerKind::aiff ? kAIFF
              : kind == ContainerKind::aifc ? kAIFC
                                            : kWAVE;
  chunks_ = std::move(found);
  return 0;
}

uint32_t ContainerChunks::count(uint32_t chunkID) const noexcept {
  uint32_t n = 0;
  for (const auto& c : chunks_) n += c.id == chunkID;
  return n;
}

// Turns "the index-th chunk with this ID" into a position in chunks_, or -1. With 'fmt ', 'LIST',
// 'data', 'LIST' in the list, index 1 of 'LIST' is position 3.
int32_t ContainerChunks::indexOf(uint32_t chunkID, uint32_t index) const noexcept {
  uint32_t n = 0;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    if (chunks_[i].id != chunkID) continue;
    if (n == index) return int32_t(i);
    ++n;
  }
  return -1;
}

// Reads at most maxBytes from the start of a chunk, from memory or from the file. The limit
// applies to the bytes asked for, so a short prefix of a very large chunk can still be read.
OSStatus ContainerChunks::readAt(const ContainerChunk& c, uint64_t maxBytes, std::vector<uint8_t>* out) const {
  const uint64_t n = std::min(c.size, maxBytes);
  if (n > kMaxChunkRead) return kStatusMemFullErr;
  if (c.isNew) {
    out->assign(c.payload.begin(), c.payload.begin() + std::ptrdiff_t(n));
    return 0;
  }
  File f(std::fopen(path_.c_str(), "rb"));
  if (!f) return kAudioFilePermissionsError;
  std::error_code ec;
  // The size is taken afresh, since the file may have changed since load; a chunk that no longer
  // fits is refused before memory is reserved for it.
  const uint64_t size = std::filesystem::file_size(path_, ec);
  if (ec || c.fileOffset > size || n > size - c.fileOffset) return kAudioFileInvalidFileError;
  out->resize(size_t(n));
  if (n && !readAtOffset(f.get(), c.fileOffset, out->data(), size_t(n))) return kAudioFileInvalidFileError;
  return 0;
}

// Returns the index among chunks of the same ID, the number set, remove and read expect, and not a
// position in chunks_. Without a predicate the first such chunk is the answer.
int32_t ContainerChunks::find(uint32_t chunkID, const ChunkPredicate& accept, uint64_t peekBytes) const {
  uint32_t n = 0;
  std::vector<uint8_t> payload;
  for (const auto& c : chunks_) {
    if (c.id != chunkID) continue;
    if (!accept) return int32_t(n);
    // The predicate sees at most peekBytes of the payload. A chunk that cannot be read is passed
    // over but still counted, so the indexes of those after it stay right.
    if (readAt(c, peekBytes, &payload) == 0 && accept(payload)) return int32_t(n);
    ++n;
  }
  return -1;
}

OSStatus ContainerChunks::info(uint32_t chunkID, uint32_t index, uint64_t* outSize) const {
  if (!outSize) return -50;
  const int32_t i = indexOf(chunkID, index);
  if (i < 0) return kAudioFileInvalidChunkError;
  *outSize = chunks_[size_t(i)].size;
  return 0;
}

// UINT64_MAX asks for the whole chunk; readAt's limit on a single read still holds.
OSStatus ContainerChunks::read(uint32_t chunkID, uint32_t index, std::vector<uint8_t>* out) const {
  return readPrefix(chunkID, index, UINT64_MAX, out);
}

OSStatus ContainerChunks::readPrefix(uint32_t chunkID, uint32_t index, uint64_t maxBytes,
                                     std::vector<uint8_t>* out) const {
  if (!out) return -50;
  // Emptied first, so a caller does not find the bytes of an earlier read when the chunk does not
  // exist.
  out->clear();
  const int32_t i = indexOf(chunkID, index);
  if (i < 0) return kAudioFileInvalidChunkError;
  return readAt(chunks_[size_t(i)], maxBytes, out);
}

// Replaces the chunk at index, or adds one when index equals the present count. With two 'LIST'
// chunks, 0 and 1 replace, 2 adds and 3 is refused, so the indexes never have gaps.
OSStatus ContainerChunks::set(uint32_t chunkID, uint32_t index, std::vector<uint8_t> payload) {
  if (!isLoaded()) return kAudioFileNotOpenError;
  // The audio data changes only through the fill methods, and 'ds64' is written by writeTo from
  // its own copy; a second one in the list would contradict it.
  if (chunkID == audioDataChunkID() || chunkID == kDs64) return -50;
  if (kind_ != ContainerKind::caf && kind_ != ContainerKind::rf64 && payload.size() > 0xFFFFFFF0u) return -50;
  ContainerChunk c;
  c.id = chunkID;
  c.size = payload.size();
  c.isNew = true;
  c.payload = std::move(payload);
  const int32_t i = indexOf(chunkID, index);
  if (i >= 0) {
    chunks_[size_t(i)] = std::move(c);
  } else if (index == count(chunkID)) {
    // New chunks go before the audio data, which may run to the end of the file.
    auto at = std::find_if(chunks_.begin(), chunks_.end(),
                           [&](const ContainerChunk& x) { return x.id == audioDataChunkID(); });
    // When there is no audio data chunk, find_if gives end() and the new chunk goes last.
    chunks_.insert(at, std::move(c));
  } else {
    return kAudioFileInvalidChunkError;
  }
  modified_ = true;
  return 0;
}

// Replaces the first chunk the predicate accepts. When find gives none, passing the count as the
// index makes set add a new one.
OSStatus ContainerChunks::replaceOrAdd(uint32_t chunkID, std::vector<uint8_t> payload, const ChunkPredicate& accept,
                                       uint64_t peekBytes) {
  if (!isLoaded()) return kAudioFileNotOpenError;
  const int32_t i = find(chunkID, accept, peekBytes);
  return set(chunkID, i >= 0 ? uint32_t(i) : count(chunkID), std::move(payload));
}

// Later chunks with the same ID move down by one: after index 0 is removed, the former index 1 is
// the new 0. To remove several, go from the highest index down.
OSStatus ContainerChunks::remove(uint32_t chunkID, uint32_t index) {
  if (!isLoaded()) return kAudioFileNotOpenError;
  if (chunkID == audioDataChunkID()) return -50;
  const int32_t i = indexOf(chunkID, index);
  if (i < 0) return kAudioFileInvalidChunkError;
  chunks_.erase(chunks_.begin() + i);
  modified_ = true;
  return 0;
}

// Only notes that a range of the audio data is to come from another descriptor; the bytes are
// copied when writeTo runs. fd is borrowed, so it must stay open until then. There is one range at
// a time: a second call replaces the first.
OSStatus ContainerChunks::fillFrom(uint64_t at, uint64_t length, int fd, uint64_t fdOffset, FillWatch watch) {
  if (!isLoaded()) return kAudioFileNotOpenError;
  if (fd < 0) return -50;
  const auto data =
      std::find_if(chunks_.begin(), chunks_.end(), [&](const ContainerChunk& c) { return c.id == audioDataChunkID(); });
  // `at` is an offset in the file, not in the chunk. Checking length against the chunk's size
  // first keeps the last subtraction from going below zero. For 1000 bytes of audio at 44, a range
  // at 544 may be 500 long (500 > 500 is false) but not 501 (500 > 499).
  if (data == chunks_.end() || data->isNew || at < data->fileOffset || length > data->size ||
      at - data->fileOffset > data->size - length)
    return -50;
  fill_ = {at, length, fd, fdOffset, std::move(watch)};
  modified_ = true;
  return 0;
}

// Overwrites a range of the audio data directly in the loaded file. Sizes and offsets stay the
// same, so no header needs a change and no new load follows. Bytes written before an error or a
// stop by the watch remain in the file.
OSStatus ContainerChunks::fillInPlace(uint64_t at, uint64_t length, int fd, uint64_t fdOffset, const FillWatch& watch) {
  if (!isLoaded()) return kAudioFileNotOpenError;
  // With edits pending, the list no longer describes what is on disk.
  if (modified_) return -50;
  // fillFrom is called only for its range checks. What it noted is taken back at once, or the next
  // save would rewrite the file for a fill already done.
  const OSStatus s = fillFrom(at, length, fd, fdOffset);
  fill_ = Fill();
  modified_ = false;
  if (s) return s;
  Descriptor dstFile(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
  if (dstFile.fd < 0) return kAudioFilePermissionsError;
  // Output writes at the descriptor's current position, so it is placed at the start of the range
  // first.
  if (::lseek(dstFile.fd, off_t(at), SEEK_SET) != off_t(at)) return OSStatus(errno);
  Output dst(dstFile.fd, true);
  if (!dst.copy(fd, fdOffset, length, watch) || !dst.flush())
    return dst.error() ? OSStatus(dst.error()) : kAudioFileInvalidFileError;
  if (dstFile.close() != 0) return OSStatus(errno);
  return 0;
}

// Writes the complete container to tmpPath in list order, with chunk payloads from memory, the
// loaded file or the fill's descriptor. The form's size is summed along the way and patched into
// the header at the end. The object itself is not changed.
OSStatus ContainerChunks::writeTo(const std::string& tmpPath, bool flush) const {
  Descriptor src(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (src.fd < 0) return kAudioFilePermissionsError;
  Descriptor dstFile(::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (dstFile.fd < 0) return kAudioFilePermissionsError;
  Output dst(dstFile.fd, flush);
  // A failed write answers its errno: the cause (a full disk) is the caller's to tell.
  auto failed = [&dst] { return dst.error() ? OSStatus(dst.error()) : kAudioFileUnspecifiedError; };
  const bool little = isLittleEndian();
  const bool caf = kind_ == ContainerKind::caf;
  uint8_t h[12];
  size_t ds64Offset = 0;
  if (caf) {
    std::memcpy(h, "caff", 4);
    h[4] = 0;
    h[5] = 1;
    h[6] = 0;
    h[7] = 0;
    if (!dst.put(h, 8)) return failed();
  } else {
    std::memcpy(h, kind_ == ContainerKind::riff ? "RIFF" : kind_ == ContainerKind::rf64 ? "RF64" : "FORM", 4);
    putBE32(h + 4, 0);
    putBE32(h + 8, formType_);
    if (kind_ == ContainerKind::rf64) putLE32(h + 4, 0xFFFFFFFFu);
    if (!dst.put(h, 12)) return failed();
    if (kind_ == ContainerKind::rf64) {
      uint8_t dh[8];
      std::memcpy(dh, "ds64", 4);
      putLE32(dh + 4, uint32_t(ds64_.size()));
      // The payload of 'ds64' starts at byte 20: 12 bytes of form header and 8 of its own chunk
      // header. The final sizes are written there at the end.
      ds64Offset = 20;
      if (!dst.put(dh, 8) || !dst.put(ds64_.data(), ds64_.size())) return failed();
      if (ds64_.size() & 1) {
        const uint8_t z = 0;
        if (!dst.put(&z, 1)) return failed();
      }
    }
  }
  // A chunk's bytes from the loaded file, the filled range from its own file.
  auto copyPayload = [&](uint64_t off, uint64_t n) {
    const uint64_t end = off + n;
    const uint64_t fillEnd = fill_.at + fill_.length;
    // When the fill does not touch this chunk, all of it comes from the loaded file. Otherwise it
    // is copied in three parts: for a payload from 44 to 1044 and a fill from 244 to 544, 200
    // bytes from the file, 300 from the fill and 500 from the file again. A part of length 0
    // succeeds without doing anything.
    if (fill_.fd < 0 || fill_.length == 0 || fillEnd <= off || fill_.at >= end) return dst.copy(src.fd, off, n);
    const uint64_t a = std::max(off, fill_.at);
    const uint64_t b = std::min(end, fillEnd);
    return dst.copy(src.fd, off, a - off) && dst.copy(fill_.fd, fill_.fdOffset + (a - fill_.at), b - a, fill_.watch) &&
           dst.copy(src.fd, b, end - b);
  };
  // Counts the bytes written so far, headers and pad bytes included. A WAVE file with a 16-byte
  // 'fmt ' and 1000 bytes of audio comes to 12 + 24 + 1008 = 1044, and its size field to 1036.
  uint64_t total = caf ? 8 : 12 + (kind_ == ContainerKind::rf64 ? 8 + ds64_.size() + (ds64_.size() & 1) : 0);
  uint64_t dataSize = 0;
  for (const auto& c : chunks_) {
    uint8_t ch[12];
    putBE32(ch, c.id);
    size_t hs = 8;
    if (caf) {
      putBE64(ch + 4, c.size);
      hs = 12;
    } else if (kind_ == ContainerKind::rf64 && c.id == kData) {
      putLE32(ch + 4, 0xFFFFFFFFu);
    } else {
      // A 32-bit size field cannot hold more, and a shortened value would mislead the next walk.
      if (c.size > 0xFFFFFFFFu) return -50;
      if (little)
        putLE32(ch + 4, uint32_t(c.size));
      else
        putBE32(ch + 4, uint32_t(c.size));
    }
    if (c.id == audioDataChunkID()) dataSize = c.size;
    if (!dst.put(ch, hs)) return failed();
    if (c.isNew) {
      if (!dst.put(c.payload.data(), c.payload.size())) return failed();
    } else if (!copyPayload(c.fileOffset, c.size)) {
      // No errno means that the source ended before the chunk did, which points at the input file
      // and not at the disk being written.
      return dst.error() ? OSStatus(dst.error()) : kAudioFileInvalidFileError;
    }
    total += hs + c.size;
    // Chunks here start at even offsets. The pad byte counts in the form's size but not in the
    // chunk's own; CAF has none.
    if (!caf && (c.size & 1)) {
      const uint8_t z = 0;
      if (!dst.put(&z, 1)) return failed();
      ++total;
    }
  }
  // Must come before the sizes are patched: in a small file the header itself may still be
  // gathered, and a later flush would write its placeholder over the patched size.
  if (!dst.flush()) return failed();
  if (!caf) {
    uint8_t s[16];
    if (kind_ == ContainerKind::rf64) {
      // The 32-bit size field stays at 0xFFFFFFFF in RF64; the form's size and the audio data's
      // size go into the first 16 bytes of 'ds64'.
      putLE64(s, total - 8);
      putLE64(s + 8, dataSize);
      if (const int e = writeAt(dstFile.fd, s, 16, ds64Offset)) return OSStatus(e);
    } else {
      if (total - 8 > 0xFFFFFFFFu) return -50;
      if (little)
        putLE32(s, uint32_t(total - 8));
      else
        putBE32(s, uint32_t(total - 8));
      if (const int e = writeAt(dstFile.fd, s, 4, 4)) return OSStatus(e);
    }
  }
  if (flush && SafeFileReplace::calls().fsync(dstFile.fd) != 0) return OSStatus(errno);
  if (dstFile.close() != 0) return OSStatus(errno);
  return 0;
}

// Bytes the given payloads take up in a RIFF file with their 8-byte headers and pad bytes.
// Payloads of 3 and 10 bytes need 12 + 18 = 30.
uint64_t ContainerChunks::riffBytesOf(const std::vector<uint64_t>& payloadSizes) {
  uint64_t total = 0;
  for (const uint64_t n : payloadSizes) total += 8 + n + (n & 1);
  return total;
}

// Puts new chunks into the padding chunk just before the audio data, so neither the audio nor the
// form's size changes. A return of 0 with *written false means that the padding does not suit and
// nothing was touched; the caller then has to take the way through set and save.
OSStatus ContainerChunks::writeIntoPadding(const std::vector<ChunkBytes>& chunks, bool* written) {
  if (!written) return -50;
  *written = false;
  if (!isLoaded()) return kAudioFileNotOpenError;
  const bool caf = kind_ == ContainerKind::caf;
  if ((kind_ != ContainerKind::riff && !caf) || modified_ || chunks.empty()) return 0;
  const auto data = std::find_if(chunks_.begin(), chunks_.end(), [](const ContainerChunk& c) { return c.id == kData; });
  if (data == chunks_.begin() || data == chunks_.end()) return 0;
  const ContainerChunk& pad = *(data - 1);
  const uint32_t padID = pad.id;
  if (caf ? padID != uint32_t(FourCharCode("free"))
          : padID != uint32_t(FourCharCode("PAD ")) && padID != uint32_t(FourCharCode("JUNK")) &&
                padID != uint32_t(FourCharCode("junk")))
    return 0;
  // A CAF chunk's header holds a 64-bit size, and its chunks have no pad byte.
  const uint64_t headerSize = caf ? 12 : 8;
  // From the padding's own header up to the audio data's header. Padding of 1000 bytes at 44 with
  // audio at 1052 gives from 36 and room 1008.
  const uint64_t from = pad.fileOffset - headerSize;
  const uint64_t room = data->fileOffset - headerSize - from;
  // The two chunks must lie directly next to each other on disk. A pad byte left out after
  // odd-sized padding, for example, makes the numbers differ, and then nothing is written.
  if (room != headerSize + pad.size + (caf ? 0 : pad.size & 1)) return 0;
  uint64_t need = 0;
  for (const ChunkBytes& c : chunks) {
    if (!c.payload || c.payload->size() > UINT32_MAX) return 0;
    const uint64_t n = c.payload->size();
    need += headerSize + n + (caf ? 0 : n & 1);
  }
  // What is left must hold a padding chunk's header, or be nothing.
  if (need > room || (need < room && room - need < headerSize)) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(need + headerSize));
  auto header = [&](uint32_t id, uint64_t size) {
    uint8_t h[12];
    putBE32(h, id);
    if (caf)
      putBE64(h + 4, size);
    else
      putLE32(h + 4, uint32_t(size));
    bytes.insert(bytes.end(), h, h + headerSize);
  };
  for (const ChunkBytes& c : chunks) {
    header(c.id, c.payload->size());
    bytes.insert(bytes.end(), c.payload->begin(), c.payload->end());
    if (!caf && (c.payload->size() & 1)) bytes.push_back(0);
  }
  if (need < room) {
    // The rest becomes a smaller padding chunk with the same ID: room 1008 and need 500 leave a
    // size of 500. In a RIFF file only its header is written and the old padding bytes stay behind
    // it. Both room and need are even there, so the new size needs no pad byte.
    header(padID, room - need - headerSize);
    // A CAF file's free chunk is zeros.
    if (caf) bytes.resize(size_t(room), 0);
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return OSStatus(errno);
  Descriptor d(fd);
  const int e = writeAt(fd, bytes.data(), bytes.size(), from);
  if (e != 0) return OSStatus(e);
  if (d.close() != 0) return OSStatus(errno);
  *written = true;
  // The list still shows the old padding chunk, so the file is walked again to pick up the new
  // chunks and offsets.
  return load(path_);
}

// Writes the edited list to a file aside, and only a complete one replaces the original; an error
// on the way is returned and the list stays as edited. Without changes nothing is written.
OSStatus ContainerChunks::save() {
  if (!isLoaded()) return kAudioFileNotOpenError;
  if (!modified_) return 0;
  SafeFileReplace replace(path_);
  const int reserved = replace.reserve();
  // The errno values that mean "not allowed here" become the audio-file permissions error; others,
  // such as a full disk, are passed on as they are.
  OSStatus s = reserved == 0                                                  ? 0
               : reserved == EACCES || reserved == EPERM || reserved == EROFS ? kAudioFilePermissionsError
                                                                              : OSStatus(reserved);
  // A hidden file (a save in the making) is flushed by whoever puts it in
  // place: flushing each of its versions would only wait for the disk.
  const std::string& to = replace.destination();
  const size_t slash = to.rfind('/');
  // isHiddenName gets the bare file name: "/music/a.wav" is asked about as "a.wav", and a path
  // without a slash is used whole.
  const bool flush = !SafeFileReplace::isHiddenName(slash == std::string::npos ? to : to.substr(slash + 1));
  if (s == 0) s = writeTo(replace.asidePath(), flush);
  // writeTo flushed what it wrote; the commit keeps the file's permissions.
  replace.setFlushedByWriter();
  if (s == 0) s = replace.commit();
  if (s != 0) return s;
  // Offsets into the old file are no longer valid after the commit. Loading again renews them,
  // frees the payloads held in memory, and drops the pending fill and the modified mark.
  return load(path_);
}
