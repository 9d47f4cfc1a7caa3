/*
 * Converts between the CD-Text items of a manager and the 18-byte packs of the disc format.
 * Encoding turns the items of each language block into a linked list of packs ordered by block,
 * adds the SIZE_INFO packs once the counts are known, then computes the CRCs and copies the packs
 * out. Measuring runs the same building step for one block just to count. Decoding checks the CRCs
 * first, then splits runs of packs back into items. Building adds to the member list and counts
 * without clearing them, so each encode or measure needs a fresh coder.
 */
#include "cd/ddp/XDDP_CDTextCoder.h"

#include <algorithm>
#include <cstring>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Packs leave in this order, with 0x8E ahead of 0x88. 0x8F is absent because SIZE_INFO holds the
// counts of the others and can only be built after them.
constexpr int32_t kEncodeOrder[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x8E, 0x88, 0x89};

void initPack(CdTextPackEntry* e, int32_t packType, uint32_t trackNr, int64_t sequenceNr) {
  std::memset(e, 0, sizeof *e);
  e->pack.packType = uint8_t(packType);
  e->pack.trackNumber = uint8_t(trackNr);
  e->pack.sequenceNumber = uint8_t(sequenceNr);
}

int32_t packBlock(const CdTextPack& p) { return (p.blockCharacter >> 4) & 0x07; }

// The block number sits in bits 4 to 6; the mask keeps bit 7 and the character position in the low
// four bits.
void setPackBlock(CdTextPack& p, int32_t blockNr) {
  p.blockCharacter = uint8_t((p.blockCharacter & 0x8F) | ((blockNr & 0x07) << 4));
}

// Four bits hold at most 15, so larger positions are stored as 15: block 2 with position 20 gives
// 0x2F.
void setCharacterPosition(CdTextPack& p, int64_t position) {
  p.blockCharacter = uint8_t((p.blockCharacter & 0xF0) | uint8_t(std::min<int64_t>(position, 15)));
}

// A text item of at least one character: an empty string is no text.
bool holdsText(const XDDP_CDTextItem* item) {
  // The length includes the closing zero, so an empty string has length 1 and does not count as
  // text.
  return item && item->data() && item->dataLen() > 1 && item->data()[0] != 0;
}

struct CrcTable {
  uint16_t v[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint16_t c = uint16_t(i << 8);
      for (int k = 0; k < 8; ++k) c = uint16_t((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
      v[i] = c;
    }
  }
};

}  // namespace

XDDP_CDTextCoder::XDDP_CDTextCoder(const Ref<XDDP_CDTextsManager>& manager) : cdTextsManager_(manager) {}

// Works from the high bit down with polynomial 0x1021 and start value 0, and returns the inverted
// remainder. Encoder and decoder both run it over the first 16 bytes of a pack, which leaves out
// the two CRC bytes.
uint16_t XDDP_CDTextCoder::crc16(const uint8_t* bytes, size_t length) noexcept {
  static const CrcTable table;
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = uint16_t((crc << 8) ^ table.v[((crc >> 8) ^ bytes[i]) & 0xFF]);
  return uint16_t(~crc);
}

