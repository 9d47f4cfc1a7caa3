/*
 * Runs bytes from a file, an open descriptor or a memory block through one MD5 context and answers
 * the digest in hexadecimal. Each of these paths starts with MD5Init, feeds pieces to MD5Update
 * and ends in finish, which closes the digest through MD5Finalize. MD5Update keeps the bit count
 * and the unfilled block between calls, so the way the input is cut does not change the digest.
 * The context belongs to the object: starting another digest on the same encoder discards an
 * unfinished one.
 */
#include "cd/ddp/XDDP_MD5Encoder.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "audiofile/XFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfString.h"

namespace {

// `s` has to lie between 1 and 31, since a shift by 32 is undefined; the steps use 4 to 23.
inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// A word of the input, least significant byte first.
inline uint32_t loadWord(const uint8_t* p) {
  uint32_t v;
  // The copy allows any alignment of `p`, which matters because blocks are read straight from the
  // caller's input. The bytes 01 02 03 04 give 0x04030201.
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// The four rounds' steps: a = b + ((a + f(b, c, d) + x + t) <<< s). G's two
// halves are added one after the other, so the half without b is summed
// before b is known.
template <uint32_t T, int S>
inline uint32_t stepF(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
  // Takes the bits of c where b is 1 and those of d where b is 0, without needing ~b.
  return b + rotl(a + x + T + (d ^ (b & (c ^ d))), S);
}
template <uint32_t T, int S>
inline uint32_t stepG(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
  // The plain sum equals the usual OR, because one half has bits only where d is 0 and the other
  // only where d is 1, so nothing carries.
  return b + rotl(a + x + T + (c & ~d) + (b & d), S);
}
template <uint32_t T, int S>
inline uint32_t stepH(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
  return b + rotl(a + x + T + (b ^ c ^ d), S);
}
template <uint32_t T, int S>
inline uint32_t stepI(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
  return b + rotl(a + x + T + (c ^ (b | ~d)), S);
}

}  // namespace

// Works on local copies and writes the state back once at the end; a count of 0 leaves it
// unchanged.
void XDDP_MD5Encoder::transformBlocks(uint32_t state[4], const uint8_t* blocks, size_t count) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; count > 0; --count, blocks += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadWord(blocks + 4 * i);
    // Kept because the block's result is added to the state it started from, not put in its place.
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
    // The first argument is the word being replaced, and the roles turn by one with each call.
    // Every step uses the result of the one before, so the order cannot change.
    a = stepF<0xd76aa478, 7>(a, b, c, d, x[0]);
    d = stepF<0xe8c7b756, 12>(d, a, b, c, x[1]);
    c = stepF<0x242070db, 17>(c, d, a, b, x[2]);
    b = stepF<0xc1bdceee, 22>(b, c, d, a, x[3]);
    a = stepF<0xf57c0faf, 7>(a, b, c, d, x[4]);
    d = stepF<0x4787c62a, 12>(d, a, b, c, x[5]);
    c = stepF<0xa8304613, 17>(c, d, a, b, x[6]);
    b = stepF<0xfd469501, 22>(b, c, d, a, x[7]);
    a = stepF<0x698098d8, 7>(a, b, c, d, x[8]);
    d = stepF<0x8b44f7af, 12>(d, a, b, c, x[9]);
    c = stepF<0xffff5bb1, 17>(c, d, a, b, x[10]);
    b = stepF<0x895cd7be, 22>(b, c, d, a, x[11]);
    a = stepF<0x6b901122, 7>(a, b, c, d, x[12]);
    d = stepF<0xfd987193, 12>(d, a, b, c, x[13]);
    c = stepF<0xa679438e, 17>(c, d, a, b, x[14]);
    b = stepF<0x49b40821, 22>(b, c, d, a, x[15]);

