// The converter of the exports in other types, written by the audio-file
// factory's writers from a linear PCM file.

#include "export/XAudioFileExporter.h"

#include <sndfile.h>

#include <memory>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "editing/XAudioFileProcessor.h"
#include "export/XEncodedAudioFileWriter.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/StreamFormat.h"

namespace {
constexpr uint32_t kLinearPCM = uint32_t(FourCharCode("lpcm"));
constexpr uint32_t kFLAC = uint32_t(FourCharCode("flac"));
constexpr int64_t kBestResamplerQuality = 3;

struct SndFileCloser {
  void operator()(SNDFILE* f) const noexcept { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// The format the file writers give a file of that type.
uint32_t writerFormatOfType(uint32_t type) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(type, 1, 44100, 16, &asbd);
  return asbd.mFormatID;
}

// The input at the rate asked for, in a temporary float CAF file.
Ref<CfURL> resampledCopy(const CfURL& inputURL, uint32_t rate) {
  Ref<XExtAFPhysicalFile> source = XExtAFPhysicalFile::physicalFileByURL(&inputURL, 1);
  ThrowIfNil(source.get());
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, source->numOfChannels(), rate, -32, &asbd);
  Ref<XExtAFPhysicalFile> converted = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
  ThrowIfNil(converted.get());
  const OSStatus s = XAudioFileProcessor::resample(source.get(), converted.get(), kBestResamplerQuality);
  Ref<CfURL> url = converted->sourceFileURL();
  const OSStatus closed = converted->closeAndDispose();
  source->dispose();
  if (s != 0 || closed != 0) XFileUtilities::deleteFile(url.get());
  ThrowIf(s != 0, s);
  ThrowIf(closed != 0, closed);
  return url;
}

// Linear PCM and FLAC by libsndfile, into the file at outputPath.
void writeBySndFile(const CfURL& inputURL, const std::string& outputPath, uint32_t outputFileTypeID,
                    uint32_t outputFileFormatID, uint32_t outputFileSampleRate, uint32_t outputFileBitDepth) {
  SF_INFO inInfo{};
  SndFile input(sf_open(inputURL.path().c_str(), SFM_READ, &inInfo));
  ThrowIf(!input, kAudioFileUnspecifiedError);
  // Linear PCM at another rate: the input is converted first (at the best
  // quality); other formats keep the input's rate.
  Ref<CfURL> resampled;
  if (outputFileSampleRate != 0 && int(outputFileSampleRate) != inInfo.samplerate) {
    ThrowIf(outputFileFormatID != kLinearPCM, kXAudioFileExporterFormatNotAvailable);
    input.reset();
    resampled = resampledCopy(inputURL, outputFileSampleRate);
    inInfo = SF_INFO{};
    input.reset(sf_open(resampled->path().c_str(), SFM_READ, &inInfo));
    ThrowIf(!input, kAudioFileUnspecifiedError);
  }
  // The temporary copy goes with this call.
  struct RemoveResampled {
    const Ref<CfURL>& url;
    ~RemoveResampled() {
      if (url) XFileUtilities::deleteFile(url.get());
    }
  } removeResampled{resampled};
  const int inSub = inInfo.format & SF_FORMAT_SUBMASK;
  const bool inFloat = inSub == SF_FORMAT_FLOAT || inSub == SF_FORMAT_DOUBLE;
  int32_t bits = int32_t(outputFileBitDepth);
  if (bits == 0) bits = inSub == SF_FORMAT_PCM_24 ? 24 : inSub == SF_FORMAT_PCM_S8 || inSub == SF_FORMAT_PCM_U8 ? 8
                      : inFloat ? -32 : inSub == SF_FORMAT_PCM_32 ? 32 : 16;
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(outputFileTypeID, uint32_t(inInfo.channels), uint32_t(inInfo.samplerate), bits, &asbd);
  // FLAC carries its depth in the flags: 8, 16 or 24 bits (deeper or
  // float input keeps the most).
  if (asbd.mFormatID == kFLAC) asbd.mFormatFlags = (bits < 0 || bits >= 24) ? 3 : bits == 8 ? 0 : 1;
  SF_INFO outInfo{};
  outInfo.samplerate = inInfo.samplerate;
  outInfo.channels = inInfo.channels;
  outInfo.format = StreamFormat::toSndFormat(outputFileTypeID, asbd);
  ThrowIf(outInfo.format == 0 || !sf_format_check(&outInfo), kXAudioFileExporterFormatNotAvailable);
  SndFile output(sf_open(outputPath.c_str(), SFM_WRITE, &outInfo));
  ThrowIf(!output, kAudioFileUnspecifiedError);
  // Integers pass unchanged between integer formats; float input is
  // scaled once by the library.
  constexpr sf_count_t kFrames = 4096;
  if (inFloat) {
    std::vector<float> buffer(size_t(kFrames) * size_t(inInfo.channels));
    for (sf_count_t n; (n = sf_readf_float(input.get(), buffer.data(), kFrames)) > 0;)
      ThrowIf(sf_writef_float(output.get(), buffer.data(), n) != n, kAudioFileUnspecifiedError);
  } else {
    std::vector<int> buffer(size_t(kFrames) * size_t(inInfo.channels));
    for (sf_count_t n; (n = sf_readf_int(input.get(), buffer.data(), kFrames)) > 0;)
      ThrowIf(sf_writef_int(output.get(), buffer.data(), n) != n, kAudioFileUnspecifiedError);
  }
  ThrowIf(sf_close(output.release()) != 0, kAudioFileUnspecifiedError);
}

}  // namespace