OSStatus XDDP_CDTextCoder::encode(CfData* buffer) {
  try {
    ThrowIf(!cdTextsManager_, kCXErrIErr);
    ThrowIfNil(buffer);
    OSStatus err = buildPacks();
    ThrowIf(err != 0, err);
    // The CRCs come last because a later string may still fill the free bytes of a pack already in
    // the list.
    err = calcCrcs();
    ThrowIf(err != 0, err);
    for (CdTextPackEntry* e = packs_; e; e = e->next) buffer->append(e->bytes, kPackSize);
    return 0;
  } catch (const CXException& e) {
    ReportError("encode", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextCoder::buildPacks() {
  try {
    ThrowIf(!cdTextsManager_, kCXErrNilP);
    for (int32_t b = 0; b < 8; ++b) {
      // A negative language marks a block that is not in use. Each block in use numbers its packs
      // from 0, hence the reset of packId_.
      if (cdTextsManager_->cdTextLanguage(b) < 0) continue;
      packId_ = 0;
      for (int32_t type : kEncodeOrder) {
        OSStatus err = buildPacks(b, type);
        ThrowIf(err != 0, err);
      }
    }
    OSStatus err = buildSizeInfoPacks();
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("buildPacks", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextCoder::buildPacks(int32_t blockNr, int32_t packType) {
  try {
    ThrowIf(!cdTextsManager_, kCXErrNilP);
    const uint32_t n = uint32_t(cdTextsManager_->numOfTracks());
    const uint32_t first = cdTextsManager_->firstTrackNo();
    // Item k belongs to disc track offset + k: with a first track number of 5, item 1 is track 5.
    // A first number of 0 is treated like 1.
    const uint32_t offset = first == 0 ? 0 : first - 1;
    XDDP_CDTextItem* disc = cdTextsManager_->cdTextItem(0, blockNr, packType);
    // A text type no place fills costs no packs: its empty strings are
    // left out with it.
    if (!XDDP_CDTextItem::isBinaryPack(packType)) {
      bool anyText = holdsText(disc);
      for (uint32_t k = 1; k <= n && !anyText; ++k)
        anyText = holdsText(cdTextsManager_->cdTextItem(k, blockNr, packType));
      if (!anyText) return 0;
    }
    if (disc) {
      OSStatus err = encodeCdTextItem(0, blockNr, disc);
      ThrowIf(err != 0, err);
    }
    if (!XDDP_CDTextItem::isTrackPack(packType)) return 0;
    bool anyTrack = false;
    for (uint32_t k = 1; k <= n && !anyTrack; ++k) anyTrack = cdTextsManager_->cdTextItem(k, blockNr, packType);
    if (!anyTrack) return 0;
    // Strings are told apart only by their order, and the first one belongs to the disc. Without
    // this empty string the decoder would take the first track's ISRC for the disc's code.
    if (packType == XDDP_CDTextItem::kPackUpcIsrc && !disc) {
      XDDP_CDTextItem empty(packType, blockNr, "");
      OSStatus err = encodeCdTextItem(0, blockNr, &empty);
      ThrowIf(err != 0, err);
    }
    for (uint32_t k = 1; k <= n; ++k) {
      XDDP_CDTextItem* item = cdTextsManager_->cdTextItem(k, blockNr, packType);
      // A track without its own item repeats the disc's, so that string k still belongs to track k
      // when the text is split at its zeros.
      if (!item) item = disc;
      if (!item) continue;
      OSStatus err = encodeCdTextItem(offset + k, blockNr, item);
      ThrowIf(err != 0, err);
    }
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

CdTextPackEntry* XDDP_CDTextCoder::newPack(int32_t packType, uint32_t trackNr, int32_t blockNr) {
  // The sequence number is one byte, so a block has room for 256 packs. Measuring goes on past
  // that limit to find how many packs the texts would need.
  if (packId_ > 255 && !measuring_) {
    SystemLogf("CD-TEXT: Language number %d: more than 256 packs.", blockNr);
    ThrowCX(kXDDP_CDTextErrTooManyPacks);
  }
  // storage_ owns the entries, while the list links them by plain pointers. Each entry is
  // allocated on its own, so its address holds when the vector grows.
  storage_.push_back(std::make_unique<CdTextPackEntry>());
  CdTextPackEntry* e = storage_.back().get();
  initPack(e, packType, trackNr, packId_++);
  setPackBlock(e->pack, blockNr);
  return e;
}

OSStatus XDDP_CDTextCoder::encodeCdTextItem(uint32_t trackNr, int32_t blockNr, const XDDP_CDTextItem* item) {
  try {
    ThrowIfNil(item);
    const int32_t type = item->packType();
    const uint8_t* bytes = item->data();
    const int64_t length = bytes ? item->dataLen() : 0;
    // Strings run on from pack to pack, closing zeros included. Take 8 bytes for track 1 and 13
    // for track 2: the first pack holds the 8 and 4 of the 13, and the second carries track 2,
    // position 4 and the other 9 bytes. A third string would start at byte 9 of that pack.
    if (!XDDP_CDTextItem::isBinaryPack(type) || type == XDDP_CDTextItem::kPackTocInfo1) {
      int64_t written = 0;
      bool first = true;
      while (written < length) {
        // Only the first piece of an item may join an open pack, and only one of the same type and
        // block; the later pieces each start a pack.
        const bool goOn = first && lastPack_ && lastPack_->pack.packType == type &&
                          packBlock(lastPack_->pack) == blockNr && lastPackPos_ <= 11;
        if (!goOn) {
          CdTextPackEntry* e = newPack(type, trackNr, blockNr);
          setCharacterPosition(e->pack, type == XDDP_CDTextItem::kPackTocInfo1 ? 0 : written);
          OSStatus err = appendPack(e);
          ThrowIf(err != 0, err);
          lastPackPos_ = 0;
        }
        const int64_t chunk = std::min<int64_t>(length - written, 12 - lastPackPos_);
        // The copy goes to lastPack_, which is the new pack only if it was added at the tail.
        // Blocks must therefore be encoded in rising order.
        std::memcpy(lastPack_->pack.data + lastPackPos_, bytes + written, size_t(chunk));
        lastPackPos_ += int32_t(chunk);
        written += chunk;
        first = false;
      }
      return 0;
    }
    const bool genre = type == XDDP_CDTextItem::kPackGenre;
    for (int64_t index = 0; index * 12 < length; ++index) {
      CdTextPackEntry* e = newPack(type, genre ? 0 : uint32_t(index), blockNr);
      // The position leaves out the two code bytes ahead of the genre text: pack 0 gets 0, pack 1
      // gets 10, and pack 2 gets 22, stored as 15.
      if (genre) setCharacterPosition(e->pack, std::max<int64_t>(0, 12 * index - 2));
      const int64_t chunk = std::min<int64_t>(length - index * 12, 12);
      // Written through the entry itself, since a SIZE_INFO pack of an earlier block goes into the
      // middle of the list and is not lastPack_.
      std::memcpy(e->pack.data, bytes + index * 12, size_t(chunk));
      OSStatus err = appendPack(e);
      ThrowIf(err != 0, err);
      // Marks the pack as full, so that no later item is joined to it.
      lastPackPos_ = 12;
    }
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextCoder::appendPack(CdTextPackEntry* entry) {
  if (!entry) return kCXErrNilP;
  entry->next = nullptr;
  // Keeps the list sorted by block, with packs of the same block in the order they were added. The
  // four cases are an empty list, the tail, the head and a place in between.
  const int32_t block = packBlock(entry->pack);
  if (!packs_) {
    packs_ = lastPack_ = entry;
  } else if (block >= packBlock(lastPack_->pack)) {
    lastPack_->next = entry;
    lastPack_ = entry;
  } else if (packBlock(packs_->pack) > block) {
    entry->next = packs_;
    packs_ = entry;
  } else {
    CdTextPackEntry* p = packs_;
    while (p->next && packBlock(p->next->pack) <= block) p = p->next;
    entry->next = p->next;
    p->next = entry;
  }
  ++packCount_;
  CdTextSizeInfo& own = sizeInfo_[size_t(block)];
  const int32_t typeIndex = entry->pack.packType - 0x80;
  if (typeIndex >= 0 && typeIndex < 16) {
    ++own.packTypeCount[typeIndex];
    // The count in SIZE_INFO is a single byte; this wider one stays right when measuring passes
    // 255 packs.
    ++packsOfType_[size_t(block)][size_t(typeIndex)];
  }
  // The SIZE_INFO of each block lists the last sequence numbers of all eight blocks, so every
  // record is updated.
  for (CdTextSizeInfo& s : sizeInfo_)
    s.lastSequenceNumber[block] = std::max(s.lastSequenceNumber[block], entry->pack.sequenceNumber);
  return 0;
}

OSStatus XDDP_CDTextCoder::buildSizeInfoPacks() {
  try {
    if (!packs_) return 0;
    ThrowIf(!cdTextsManager_, kCXErrNilP);
    const uint32_t n = uint32_t(cdTextsManager_->numOfTracks());
    const uint32_t first = cdTextsManager_->firstTrackNo();
    for (int32_t b = 0; b < 8; ++b) {
      // The three SIZE_INFO packs follow the block's last pack.
      if (sizeInfo_[size_t(b)].lastSequenceNumber[b] + 3 > 255) {
        SystemLogf("CD-TEXT: Language number %d: more than 256 packs.", b);
        ThrowCX(kXDDP_CDTextErrTooManyPacks);
      }
    }
    // All eight records are completed before the first is encoded, because each one also describes
    // the other blocks. With first track 5 and 10 tracks, the last track is 14.
    for (CdTextSizeInfo& s : sizeInfo_) {
      s.characterCode = 0;
      s.firstTrack = uint8_t(first == 0 ? 1 : first);
      s.lastTrack = uint8_t(first == 0 ? n : first + n - 1);
      s.copyright = 0;
      for (int32_t i = 0; i < 8; ++i) {
        // A last sequence number of 0 means no pack or a single one; such a block gets no language
        // code and no SIZE_INFO.
        if (s.lastSequenceNumber[i] == 0) continue;
        s.languageCode[i] = uint8_t(cdTextsManager_->cdTextLanguage(i) & 0xFF);
        s.lastSequenceNumber[i] = uint8_t(s.lastSequenceNumber[i] + 3);
      }
      s.packTypeCount[15] = uint8_t(s.packTypeCount[15] + 3);
    }
    for (int32_t i = 0; i < 8; ++i) {
      const uint8_t last = sizeInfo_[size_t(i)].lastSequenceNumber[i];
      if (last == 0) continue;
      // The last number already includes the three new packs: a block that ended at 40 now says
      // 43, and its SIZE_INFO packs are numbered 41, 42 and 43.
      packId_ = int64_t(last) - 2;
      XDDP_CDTextItem item(XDDP_CDTextItem::kPackSizeInfo, i, reinterpret_cast<const uint8_t*>(&sizeInfo_[size_t(i)]),
                           int64_t(sizeof(CdTextSizeInfo)));
      OSStatus err = encodeCdTextItem(0, i, &item);
      ThrowIf(err != 0, err);
    }
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextCoder::measure(int32_t blockNr, std::array<int64_t, 16>* packsPerType) {
  try {
    ThrowIf(!cdTextsManager_, kCXErrNilP);
    ThrowIfNil(packsPerType);
    // Packs left from an earlier run would be counted again, so a coder that already holds some is
    // refused.
    ThrowIf(blockNr < 0 || blockNr > 7 || packs_, kCXErrParam);
    measuring_ = true;
    packId_ = 0;
    OSStatus err = 0;
    for (int32_t type : kEncodeOrder)
      if ((err = buildPacks(blockNr, type)) != 0) break;
    // Cleared before the error is thrown, so that the limit on packs applies again whatever the
    // outcome.
    measuring_ = false;
    ThrowIf(err != 0, err);
    *packsPerType = packsOfType_[size_t(blockNr)];
    // A block of more than one pack gets its three SIZE_INFO packs.
    if (packCount_ > 1) (*packsPerType)[15] += 3;
    return 0;
  } catch (const CXException& e) {
    measuring_ = false;
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextCoder::calcCrcs() {
  for (CdTextPackEntry* e = packs_; e; e = e->next) {
    const uint16_t crc = crc16(e->bytes, 16);
    e->pack.crc0 = uint8_t(crc >> 8);
    e->pack.crc1 = uint8_t(crc & 0xFF);
  }
  return 0;
}

OSStatus XDDP_CDTextCoder::decode(const CfData* bytes) {
  if (!bytes) return kCXErrNilP;
  if (!cdTextsManager_) return kCXErrIErr;
  // Bytes after the last whole pack are ignored. A buffer shorter than one pack succeeds and
  // leaves the manager as it was.
  const size_t n = bytes->length() / kPackSize;
  if (n == 0) return 0;
  std::vector<CdTextPack> packs(n);
  std::memcpy(packs.data(), bytes->bytes().data(), n * kPackSize);
  return decode(packs.data(), int64_t(n));
}

OSStatus XDDP_CDTextCoder::decode(const CdTextPack* packs, int64_t nofPacks) {
  try {
    ThrowIfNil(packs);
    ThrowIf(nofPacks <= 0, kCXErrAsrt);
    ThrowIf(!cdTextsManager_, kCXErrIErr);
    // A damaged pack would join or cut the strings around it: the whole
    // stream is refused before anything is decoded.
    for (int64_t i = 0; i < nofPacks; ++i) {
      const CdTextPack& p = packs[i];
      if (crc16(reinterpret_cast<const uint8_t*>(&p), 16) != uint16_t(p.crc0 << 8 | p.crc1)) {
        SystemLogf("CD-TEXT: Pack %lld fails its CRC: the CD-Text is not read.", static_cast<long long>(i));
        return kXDDP_CDTextErrCRC;
      }
    }
    XDDP_CDTextsManager& m = *cdTextsManager_;
    uint8_t buffer[kDecodeBufferSize];
    size_t pos = 0;
    uint32_t strings = 0;
    int32_t runType = -1, runBlock = -1;
    Ref<XDDP_CDTextItem> sizeInfo;
    // Ends a run of packs of one type and block. Only binary data is stored here, as item 0;
    // strings were stored at their closing zeros, and text that never reached one is dropped.
    auto closeRun = [&] {
      if (runType < 0 || !XDDP_CDTextItem::isBinaryPack(runType) || pos == 0) return;
      size_t len = pos;
      if (runType == XDDP_CDTextItem::kPackGenre && len > 2) {
        const void* zero = std::memchr(buffer + 2, 0, len - 2);
        // Cuts off the padding after the genre text. Two code bytes, "Rock" and a zero give 7
        // bytes out of the 12 in the pack.
        if (zero) len = size_t(static_cast<const uint8_t*>(zero) - buffer) + 1;
      }
      auto item = makeRef<XDDP_CDTextItem>(runType, runBlock, buffer, int64_t(len));
      m.addCDTextItem(0, item);
      if (runType == XDDP_CDTextItem::kPackSizeInfo) sizeInfo = item;
    };
    OSStatus status = 0;
    for (int64_t i = 0; i < nofPacks && status == 0; ++i) {
      const CdTextPack& p = packs[i];
      const int32_t type = p.packType;
      const int32_t block = packBlock(p);
      // The finished run has to be stored before its type, block and length are overwritten.
      if (type != runType || block != runBlock) {
        closeRun();
        runType = type;
        runBlock = block;
        pos = 0;
        strings = 0;
      }
      if (type < 0x80 || type > 0x8F) {
        SystemLogf("CD-TEXT: Found invalid pack type: %02x", unsigned(type));
        // With no run type, the closeRun after the loop stores nothing. Items from earlier runs
        // stay in the manager although the call returns an error.
        runType = -1;
        status = 1;
        break;
      }
      if (XDDP_CDTextItem::isBinaryPack(type)) {
        if (pos + 12 > kDecodeBufferSize) {
          SystemLogf("CD-TEXT: Pack data longer than %zu bytes.", kDecodeBufferSize);
          runType = -1;
          status = 1;
          break;
        }
        std::memcpy(buffer + pos, p.data, 12);
        pos += 12;
        continue;
      }
      // Each zero ends a string, and its number is its place in the run: 0 for the disc, then the
      // tracks. The track number in the pack is not read. "Live" and "One" fill 9 bytes of a pack,
      // and the 3 padding zeros are passed on as empty strings 2 to 4.
      for (uint8_t c : p.data) {
        if (c != 0) {
          // One byte is kept free for the closing zero written below.
          if (pos + 1 >= kDecodeBufferSize) {
            SystemLogf("CD-TEXT: Pack data longer than %zu bytes.", kDecodeBufferSize);
            runType = -1;
            status = 1;
            // This leaves only the loop over the bytes; the status test in the outer loop then
            // stops the decoding.
            break;
          }
          buffer[pos++] = c;
          continue;
        }
        buffer[pos] = 0;
        m.addCDTextItem(strings, makeRef<XDDP_CDTextItem>(type, block, reinterpret_cast<const char*>(buffer)));
        ++strings;
        pos = 0;
      }
    }
    closeRun();
    if (status != 0) return status;
    if (sizeInfo && sizeInfo->dataLen() >= int64_t(sizeof(CdTextSizeInfo))) {
      for (int32_t b = 0; b < 8; ++b) {
        // The eight language codes follow 4 single bytes, 16 pack counts and 8 sequence numbers,
        // hence offset 28. Code 0 becomes -1, which buildPacks reads as a block not in use.
        // Without a complete SIZE_INFO the languages stay as they were.
        const uint8_t code = sizeInfo->data()[28 + b];
        m.setCDTextLanguage(b, code == 0 ? -1 : code);
      }
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("decode", e.GetCode());
    return e.GetCode();
  }
}
