#pragma once
// One CD-Text value: a zero-terminated text or a run of bytes of one pack
// type (0x80-0x8F) in one language block (0-7). Items are chained through
// `next` inside their container, which owns the chain.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class XDDP_CDTextItem : public CfObject {
public:
  static constexpr int32_t kTextData = 0;
  static constexpr int32_t kBinaryData = 2;
  static constexpr int32_t kPackTitle = 0x80;
  static constexpr int32_t kPackGenre = 0x87;
  static constexpr int32_t kPackTocInfo1 = 0x88;
  static constexpr int32_t kPackTocInfo2 = 0x89;
  static constexpr int32_t kPackUpcIsrc = 0x8E;
  static constexpr int32_t kPackSizeInfo = 0x8F;

  // Empty: no data, all fields zero.
  XDDP_CDTextItem() = default;
  // A text item holding a copy of the string and its terminator.
  XDDP_CDTextItem(int32_t packType, int32_t blockNr, const char* data);
  // A binary item holding a copy of the bytes; a length of 0 or less keeps
  // no data and the length as given.
  XDDP_CDTextItem(int32_t packType, int32_t blockNr, const uint8_t* data, int64_t len);
  // A text item with the string converted to the encoding (characters the
  // encoding lacks become '?'); no string or an empty one gives one zero byte.
  XDDP_CDTextItem(int32_t packType, int32_t blockNr, const CfString* string, CfStringEncoding encoding);
  // A GENRE item: the two code bytes, then the description and its zero when
  // there is a description.
  static Ref<XDDP_CDTextItem> makeGenre(int32_t blockNr, uint8_t genreCode1, uint8_t genreCode2,
                                        const char* description);

  int32_t dataType() const noexcept { return dataType_; }
  int32_t packType() const noexcept { return packType_; }
  int32_t blockNr() const noexcept { return blockNr_; }
  const uint8_t* data() const noexcept { return data_.empty() ? nullptr : data_.data(); }
  int64_t dataLen() const noexcept { return dataLen_; }
  const Ref<XDDP_CDTextItem>& next() const noexcept { return next_; }
  void setNext(const Ref<XDDP_CDTextItem>& next) { next_ = next; }
  // Hands the successor over without touching its count (the container
  // unlinks long chains this way, one item at a time).
  Ref<XDDP_CDTextItem> takeNext() noexcept { return std::exchange(next_, Ref<XDDP_CDTextItem>()); }

  // 0x81-0x8F as they are, 0x80 for anything else.
  static int32_t int2PackType(int64_t value) noexcept;
  // The pack type's name; 0x8E is "ISRC" with the track flag, else "UPC_EAN".
  static const char* packType2String(int32_t trackFlag, int32_t packType) noexcept;
  static bool isBinaryPack(int32_t packType) noexcept;
  static bool isTrackPack(int32_t packType) noexcept;

private:
  int32_t dataType_ = 0;
  int32_t packType_ = 0;
  int32_t blockNr_ = 0;
  std::vector<uint8_t> data_;
  int64_t dataLen_ = 0;
  Ref<XDDP_CDTextItem> next_;
};

// For callers outside the class (the check and the pack decoder).
const char* CDTextPackType2String(int32_t trackFlag, int32_t packType) noexcept;
int32_t CDTextInt2PackType(int64_t value) noexcept;
