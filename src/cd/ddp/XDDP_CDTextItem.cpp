/*
 * Builds the items, each constructor copying its input into data_ so that the caller's buffer can
 * go afterwards. Text items end in a zero that dataLen_ counts, while binary items take their
 * length as given. The static functions sort and name pack types without touching an item, and the
 * two free functions at the end forward to them.
 */
#include "cd/ddp/XDDP_CDTextItem.h"

#include <cstring>
#include <utility>

XDDP_CDTextItem::XDDP_CDTextItem(int32_t packType, int32_t blockNr, const char* data)
    : dataType_(kTextData), packType_(packType), blockNr_(blockNr) {
  const size_t n = data ? std::strlen(data) : 0;
  // The zero fill supplies the terminator: "AB" gives three bytes and a dataLen_ of 3, and a null
  // pointer gives one zero byte.
  data_.assign(n + 1, 0);
  if (n) std::memcpy(data_.data(), data, n);
  dataLen_ = int64_t(n + 1);
}

XDDP_CDTextItem::XDDP_CDTextItem(int32_t packType, int32_t blockNr, const uint8_t* data, int64_t len)
    : dataType_(kBinaryData), packType_(packType), blockNr_(blockNr), dataLen_(len) {
  if (len > 0) {
    data_.assign(size_t(len), 0);
    // Without a source pointer the item still has len bytes, all zero.
    if (data) std::memcpy(data_.data(), data, size_t(len));
  }
}

XDDP_CDTextItem::XDDP_CDTextItem(int32_t packType, int32_t blockNr, const CfString* string, CfStringEncoding encoding)
    : dataType_(kTextData), packType_(packType), blockNr_(blockNr) {
  std::string bytes;
  // A failed conversion is treated like an empty text, so no partly converted bytes are kept.
  if (string && string->length() > 0 && !string->toBytes(encoding, bytes, '?')) bytes.clear();
  // A converted text may hold a zero only as its end.
  bytes.resize(std::strlen(bytes.c_str()));
  data_.assign(bytes.begin(), bytes.end());
  data_.push_back(0);
  dataLen_ = int64_t(data_.size());
}

Ref<XDDP_CDTextItem> XDDP_CDTextItem::makeGenre(int32_t blockNr, uint8_t genreCode1, uint8_t genreCode2,
                                                const char* description) {
  std::vector<uint8_t> bytes{genreCode1, genreCode2};
  // The + 1 takes the terminator along: two codes and "Pop" make 6 bytes, and an empty description
  // still adds its zero.
  if (description) bytes.insert(bytes.end(), description, description + std::strlen(description) + 1);
  return makeRef<XDDP_CDTextItem>(kPackGenre, blockNr, bytes.data(), int64_t(bytes.size()));
}

int32_t XDDP_CDTextItem::int2PackType(int64_t value) noexcept {
  // 0x80 needs no case of its own because it is also the fallback; 0x90 becomes 0x80 too.
  return (value >= 0x81 && value <= 0x8F) ? int32_t(value) : kPackTitle;
}

const char* XDDP_CDTextItem::packType2String(int32_t trackFlag, int32_t packType) noexcept {
  static const char* const names[16] = {"TITLE",     "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",  "MESSAGE",
                                        "DISC_ID",   "GENRE",     "TOC_INFO1",  "TOC_INFO2", "RESERVED1", "RESERVED2",
                                        "RESERVED3", "RESERVED4", "UPC_EAN",    "SIZE_INFO"};
  if (packType < 0x80 || packType > 0x8F) return "UNKNOWN";
  // One pack type serves both codes: the disc's catalogue number and a track's ISRC.
  if (packType == kPackUpcIsrc && trackFlag != 0) return "ISRC";
  return names[packType - 0x80];
}

bool XDDP_CDTextItem::isBinaryPack(int32_t packType) noexcept {
  return packType == kPackGenre || packType == kPackTocInfo1 || packType == kPackTocInfo2 || packType == kPackSizeInfo;
}

bool XDDP_CDTextItem::isTrackPack(int32_t packType) noexcept { return packType >= 0x80 && packType <= 0x8F; }

const char* CDTextPackType2String(int32_t trackFlag, int32_t packType) noexcept {
  return XDDP_CDTextItem::packType2String(trackFlag, packType);
}

int32_t CDTextInt2PackType(int64_t value) noexcept { return XDDP_CDTextItem::int2PackType(value); }
