#pragma once
// The audio converter of the exports whose type is neither a plain PCM
// container nor MP3: reads an audio file and writes it in the output type
// and format. Linear PCM, FLAC and µ-law through the file writers, AAC,
// AC-3 and IMA 4:1 through the encoders.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/corefoundation/CfURL.h"
#include "core/CXException.h"

inline constexpr OSStatus kXAudioFileExporterFormatNotAvailable = FourCharCode("fmt?");

class XAudioFileExporter {
public:
  XAudioFileExporter() = delete;

  // Whether convertAudioFile can write that type and format.
  static bool canConvert(uint32_t outputFileTypeID, uint32_t outputFileFormatID);
  // A file type of 0 writes CAF. A format ID of 0 chooses: the input with
  // the rate asked for, else IMA 4:1 for linear PCM input and 16-bit PCM
  // for compressed input. A rate of 0 keeps the input's (a rate is for
  // linear PCM input only, and is converted); a depth of 0 means 16 bits; a
  // bit rate of 0 leaves the encoder's own. Each step is logged to the
  // system log and standard output. The output replaces an existing file
  // only once complete. 0 on success, 1 on any failure; `failure`, when
  // given, gets the failing step's own status (an errno value where the
  // system said why, a full disk), 0 on success. `complete`, when given,
  // is handed the path of the complete output (closed, under a hidden name
  // with the output's extension) before it replaces the destination.
  static OSStatus convertAudioFile(const CfURL* inputURL, const CfURL* outputURL, uint32_t outputFileTypeID,
                                   uint32_t outputFileFormatID, double outputFileSampleRate,
                                   uint32_t outputFileBitDepth, uint32_t outputFileBitRate, OSStatus* failure = nullptr,
                                   const std::function<void(const std::string& completePath)>& complete = {});
};
