/*
 * Wraps one stream format record for keyed archives. Encoding packs the record into a typed value
 * under a single key, and decoding checks that value's type and size before unpacking it.
 * Registration ties the class name to the decoder.
 */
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
// One double and eight 32-bit integers, as the type string spells out: 8 + 8 * 4 = 40 bytes.
constexpr size_t kSize = 40;

}  // namespace

XAudioStreamBasicDescription::XAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd) {
  setAudioStreamBasicDescription(asbd);
}

void XAudioStreamBasicDescription::setAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd) {
  if (asbd) asbd_ = *asbd;
}

void XAudioStreamBasicDescription::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(kKey, makeRef<XArchivedValue>(kType, PackStreamDescription(asbd_)));
}

Ref<XAudioStreamBasicDescription> XAudioStreamBasicDescription::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioStreamBasicDescription> r = makeRef<XAudioStreamBasicDescription>();
  if (!coder.containsValueForKey(kKey)) return r;
  Ref<XArchivedValue> v = refCast<XArchivedValue>(coder.decodeObject(kKey, {XArchivedValue::kClassName}));
  // Checked before unpacking, so a value of the wrong length never reaches
  // UnpackStreamDescription. The null answer here is distinct from the zeroed record returned for
  // a missing key.
  if (!v || v->objCType() != kType || v->bytes().size() != kSize) {
    coder.failWithError("XAudioStreamBasicDescription: the stream description is damaged");
    return {};
  }
  r->asbd_ = UnpackStreamDescription(v->bytes());
  return r;
}

void XAudioStreamBasicDescription::registerArchiveClass() {
  // Runs on every call, because the flag below guards only this class's own registration.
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
