#pragma once
// The encoders of the converter: interleaved float frames encoded to AAC
// (in an MPEG-4 file or an ADTS stream), AC-3 or IMA 4:1 (in CAF). The
// encoding itself lives in the encoders' module (libavcodec, libavformat),
// loaded when a file is first encoded.

#include <cstdint>
#include <memory>
#include <string>

#include "core/CXException.h"

class XEncodedAudioStream;

class XEncodedAudioFileWriter {
public:
  // The module's status when it cannot be loaded.
  static constexpr OSStatus kModuleMissing = FourCharCode("mod?");

  // 'aac ' in 'm4af', 'm4bf', 'mp4f' or 'adts'; 'ac-3' in 'ac-3'; 'ima4' in
  // 'caff'.
  static bool canEncode(uint32_t fileType, uint32_t formatID);
  // Whether the format is one the encoders take a bit rate for.
  static bool takesBitRate(uint32_t formatID);

  // Creates outputPath (an existing file is replaced) and writes its header;
  // a bit rate of 0 leaves the encoder's own. Null with the status in
  // *status when it cannot.
  static std::unique_ptr<XEncodedAudioFileWriter> create(const std::string& outputPath, uint32_t fileType,
                                                         uint32_t formatID, uint32_t sampleRate, uint32_t channels,
                                                         uint32_t bitRate, OSStatus* status);
  ~XEncodedAudioFileWriter();
  XEncodedAudioFileWriter(const XEncodedAudioFileWriter&) = delete;
  XEncodedAudioFileWriter& operator=(const XEncodedAudioFileWriter&) = delete;

  // Frames of `channels` interleaved floats, in blocks of any length.
  OSStatus write(const float* interleaved, int64_t frames);
  // Encodes what is held, flushes the encoder and closes the file.
  OSStatus finish();

  // Where the module is looked for: beside the program, in the installed
  // library folder, then where the build put it.
  static std::string modulePath();

private:
  explicit XEncodedAudioFileWriter(XEncodedAudioStream* stream);

  std::unique_ptr<XEncodedAudioStream> stream_;
};
