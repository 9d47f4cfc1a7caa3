#pragma once
// Turns the items of a CD-Text manager into the 18-byte CD-Text packs of the
// audio-CD standard (with SIZE_INFO packs and CRCs) and such packs back into
// items. One coder serves one encode or one decode.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cd/ddp/XDDP_CDTextsManager.h"
#include "platform/corefoundation/CfData.h"

struct CdTextPack {
  uint8_t packType;
  uint8_t trackNumber;
  uint8_t sequenceNumber;
  uint8_t blockCharacter;
  uint8_t data[12];
  uint8_t crc0;
  uint8_t crc1;
};
static_assert(sizeof(CdTextPack) == 18);

struct CdTextPackEntry {
  union {
    CdTextPack pack;
    uint8_t bytes[18];
  };
  CdTextPackEntry* next;
};

struct CdTextSizeInfo {
  uint8_t characterCode;
  uint8_t firstTrack;
  uint8_t lastTrack;
  uint8_t copyright;
  uint8_t packTypeCount[16];
  uint8_t lastSequenceNumber[8];
  uint8_t languageCode[8];
};
static_assert(sizeof(CdTextSizeInfo) == 36);

// A block would need more than 256 packs: its sequence numbers would wrap.
inline constexpr OSStatus kXDDP_CDTextErrTooManyPacks = FourCharCode("CTpk");
// A pack's CRC does not match its bytes.
inline constexpr OSStatus kXDDP_CDTextErrCRC = FourCharCode("CTcr");

class XDDP_CDTextCoder {
public:
  static constexpr size_t kPackSize = 18;
  static constexpr size_t kDecodeBufferSize = 3072;
  // The packs one block holds: 8-bit sequence numbers.
  static constexpr int64_t kPacksPerBlock = 256;

  explicit XDDP_CDTextCoder(const Ref<XDDP_CDTextsManager>& manager);
  XDDP_CDTextCoder(const XDDP_CDTextCoder&) = delete;
  XDDP_CDTextCoder& operator=(const XDDP_CDTextCoder&) = delete;

  // Builds every pack, computes the CRCs and appends the packs to the buffer.
  OSStatus encode(CfData* buffer);
  // Fewer than 18 bytes decode to nothing; trailing bytes are ignored.
  OSStatus decode(const CfData* bytes);
  // kXDDP_CDTextErrCRC, nothing decoded, when a pack's CRC fails; 1 for an
  // invalid pack type or data past the decoder's buffer, what was decoded
  // before staying in the manager.
  OSStatus decode(const CdTextPack* packs, int64_t nofPacks);

  OSStatus buildPacks();
  OSStatus buildPacks(int32_t blockNr, int32_t packType);
  OSStatus buildSizeInfoPacks();
  OSStatus encodeCdTextItem(uint32_t trackNr, int32_t blockNr, const XDDP_CDTextItem* item);
  OSStatus appendPack(CdTextPackEntry* entry);
  OSStatus calcCrcs();
  // The packs the manager's items take in the block, each type's count at
  // type - 0x80, SIZE_INFO included, counted past the block's 256 as well;
  // the packs made stay in this coder, which is not to encode afterwards.
  OSStatus measure(int32_t blockNr, std::array<int64_t, 16>* packsPerType);

  // CRC-16 with polynomial 0x1021 from 0, inverted, over bytes 0-15.
  static uint16_t crc16(const uint8_t* bytes, size_t length) noexcept;

  const Ref<XDDP_CDTextsManager>& cdTextsManager() const noexcept { return cdTextsManager_; }
  void setCdTextsManager(const Ref<XDDP_CDTextsManager>& m) { cdTextsManager_ = m; }
  int64_t packCount() const noexcept { return packCount_; }
  const CdTextSizeInfo& sizeInfo(int32_t blockNr) const { return sizeInfo_[size_t(blockNr)]; }

private:
  CdTextPackEntry* newPack(int32_t packType, uint32_t trackNr, int32_t blockNr);

  std::array<CdTextSizeInfo, 8> sizeInfo_{};
  int64_t packCount_ = 0;
  CdTextPackEntry* packs_ = nullptr;
  CdTextPackEntry* lastPack_ = nullptr;
  int32_t lastPackPos_ = 0;
  int64_t packId_ = 0;
  std::array<std::array<int64_t, 16>, 8> packsOfType_{};
  bool measuring_ = false;
  Ref<XDDP_CDTextsManager> cdTextsManager_;
  // Owns every entry of the list.
  std::vector<std::unique_ptr<CdTextPackEntry>> storage_;
};
