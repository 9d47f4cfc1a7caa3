/*
 * Builds and reads binary fields by shifting values a byte at a time, so the result does not
 * depend on the machine's own byte order. The writing helpers touch only the buffer passed in. The
 * reader keeps a position that a successful read advances, so fields must be read in the order
 * they were written, and its typed reads share one routine that checks the remaining size first.
 */
#pragma once
// Byte-level helpers of the metadata chunk coders: fixed-width fields in
// either byte order, appended to a buffer or read through a cursor that never
// leaves its span (a read past the end answers false and leaves the value 0).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class XChunkBytes {
public:
  static void putU8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
  static void putU16BE(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  }
  static void putU16LE(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  static void putU32BE(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  }
  static void putU32LE(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 0; s <= 24; s += 8) b.push_back(uint8_t(v >> s));
  }
  static void putU64BE(std::vector<uint8_t>& b, uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  }
  // Copies the bit pattern, since converting the value to an integer would lose the fraction.
  static void putF32BE(std::vector<uint8_t>& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    putU32BE(b, u);
  }
  static void putF64BE(std::vector<uint8_t>& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    putU64BE(b, u);
  }
  static void putID(std::vector<uint8_t>& b, uint32_t fourCC) { putU32BE(b, fourCC); }
  // Overwrites four bytes already in the buffer: at + 4 must not exceed its size, as nothing is
  // checked or appended here.
  static void putU32LEAt(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  }
};

// A bounded cursor over a span of bytes.
class XChunkByteReader {
public:
  // The bytes are borrowed, so they must outlive the reader, and a vector behind them must not
  // reallocate meanwhile. Null data counts as empty.
  XChunkByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  explicit XChunkByteReader(const std::vector<uint8_t>& v) : XChunkByteReader(v.data(), v.size()) {}

  size_t position() const noexcept { return pos_; }
  size_t size() const noexcept { return size_; }
  size_t remaining() const noexcept { return size_ - pos_; }
  const uint8_t* here() const noexcept { return data_ + pos_; }
  bool seek(size_t at) noexcept {
    if (at > size_) return false;
    pos_ = at;
    return true;
  }
  // A failed seek or typed read leaves the position alone, but a failed skip moves it to the end,
  // so later reads fail too.
  bool skip(size_t n) noexcept {
    if (n > remaining()) {
      pos_ = size_;
      return false;
    }
    pos_ += n;
    return true;
  }

  bool u8(uint8_t& v) noexcept { return get(v, 1, false); }
  bool u16BE(uint16_t& v) noexcept { return get(v, 2, true); }
  bool u16LE(uint16_t& v) noexcept { return get(v, 2, false); }
  bool u32BE(uint32_t& v) noexcept { return get(v, 4, true); }
  bool u32LE(uint32_t& v) noexcept { return get(v, 4, false); }
  bool u64BE(uint64_t& v) noexcept { return get(v, 8, true); }
  bool f32BE(float& v) noexcept {
    uint32_t u = 0;
    bool ok = u32BE(u);
    std::memcpy(&v, &u, 4);
    return ok;
  }
  bool f64BE(double& v) noexcept {
    uint64_t u = 0;
    bool ok = u64BE(u);
    std::memcpy(&v, &u, 8);
    return ok;
  }

private:
  template <class T>
  bool get(T& v, size_t n, bool bigEndian) noexcept {
    v = 0;
    if (n > remaining()) return false;
    uint64_t acc = 0;
    for (size_t i = 0; i < n; ++i) {
      // Takes the most significant byte first in either order: the bytes 01 02 give 0x0102 as
      // big-endian and 0x0201 as little-endian.
      uint8_t byte = data_[pos_ + (bigEndian ? i : n - 1 - i)];
      acc = (acc << 8) | byte;
    }
    v = static_cast<T>(acc);
    pos_ += n;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  // Stays at or below size_, which keeps remaining() from wrapping.
  size_t pos_ = 0;
};
