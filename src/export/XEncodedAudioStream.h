#pragma once
// What the encoders' module gives the converter: one encoder writing one
// file, and the module's entry that makes it. The module holds libavcodec
// and libavformat, so their libraries load only when a file is first
// encoded, not at start-up.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class XEncodedAudioStream {
public:
  virtual ~XEncodedAudioStream() = default;
  // Frames of interleaved floats, in blocks of any length.
  virtual OSStatus write(const float* interleaved, int64_t frames) = 0;
  // Encodes what is held, flushes the encoder and closes the file.
  virtual OSStatus finish() = 0;
};

// Creates outputPath (an existing file is replaced) and writes its header;
// null with the status in *status when it cannot.
using XEncodedAudioStreamFactory = XEncodedAudioStream* (*)(const char* outputPath, uint32_t fileType,
                                                            uint32_t formatID, uint32_t sampleRate, uint32_t channels,
                                                            uint32_t bitRate, OSStatus* status);
inline constexpr const char kXEncodedAudioStreamFactory[] = "brev_create_encoded_audio_stream";
