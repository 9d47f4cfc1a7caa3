#pragma once
// An SY99 sample header (58 bytes) and the conversion of the instrument's
// pitch values into key numbers.

#include "midi/CXMIDIYamahaMsg.h"

class CXMIDISY99Header : public CXMIDIYamahaMsg {
public:
  CXMIDISY99Header() { kind_ = kCXMIDISY99MsgType; }

  // `name` is a length-prefixed string; its first eight characters are used.
  virtual void SetHeader(uint8_t deviceNumber, uint8_t sampleNumber, const uint8_t* name, uint32_t a, uint32_t b,
                         uint8_t c, uint8_t d, uint8_t e, uint16_t f);
  // 0 in this class: the values it would encode are not known.
  virtual uint32_t EncodeValue(uint32_t value, uint32_t selector) const {
    (void)value;
    (void)selector;
    return 0;
  }
  // 0..143, or 255 for an unknown rate or a value that matches no key.
  virtual uint8_t GetKeyNumber(uint32_t pitchValue, uint32_t rate) const;
};