    // The words are now taken five apart, modulo 16, from word 1: 1, 6, 11, 0 and so on.
    a = stepG<0xf61e2562, 5>(a, b, c, d, x[1]);
    d = stepG<0xc040b340, 9>(d, a, b, c, x[6]);
    c = stepG<0x265e5a51, 14>(c, d, a, b, x[11]);
    b = stepG<0xe9b6c7aa, 20>(b, c, d, a, x[0]);
    a = stepG<0xd62f105d, 5>(a, b, c, d, x[5]);
    d = stepG<0x02441453, 9>(d, a, b, c, x[10]);
    c = stepG<0xd8a1e681, 14>(c, d, a, b, x[15]);
    b = stepG<0xe7d3fbc8, 20>(b, c, d, a, x[4]);
    a = stepG<0x21e1cde6, 5>(a, b, c, d, x[9]);
    d = stepG<0xc33707d6, 9>(d, a, b, c, x[14]);
    c = stepG<0xf4d50d87, 14>(c, d, a, b, x[3]);
    b = stepG<0x455a14ed, 20>(b, c, d, a, x[8]);
    a = stepG<0xa9e3e905, 5>(a, b, c, d, x[13]);
    d = stepG<0xfcefa3f8, 9>(d, a, b, c, x[2]);
    c = stepG<0x676f02d9, 14>(c, d, a, b, x[7]);
    b = stepG<0x8d2a4c8a, 20>(b, c, d, a, x[12]);

    // Three apart from word 5: 5, 8, 11, 14, 1.
    a = stepH<0xfffa3942, 4>(a, b, c, d, x[5]);
    d = stepH<0x8771f681, 11>(d, a, b, c, x[8]);
    c = stepH<0x6d9d6122, 16>(c, d, a, b, x[11]);
    b = stepH<0xfde5380c, 23>(b, c, d, a, x[14]);
    a = stepH<0xa4beea44, 4>(a, b, c, d, x[1]);
    d = stepH<0x4bdecfa9, 11>(d, a, b, c, x[4]);
    c = stepH<0xf6bb4b60, 16>(c, d, a, b, x[7]);
    b = stepH<0xbebfbc70, 23>(b, c, d, a, x[10]);
    a = stepH<0x289b7ec6, 4>(a, b, c, d, x[13]);
    d = stepH<0xeaa127fa, 11>(d, a, b, c, x[0]);
    c = stepH<0xd4ef3085, 16>(c, d, a, b, x[3]);
    b = stepH<0x04881d05, 23>(b, c, d, a, x[6]);
    a = stepH<0xd9d4d039, 4>(a, b, c, d, x[9]);
    d = stepH<0xe6db99e5, 11>(d, a, b, c, x[12]);
    c = stepH<0x1fa27cf8, 16>(c, d, a, b, x[15]);
    b = stepH<0xc4ac5665, 23>(b, c, d, a, x[2]);

