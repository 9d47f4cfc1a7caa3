/*
 * Measures a disc's CD-Text by building its items with the DDP file manager and letting a coder
 * count the packs they take. The constructor does all the work, and the other methods only read
 * packs_ and fields_. When measuring is skipped or fails, packs_ stays 0, so fits() is true and
 * refusal() returns nothing.
 */
#include "cd/ddp/XDDP_CDTextRoom.h"

#include <algorithm>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"

namespace {

constexpr size_t kRoomMaxTracks = 99;

// 1234567 as "1,234,567".
std::string groupedCount(int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for 1234567 at i = 1 with 6
    // left and at i = 4 with 3 left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

XDDP_CDTextRoom::XDDP_CDTextRoom(const XAudioCDTextRecord* disc, const std::vector<Ref<XAudioCDTrack>>& tracks,
                                 bool writeCDTexts) {
  if (!disc || !writeCDTexts || tracks.empty() || tracks.size() > kRoomMaxTracks) return;
  XDDP_DDPFileManager manager;
  manager.setWriteCDTexts(true);
  // The TOC times take no more packs for any length.
  if (manager.buildCDTexts(disc, &tracks, 1, nullptr) != 0) return;
  // Measuring leaves its packs in the coder, so this one is local and never encodes.
  XDDP_CDTextCoder coder(manager.cdTextsManager());
  std::array<int64_t, 16> perType{};
  if (coder.measure(0, &perType) != 0) return;
  const XDDP_CDTextsManager& m = *manager.cdTextsManager();
  for (int32_t t = 0x80; t <= 0x8F; ++t) {
    // The total takes in the binary types as well, since they use up the same block; only fields_
    // leaves them out.
    packs_ += perType[size_t(t - 0x80)];
    if (perType[size_t(t - 0x80)] == 0 || XDDP_CDTextItem::isBinaryPack(t)) continue;
    Field f{t, perType[size_t(t - 0x80)], 0};
    // Index 0 is the disc itself, so the loop runs through numOfTracks() inclusive.
    for (uint32_t k = 0; k <= uint32_t(m.numOfTracks()); ++k)
      if (const XDDP_CDTextItem* item = m.cdTextItem(k, 0, t)) f.bytes += item->dataLen();
    fields_.push_back(f);
  }
  // Being stable, the sort keeps fields with equal pack counts in pack type order.
  std::stable_sort(fields_.begin(), fields_.end(), [](const Field& a, const Field& b) { return a.packs > b.packs; });
}

const char* XDDP_CDTextRoom::fieldName(int32_t packType) noexcept {
  switch (packType) {
    case 0x80: return "titles";
    case 0x81: return "performers";
    case 0x82: return "songwriters";
    case 0x83: return "composers";
    case 0x84: return "arrangers";
    case 0x85: return "messages";
    case 0x86: return "disc ID";
    case 0x8E: return "catalogue number and ISRCs";
    default: return "texts";
  }
}

Ref<XError> XDDP_CDTextRoom::refusal() const {
  if (fits()) return {};
  // With 260 packs this reads 48 bytes and 4 packs over.
  const std::string message = "Sorry, the CD-Text is too long for a CD: it is " + groupedCount(excessBytes()) +
                              " bytes (" + groupedCount(packs_ - kPacksPerBlock) + " packs) over the " +
                              groupedCount(kPacksPerBlock) + " packs of 12 bytes a CD holds.";
  std::string fields;
  for (size_t i = 0; i < fields_.size(); ++i) {
    // Three fields read "titles (…), performers (…) or messages (…)".
    if (i > 0) fields += i + 1 == fields_.size() ? " or " : ", ";
    fields += std::string(fieldName(fields_[i].packType)) + " (" + groupedCount(fields_[i].bytes) + " bytes)";
  }
  const std::string reason = "Shorten the " + fields + " by at least " + groupedCount(excessBytes()) +
                             " characters in all, or write the disc without CD-Text.";
  return XError::make(kXDDP_CDTextErrTooManyPacks, message, reason);
}
