// The converter of the exports in other types: the output format chosen
// from the input's and the arguments, then one read and write loop from the
// input into the file writer or encoder of the output.

#include "export/XAudioFileExporter.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "editing/XAudioFileProcessor.h"
#include "export/XEncodedAudioFileWriter.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/SampleLimits.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/audiotoolbox/StreamFormat.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kLinearPCM = kAudioFormatLinearPCMID;
constexpr uint32_t kCAF = uint32_t(FourCharCode("caff"));
constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr OSStatus kPropertyNotSupported = FourCharCode("prop");
constexpr int64_t kBestResamplerQuality = 3;
constexpr uint32_t kBlockBytes = 32768;

struct SndFileCloser {
  void operator()(SNDFILE* f) const noexcept { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// To standard output and, without its last line break, to the system log.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stdout);
  std::fflush(stdout);
  std::string line(text);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  SystemLog(line);
}

// A code as %4.4s shows it: up to its first zero byte.
std::string fourChars(uint32_t code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((code >> shift) & 0xFF);
    if (c == 0) break;
    s += c;
  }
  return s;
}

// A status as four characters when they are printable, else as a number.
std::string statusText(OSStatus status) {
  const std::string chars = fourChars(uint32_t(status));
  bool printable = chars.size() == 4;
  for (char c : chars) printable = printable && std::isprint(static_cast<unsigned char>(c));
  return printable ? "'" + chars + "'" : std::to_string(status);
}

[[noreturn]] void fail(OSStatus status, const char* operation) { ThrowCX(status, operation); }

void printUsage() {
  say("usage: convertAudioFile input output [file type] [format ID] [sample rate] [bit depth] [bit rate]\n"
      "\tfile type: a four-character audio file type, 0 for 'caff'\n"
      "\tformat ID: a four-character data format, 0 to choose by the input\n"
      "\tsample rate: Hz, 0 to keep the input's (linear PCM input only)\n"
      "\tbit depth: bits of a linear PCM output, 0 for 16\n"
      "\tbit rate: bit/s of an encoded output, 0 for the encoder's own\n");
}

// The input at the rate asked for, in a temporary float CAF file.
Ref<CfURL> resampledCopy(const std::string& inputPath, double rate) {
  Ref<CfURL> inputURL = CfURL::fromFilePath(inputPath);
  Ref<XExtAFPhysicalFile> source = XExtAFPhysicalFile::physicalFileByURL(inputURL.get(), 1);
  ThrowIfNil(source.get());
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kCAF, source->numOfChannels(), uint32_t(rate), -32, &asbd);
  Ref<XExtAFPhysicalFile> converted = XAudioFileFactory::newTempExtAFPhysicalFile(kCAF, &asbd);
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

// The output format from the input's and the arguments.
AudioStreamBasicDescription outputFormat(const AudioStreamBasicDescription& in, uint32_t fileType, uint32_t formatID,
                                         double sampleRate, uint32_t bitDepth) {
  const bool inPCM = in.mFormatID == kLinearPCM;
  if (sampleRate > 0 && !inPCM) {
    say("Can only specify sample rate with linear pcm input file\n");
    printUsage();
    ThrowCX(1);
  }
  bool pcm = formatID == kLinearPCM;
  if (formatID == 0 && sampleRate > 0) {
    AudioStreamBasicDescription out = in;
    out.mSampleRate = sampleRate;
    return out;
  }
  if (formatID == 0) {
    if (inPCM)
      formatID = kAudioFormatAppleIMA4ID;
    else
      pcm = true;
  }
  AudioStreamBasicDescription out{};
  out.mChannelsPerFrame = in.mChannelsPerFrame;
  if (pcm) {
    // A rate asked for is converted, not dropped.
    out.mSampleRate = sampleRate > 0 ? sampleRate : in.mSampleRate;
    out.mFormatID = kLinearPCM;
    out.mBitsPerChannel = bitDepth != 0 ? bitDepth : 16;
    out.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                       (fileType == kWAVE ? 0 : kAudioFormatFlagIsBigEndian);
    StreamFormat::completePCM(&out);
    return out;
  }
  out.mSampleRate = in.mSampleRate;
  out.mFormatID = formatID;
  // Lossless FLAC is 16 or 24 bits: the depth asked for, else the input's
  // (24 for deeper or float input).
  if (formatID == kAudioFormatFLACID && bitDepth != 0)
    out.mFormatFlags = bitDepth > 16 ? 3 : 1;
  else if (formatID == kAudioFormatFLACID)
    out.mFormatFlags = in.mFormatID == kLinearPCM && in.mBitsPerChannel > 16 ? 3 : in.mBitsPerChannel == 8 ? 0 : 1;
  const OSStatus s = StreamFormat::fillFormatInfo(&out);
  if (s != 0) fail(s, "AudioFormatGetProperty kAudioFormatProperty_FormatInfo");
  return out;
}

