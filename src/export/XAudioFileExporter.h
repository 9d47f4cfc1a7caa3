#pragma once
// The audio converter of the exports whose type is neither a plain PCM
// container nor MP3: reads the linear PCM file and writes it in the output
// type. Linear PCM and FLAC, in a type the file writers know, and AAC and
// AC-3 through the encoders are converted; other formats answer
// kXAudioFileExporterFormatNotAvailable.

#include <cstdint>

#include "platform/corefoundation/CfURL.h"
#include "core/CXException.h"

inline constexpr OSStatus kXAudioFileExporterFormatNotAvailable = FourCharCode("fmt?");

class XAudioFileExporter {
public:
  XAudioFileExporter() = delete;

  // Whether convertAudioFile can write that type and format.
  static bool canConvert(uint32_t outputFileTypeID, uint32_t outputFileFormatID);
  // A rate, depth or bit rate of 0 keeps the input's (the bit rate is for
  // compressed formats only); linear PCM is converted to a rate asked for.
  // The output replaces an existing file only once complete. 0 on success.
  static OSStatus convertAudioFile(const CfURL* inputURL, const CfURL* outputURL, uint32_t outputFileTypeID,
                                   uint32_t outputFileFormatID, uint32_t outputFileSampleRate,
                                   uint32_t outputFileBitDepth, uint32_t outputFileBitRate);
};
