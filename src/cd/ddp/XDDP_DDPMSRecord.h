#pragma once
// Holds one map record of a DDP image set.

#include <cstring>

#include "cd/ddp/DDPRecords.h"
#include "platform/corefoundation/CfRef.h"

class XDDP_DDPMSRecord : public CfObject {
public:
  XDDP_DDPMSRecord() { std::memset(&_ddpmsRecord, 0, sizeof _ddpmsRecord); }
  DDPMSRecord* ddpmsRecord() noexcept { return &_ddpmsRecord; }
  // Copies 128 bytes; null is ignored.
  void setDdpmsRecord(const DDPMSRecord* r) {
    if (r) std::memcpy(&_ddpmsRecord, r, sizeof _ddpmsRecord);
  }

private:
  DDPMSRecord _ddpmsRecord;
};