// µ-law by the G.711 decision levels, from the sample rounded to 14 bits:
// the code of a 14-bit value, and the 16-bit level a code decodes to.
uint8_t muLawCode(int32_t x14) {
  constexpr int32_t kSegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
  const uint8_t mask = x14 < 0 ? 0x7F : 0xFF;
  int32_t magnitude = std::min(x14 < 0 ? -x14 : x14, 8159) + 33;
  int segment = 0;
  while (segment < 8 && magnitude > kSegmentEnds[segment]) ++segment;
  if (segment == 8) return uint8_t(0x7F ^ mask);
  return uint8_t(((segment << 4) | ((magnitude >> (segment + 1)) & 0xF)) ^ mask);
}

int32_t muLawLevel(uint8_t code) {
  const uint8_t u = uint8_t(~code);
  const int32_t t = ((int32_t(u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return (u & 0x80) ? 0x84 - t : t - 0x84;
}

// The level of a sample in libsndfile's int scale (16 bits up by 16), or
// of a float sample (full scale 1).
int32_t muLawLevelOf(int sample) {
  const int32_t x14 = int32_t((int64_t(sample) + (int64_t(1) << 17)) >> 18);
  return muLawLevel(muLawCode(std::clamp(x14, -8192, 8191)));
}
int32_t muLawLevelOf(float sample) {
  const float x14 = std::floor(std::clamp(sample, -1.0f, 1.0f) * 8192.0f + 0.5f);
  return muLawLevel(muLawCode(std::clamp(int32_t(x14), -8192, 8191)));
}

// The output file, written by libsndfile or by an encoder.
class ConverterOutput {
public:
  // Whether the type and format can be written at all.
  static bool canCreate(uint32_t fileType, const AudioStreamBasicDescription& format) {
    return XEncodedAudioFileWriter::canEncode(fileType, format.mFormatID) ||
           StreamFormat::toSndFormat(fileType, format) != 0;
  }
  bool encodes() const { return encoder_ != nullptr; }

  void create(const std::string& path, uint32_t fileType, const AudioStreamBasicDescription& format, double rate,
              uint32_t bitRate, sf_count_t maxFrames) {
    channels_ = std::max<size_t>(1, format.mChannelsPerFrame);
    // Only a float file keeps samples that are not numbers or past full scale.
    limits_ = !(format.mFormatID == kLinearPCM && (format.mFormatFlags & kAudioFormatFlagIsFloat));
    if (XEncodedAudioFileWriter::canEncode(fileType, format.mFormatID)) {
      OSStatus s = 0;
      encoder_ = XEncodedAudioFileWriter::create(path, fileType, format.mFormatID, uint32_t(rate + 0.5),
                                                 format.mChannelsPerFrame, bitRate, &s);
      if (!encoder_) fail(s, "ExtAudioFileCreateNew");
      return;
    }
    SF_INFO info{};
    info.samplerate = int(rate + 0.5);
    info.channels = int(format.mChannelsPerFrame);
    info.format = StreamFormat::toSndFormat(fileType, format);
    file_.reset(info.format ? sf_open(path.c_str(), SFM_WRITE, &info) : nullptr);
    if (!file_)
      fail(info.format ? kAudioFileUnspecifiedError : kAudioFileUnsupportedDataFormatError, "ExtAudioFileCreateNew");
    // libsndfile's µ-law rounds apart from the decision levels at segment
    // ends: the samples are quantized here and handed over as the levels
    // they decode to, which it keeps as the same codes.
    if (format.mFormatID == kAudioFormatULawID) muLawLevels_.resize(size_t(maxFrames) * channels_);
  }
  // Float samples are limited in place first, for any output but a float
  // file. 0, or the failed call's status: the system's errno where it said
  // why (a full disk), else the library's.
  template <class Sample>
  OSStatus write(Sample* samples, sf_count_t frames) {
    if constexpr (std::is_same_v<Sample, float>) {
      if (limits_) LimitToFullScale(samples, size_t(frames) * channels_);
      if (encoder_) return encoder_->write(samples, frames);
    }
    errno = 0;
    sf_count_t written = 0;
    if (!muLawLevels_.empty()) {
      const size_t n = std::min(muLawLevels_.size(), size_t(frames) * channels_);
      for (size_t i = 0; i < n; ++i) muLawLevels_[i] = muLawLevelOf(samples[i]) * 65536;
      written = sf_writef_int(file_.get(), muLawLevels_.data(), sf_count_t(n / channels_));
    } else if constexpr (std::is_same_v<Sample, float>) {
      written = sf_writef_float(file_.get(), samples, frames);
    } else {
      written = sf_writef_int(file_.get(), samples, frames);
    }
    if (written == frames) return 0;
    const int systemError = errno;
    return SndFailureStatus(sf_error(file_.get()), systemError);
  }
  OSStatus close() {
    if (encoder_) return encoder_->finish();
    errno = 0;
    const int e = sf_close(file_.release());
    const int systemError = errno;
    return e == 0 ? 0 : SndFailureStatus(e, systemError);
  }

private:
  SndFile file_;
  std::unique_ptr<XEncodedAudioFileWriter> encoder_;
  size_t channels_ = 1;
  bool limits_ = true;
  std::vector<int> muLawLevels_;
};

// The loop of step 6: blocks of 32,768 bytes of the client format, each
// read with the frame count the one before delivered.
template <class Sample>
void convertFrames(SNDFILE* input, ConverterOutput& output, int channels, sf_count_t framesPerRead,
                   XProgress& progress) {
  std::vector<Sample> buffer(size_t(framesPerRead) * size_t(channels));
  sf_count_t ioFrames = framesPerRead;
  for (int64_t block = 0;; ++block) {
    sf_count_t n;
    if constexpr (std::is_same_v<Sample, float>)
      n = sf_readf_float(input, buffer.data(), ioFrames);
    else
      n = sf_readf_int(input, buffer.data(), ioFrames);
    if (n < ioFrames && sf_error(input) != SF_ERR_NO_ERROR) fail(kAudioFileInvalidFileError, "ExtAudioFileRead");
    if (n <= 0) break;
    if (const OSStatus s = output.write(buffer.data(), n)) fail(s, "ExtAudioFileWrite");
    progress.progressUpdate(block);
    ioFrames = n;
  }
}

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

// libsndfile keeps a Sound Designer II file's resource fork beside it, as
// "._" and the file's name.
std::string resourceForkOf(const std::string& path) {
  const std::filesystem::path p(path);
  return (p.parent_path() / ("._" + p.filename().string())).string();
}

// The fork written beside the hidden file goes with it: to the destination's
// name once the file is in place, else away.
class ResourceFork {
public:
  ResourceFork(const SafeFileReplace& replace, uint32_t fileType)
      : aside_(fileType == uint32_t(FourCharCode("Sd2f")) ? resourceForkOf(replace.asidePath()) : std::string()),
        destination_(aside_.empty() ? std::string() : resourceForkOf(replace.destination())) {}
  ~ResourceFork() {
    std::error_code ec;
    if (!aside_.empty()) std::filesystem::remove(aside_, ec);
  }
  ResourceFork(const ResourceFork&) = delete;
  ResourceFork& operator=(const ResourceFork&) = delete;
  bool commit() {
    std::error_code ec;
    if (aside_.empty() || !std::filesystem::exists(aside_, ec)) return true;
    std::filesystem::rename(aside_, destination_, ec);
    if (!ec) aside_.clear();
    return !ec;
  }

private:
  std::string aside_, destination_;
};

}  // namespace

bool XAudioFileExporter::canConvert(uint32_t outputFileTypeID, uint32_t outputFileFormatID) {
  if (outputFileTypeID == 0) outputFileTypeID = kCAF;
  if (XEncodedAudioFileWriter::canEncode(outputFileTypeID, outputFileFormatID)) return true;
  if (!XAudioFileFactory::isAudioFileTypeWritable(outputFileTypeID)) return false;
  AudioStreamBasicDescription format{};
  format.mFormatID = outputFileFormatID;
  format.mChannelsPerFrame = 2;
  format.mSampleRate = 44100;
  format.mBitsPerChannel = 16;
  format.mFormatFlags = outputFileFormatID == kAudioFormatFLACID ? 1 : kAudioFormatFlagIsSignedInteger;
  if (outputFileFormatID != 0 && StreamFormat::fillFormatInfo(&format) != 0) return false;
  return outputFileFormatID == 0 || ConverterOutput::canCreate(outputFileTypeID, format);
}

OSStatus XAudioFileExporter::convertAudioFile(const CfURL* inputURL, const CfURL* outputURL, uint32_t outputFileTypeID,
                                              uint32_t outputFileFormatID, double outputFileSampleRate,
                                              uint32_t outputFileBitDepth, uint32_t outputFileBitRate,
                                              OSStatus* failure,
                                              const std::function<void(const std::string&)>& complete) {
  if (failure) *failure = 0;
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool progressStarted = false;
  Ref<CfURL> resampled;
  OSStatus status = 0;
  try {
    if (!inputURL || !outputURL) fail(kCXErrParam, "convertAudioFile illegal prms");
    const uint32_t fileType = outputFileTypeID != 0 ? outputFileTypeID : kCAF;
    say("args:%s, sample rate:%.1f, outputFileType: %s\n", fourChars(outputFileFormatID).c_str(),
        outputFileSampleRate > 0 ? outputFileSampleRate : 0.0, fourChars(fileType).c_str());

    // The input's format: libsndfile reads one layer of data.
    SF_INFO info{};
    SndFile input(sf_open(inputURL->path().c_str(), SFM_READ, &info));
    if (!input)
      fail(XFileUtilities::existsOnDisk(inputURL) ? kAudioFileInvalidFileError : kAudioFileFileNotFoundError,
           "AudioFileOpen");
    if (info.channels <= 0 || info.samplerate <= 0) fail(kAudioFileInvalidFileError, "couldn't get file's data format");
    const AudioStreamBasicDescription inFormat =
        StreamFormat::fromSndFormat(info.format, info.samplerate, uint32_t(info.channels));
    AudioStreamBasicDescription outFormat =
        outputFormat(inFormat, fileType, outputFileFormatID, outputFileSampleRate, outputFileBitDepth);
    say("Source File format:\n\t%s\n", StreamFormat::describe(inFormat).c_str());
    say("Dest File format:\n\t%s\n", StreamFormat::describe(outFormat).c_str());

    // Written beside the destination, which it replaces only once whole: a
    // failed conversion leaves an old file as it was, and nothing new.
    SafeFileReplace replace(outputURL->path(), std::filesystem::path(outputURL->path()).extension().string());
    if (const int e = replace.reserve()) fail(e, "ExtAudioFileCreateNew");
    ResourceFork fork(replace, fileType);
    if (outputFileBitRate != 0) outFormat.mSampleRate = 0;
    if (!ConverterOutput::canCreate(fileType, outFormat))
      fail(kAudioFileUnsupportedDataFormatError, "ExtAudioFileCreateNew");
    // The client format: the input's when it is linear PCM, else the
    // output's, which must be.
    const bool inPCM = inFormat.mFormatID == kLinearPCM;
    const AudioStreamBasicDescription client = inPCM ? inFormat : outFormat;
    if (client.mFormatID != kLinearPCM)
      fail(kAudioFileUnsupportedDataFormatError,
           "ExtAudioFileSetProperty inFile, kExtAudioFileProperty_ClientDataFormat");
    if (outputFileBitRate != 0) {
      say("Dest bit rate: %d\n", int(outputFileBitRate));
      if (!XEncodedAudioFileWriter::takesBitRate(outFormat.mFormatID))
        fail(kPropertyNotSupported, "AudioConverterSetProperty, kAudioConverterEncodeBitRate");
    }
    const double outRate = outFormat.mSampleRate > 0 ? outFormat.mSampleRate : double(info.samplerate);
    ConverterOutput output;
    const sf_count_t framesPerRead =
        std::max<sf_count_t>(1, kBlockBytes / std::max<uint32_t>(1, client.mBytesPerFrame));
    output.create(replace.asidePath(), fileType, outFormat, outRate, outputFileBitRate, framesPerRead);

    progress->progressSet(int64_t(info.frames / framesPerRead), localized("Converting..."),
                          localized("Cycles to convert"), false);
    progress->progressStart();
    progressStarted = true;
    // Linear PCM at another rate is converted first, at the best quality.
    if (inPCM && int(outRate + 0.5) != info.samplerate) {
      input.reset();
      resampled = resampledCopy(inputURL->path(), outRate);
      info = SF_INFO{};
      input.reset(sf_open(resampled->path().c_str(), SFM_READ, &info));
      if (!input) fail(kAudioFileInvalidFileError, "ExtAudioFileOpen");
    }
    // Integers pass unchanged between integer formats; float input and the
    // encoders take floats.
    const bool integers = !resampled && !output.encodes() && !(client.mFormatFlags & kAudioFormatFlagIsFloat);
    if (integers)
      convertFrames<int>(input.get(), output, info.channels, framesPerRead, *progress);
    else
      convertFrames<float>(input.get(), output, info.channels, framesPerRead, *progress);
    if (const OSStatus closed = output.close()) fail(closed, "ExtAudioFileWrite");
    if (complete) complete(replace.asidePath());
    if (const int e = replace.commit()) fail(e, "ExtAudioFileDispose");
    if (!fork.commit()) fail(kAudioFileUnspecifiedError, "ExtAudioFileDispose");
  } catch (const CXException& e) {
    if (e.GetMessage().empty())
      say("Unspecified exception\n");
    else
      say("Error in: %s\nException thrown: %s\n", e.GetMessage().c_str(), statusText(e.GetCode()).c_str());
    status = 1;
    if (failure) *failure = e.GetCode();
  }
  if (progressStarted) progress->progressEnd();
  if (resampled) XFileUtilities::deleteFile(resampled.get());
  say("done: %s\n", outputURL ? outputURL->path().c_str() : "");
  return status;
}