    // Seven apart from word 0: 0, 7, 14, 5.
    a = stepI<0xf4292244, 6>(a, b, c, d, x[0]);
    d = stepI<0x432aff97, 10>(d, a, b, c, x[7]);
    c = stepI<0xab9423a7, 15>(c, d, a, b, x[14]);
    b = stepI<0xfc93a039, 21>(b, c, d, a, x[5]);
    a = stepI<0x655b59c3, 6>(a, b, c, d, x[12]);
    d = stepI<0x8f0ccc92, 10>(d, a, b, c, x[3]);
    c = stepI<0xffeff47d, 15>(c, d, a, b, x[10]);
    b = stepI<0x85845dd1, 21>(b, c, d, a, x[1]);
    a = stepI<0x6fa87e4f, 6>(a, b, c, d, x[8]);
    d = stepI<0xfe2ce6e0, 10>(d, a, b, c, x[15]);
    c = stepI<0xa3014314, 15>(c, d, a, b, x[6]);
    b = stepI<0x4e0811a1, 21>(b, c, d, a, x[13]);
    a = stepI<0xf7537e82, 6>(a, b, c, d, x[4]);
    d = stepI<0xbd3af235, 10>(d, a, b, c, x[11]);
    c = stepI<0x2ad7d2bb, 15>(c, d, a, b, x[2]);
    b = stepI<0xeb86d391, 21>(b, c, d, a, x[9]);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

// Leaves digest_ alone, so digest() still shows the previous result until the next MD5Finalize.
OSStatus XDDP_MD5Encoder::MD5Init() {
  mMD5_CTX = {{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u}, {0, 0}, {}};
  finalized_ = 0;
  return 0;
}

OSStatus XDDP_MD5Encoder::MD5Update(const uint8_t* input, uint32_t inputLength) {
  if (finalized_) return kCXErrAsrt;
  if (!input && inputLength > 0) return kCXErrParam;
  if (inputLength == 0) return 0;
  MD5Context& c = mMD5_CTX;
  // The number of bytes waiting in the buffer, taken before the count is raised. After 100 bytes
  // the count is 800 bits, and 800 >> 3 is 100, which leaves 36.
  uint32_t index = (c.count[0] >> 3) & 63;
  // Both parts are widened to 64 bits first, so a long input does not lose its top bits and the
  // carry reaches the high word.
  const uint64_t bits = (uint64_t(c.count[1]) << 32 | c.count[0]) + (uint64_t(inputLength) << 3);
  c.count[0] = uint32_t(bits);
  c.count[1] = uint32_t(bits >> 32);
  uint32_t used = 0;
  if (index > 0) {
    // With 36 bytes waiting, an input of 50 gives 28 to complete the block; the other 22 end up in
    // the buffer below.
    used = std::min(64 - index, inputLength);
    std::memcpy(c.buffer + index, input, used);
    index += used;
    if (index < 64) return 0;
    transformBlocks(c.state, c.buffer, 1);
  }
  const uint32_t blocks = (inputLength - used) / 64;
  // Whole blocks are hashed where they lie in the input, without passing through the buffer.
  transformBlocks(c.state, input + used, blocks);
  used += blocks * 64;
  std::memcpy(c.buffer, input + used, inputLength - used);
  return 0;
}

// Goes through MD5Update, so the block is counted, is refused after MD5Finalize and may follow a
// partly filled buffer.
OSStatus XDDP_MD5Encoder::MD5Transform(const uint8_t block[64]) { return MD5Update(block, 64); }

OSStatus XDDP_MD5Encoder::MD5Finalize() {
  if (finalized_) return kCXErrAsrt;
  uint8_t length[8];
  // Has to come before the padding, because MD5Update would add the padding to the count.
  encode(length, mMD5_CTX.count, 8);
  // A one bit, zeros up to 56 bytes of the last block, the bit count.
  static const uint8_t kPadding[64] = {0x80};
  const uint32_t index = (mMD5_CTX.count[0] >> 3) & 63;
  // With 36 bytes waiting, 20 are added to reach 56. With 60 there is no room left for the count,
  // so 60 are added, reaching 56 in the next block. The most needed is 64, at 56 waiting, which is
  // the size of kPadding.
  MD5Update(kPadding, index < 56 ? 56 - index : 120 - index);
  MD5Update(length, 8);
  encode(digest_, mMD5_CTX.state, kDigestSize);
  // Nothing of the input stays.
  mMD5_CTX = {};
  finalized_ = 1;
  return 0;
}

// Handles whole words only: up to three bytes left over in `len` are not written.
void XDDP_MD5Encoder::encode(uint8_t* output, const uint32_t* input, uint32_t len) {
  for (uint32_t i = 0, j = 0; j + 4 <= len; ++i, j += 4) {
    output[j] = uint8_t(input[i] & 0xFF);
    output[j + 1] = uint8_t((input[i] >> 8) & 0xFF);
    output[j + 2] = uint8_t((input[i] >> 16) & 0xFF);
    output[j + 3] = uint8_t((input[i] >> 24) & 0xFF);
  }
}

void XDDP_MD5Encoder::decode(uint32_t* output, const uint8_t* input, uint32_t len) {
  for (uint32_t i = 0, j = 0; j + 4 <= len; ++i, j += 4)
    output[i] = uint32_t(input[j]) | (uint32_t(input[j + 1]) << 8) | (uint32_t(input[j + 2]) << 16) |
                (uint32_t(input[j + 3]) << 24);
}

// The buffer must hold kDigestSize bytes; the callers make sure of that. Throws when the digest is
// already finalised, so each use needs its own MD5Init.
std::string XDDP_MD5Encoder::finish(uint8_t* outBuffer, uint32_t* numOfBytesOut) {
  const OSStatus err = MD5Finalize();
  ThrowIf(err != 0, err);
  std::memcpy(outBuffer, digest_, kDigestSize);
  if (numOfBytesOut) *numOfBytesOut = kDigestSize;
  return XUtilities::hexBufferToString(digest_, kDigestSize);
}

std::string XDDP_MD5Encoder::encodeFile(const CfURL* url, uint8_t* outBuffer, uint32_t maxLength,
                                        uint32_t* numOfBytesOut) {
  try {
    ThrowIf(!url || !XFileUtilities::existsOnDisk(url) || !outBuffer || maxLength < kDigestSize, kCXErrParam);
    if (numOfBytesOut) *numOfBytesOut = 0;
    auto file = makeRef<XFile>(url, 1);
    ThrowIf(!file->isFileOpen(), kCXErrIErr);
    MD5Init();
    // The length is taken once, so bytes added to the file later are not part of the digest.
    uint64_t left = file->length();
    std::vector<uint8_t> block(kReadBlockSize);
    OSStatus err = 0;
    while (left > 0 && err == 0) {
      const uint64_t got = file->readBytes(block.data(), std::min<uint64_t>(left, kReadBlockSize));
      // A file shortened while it is read: the digest would be of other bytes.
      if (got == 0) err = kCXErrIErr;
      for (uint64_t at = 0; at < got && err == 0; at += kPieceSize)
        err = MD5Update(block.data() + at, uint32_t(std::min<uint64_t>(kPieceSize, got - at)));
      left -= std::min(left, got);
    }
    // Closed before the error is thrown, so that both outcomes pass through here.
    file->close();
    ThrowIf(err != 0, err);
    return finish(outBuffer, numOfBytesOut);
  } catch (const CXException& e) {
    ReportError("encodedFile", e.GetCode());
    return {};
  }
}

// Does not close or rewind `fd`. When it gives up early the digest stays unfinished, which the
// next MD5Init clears.
std::string XDDP_MD5Encoder::encodeDescriptor(int fd, const Watch& watch) {
  // Large reads: the rounds, not the calls, cost the time.
  constexpr size_t kBlock = 1 << 20;
  std::vector<uint8_t> block(kBlock);
  MD5Init();
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), kBlock);
    // A read interrupted by a signal has delivered nothing, so it is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {};
    if (got == 0) break;
    if (MD5Update(block.data(), uint32_t(got)) != 0) return {};
    if (watch && !watch(uint64_t(got))) return {};
  }
  uint8_t bytes[kDigestSize];
  try {
    return finish(bytes, nullptr);
  } catch (const CXException& e) {
    ReportError("encodedFile", e.GetCode());
    return {};
  }
}

