#include "engine/XAudioStreamBasicDescription.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "audiofile/XArchivedValue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

constexpr const char kKey[] = "audioStreamBasicDescription";
constexpr const char kType[] = "{CAStreamBasicDescription=dIIIIIIII}";
constexpr size_t kSize = 40;

// Little-endian, fields in record order: the in-memory layout of the record.
std::vector<uint8_t> pack(const AudioStreamBasicDescription& d) {
  std::vector<uint8_t> out(kSize);
  uint64_t rate = 0;
  std::memcpy(&rate, &d.mSampleRate, 8);
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(rate >> (8 * i));
  const uint32_t f[8] = {d.mFormatID,      d.mFormatFlags,      d.mBytesPerPacket, d.mFramesPerPacket,
                         d.mBytesPerFrame, d.mChannelsPerFrame, d.mBitsPerChannel, d.mReserved};
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 4; ++i) out[8 + 4 * k + i] = uint8_t(f[k] >> (8 * i));
  return out;
}

AudioStreamBasicDescription unpack(const std::vector<uint8_t>& in) {
  AudioStreamBasicDescription d{};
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

}  // namespace

XAudioStreamBasicDescription::XAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd) {
  setAudioStreamBasicDescription(asbd);
}

void XAudioStreamBasicDescription::setAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd) {
  if (asbd) asbd_ = *asbd;
}

void XAudioStreamBasicDescription::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(kKey, makeRef<XArchivedValue>(kType, pack(asbd_)));
}

Ref<XAudioStreamBasicDescription> XAudioStreamBasicDescription::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioStreamBasicDescription> r = makeRef<XAudioStreamBasicDescription>();
  if (!coder.containsValueForKey(kKey)) return r;
  Ref<XArchivedValue> v = refCast<XArchivedValue>(coder.decodeObject(kKey, {XArchivedValue::kClassName}));
  if (!v || v->objCType() != kType || v->bytes().size() != kSize) {
    coder.failWithError("XAudioStreamBasicDescription: the stream description is damaged");
    return {};
  }
  r->asbd_ = unpack(v->bytes());
  return r;
}

void XAudioStreamBasicDescription::registerArchiveClass() {
  XArchivedValue::registerArchiveClass();
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

const std::set<std::string>& XAudioStreamBasicDescription::archiveClassNames() {
  static const std::set<std::string> names = {kClassName, XArchivedValue::kClassName};
  return names;
}
