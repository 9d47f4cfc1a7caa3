#pragma once
// The encoders of the converter: a linear PCM file encoded to AAC (in an
// MPEG-4 file or an ADTS stream), AC-3, IMA 4:1 (in CAF) or µ-law (in AU)
// by libavcodec, muxed by libavformat.

#include <cstdint>
#include <string>

#include "core/CXException.h"

class XEncodedAudioFileWriter {
public:
  XEncodedAudioFileWriter() = delete;

  // 'aac ' in 'm4af', 'm4bf', 'mp4f' or 'adts'; 'ac-3' in 'ac-3'; 'ima4' in
  // 'caff'; 'ulaw' in 'NeXT'.
  static bool canEncode(uint32_t fileType, uint32_t formatID);
  // Writes outputPath whole (an existing file is replaced); a bit rate of
  // 0 leaves the encoder's own. 0 on success, else a status.
  static OSStatus encodeFile(const std::string& inputPath, const std::string& outputPath, uint32_t fileType,
                             uint32_t formatID, uint32_t bitRate);
};
