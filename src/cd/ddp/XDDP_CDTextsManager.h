#pragma once
// The CD-Text of one disc as pack items: the disc's container (track 0, and
// the languages of all eight blocks) and one container per track, track k at
// index k - 1. Checks that the data are complete before they are written.

#include <cstdint>
#include <vector>

#include "cd/ddp/XDDP_CDTextContainer.h"

class XDDP_CDTextsManager : public CfObject {
public:
  static constexpr uint32_t kMaxTrackNr = 99;

  XDDP_CDTextsManager();
  ~XDDP_CDTextsManager() override { reset(); }

  void reset();
  int64_t numOfTracks() const noexcept { return int64_t(cdTrackCDTextContainer_.size()); }
  void appendCDTrack();
  // The disc's container for 0, a track's for 1..numOfTracks, else null.
  XDDP_CDTextContainer* cdTrackCDTextContainerByTrackID(uint32_t track) const;

  // Track numbers above 99 are 'asrt'; one past the last track appends a
  // container, further ahead is 'nilP'. Reported under "addCDTextItem".
  OSStatus addCDTextItem(uint32_t track, const Ref<XDDP_CDTextItem>& item);
  OSStatus removeCDTextItem(uint32_t track, int32_t packType, int32_t blockNr);
  XDDP_CDTextItem* cdTextItem(uint32_t track, int32_t blockNr, int32_t packType) const;
  bool existCDTextBlock(int32_t blockNr) const;

  OSStatus setCDTextLanguage(int32_t blockNr, int32_t code);
  int32_t cdTextLanguage(int32_t blockNr) const noexcept { return discCDTextContainer_->language(blockNr); }

  // 0 complete, 1 warnings, 2 errors, or a failure's status.
  OSStatus checkCDTextData() const;

  uint32_t firstTrackNo() const noexcept { return firstTrackNo_; }
  void setFirstTrackNo(uint32_t v) noexcept { firstTrackNo_ = v; }
  const Ref<XDDP_CDTextContainer>& discCDTextContainer() const noexcept { return discCDTextContainer_; }
  void setDiscCDTextContainer(const Ref<XDDP_CDTextContainer>& c);
  const std::vector<Ref<XDDP_CDTextContainer>>& cdTrackCDTextContainer() const noexcept {
    return cdTrackCDTextContainer_;
  }
  void setCdTrackCDTextContainer(std::vector<Ref<XDDP_CDTextContainer>> v) { cdTrackCDTextContainer_ = std::move(v); }

private:
  uint32_t firstTrackNo_ = 0;
  Ref<XDDP_CDTextContainer> discCDTextContainer_;
  std::vector<Ref<XDDP_CDTextContainer>> cdTrackCDTextContainer_;
};
