/*
 * Holds one container for the disc and one for each track, and routes calls to them by track
 * number. Track 0 means the disc and track n sits at index n - 1, a mapping kept in
 * cdTrackCDTextContainerByTrackID, which the other methods go through to reach a numbered track.
 * Track containers come into being one after another as items are added. checkCDTextData reads
 * them all and grades how complete and consistent the texts are.
 */
#include "cd/ddp/XDDP_CDTextsManager.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

XDDP_CDTextsManager::XDDP_CDTextsManager() : discCDTextContainer_(makeRef<XDDP_CDTextContainer>()) {}

void XDDP_CDTextsManager::reset() {
  discCDTextContainer_->reset();
  cdTrackCDTextContainer_.clear();
  firstTrackNo_ = 0;
}

void XDDP_CDTextsManager::appendCDTrack() { cdTrackCDTextContainer_.push_back(makeRef<XDDP_CDTextContainer>()); }

XDDP_CDTextContainer* XDDP_CDTextsManager::cdTrackCDTextContainerByTrackID(uint32_t track) const {
  if (track == 0) return discCDTextContainer_.get();
  if (track > cdTrackCDTextContainer_.size()) return nullptr;
  return cdTrackCDTextContainer_[track - 1].get();
}

OSStatus XDDP_CDTextsManager::addCDTextItem(uint32_t track, const Ref<XDDP_CDTextItem>& item) {
  try {
    ThrowIf(track > kMaxTrackNr, kCXErrAsrt);
    // Only the next track in line is created on demand. With two tracks present, track 3 is
    // appended, but track 4 finds no container and fails below, so tracks have to be filled in
    // ascending order.
    if (track != 0 && track == cdTrackCDTextContainer_.size() + 1) appendCDTrack();
    XDDP_CDTextContainer* c = cdTrackCDTextContainerByTrackID(track);
    ThrowIfNil(c);
    c->add(item);
    return 0;
  } catch (const CXException& e) {
    ReportError("addCDTextItem", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XDDP_CDTextsManager::removeCDTextItem(uint32_t track, int32_t packType, int32_t blockNr) {
  try {
    ThrowIf(track > kMaxTrackNr, kCXErrAsrt);
    // Unlike adding, removing creates no container, so a track not yet present is an error; an
    // item missing from an existing container is not.
    XDDP_CDTextContainer* c = cdTrackCDTextContainerByTrackID(track);
    ThrowIfNil(c);
    c->remove(packType, blockNr);
    return 0;
  } catch (const CXException& e) {
    ReportError("removeCDTextItem", e.GetCode());
    return e.GetCode();
  }
}

XDDP_CDTextItem* XDDP_CDTextsManager::cdTextItem(uint32_t track, int32_t blockNr, int32_t packType) const {
  XDDP_CDTextContainer* c = cdTrackCDTextContainerByTrackID(track);
  // Null stands for both a missing track and a missing item.
  return c ? c->getPack(blockNr, packType) : nullptr;
}

bool XDDP_CDTextsManager::existCDTextBlock(int32_t blockNr) const {
  if (discCDTextContainer_->existBlock(blockNr)) return true;
  for (const auto& c : cdTrackCDTextContainer_)
    if (c->existBlock(blockNr)) return true;
  return false;
}

OSStatus XDDP_CDTextsManager::setCDTextLanguage(int32_t blockNr, int32_t code) {
  discCDTextContainer_->language(blockNr, code);
  return 0;
}

void XDDP_CDTextsManager::setDiscCDTextContainer(const Ref<XDDP_CDTextContainer>& c) {
  // A null argument becomes an empty container, because other methods use discCDTextContainer_
  // without a null check.
  discCDTextContainer_ = c ? c : makeRef<XDDP_CDTextContainer>();
}

OSStatus XDDP_CDTextsManager::checkCDTextData() const {
  try {
    OSStatus level = 0;
    // The level only rises: a 1 raised after a 2 leaves the result at 2.
    auto raise = [&level](OSStatus to) { level = std::max(level, to); };
    int32_t usedBlocks = 0, genreBlocks = 0, previous = -1;
    for (int32_t b = 0; b < XDDP_CDTextContainer::kNumOfBlocks; ++b) {
      if (cdTextLanguage(b) < 0) continue;
      ++usedBlocks;
      if (discCDTextContainer_->getPack(b, XDDP_CDTextItem::kPackGenre)) ++genreBlocks;
      // previous starts at -1, so block 0 passes as the first one. If only block 1 is used, 0
      // differs from -1 and the first message is logged; with blocks 0 and 2, 1 differs from 0 and
      // the second is.
      if (b - 1 != previous) {
        if (previous < 0)
          SystemLogf("CD-TEXT: Language number %d: Language numbers must start at 0.", b);
        else
          SystemLogf("CD-TEXT: Language number %d: Language numbers are not continuously used.", b);
        raise(2);
      }
      previous = b;
    }
    // Genre is looked for on the disc only, and having it in no block at all is accepted.
    if (genreBlocks > 0 && genreBlocks < usedBlocks) {
      SystemLogf("CD-TEXT: %s field not defined for all languages.", "GENRE");
      raise(1);
    }
    const uint32_t n = uint32_t(numOfTracks());
    for (int32_t b = 0; b < XDDP_CDTextContainer::kNumOfBlocks; ++b) {
      if (cdTextLanguage(b) < 0) continue;
      for (int32_t type = 0x80; type <= 0x85; ++type) {
        uint32_t count = 0;
        for (uint32_t t = 0; t <= n; ++t) {
          XDDP_CDTextContainer* c = cdTrackCDTextContainerByTrackID(t);
          ThrowIfNil(c);
          if (c->getPack(b, type)) ++count;
        }
        // The count includes the disc, so 10 tracks need 11 items. None is not partial either, but
        // for titles and performers it still raises level 1 below.
        const bool partial = count != 0 && count != n + 1;
        if (partial) raise(2);
        if (count == 0 && (type == 0x80 || type == 0x81)) raise(1);
      }
      uint32_t isrcTracks = 0;
      for (uint32_t t = 1; t <= n; ++t) {
        XDDP_CDTextContainer* c = cdTrackCDTextContainerByTrackID(t);
        ThrowIfNil(c);
        if (c->getPack(b, XDDP_CDTextItem::kPackUpcIsrc)) ++isrcTracks;
      }
      // ISRCs are counted on the tracks alone and must be on all of them or on none.
      if (isrcTracks != 0 && isrcTracks != n) raise(2);
      if (isrcTracks == 0 && discCDTextContainer_->getPack(b, XDDP_CDTextItem::kPackUpcIsrc)) raise(2);
    }
    return level;
  } catch (const CXException& e) {
    ReportError("checkCDTextData", e.GetCode());
    // A failure returns the exception's code in place of a level, so callers must tell it apart
    // from 0, 1 and 2.
    return e.GetCode();
  }
}
