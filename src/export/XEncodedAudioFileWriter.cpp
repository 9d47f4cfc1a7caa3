/*
 * Carries float frames from the converter to an encoder that is loaded as a module. create() looks
 * up the module's factory, has it open the output and wraps the stream it returns; write() and
 * finish() then forward to that stream and hand back its status. canEncode() and takesBitRate()
 * answer from fixed format codes without touching the module.
 */
#include "export/XEncodedAudioFileWriter.h"

#include <unistd.h>

#include "export/XEncodedAudioStream.h"
#include "platform/audiotoolbox/CodecModule.h"

namespace {

constexpr uint32_t kAAC = uint32_t(FourCharCode("aac "));
constexpr uint32_t kAC3 = uint32_t(FourCharCode("ac-3"));
constexpr uint32_t kIMA4 = uint32_t(FourCharCode("ima4"));

// The module's entry: the encoders' code lives in it.
XEncodedAudioStreamFactory encodersEntry() {
  // The cast is unchecked, so the function the module exports under this name must have exactly
  // the signature of XEncodedAudioStreamFactory.
  return reinterpret_cast<XEncodedAudioStreamFactory>(CodecModule::entry(kXEncodedAudioStreamFactory));
}

}  // namespace

bool XEncodedAudioFileWriter::canEncode(uint32_t fileType, uint32_t formatID) {
  // The pair has to match: 'aac ' in 'm4af' is accepted, 'aac ' in 'caff' is not.
  if (formatID == kAAC)
    return fileType == uint32_t(FourCharCode("m4af")) || fileType == uint32_t(FourCharCode("m4bf")) ||
           fileType == uint32_t(FourCharCode("mp4f")) || fileType == uint32_t(FourCharCode("adts"));
  if (formatID == kAC3) return fileType == uint32_t(FourCharCode("ac-3"));
  if (formatID == kIMA4) return fileType == uint32_t(FourCharCode("caff"));
  return false;
}

bool XEncodedAudioFileWriter::takesBitRate(uint32_t formatID) { return formatID == kAAC || formatID == kAC3; }

std::string XEncodedAudioFileWriter::modulePath() { return CodecModule::path(); }

XEncodedAudioFileWriter::XEncodedAudioFileWriter(XEncodedAudioStream* stream) : stream_(stream) {}

// Defaulted here rather than in the header, where XEncodedAudioStream is only declared and
// unique_ptr could not delete it. It does not call finish(), so the caller does that first.
XEncodedAudioFileWriter::~XEncodedAudioFileWriter() = default;

std::unique_ptr<XEncodedAudioFileWriter> XEncodedAudioFileWriter::create(const std::string& outputPath,
                                                                         uint32_t fileType, uint32_t formatID,
                                                                         uint32_t sampleRate, uint32_t channels,
                                                                         uint32_t bitRate, OSStatus* status) {
  XEncodedAudioStreamFactory make = encodersEntry();
  // The status is written without a check, so the caller must pass a valid pointer.
  if (!make) {
    *status = kModuleMissing;
    return {};
  }
  XEncodedAudioStream* stream = make(outputPath.c_str(), fileType, formatID, sampleRate, channels, bitRate, status);
  if (!stream) return {};
  // The writer owns the stream from here on. The constructor is private, which rules out
  // make_unique.
  return std::unique_ptr<XEncodedAudioFileWriter>(new XEncodedAudioFileWriter(stream));
}

OSStatus XEncodedAudioFileWriter::write(const float* interleaved, int64_t frames) {
  return stream_->write(interleaved, frames);
}

OSStatus XEncodedAudioFileWriter::finish() { return stream_->finish(); }
