/*
 * Presents an open audio file to libsndfile as a smaller container, stitched from headers made in
 * memory and ranges of the file. build() checks the format chunk, then lays the pieces end to end
 * with addMade() and addFile(); sizes that depend on the total are patched into made_ last. read()
 * and seek() then serve that run of segments from one shared position, and the callbacks at the
 * end pass libsndfile's calls on to them. The segments are contiguous, in order and never empty,
 * which the lookup in read() relies on.
 */
#include "platform/audiotoolbox/ContainerView.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/foundation/StatusException.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/ContainerChunks.h"

namespace {

// Upper bound for a WAVE 'fmt ' chunk; build() itself reads only its first 16 bytes, the rest goes
// through to libsndfile from the file.
constexpr uint64_t kMaxFormatChunk = 65536;

uint32_t id(const char (&code)[5]) { return uint32_t(FourCharCode(code)); }

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint64_t be64(const uint8_t* p) { return (uint64_t(be32(p)) << 32) | be32(p + 4); }

void putLE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void putLE64(std::vector<uint8_t>& v, uint64_t x) {
  for (int i = 0; i < 8; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void putBE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}
void putBE64(std::vector<uint8_t>& v, uint64_t x) {
  for (int i = 7; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}

// The 80-bit extended float of an AIFF 'COMM' chunk.
double extendedToDouble(const uint8_t* p) {
  // A sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa whose integer bit is
  // stored. 44100 is 40 0E AC 44 and six zero bytes: exponent 16398, so the mantissa is scaled by
  // 2^(16398 - 16383 - 63) = 2^-48, which leaves 0xAC44.
  const bool negative = (p[0] & 0x80) != 0;
  const int exponent = ((p[0] & 0x7F) << 8) | p[1];
  const uint64_t mantissa = be64(p + 2);
  double v;
  // The shift drops the stored integer bit, so only the fraction tells NaN from infinity;
  // usableRate() refuses both.
  if (exponent == 0x7FFF)
    v = (mantissa << 1) ? std::nan("") : INFINITY;
  else if (mantissa == 0)
    v = 0.0;
  else
    v = std::ldexp(double(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

// libsndfile keeps the rate in an int; anything it would turn into 0 or a
// wrapped value is damage.
bool usableRate(double rate, std::string* reason) {
  // Written as a positive test because NaN fails both comparisons and so falls through to the
  // refusal.
  if (rate >= 1.0 && rate <= 2147483647.0) return true;
  char text[64];
  std::snprintf(text, sizeof text, "sample rate %g", rate);
  *reason = text;
  return false;
}

// The first chunk wins when an ID occurs twice, matching index 0 in formatChunk's readPrefix().
// The pointer goes into the container's own list, so it holds only while that list is unchanged.
const ContainerChunk* first(const ContainerChunks& c, uint32_t chunkID) {
  for (const ContainerChunk& x : c.chunks())
    if (x.id == chunkID) return &x;
  return nullptr;
}

std::string quoted(uint32_t chunkID) {
  std::string s = "'";
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((chunkID >> shift) & 0xFF));
  return s + "'";
}

}  // namespace

// Keeps an index into made_ rather than a pointer, because made_ may move as it grows. The
// segment's fileOffset stays -1, which is how read() and fileOffsetAt() recognise made bytes.
void ContainerView::addMade(const uint8_t* p, size_t n) {
  if (n == 0) return;
  Segment s;
  s.at = length_;
  s.length = int64_t(n);
  s.madeAt = made_.size();
  made_.insert(made_.end(), p, p + n);
  segments_.push_back(s);
  length_ += int64_t(n);
}

// Records the range without reading it; the bytes are fetched when read() reaches them.
void ContainerView::addFile(uint64_t fileOffset, uint64_t n) {
  if (n == 0) return;
  Segment s;
  s.at = length_;
  s.length = int64_t(n);
  s.fileOffset = int64_t(fileOffset);
  segments_.push_back(s);
  length_ += int64_t(n);
}

// *out is emptied first and filled only after the last check, so a refused container leaves no
// half-built view behind. A null reason is allowed, a null out answers -50.
OSStatus ContainerView::build(const ContainerChunks& chunks, int fd, std::unique_ptr<ContainerView>* out,
                              std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  if (!out) return -50;
  out->reset();
  if (!chunks.isLoaded() || fd < 0) return kAudioFileNotOpenError;
  std::unique_ptr<ContainerView> v(new ContainerView());
  v->fd_ = fd;
  auto refuse = [&](std::string why) {
    *reason = std::move(why);
    return kAudioFileInvalidFileError;
  };
  // A format chunk, checked from its first bytes.
  auto formatChunk = [&](uint32_t chunkID, uint64_t minSize, uint64_t maxSize, std::vector<uint8_t>* head,
                         const ContainerChunk** where) -> OSStatus {
    const ContainerChunk* c = first(chunks, chunkID);
    if (!c) return refuse("no " + quoted(chunkID) + " chunk");
    if (c->size < minSize)
      return refuse("the " + quoted(chunkID) + " chunk of " + std::to_string(c->size) + " bytes is too short");
    if (c->size > maxSize)
      return refuse("the " + quoted(chunkID) + " chunk of " + std::to_string(c->size) + " bytes is too long");
    // Only the minSize bytes that the checks below look at are loaded. A short answer is refused
    // too, so the fixed offsets into the head stay in bounds.
    const OSStatus s = chunks.readPrefix(chunkID, 0, minSize, head);
    if (s || head->size() < minSize) return refuse("the " + quoted(chunkID) + " chunk cannot be read");
    *where = c;
    return 0;
  };
  std::vector<uint8_t> h;
  const ContainerChunk* fmt = nullptr;
  const ContainerChunk* data = nullptr;
  const ContainerKind kind = chunks.kind();
  if (kind == ContainerKind::riff || kind == ContainerKind::rf64) {
    if (OSStatus s = formatChunk(id("fmt "), 16, kMaxFormatChunk, &h, &fmt)) return s;
    // In the 16 bytes of 'fmt ' the channel count is at 2, the sample rate at 4 and the block
    // align at 12, all little-endian.
    if (le16(h.data() + 2) == 0) return refuse("no channels");
    if (!usableRate(double(le32(h.data() + 4)), reason)) return kAudioFileInvalidFileError;
    const uint32_t blockAlign = le16(h.data() + 12);
    data = first(chunks, id("data"));
    if (!data) return refuse("no 'data' chunk");
    const ContainerChunk* fact = first(chunks, id("fact"));
    // 'fact' is optional here, so an oversized one is left out instead of refusing the file.
    if (fact && fact->size > 4096) fact = nullptr;
    const bool rf64 = kind == ContainerKind::rf64;
    std::vector<uint8_t> b;
    const char* magic = rf64 ? "RF64" : "RIFF";
    b.insert(b.end(), magic, magic + 4);
    putLE32(b, 0);  // the form's size, below
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    size_t ds64At = 0;
    if (rf64) {
      b.insert(b.end(), {'d', 's', '6', '4'});
      // The 'ds64' payload is three 64-bit sizes and a 32-bit table count of zero: 3 * 8 + 4 = 28
      // bytes.
      putLE32(b, 28);
      // This is 20, and it is also the position in made_, because b becomes the first bytes added
      // there. The zeros are overwritten once the view's length is known.
      ds64At = b.size();
      putLE64(b, 0);
      putLE64(b, 0);
      putLE64(b, 0);
      putLE32(b, 0);
    }
    // libsndfile's RF64 reader does not step over pad bytes: there a chunk
    // of odd size is shown one byte longer.
    auto chunk = [&](const char(&name)[5], const ContainerChunk* c) {
      const bool odd = (c->size & 1) != 0;
      b.insert(b.end(), name, name + 4);
      // A 41-byte chunk is declared as 41 in RIFF and as 42 in RF64; the pad byte follows its
      // payload in both.
      putLE32(b, uint32_t(c->size + ((rf64 && odd) ? 1 : 0)));
      // b holds the previous chunk's pad byte, if any, followed by this header, so one made
      // segment covers both. It has to go in before the file range to keep the view in order.
      v->addMade(b.data(), b.size());
      b.clear();
      v->addFile(c->fileOffset, c->size);
      if (odd) b.push_back(0);
    };
    chunk("fmt ", fmt);
    if (fact) chunk("fact", fact);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // In RF64 all ones sends the reader to 'ds64' for the real size.
    putLE32(b, rf64 ? 0xFFFFFFFFu : uint32_t(data->size));
    v->addMade(b.data(), b.size());
    v->addFile(data->fileOffset, data->size);
    // The form size counts everything after the magic and the size field itself, hence the 8 bytes
    // less.
    const uint64_t formSize = uint64_t(v->length_) - 8;
    if (rf64) {
      // Taken only after the last addMade(), since adding to made_ could move its storage and
      // leave this pointer dangling.
      uint8_t* d = v->made_.data() + ds64At;
      // A block align of zero gives a frame count of 0 rather than a division by zero.
      const uint64_t frames = blockAlign ? data->size / blockAlign : 0;
      const uint64_t values[3] = {formSize, data->size, frames};
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 8; ++i) d[8 * k + i] = uint8_t(values[k] >> (8 * i));
      std::memset(v->made_.data() + 4, 0xFF, 4);
    } else {
      const uint32_t s = uint32_t(std::min<uint64_t>(formSize, 0xFFFFFFFFu));
      for (int i = 0; i < 4; ++i) v->made_[size_t(4 + i)] = uint8_t(s >> (8 * i));
    }
  } else if (kind == ContainerKind::aiff || kind == ContainerKind::aifc) {
    // The 18 bytes are channels (2), frames (4), sample size (2) and the 80-bit rate (10), so the
    // rate starts at 8.
    if (OSStatus s = formatChunk(id("COMM"), 18, 4096, &h, &fmt)) return s;
    if (be16(h.data()) == 0) return refuse("no channels");
    if (!usableRate(extendedToDouble(h.data() + 8), reason)) return kAudioFileInvalidFileError;
    data = first(chunks, id("SSND"));
    if (!data) return refuse("no 'SSND' chunk");
    // The payload opens with two 32-bit fields, offset and block size, ahead of the samples; they
    // are passed on as part of the chunk.
    if (data->size < 8) return refuse("the 'SSND' chunk of " + std::to_string(data->size) + " bytes is too short");
    const ContainerChunk* fver = first(chunks, id("FVER"));
    if (fver && fver->size > 64) fver = nullptr;
    std::vector<uint8_t> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    // The form type is kept, so an AIFC file's 'COMM' is still read with its compression fields.
    putBE32(b, chunks.formType());
    auto chunk = [&](uint32_t chunkID, const ContainerChunk* c) {
      putBE32(b, chunkID);
      putBE32(b, uint32_t(c->size));
      v->addMade(b.data(), b.size());
      b.clear();
      v->addFile(c->fileOffset, c->size);
      if (c->size & 1) b.push_back(0);
    };
    if (fver) chunk(id("FVER"), fver);
    chunk(id("COMM"), fmt);
    chunk(id("SSND"), data);
    // Only the pad byte of an odd 'SSND' can be left in b; when there is none, addMade() ignores
    // the empty call.
    v->addMade(b.data(), b.size());
    const uint32_t s = uint32_t(std::min<uint64_t>(uint64_t(v->length_) - 8, 0xFFFFFFFFu));
    for (int i = 0; i < 4; ++i) v->made_[size_t(4 + i)] = uint8_t(s >> (8 * (3 - i)));
  } else if (kind == ContainerKind::caf) {
    // Minimum and maximum are the same, so a 'desc' of any size but 32 is refused. The rate is a
    // big-endian double at 0, the channel count is at 24.
    if (OSStatus s = formatChunk(id("desc"), 32, 32, &h, &fmt)) return s;
    if (be32(h.data() + 24) == 0) return refuse("no channels");
    if (!usableRate(std::bit_cast<double>(be64(h.data())), reason)) return kAudioFileInvalidFileError;
    data = first(chunks, id("data"));
    if (!data) return refuse("no 'data' chunk");
    // The payload starts with a 32-bit edit count, so anything shorter cannot be valid.
    if (data->size < 4) return refuse("the 'data' chunk of " + std::to_string(data->size) + " bytes is too short");
    // File version 1 and flags 0. The CAF header has no total size, so nothing needs patching
    // afterwards.
    std::vector<uint8_t> b = {'c', 'a', 'f', 'f', 0, 1, 0, 0};
    auto chunk = [&](uint32_t chunkID, const ContainerChunk* c) {
      putBE32(b, chunkID);
      // Sizes are 64 bits wide and chunks are not padded in CAF, so b never carries a byte over to
      // the next header.
      putBE64(b, c->size);
      v->addMade(b.data(), b.size());
      b.clear();
      v->addFile(c->fileOffset, c->size);
    };
    chunk(id("desc"), fmt);
    // What decoding may need: the channel layout, the codec's cookie and the packet table.
    for (const char* name : {"chan", "kuki", "pakt"}) {
      const uint32_t chunkID = be32(reinterpret_cast<const uint8_t*>(name));
      if (const ContainerChunk* c = first(chunks, chunkID)) chunk(chunkID, c);
    }
    // The data goes last, after the optional chunks that describe how to decode it.
    chunk(id("data"), data);
  } else {
    return kAudioFileUnsupportedFileTypeError;
  }
  *out = std::move(v);
  return 0;
}

int64_t ContainerView::fileOffsetAt(int64_t viewOffset) const noexcept {
  for (const Segment& s : segments_)
    if (viewOffset >= s.at && viewOffset < s.at + s.length)
      return s.fileOffset < 0 ? -1 : s.fileOffset + (viewOffset - s.at);
  return -1;
}

int64_t ContainerView::read(void* dst, int64_t n) noexcept {
  uint8_t* to = static_cast<uint8_t*>(dst);
  int64_t done = 0;
  // Finds the first segment that starts after pos_ and steps back to the one holding it. With
  // segments starting at 0, 20 and 36 and pos_ at 25, the search lands on 36 and the step back on
  // 20.
  auto it =
      std::upper_bound(segments_.begin(), segments_.end(), pos_, [](int64_t p, const Segment& s) { return p < s.at; });
  if (it != segments_.begin()) --it;
  for (; it != segments_.end() && done < n && pos_ < length_; ++it) {
    if (pos_ < it->at || pos_ >= it->at + it->length) continue;
    const int64_t within = pos_ - it->at;
    const int64_t k = std::min(n - done, it->length - within);
    if (it->fileOffset < 0) {
      std::memcpy(to + done, made_.data() + it->madeAt + size_t(within), size_t(k));
    } else {
      int64_t got = 0;
      // pread may return fewer bytes than asked, so it is repeated until this segment's share is
      // filled. It leaves the descriptor's own file position alone.
      while (got < k) {
        const ssize_t r = ::pread(fd_, to + done + got, size_t(k - got), off_t(it->fileOffset + within + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return done + got > 0 ? done + got : -1;
        if (r == 0) {
          // The file was cut short under us: the view ends here.
          pos_ += got;
          return done + got;
        }
        got += r;
      }
    }
    done += k;
    pos_ += k;
  }
  return done;
}

// A position past the end is accepted, and read() then answers 0 there. A negative target or
// unknown whence answers -1 and leaves the position as it was.
int64_t ContainerView::seek(int64_t offset, int whence) noexcept {
  int64_t to;
  switch (whence) {
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = pos_ + offset; break;
    case SEEK_END: to = length_ + offset; break;
    default: return -1;
  }
  if (to < 0) return -1;
  pos_ = to;
  return pos_;
}

namespace {

sf_count_t viewLength(void* user) { return static_cast<ContainerView*>(user)->length(); }
sf_count_t viewSeek(sf_count_t offset, int whence, void* user) {
  return static_cast<ContainerView*>(user)->seek(offset, whence);
}
sf_count_t viewRead(void* ptr, sf_count_t count, void* user) {
  const int64_t r = static_cast<ContainerView*>(user)->read(ptr, count);
  // libsndfile expects a count of bytes, so a failed read is reported as none.
  return r < 0 ? 0 : r;
}
// The view is read-only: no byte is ever accepted.
sf_count_t viewWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t viewTell(void* user) { return static_cast<ContainerView*>(user)->tell(); }

// The table has no state of its own, so one serves every view; the user pointer selects which.
SF_VIRTUAL_IO gViewIO = {viewLength, viewSeek, viewRead, viewWrite, viewTell};

}  // namespace

SF_VIRTUAL_IO* ContainerView::io() noexcept { return &gViewIO; }