bool XAudioFileExporter::canConvert(uint32_t outputFileTypeID, uint32_t outputFileFormatID) {
  if (XEncodedAudioFileWriter::canEncode(outputFileTypeID, outputFileFormatID)) return true;
  if (!XAudioFileFactory::isAudioFileTypeWritable(outputFileTypeID)) return false;
  // Lossless formats the writers make themselves (FLAC) besides plain PCM.
  const uint32_t own = writerFormatOfType(outputFileTypeID);
  return outputFileFormatID == own && (own == kLinearPCM || own == kFLAC);
}

OSStatus XAudioFileExporter::convertAudioFile(const CfURL* inputURL, const CfURL* outputURL, uint32_t outputFileTypeID,
                                              uint32_t outputFileFormatID, uint32_t outputFileSampleRate,
                                              uint32_t outputFileBitDepth, uint32_t outputFileBitRate) {
  try {
    ThrowIfNil(inputURL);
    ThrowIfNil(outputURL);
    ThrowIf(!canConvert(outputFileTypeID, outputFileFormatID), kXAudioFileExporterFormatNotAvailable);
    // Written beside the destination, which it replaces only once whole: a
    // failed conversion leaves an old file as it was, and nothing new.
    SafeFileReplace replace(outputURL->path());
    ThrowIf(replace.reserve() != 0, kAudioFileUnspecifiedError);
    if (XEncodedAudioFileWriter::canEncode(outputFileTypeID, outputFileFormatID)) {
      ThrowIf(outputFileSampleRate != 0, kXAudioFileExporterFormatNotAvailable);
      const OSStatus s = XEncodedAudioFileWriter::encodeFile(inputURL->path(), replace.asidePath(), outputFileTypeID,
                                                             outputFileFormatID, outputFileBitRate);
      ThrowIf(s != 0, s);
    } else {
      writeBySndFile(*inputURL, replace.asidePath(), outputFileTypeID, outputFileFormatID, outputFileSampleRate,
                     outputFileBitDepth);
    }
    ThrowIf(replace.commit() != 0, kAudioFileUnspecifiedError);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileExporter convertAudioFile", e.GetCode());
    return e.GetCode();
  }
}
