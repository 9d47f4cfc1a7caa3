#pragma once

#include "platform/coreaudio/AudioStreamBasicDescription.h"
// A value object of a keyed archive: a fixed-size C record's bytes with the
// type encoding that names its layout. Archived under the platform's value
// class name with the keys "NS.objctype" and "NS.bytes".

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;

class XArchivedValue : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "NSValue";

  XArchivedValue(std::string objCType, std::vector<uint8_t> bytes)
      : objCType_(std::move(objCType)), bytes_(std::move(bytes)) {}

  const std::string& objCType() const noexcept { return objCType_; }
  const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Fails the archive when the type encoding is missing or not a text.
  static Ref<XArchivedValue> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  ~XArchivedValue() override = default;

private:
  std::string objCType_;
  std::vector<uint8_t> bytes_;
};

// The 40-byte stream description as archived: little-endian, field by field,
// whatever the host. Fewer than 40 bytes unpack as all zeros.
std::vector<uint8_t> PackStreamDescription(const AudioStreamBasicDescription& d);
AudioStreamBasicDescription UnpackStreamDescription(const std::vector<uint8_t>& in);
