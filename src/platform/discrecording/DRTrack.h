#pragma once
// A platform track: its properties and the producer that serves its bytes.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "platform/discrecording/DRTypes.h"

class DRBurn;
class DRTrack;

// Answers the service's data requests for one track. The calls come on the
// service's burn thread: prepare, then pregap and data blocks in ascending
// order, verification if any, clean-up last. A produce call answering less
// than the length asked fails the burn.
class DRTrackProducer : public CfObject {
public:
  virtual bool prepareTrack(DRTrack* track, DRBurn* burn, const DRMediaInfo* mediaInfo) = 0;
  virtual uint32_t producePreGapForTrack(DRTrack* track, char* buffer, uint32_t length, uint64_t address,
                                         uint32_t blockSize, uint32_t* ioFlags) = 0;
  virtual uint32_t produceDataForTrack(DRTrack* track, char* buffer, uint32_t length, uint64_t address,
                                       uint32_t blockSize, uint32_t* ioFlags) = 0;
  virtual bool verifyPreGapForTrack(DRTrack* track, const char* buffer, uint32_t length, uint64_t address,
                                    uint32_t blockSize, uint32_t* ioFlags) = 0;
  virtual bool verifyDataForTrack(DRTrack* track, const char* buffer, uint32_t length, uint64_t address,
                                  uint32_t blockSize, uint32_t* ioFlags) = 0;
  virtual void cleanupTrackAfterBurn(DRTrack* track) = 0;
};

class DRTrack : public CfObject {
public:
  explicit DRTrack(const Ref<DRTrackProducer>& producer) : producer_(producer) {}
  const Ref<DRTrackProducer>& producer() const noexcept { return producer_; }
  const DRTrackProperties& properties() const noexcept { return properties_; }
  void setProperties(const DRTrackProperties& p) { properties_ = p; }

private:
  Ref<DRTrackProducer> producer_;
  DRTrackProperties properties_;
};
