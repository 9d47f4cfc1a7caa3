/*
 * Turns a C record into a keyed-archive value and back, and gives stream descriptions a byte
 * layout independent of the host. Registration hands the unarchiver a factory that rebuilds the
 * value from its type encoding and bytes. The pack and unpack functions mirror each other's
 * offsets, so a change to one needs the same change in the other.
 */
#include "audiofile/XArchivedValue.h"

#include <cstring>

#include <mutex>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kTypeKey[] = "NS.objctype";
constexpr const char kBytesKey[] = "NS.bytes";
}  // namespace

void XArchivedValue::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeString(kTypeKey, objCType_);
  coder.encodeBytes(kBytesKey, bytes_.data(), bytes_.size());
}

Ref<XArchivedValue> XArchivedValue::initWithCoder(KeyedUnarchiver& coder) {
  if (!coder.containsValueForKey(kTypeKey)) {
    coder.failWithError("NSValue without a type encoding");
    return {};
  }
  std::string type = coder.decodeStringForKey(kTypeKey);
  std::vector<uint8_t> bytes = coder.decodeBytesForKey(kBytesKey);
  // One check after both reads covers a failure in either, before a value is built from them.
  if (coder.failed()) return {};
  return makeRef<XArchivedValue>(std::move(type), std::move(bytes));
}

void XArchivedValue::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

std::vector<uint8_t> PackStreamDescription(const AudioStreamBasicDescription& d) {
  std::vector<uint8_t> out(size_t(40));
  uint64_t rate = 0;
  // Copying the double's bits into an integer lets the shifts below fix the byte order on any
  // host.
  std::memcpy(&rate, &d.mSampleRate, 8);
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(rate >> (8 * i));
  const uint32_t f[8] = {d.mFormatID,      d.mFormatFlags,      d.mBytesPerPacket, d.mFramesPerPacket,
                         d.mBytesPerFrame, d.mChannelsPerFrame, d.mBitsPerChannel, d.mReserved};
  // Field k starts at byte 8 + 4k: two channels (k = 5) give bytes 28 to 31 as 2, 0, 0, 0.
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 4; ++i) out[8 + 4 * k + i] = uint8_t(f[k] >> (8 * i));
  return out;
}

AudioStreamBasicDescription UnpackStreamDescription(const std::vector<uint8_t>& in) {
  AudioStreamBasicDescription d{};
  if (in.size() < 40) return d;
  uint64_t rate = 0;
  for (int i = 0; i < 8; ++i) rate |= uint64_t(in[i]) << (8 * i);
  std::memcpy(&d.mSampleRate, &rate, 8);
  uint32_t f[8];
  for (int k = 0; k < 8; ++k) {
    f[k] = 0;
    for (int i = 0; i < 4; ++i) f[k] |= uint32_t(in[8 + 4 * k + i]) << (8 * i);
  }
  d.mFormatID = f[0];
  d.mFormatFlags = f[1];
  d.mBytesPerPacket = f[2];
  d.mFramesPerPacket = f[3];
  d.mBytesPerFrame = f[4];
  d.mChannelsPerFrame = f[5];
  d.mBitsPerChannel = f[6];
  d.mReserved = f[7];
  return d;
}
