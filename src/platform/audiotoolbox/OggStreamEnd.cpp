#include "platform/audiotoolbox/OggStreamEnd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPageHeader = 27;
// 27 header bytes, 255 lacing values of 255 bytes each.
constexpr size_t kMaxPage = kPageHeader + 255 + 255 * 255;
constexpr uint8_t kEndOfStream = 0x04;
// More frames than this per byte of file no codec gives (Opus at its lowest
// rate gives about 64).
constexpr int64_t kMaxFramesPerByte = 1024;
constexpr uint32_t kLowestOpusRate = 8000;

uint32_t readLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t readLE64(const uint8_t* p) { return uint64_t(readLE32(p)) | uint64_t(readLE32(p + 4)) << 32; }

bool readAt(int fd, uint8_t* to, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= size_t(got);
    at += got;
  }
  return true;
}

// The bytes of the page starting at p within [p, end), 0 when no whole page
// with a right checksum starts there.
size_t pageAt(const uint8_t* p, const uint8_t* end) {
  if (size_t(end - p) < kPageHeader || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return 0;
  const size_t segments = p[26];
  if (size_t(end - p) < kPageHeader + segments) return 0;
  size_t size = kPageHeader + segments;
  for (size_t i = 0; i < segments; ++i) size += p[kPageHeader + i];
  if (size_t(end - p) < size) return 0;
  std::vector<uint8_t> copy(p, p + size);
  std::memset(copy.data() + 22, 0, 4);
  return OggStreamEnd::pageChecksum(copy.data(), size) == readLE32(p + 22) ? size : 0;
}

// Whether the first page holds an Opus header whose input rate libsndfile
// would decode at a rate below Opus's own.
bool opusInputRateMisleads(int fd) {
  uint8_t head[kPageHeader + 255 + 16] = {};
  if (!readAt(fd, head, kPageHeader, 0) || std::memcmp(head, "OggS", 4) != 0) return false;
  const size_t segments = head[26];
  if (!readAt(fd, head + kPageHeader, segments + 16, off_t(kPageHeader))) return false;
  const uint8_t* packet = head + kPageHeader + segments;
  return std::memcmp(packet, "OpusHead", 8) == 0 && readLE32(packet + 12) < kLowestOpusRate;
}

}  // namespace

uint32_t OggStreamEnd::pageChecksum(const uint8_t* bytes, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

OggStreamEnd::Verdict OggStreamEnd::check(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Verdict::sound;
  struct stat st {};
  Verdict verdict = Verdict::sound;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    const size_t tail = size_t(std::min<off_t>(st.st_size, off_t(kMaxPage)));
    std::vector<uint8_t> bytes(tail);
    if (readAt(fd, bytes.data(), tail, st.st_size - off_t(tail))) {
      // The last whole page: bytes after it (a tag appended) do not count.
      const uint8_t* end = bytes.data() + tail;
      const uint8_t* last = nullptr;
      for (const uint8_t* p = bytes.data(); p + kPageHeader <= end; ++p) {
        const size_t size = pageAt(p, end);
        if (size == 0) continue;
        last = p;
        p += size - 1;
      }
      if (last && !(last[5] & kEndOfStream)) {
        verdict = Verdict::cut;
      } else if (last) {
        const auto granule = int64_t(readLE64(last + 6));
        if (granule < 0)
          verdict = Verdict::misleading;
        else if (granule / kMaxFramesPerByte > int64_t(st.st_size))
          verdict = Verdict::tooLong;
      }
    }
    if (verdict == Verdict::sound && opusInputRateMisleads(fd)) verdict = Verdict::misleading;
  }
  ::close(fd);
  return verdict;
}
