// Outside audio turned into files the project works on: the import of a
// file into the project's audio-files folder as linear PCM CAF, the
// rendering of a physical file into a temporary CAF file, and the join of
// mono files into one multichannel file.

#include <algorithm>
#include <cstring>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "export/XLame_mp3.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kLinearPCM = 0x6C70636Du;  // 'lpcm'
constexpr uint32_t kFLACType = 0x666C6163u;   // 'flac'
constexpr int32_t kReadPermission = 1;
constexpr uint32_t kJoinBlock = 8192;

constexpr const char kImportLabel[] = "[XAudioFileFactory importAudioFile]";
constexpr const char kRenderLabel[] = "[XAudioFileFactory prepareAudioFileForProject]";
constexpr const char kJoinLabel[] = "[XAudioFileFactory exportAudioFile]";
constexpr const char kImportFailedText[] = "Sorry, an error happened importing this audio file into the project";
constexpr const char kRenderFailedText[] = "Sorry, an error happened loading this audio file into the project";
constexpr const char kJoinFailedText[] =
    "Sorry, an error happened importing this audio file with the requested settings. Please try again.";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

void fail(const char* label, const char* text, OSStatus code, Ref<XError>* error) {
  ReportError(label, code);
  if (error) *error = XError::make(code, localized(text));
}

AudioStreamBasicDescription linearPCM(double rate, uint32_t channels, uint32_t bits, bool isFloat) {
  AudioStreamBasicDescription asbd{};
  asbd.mSampleRate = rate;
  asbd.mFormatID = kLinearPCM;
  asbd.mFormatFlags = isFloat ? (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked)
                              : (kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  asbd.mBitsPerChannel = bits;
  asbd.mChannelsPerFrame = channels;
  asbd.mBytesPerFrame = asbd.mBytesPerPacket = channels * (bits / 8);
  asbd.mFramesPerPacket = 1;
  return asbd;
}

// The format of an imported copy: the source's channels, sample size and
// integer or float words; sizes below 16 bits become integer.
AudioStreamBasicDescription importDescription(const XPhysicalAudioFile& source, float destSampleRate) {
  const int32_t depth = source.numOfBitsPerSample();
  bool isFloat = source.wordsAreFloats() || depth < 0;
  uint32_t bits = static_cast<uint32_t>(depth < 0 ? -int64_t(depth) : depth);
  if (bits < 16) {
    bits = source.audioFileType() == kFLACType ? 24 : 16;
    isFloat = false;
  }
  const double rate = destSampleRate != 0 ? double(destSampleRate) : double(source.sampleRate());
  return linearPCM(rate, source.numOfChannels(), bits, isFloat);
}

// A free name in the folder: the base name with ".caf", then numbered.
Ref<CfURL> freeCAFURL(const CfURL* folder, const std::string& baseName) {
  // The extension is given on the name, so a dot inside the base survives.
  return XFileUtilities::getUnexistingURL(folder, baseName + ".caf", "caf", false);
}

// An MP3 file goes through the LAME decoder when the settings ask for it.
bool wantsLAMEDecoding(const CfURL* url) {
  if (!XAudioFileFactory::isMP3AudioFile(url)) return false;
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm && fm->importUsesLAMEDecoder();
}

}  // namespace

Ref<CfURL> XAudioFileFactory::registerImported(const Ref<CfURL>& dest, const CfURL* sourceURL) {
  startAccessingSecurityScopedResource(dest.get());
  Ref<XEditablePhysicalAudioFile> copy = XEditablePhysicalAudioFile::physicalFileByURL(dest.get(), this);
  ThrowIfNil(copy.get());
  addPhysicalFileToList(copy);
  stopAccessingSecurityScopedResource(sourceURL);
  return dest;
}

Ref<CfURL> XAudioFileFactory::importAudioFile(const CfURL* sourceURL, const CfURL* audioFilesFolder,
                                              std::string_view preferredFileName, float destSampleRate,
                                              Ref<XError>* error) {
  startAccessingSecurityScopedResource(sourceURL);
  Ref<CfURL> dest;
  try {
    ThrowIfNil(sourceURL);
    ThrowIfNil(audioFilesFolder);
    std::string base = preferredFileName.empty() ? XFileUtilities::fileNameDeletingExtension(sourceURL)
                                                 : std::string(preferredFileName);
    if (base.empty()) base = "Untitled";
    dest = freeCAFURL(audioFilesFolder, base);
    ThrowIfNil(dest.get());
    if (wantsLAMEDecoding(sourceURL)) {
      Ref<XError> decodeError;
      if (!XLame_mp3::lame_mp3()->importMP3(sourceURL, dest.get(), kXPhysicalAudioFileCAFType, &decodeError)) {
        ThrowCX(decodeError ? decodeError->code() : kCXErrAsrt);
      }
      return registerImported(dest, sourceURL);
    }

    Ref<XExtAFPhysicalFile> source = XExtAFPhysicalFile::physicalFileByURL(sourceURL, kReadPermission);
    ThrowIfNil(source.get());
    const AudioStreamBasicDescription asbd = importDescription(*source, destSampleRate);
    Ref<XPhysicalAudioFile> writer = fileWriter(dest.get(), kXPhysicalAudioFileCAFType, &asbd, true);
    ThrowIfNil(writer.get());
    const OSStatus s = source->exportToAudioFile(writer.get(), nullptr);
    // Closed either way, so that what was written is on disk; a close that
    // could not write the copy's end fails the import.
    const OSStatus closed = writer->closeAndDispose();
    source->dispose();
    ThrowIf(s != 0, s);
    ThrowIf(closed != 0, closed);

    return registerImported(dest, sourceURL);
  } catch (const CXException& e) {
    stopAccessingSecurityScopedResource(sourceURL);
    // The name was free: what is there now is our own unfinished copy.
    if (dest && XFileUtilities::existsOnDisk(dest.get())) (void)XFileUtilities::deleteFile(dest.get());
    fail(kImportLabel, kImportFailedText, e.GetCode(), error);
    return {};
  }
}

