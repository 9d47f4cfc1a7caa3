#pragma once
// XAppSpecificChunk: what the older fixed-layout application chunk of AIFF files ('APPL' with
// the signature 'VeN+') held: markers, regions and the CD-Text of a disc
// image (the disc first, then its tracks). Filled by
// XAudioFileAIFFHeader::readDataChunk; the chunk is never written any more.

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfObject.h"

class XAppSpecificChunk : public CfObject {
public:
  XAppSpecificChunk() : XAppSpecificChunk(false, nullptr, nullptr) {}
  explicit XAppSpecificChunk(bool dirtyFlag) : XAppSpecificChunk(dirtyFlag, nullptr, nullptr) {}
  // The lists become mutable copies of those given (empty when none).
  XAppSpecificChunk(bool dirtyFlag, const CfArray* markersArray, const CfArray* regionsArray);

  void clearMarkersData() { markersDataArray_->removeAll(); }
  void clearRegionsData() { regionsDataArray_->removeAll(); }
  void clearDiscImageTrackInfoData() { discImageTrackInfoArray_->removeAll(); }
  uint32_t markersCount() const noexcept { return uint32_t(markersDataArray_->count()); }
  uint32_t regionsCount() const noexcept { return uint32_t(regionsDataArray_->count()); }
  uint32_t discImageTrackInfoCount() const noexcept { return uint32_t(discImageTrackInfoArray_->count()); }
  // Kept for callers of the older interface; they do nothing.
  void storeRegionsData(const CfArray*, uint64_t, uint64_t) {}
  void storeMarkersData(const CfArray*, uint64_t, uint64_t) {}
  void multiplyDataBy(double, uint64_t) {}

  bool dirtyFlag() const noexcept { return dirtyFlag_; }
  void setDirtyFlag(bool v) noexcept { dirtyFlag_ = v; }
  const Ref<CfArray>& markersDataArray() const noexcept { return markersDataArray_; }
  void setMarkersDataArray(const Ref<CfArray>& v) { markersDataArray_ = v ? v : CfArray::make(true); }
  const Ref<CfArray>& regionsDataArray() const noexcept { return regionsDataArray_; }
  void setRegionsDataArray(const Ref<CfArray>& v) { regionsDataArray_ = v ? v : CfArray::make(true); }
  const Ref<CfArray>& discImageTrackInfoArray() const noexcept { return discImageTrackInfoArray_; }
  void setDiscImageTrackInfoArray(const Ref<CfArray>& v) { discImageTrackInfoArray_ = v ? v : CfArray::make(true); }
  const Ref<XAudioCDTextRecord>& discImageDiscInfo() const noexcept { return discImageDiscInfo_; }
  void setDiscImageDiscInfo(const Ref<XAudioCDTextRecord>& v) { discImageDiscInfo_ = v; }

protected:
  ~XAppSpecificChunk() override = default;

private:
  bool dirtyFlag_ = false;
  Ref<CfArray> markersDataArray_;
  Ref<CfArray> regionsDataArray_;
  Ref<CfArray> discImageTrackInfoArray_;
  Ref<XAudioCDTextRecord> discImageDiscInfo_;
};
