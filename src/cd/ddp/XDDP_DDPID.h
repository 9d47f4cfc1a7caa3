#pragma once
// Holds the identifier record of a DDP image set.

#include <cstring>

#include "cd/ddp/DDPRecords.h"
#include "platform/corefoundation/CfRef.h"

class XDDP_DDPID : public CfObject {
public:
  XDDP_DDPID() {
    std::memset(&_ddpi, ' ', sizeof _ddpi);
    std::memcpy(_ddpi.DDPID_, "DDP 2.00", 8);
    std::memcpy(_ddpi.TYPE, "CD", 2);
  }
  DDPID* ddpi() noexcept { return &_ddpi; }

private:
  DDPID _ddpi;
};
