#pragma once
// Base of the sources that synthesise a waveform. It adds nothing to the
// sound source; it lets dialogs and editors tell generators from players and
// inputs, and it names the message every generator sends when a parameter
// changes.

#include <cstdint>

#include "engine/XAudioGenerator.h"

inline constexpr const char kXWaveformGeneratorPrmChanged[] = "kXWaveformGeneratorPrmChanged";

class XWaveformGenerator : public XAudioGenerator {
public:
  explicit XWaveformGenerator(uint32_t numOfChannels = 2) : XAudioGenerator(numOfChannels) {}

protected:
  ~XWaveformGenerator() override = default;
};
