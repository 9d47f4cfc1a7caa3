#pragma once
// Immutable and mutable byte buffers.

#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class CfData : public CfObject {
public:
  static Ref<CfData> make(const void* bytes, size_t length, bool isMutable = false);
  static Ref<CfData> fromVector(std::vector<uint8_t> bytes, bool isMutable = false);

  const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }
  // The stand-in does not police the mutable flag.
  std::vector<uint8_t>& mutableBytes() noexcept { return bytes_; }
  size_t length() const noexcept { return bytes_.size(); }
  bool isMutable() const noexcept { return mutable_; }
  void append(const void* bytes, size_t length);
  // New bytes are zero.
  void setLength(size_t length) { bytes_.resize(length, 0); }

  Ref<CfData> copy() const { return make(bytes_.data(), bytes_.size(), false); }
  Ref<CfData> mutableCopy() const { return make(bytes_.data(), bytes_.size(), true); }

  CfTypeKind kind() const noexcept override { return CfTypeKind::Data; }
  // <0a1b2c3d ...> in groups of four bytes.
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

private:
  CfData(std::vector<uint8_t> b, bool m) : bytes_(std::move(b)), mutable_(m) {}
  std::vector<uint8_t> bytes_;
  bool mutable_;
};
