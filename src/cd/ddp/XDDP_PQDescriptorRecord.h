#pragma once
// Holds one PQ descriptor of a DDP image set.

#include <cstring>

#include "cd/ddp/DDPRecords.h"
#include "platform/corefoundation/CfRef.h"

class XDDP_PQDescriptorRecord : public CfObject {
public:
  XDDP_PQDescriptorRecord() { std::memset(&_pqDescriptorRecord, 0, sizeof _pqDescriptorRecord); }
  PQDescriptorRecord* pqDescriptorRecord() noexcept { return &_pqDescriptorRecord; }
  // Copies 64 bytes; null is ignored.
  void setPqDescriptorRecord(const PQDescriptorRecord* r) {
    if (r) std::memcpy(&_pqDescriptorRecord, r, sizeof _pqDescriptorRecord);
  }

private:
  PQDescriptorRecord _pqDescriptorRecord;
};
