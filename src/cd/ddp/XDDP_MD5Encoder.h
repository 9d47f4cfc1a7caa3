#pragma once
// MD5 digests (RFC 1321) of files and byte blocks, and the checksum line of
// one file in the binary-mode form of md5sum ("<32 hex digits> *<name>\n").

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

class XDDP_MD5Encoder {
public:
  static constexpr uint32_t kDigestSize = 16;
  static constexpr uint32_t kPieceSize = 1024;
  static constexpr uint32_t kReadBlockSize = 64 * 1024;

  XDDP_MD5Encoder() { MD5Init(); }

  OSStatus MD5Init();
  // 'asrt' after MD5Finalize until the next MD5Init.
  OSStatus MD5Update(const uint8_t* input, uint32_t inputLength);
  OSStatus MD5Finalize();
  // Feeds one 64-byte block.
  OSStatus MD5Transform(const uint8_t block[64]);
  // 32-bit words to bytes and back, least significant byte first; len in bytes.
  static void encode(uint8_t* output, const uint32_t* input, uint32_t len);
  static void decode(uint32_t* output, const uint8_t* input, uint32_t len);

  // The digest as 32 lower-case hex digits, its 16 bytes into the buffer and
  // 16 into the count; on failure the empty text and a count other than 16.
  std::string encodeFile(const CfURL* url, uint8_t* outBuffer, uint32_t maxLength, uint32_t* numOfBytesOut);
  std::string encodeData(const CfData* data, uint8_t* outBuffer, uint32_t maxLength, uint32_t* numOfBytesOut);
  // The digest of the open file `fd` read from where it stands to its end,
  // `watch` told the bytes of each block; "" when a read fails or the watch
  // answers false.
  using Watch = std::function<bool(uint64_t bytes)>;
  std::string encodeDescriptor(int fd, const Watch& watch);
  // Appends the file's checksum line; nothing when the digest fails or the
  // name is not ISO Latin 1.
  std::string appendEncodedData(const CfURL* url, CfData* outData);

  bool finalized() const noexcept { return finalized_ != 0; }
  const uint8_t* digest() const noexcept { return digest_; }

private:
  // Finalises, hands out the digest and answers it in hexadecimal; throws.
  std::string finish(uint8_t* outBuffer, uint32_t* numOfBytesOut);

  // Whole 64-byte blocks into the state.
  static void transformBlocks(uint32_t state[4], const uint8_t* blocks, size_t count);

  struct MD5Context {
    uint32_t state[4];
    uint32_t count[2];  // bits processed, low word first
    uint8_t buffer[64];
  };
  MD5Context mMD5_CTX = {};
  uint8_t finalized_ = 0;
  uint8_t digest_[kDigestSize] = {};
};
