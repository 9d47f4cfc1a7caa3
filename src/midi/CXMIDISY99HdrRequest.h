#pragma once
// The request for one sample header of an SY99 (31 bytes).

#include "midi/CXMIDIYamahaMsg.h"

class CXMIDISY99HdrRequest : public CXMIDIYamahaMsg {
public:
  CXMIDISY99HdrRequest() { kind_ = kCXMIDISY99MsgType; }
  virtual void SetRequest(uint8_t sampleNumber, uint8_t deviceNumber);
};