Ref<CfURL> XAudioFileFactory::renderAudioFileToTempAudioFile(XPhysicalAudioFile* file,
                                                             const XAudioSelection* selection,
                                                             std::string_view preferredFileName, Ref<XError>* error) {
  try {
    ThrowIfNil(file);
    // A negative depth read as unsigned is large: it renders as float.
    const uint32_t bits = static_cast<uint32_t>(file->numOfBitsPerSample());
    const bool isFloat = file->wordsAreFloats();
    AudioStreamBasicDescription asbd{};
    if (bits < 16) asbd = linearPCM(file->sampleRate(), file->numOfChannels(), 16, false);
    else if (bits < 32) asbd = linearPCM(file->sampleRate(), file->numOfChannels(), bits, isFloat);
    else asbd = linearPCM(file->sampleRate(), file->numOfChannels(), 32, true);
    Ref<XExtAFPhysicalFile> temp = newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd, preferredFileName);
    ThrowIfNil(temp.get());
    const OSStatus s = file->exportToAudioFile(temp.get(), selection);
    Ref<CfURL> url = temp->sourceFileURL();
    temp->dispose();
    ThrowIf(s != 0, s);
    ThrowIfNil(url.get());
    return url;
  } catch (const CXException& e) {
    fail(kRenderLabel, kRenderFailedText, e.GetCode(), error);
    return {};
  }
}

bool XAudioFileFactory::monoFilesToMultichannel(const std::vector<Ref<CfURL>>& sourceURLs, const CfURL* destURL,
                                                uint32_t destAudioFileTypeID,
                                                const AudioStreamBasicDescription* destASBD, Ref<XError>* error) {
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool started = false;
  std::vector<Ref<XExtAFPhysicalFile>> sources;
  auto closeSources = [&sources] {
    for (const auto& s : sources) s->dispose();
  };
  try {
    ThrowIf(!destASBD || sourceURLs.size() != destASBD->mChannelsPerFrame, kCXErrParam);
    for (const auto& url : sourceURLs) {
      Ref<XExtAFPhysicalFile> s = XExtAFPhysicalFile::physicalFileByURL(url.get(), kReadPermission);
      ThrowIf(!s, kCXErrParam);
      sources.push_back(s);
      ThrowIf(s->numOfChannels() != 1, kCXErrParam);
    }
    ThrowIf(sources.empty(), kCXErrAsrt);
    const uint32_t channels = destASBD->mChannelsPerFrame;
    Ref<XAudioBufferUser> buffers = makeRef<XAudioBufferUser>(1, channels, kJoinBlock);
    float** bufs = buffers->audioBuffersByID(0);
    ThrowIfNil(bufs);
    Ref<XPhysicalAudioFile> writer = fileWriter(destURL, destAudioFileTypeID, destASBD);
    ThrowIfNil(writer.get());

    uint64_t remaining = sources.front()->numOfFrames();
    if (progress) {
      progress->progressSet(int64_t(remaining / kJoinBlock) + 1, "Processing...", "Cycles to process", false);
      progress->progressStart();
      started = true;
    }
    OSStatus s = writer->startWriting();
    ThrowIf(s != 0, s);

    OSStatus readStatus = 0;
    uint64_t offset = 0, total = 0;
    for (int64_t cycle = 0;; ++cycle) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(remaining, kJoinBlock));
      if (n == 0) break;
      buffers->cleanAllAudioBuffers();
      uint32_t framesRead = 0;
      for (uint32_t c = 0; c < channels && readStatus == 0; ++c) {
        uint32_t got = 0;
        float* one[1] = {bufs[c]};
        const OSStatus r = sources[c]->readSync(one, 1, n, offset, &got, false);
        // The end of a shorter source leaves silence in its channel.
        if (r != 0 && r != -39) readStatus = r;
        framesRead = std::max(framesRead, got);
      }
      bool writeFailed = false;
      if (framesRead != 0) {
        uint32_t written = 0;
        s = writer->writeSync(bufs, channels, framesRead, &written);
        total += written;
        writeFailed = s != 0 || written != framesRead;
      }
      offset += framesRead;
      remaining -= std::min<uint64_t>(remaining, framesRead);
      if (progress) progress->progressUpdate(cycle);
      if (framesRead == 0 || remaining == 0 || readStatus != 0 || writeFailed) break;
    }
    s = writer->endWriting(total);
    const OSStatus closed = writer->closeAndDispose();
    closeSources();
    ThrowIf(s != 0, s);
    ThrowIf(closed != 0, closed);
    if (started) progress->progressEnd();
    if (readStatus != 0) {
      ReportError(kJoinLabel, readStatus);
      if (error) *error = XError::make(readStatus, localized(kJoinFailedText));
    }
    return true;
  } catch (const CXException& e) {
    closeSources();
    if (started) progress->progressEnd();
    fail(kJoinLabel, kJoinFailedText, e.GetCode(), error);
    return false;
  }
}