std::string XDDP_MD5Encoder::encodeData(const CfData* data, uint8_t* outBuffer, uint32_t maxLength,
                                        uint32_t* numOfBytesOut) {
  try {
    ThrowIf(!data || !outBuffer || maxLength < kDigestSize, kCXErrParam);
    if (numOfBytesOut) *numOfBytesOut = 0;
    MD5Init();
    const uint8_t* p = data->bytes().data();
    const size_t n = data->length();
    // Empty data skips the loop and gives the digest of no bytes, not a failure. 2500 bytes go in
    // as 1024, 1024 and 452.
    for (size_t at = 0; at < n; at += kPieceSize) {
      OSStatus err = MD5Update(p + at, uint32_t(std::min<size_t>(kPieceSize, n - at)));
      ThrowIf(err != 0, err);
    }
    return finish(outBuffer, numOfBytesOut);
  } catch (const CXException& e) {
    ReportError("encodedData", e.GetCode());
    return {};
  }
}

std::string XDDP_MD5Encoder::appendEncodedData(const CfURL* url, CfData* outData) {
  try {
    ThrowIfNil(outData);
    uint8_t bytes[kDigestSize];
    uint32_t count = 0;
    const std::string hex = encodeFile(url, bytes, kDigestSize, &count);
    // The count was set to 0 above and becomes 16 only through finish, so it shows whether
    // encodeFile succeeded.
    if (count != kDigestSize) return {};
    std::string name;
    if (!CfString::fromUTF8(XFileUtilities::fileName(url))->toBytes(CfStringEncoding::ISOLatin1, name) ||
        name.empty() || name.size() > 255)
      return {};
    std::string line = hex + " *" + name + "\n";
    // Appended in one go after all checks, so outData gets a whole line or nothing.
    outData->append(line.data(), line.size());
    return hex;
  } catch (const CXException& e) {
    ReportError("appendEncodedData", e.GetCode());
    return {};
  }
}
