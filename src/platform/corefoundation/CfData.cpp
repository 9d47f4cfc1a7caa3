#include "platform/corefoundation/CfData.h"

#include <functional>
#include <string_view>

Ref<CfData> CfData::make(const void* bytes, size_t length, bool isMutable) {
  std::vector<uint8_t> v;
  if (bytes && length) {
    auto* p = static_cast<const uint8_t*>(bytes);
    v.assign(p, p + length);
  }
  return fromVector(std::move(v), isMutable);
}

Ref<CfData> CfData::fromVector(std::vector<uint8_t> bytes, bool isMutable) {
  return Ref<CfData>::adopt(new CfData(std::move(bytes), isMutable));
}

void CfData::append(const void* bytes, size_t length) {
  if (!bytes || !length) return;
  auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + length);
}

std::string CfData::description() const {
  static const char kHex[] = "0123456789abcdef";
  std::string s = "<";
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (i && i % 4 == 0) s.push_back(' ');
    s.push_back(kHex[bytes_[i] >> 4]);
    s.push_back(kHex[bytes_[i] & 15]);
  }
  s.push_back('>');
  return s;
}

bool CfData::isEqual(const CfObject* other) const noexcept {
  auto* d = dynamic_cast<const CfData*>(other);
  return d && d->bytes_ == bytes_;
}

size_t CfData::hash() const noexcept {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}
