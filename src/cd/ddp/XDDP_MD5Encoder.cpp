#include "cd/ddp/XDDP_MD5Encoder.h"

#include <cstring>
#include <vector>

#include "audiofile/XFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfString.h"

OSStatus XDDP_MD5Encoder::MD5Init() {
  md5_init(&mMD5_CTX);
  finalized_ = 0;
  return 0;
}

OSStatus XDDP_MD5Encoder::MD5Update(const uint8_t* input, uint32_t inputLength) {
  if (finalized_) return kCXErrAsrt;
  if (!input && inputLength > 0) return kCXErrParam;
  if (inputLength > 0) md5_update(&mMD5_CTX, inputLength, input);
  return 0;
}

OSStatus XDDP_MD5Encoder::MD5Transform(const uint8_t block[64]) { return MD5Update(block, 64); }

OSStatus XDDP_MD5Encoder::MD5Finalize() {
  if (finalized_) return kCXErrAsrt;
  md5_digest(&mMD5_CTX, kDigestSize, digest_);
  // The digest leaves the context initialised again; nothing of the input stays.
  std::memset(&mMD5_CTX, 0, sizeof mMD5_CTX);
  finalized_ = 1;
  return 0;
}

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
    file->close();
    ThrowIf(err != 0, err);
    return finish(outBuffer, numOfBytesOut);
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
    if (count != kDigestSize) return {};
    std::string name;
    if (!CfString::fromUTF8(XFileUtilities::fileName(url))->toBytes(CfStringEncoding::ISOLatin1, name) ||
        name.empty() || name.size() > 255)
      return {};
    std::string line = hex + " *" + name + "\n";
    outData->append(line.data(), line.size());
    return hex;
  } catch (const CXException& e) {
    ReportError("appendEncodedData", e.GetCode());
    return {};
  }
}
