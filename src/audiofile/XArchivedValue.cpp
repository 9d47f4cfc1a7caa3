#include "audiofile/XArchivedValue.h"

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
  if (coder.failed()) return {};
  return makeRef<XArchivedValue>(std::move(type), std::move(bytes));
}

void XArchivedValue::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
