// Outside audio turned into files the project works on: the import of a
// file into the project's audio-files folder as linear PCM CAF, the
// rendering of a physical file into a temporary CAF file, and the join of
// mono files into one multichannel file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XCompressedFileOpen.h"
#include "audiofile/XDecodedImportCopy.h"
#include "audiofile/XFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XAudioFileEditingLink.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "core/XWorkerJob.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/audiotoolbox/StreamFormat.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kLinearPCM = 0x6C70636Du;  // 'lpcm'
constexpr uint32_t kFLACType = 0x666C6163u;   // 'flac'
constexpr int32_t kReadPermission = 1;
constexpr uint32_t kJoinBlock = 8192;
// Frames per progress cycle of an import.
constexpr uint64_t kImportStep = 4096;
// Progress cycles of a decode, shared out over the declared length.
constexpr int64_t kDecodeSteps = 1000;

constexpr const char kImportLabel[] = "XAudioFileFactory importAudioFile";
constexpr const char kRenderLabel[] = "XAudioFileFactory prepareAudioFileForProject";
constexpr const char kJoinLabel[] = "XAudioFileFactory exportAudioFile";
constexpr const char kImportFailedText[] = "Sorry, an error happened importing this audio file into the project";
constexpr const char kRenderFailedText[] = "Sorry, an error happened loading this audio file into the project";
constexpr const char kJoinFailedText[] =
    "Sorry, an error happened importing this audio file with the requested settings. Please try again.";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

void fail(const char* label, const char* text, OSStatus code, Ref<XError>* error, const std::string& reason = {}) {
  ReportError(label, code);
  if (error) *error = XError::make(code, localized(text), reason);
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

// The format of an imported copy: the source's channels and the sample
// size of its decoded copy.
AudioStreamBasicDescription importDescription(const XPhysicalAudioFile& source, float destSampleRate) {
  const int32_t depth = XAudioFileFactory::decodedBitDepth(source);
  const double rate = destSampleRate != 0 ? double(destSampleRate) : double(source.sampleRate());
  return linearPCM(rate, source.numOfChannels(), uint32_t(depth < 0 ? -depth : depth), depth < 0);
}

// A free name in the folder, the base name with ".caf", then numbered, held
// by an empty file made in the same step: an import started meanwhile (in
// this process or another) picks another name.
Ref<CfURL> freeCAFURL(const CfURL* folder, const std::string& baseName) {
  // The extension is given on the name, so a dot inside the base survives.
  return XFileUtilities::createUnexistingFile(folder, baseName + ".caf", "caf", false);
}

// An MP3 file goes through the LAME decoder when the settings ask for it.
bool wantsLAMEDecoding(const CfURL* url) {
  if (!XAudioFileFactory::isMP3AudioFile(url)) return false;
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm && fm->importUsesLAMEDecoder();
}

// What a source is on the disk. One that differs at the end of its import
// from what it was at the start changed while it was read: its copy may
// hold part of one file and part of another, or less than it announced.
struct SourceStamp {
  bool present = false;
  int error = 0;
  struct stat st {};

  static SourceStamp of(const std::string& path) {
    SourceStamp s;
    s.present = ::stat(path.c_str(), &s.st) == 0;
    if (!s.present) s.error = errno;
    return s;
  }
  bool sameAs(const SourceStamp& o) const {
    return present && o.present && st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
           st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == o.st.st_ctim.tv_sec && st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec;
  }
};

// The frames an import read from its source and those the source announced
// when it was opened (-1: none); `exact` where the source is held to them.
struct FramesRead {
  uint64_t read = 0;
  int64_t announced = -1;
  bool exact = false;
  bool shortOfAnnounced() const { return announced >= 0 && read < uint64_t(announced); }
};

std::string missingReason() {
  return localized("is missing: it cannot be found where it was (it may have been moved, renamed or deleted)");
}

std::string changedReason(const FramesRead& frames) {
  std::string why = localized("changed while it was read");
  if (frames.shortOfAnnounced())
    why += " (" + std::to_string(frames.read) + " " + localized("of the") + " " + std::to_string(frames.announced) +
           " " + localized("frames it announced could be read") + ")";
  return why + localized(", so nothing was imported. Import it again once the file is complete");
}

// Overview files left by a failed import.
void deleteFiles(const CfArray* files) {
  for (size_t i = 0; files && i < files->count(); ++i)
    if (auto* f = dynamic_cast<XFile*>(files->objectAt(i))) {
      Ref<CfURL> url = f->url();
      f->close();
      if (url) (void)XFileUtilities::deleteFile(url.get());
    }
}

// The copy and its overview in one pass over the source, on a worker thread
// while the caller's window keeps answering; the progress window offers a
// Cancel, which answers -128.
OSStatus copyOffMainThread(XExtAFPhysicalFile& source, const CfURL* destination,
                           const AudioStreamBasicDescription& asbd, XAudioFileOverview::Builder* overview,
                           uint64_t* framesCopied) {
  const uint64_t frames = source.numOfFrames();
  Ref<XProgress> progress = XProgress::defaultProgress();
  if (progress) {
    progress->progressSet(int64_t(frames / kImportStep) + 1, "Processing...", "Cycles to process", true);
    progress->progressStart();
  }
  Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(destination, kXPhysicalAudioFileCAFType, &asbd, true);
  const OSStatus s = !writer ? kCXErrNilP : XWorkerJob::run(progress.get(), [&](XWorkerJob& job) -> OSStatus {
    OSStatus watched = 0;
    uint64_t done = 0;
    auto watch = [&](const float* const* channels, uint32_t n) {
      try {
        if (overview) overview->add(channels, n);
      } catch (const CXException& e) {
        watched = e.GetCode();
        return false;
      }
      done += n;
      job.report(int64_t(done / kImportStep));
      return !job.stopRequested();
    };
    OSStatus copied = source.copyIntoAudioFile(writer.get(), watch);
    *framesCopied = done;
    const OSStatus closed = writer->closeAndDispose();
    // Closed here: the last close of a decoded copy frees its space, which
    // takes a while for a long file.
    source.dispose();
    if (copied == 0) copied = closed;
    // Stopped by the overview's own failure, or by a Cancel seen at the end.
    if (watched != 0) return watched;
    if (job.stopRequested()) return kCXErrUserCanceled;
    if (copied == ECANCELED) return kCXErrUserCanceled;
    if (copied != 0) return copied;
    if (overview) overview->finish();
    return 0;
  });
  if (progress) progress->progressEnd();
  return s;
}

// A WAVE, AIFF or CAF file of linear PCM, read as it is (not decoded first).
bool isPlainPCMFile(const XPhysicalAudioFile& file) {
  const AudioStreamBasicDescription* d = file.audioFileAudioStreamBasicDescription();
  switch (file.audioFileType()) {
    case kXAudioFileTypeWAVE:
    case kXAudioFileTypeRF64:
    case kXAudioFileTypeAIFF:
    case kXAudioFileTypeAIFC:
    case kXAudioFileTypeCAF: return d && d->mFormatID == kLinearPCM;
    default: return false;
  }
}

// Whether the file may be one the decoders open by decoding it whole.
bool mayBeDecoded(const CfURL* url) {
  const int fd = ::open(url->path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool may = DecodedAudioFile::mayDecode(fd);
  ::close(fd);
  return may;
}

// The source opened for reading. A compressed one opens by its decode, which
// runs on a worker thread behind the progress window as the copy does; its
// Cancel answers -128. Where it does not open, *reason says why if known.
Ref<XExtAFPhysicalFile> openSource(const CfURL* url, std::string* reason) {
  Ref<XExtAFPhysicalFile> source;
  const OSStatus s = XCompressedFileOpen::run(
      url->path(),
      [&]() -> OSStatus {
        source = XExtAFPhysicalFile::physicalFileByURL(url, kReadPermission);
        if (!source) *reason = SndAudioFile::decodeRefusal();
        return source ? 0 : kCXErrNilP;
      },
      [&] {
        source->dispose();
        source = {};
      });
  ThrowIf(s != 0, s);
  return source;
}

// Answered where a compressed source is not decoded straight into the copy.
constexpr OSStatus kNotStreamed = 1;

// A compressed source decoded straight into the copy at `copyURL` with its
// overview, on a worker thread behind the progress window (its Cancel
// answers -128); `look` is the source opened on its first block.
// kNotStreamed where the module finds another format than the look or
// refuses the file before its first block.
OSStatus decodeIntoCopy(const CfURL* sourceURL, const XPhysicalAudioFile& look, const CfURL* copyURL,
                        const AudioStreamBasicDescription& asbd, const Ref<CfArray>& overviewFiles,
                        const std::string& folder, std::optional<XAudioFileOverview::Builder>* overview,
                        FramesRead* frames, std::string* reason) {
  Ref<XProgress> progress = XProgress::defaultProgress();
  if (progress) {
    progress->progressSet(kDecodeSteps + 1, "Processing...", "Cycles to process", true);
    progress->progressStart();
  }
  XDecodedImportCopy copy(look, copyURL, asbd, overviewFiles, folder);
  const OSStatus s = XWorkerJob::run(progress.get(), [&](XWorkerJob& job) -> OSStatus {
    const DecodedAudioFile::Watching watching([&job](int64_t decoded, int64_t length) {
      if (length > 0) job.report(std::min(kDecodeSteps, decoded * kDecodeSteps / length));
      return !job.stopRequested();
    });
    DecodedAudioInfo info;
    OSStatus decoded = DecodedAudioFile::decodeInto(sourceURL->path(), copy, &info, reason);
    if (decoded == 0)
      decoded = copy.finish();
    else
      copy.abandon();
    // A container's duration is no promise (edit lists, padding): counted
    // for the alert only.
    *frames = {copy.framesWritten(), info.framesAnnounced, false};
    if (job.stopRequested() || decoded == OSStatus(ECANCELED)) return kCXErrUserCanceled;
    // A file the module refuses before its first block (or no module at all)
    // is left to the source's own open, which says why or reads it another way.
    if (decoded != 0 && (copy.formatDiffers() || (!copy.begun() && decoded != OSStatus(ENOSPC)))) return kNotStreamed;
    if (decoded != 0 && copy.failure() != 0) return copy.failure();
    return decoded;
  });
  if (progress) progress->progressEnd();
  if (s == 0) *overview = std::move(copy.overview());
  return s;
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
  // The caller's window answers while the copy is made: the factory stays.
  Ref<XAudioFileFactory> keep = Ref<XAudioFileFactory>::retain(this);
  startAccessingSecurityScopedResource(sourceURL);
  Ref<CfURL> dest;
  Ref<CfArray> overviewFiles;
  std::string reason;
  SourceStamp before;
  FramesRead frames;
  try {
    ThrowIfNil(sourceURL);
    ThrowIfNil(audioFilesFolder);
    before = SourceStamp::of(sourceURL->path());
    if (!before.present && (before.error == ENOENT || before.error == ENOTDIR)) {
      reason = missingReason();
      ThrowCX(kCXErrFileNotFound);
    }
    // A whole copy of a source that changed while it was read is refused too.
    auto refuseChanged = [&] {
      if (SourceStamp::of(sourceURL->path()).sameAs(before) && !(frames.exact && frames.shortOfAnnounced())) return;
      reason = changedReason(frames);
      ThrowCX(kCXErrEOF);
    };
    std::string base = preferredFileName.empty() ? XFileUtilities::fileNameDeletingExtension(sourceURL)
                                                 : std::string(preferredFileName);
    if (base.empty()) base = "Untitled";
    dest = freeCAFURL(audioFilesFolder, base);
    ThrowIfNil(dest.get());
    if (wantsLAMEDecoding(sourceURL)) {
      Ref<XError> decodeError;
      XAudioFileEditingLink* link = XAudioFileEditingLink::installed();
      if (!link || !link->importMP3(sourceURL, dest.get(), kXPhysicalAudioFileCAFType, &decodeError)) {
        ThrowCX(decodeError ? decodeError->code() : kCXErrAsrt);
      }
      refuseChanged();
      return registerImported(dest, sourceURL);
    }
    // Written under a hidden name and renamed in place once whole. A copy can
    // be made again from its source: it is not flushed to the disk.
    SafeFileReplace aside(dest->path(), ".caf");
    ThrowIf(aside.reserve() != 0, kCXErrNilP);
    Ref<CfURL> asideURL = CfURL::fromFilePath(aside.asidePath());
    std::optional<XAudioFileOverview::Builder> overview;
    OSStatus s = kNotStreamed;
    if (mayBeDecoded(sourceURL)) {
      // A compressed source at its own rate decodes straight into the copy;
      // its first block tells its format and brings its parameters.
      Ref<XExtAFPhysicalFile> look;
      {
        const DecodedAudioFile::FirstBlockOnly first;
        look = XExtAFPhysicalFile::physicalFileByURL(sourceURL, kReadPermission);
      }
      if (look && look->numOfChannels() > 0 &&
          (destSampleRate == 0 || double(destSampleRate) == double(look->sampleRate()))) {
        const AudioStreamBasicDescription asbd = importDescription(*look, 0);
        overviewFiles = newImportOverviewFiles(dest.get(), look->numOfChannels());
        s = decodeIntoCopy(sourceURL, *look, asideURL.get(), asbd, overviewFiles, audioFilesFolder->path(), &overview,
                           &frames, &reason);
        if (s == kNotStreamed) {
          deleteFiles(overviewFiles.get());
          overviewFiles = {};
          reason.clear();
        }
      }
      if (look) look->dispose();
    }
    if (s == kNotStreamed) {
      frames = {};
      Ref<XExtAFPhysicalFile> source = openSource(sourceURL, &reason);
      const AudioStreamBasicDescription asbd = importDescription(*source, destSampleRate);
      s = 0;
      if (asbd.mSampleRate == double(source->sampleRate())) {
        // Without files for it the overview is left to the first open, as before.
        const uint32_t channels = source->numOfChannels();
        if (channels > 0) overviewFiles = newImportOverviewFiles(dest.get(), channels);
        if (overviewFiles)
          overview.emplace(overviewFiles, XAudioFileOverview::Builder::newRAMOverview(channels, source->numOfFrames()),
                           channels);
        // A PCM file read as it is holds the length its header gave at the
        // open; asked before the copy, which closes the source.
        const bool plain = isPlainPCMFile(*source);
        const int64_t announced = int64_t(source->numOfFrames());
        s = copyOffMainThread(*source, asideURL.get(), asbd, overview ? &*overview : nullptr, &frames.read);
        if (plain) frames = {frames.read, announced, true};
      } else {
        // At another rate the export converts through a file of its own.
        Ref<XPhysicalAudioFile> writer = fileWriter(asideURL.get(), kXPhysicalAudioFileCAFType, &asbd, true);
        ThrowIfNil(writer.get());
        s = source->exportToAudioFile(writer.get(), nullptr);
        const OSStatus closed = writer->closeAndDispose();
        if (s == 0) s = closed;
      }
      source->dispose();
    }
    ThrowIf(s != 0, s);
    refuseChanged();
    aside.setFlushNotNeeded();
    const int committed = aside.commit();
    ThrowIf(committed != 0, OSStatus(committed));

    startAccessingSecurityScopedResource(dest.get());
    Ref<XEditablePhysicalAudioFile> copy = XEditablePhysicalAudioFile::physicalFileByURL(dest.get(), this);
    ThrowIfNil(copy.get());
    // The overview made beside the copy is the one the editor would build
    // from it; it is registered and stored as a first open does.
    if (overview) {
      Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(copy.get(), this, *overview);
      addOverview(o);
      copy->setAudioFileOverview(o);
      o->saveAudioFileOverviews();
    }
    addPhysicalFileToList(copy);
    stopAccessingSecurityScopedResource(sourceURL);
    return dest;
  } catch (const CXException& e) {
    stopAccessingSecurityScopedResource(sourceURL);
    // The name was free: what is there now is our own unfinished copy.
    if (dest && XFileUtilities::existsOnDisk(dest.get())) (void)XFileUtilities::deleteFile(dest.get());
    deleteFiles(overviewFiles.get());
    // A read that failed on a source that changed meanwhile says so.
    OSStatus code = e.GetCode();
    if (code != kCXErrUserCanceled && code != kCXErrEOF && before.present &&
        !SourceStamp::of(sourceURL->path()).sameAs(before)) {
      reason = changedReason(frames);
      code = kCXErrEOF;
    }
    fail(kImportLabel, kImportFailedText, code, error, reason);
    return {};
  }
}

Ref<CfArray> XAudioFileFactory::newImportOverviewFiles(const CfURL* copyURL, uint32_t channels) const {
  Ref<CfArray> files = CfArray::make();
  const bool stored = bool(overviewFileURLByAudioFileURL(copyURL, 1));
  for (uint64_t k = 1; k <= 2 * uint64_t(channels); ++k) {
    Ref<XFile> f;
    if (stored) {
      Ref<CfURL> url = overviewFileURLByAudioFileURL(copyURL, k);
      // Whatever held the name (a link among them) goes; the file is new.
      if (url && XFileUtilities::existsOnDisk(url.get())) (void)XFileUtilities::deleteFile(url.get());
      if (url && XFileUtilities::createFileExclusively(url.get()) == 0) f = makeRef<XFile>(url.get(), 3);
    } else {
      f = newTempOverviewFile();
    }
    if (f && !f->isFileOpen()) files->appendObject(f);
    if (!f || !f->isFileOpen()) {
      deleteFiles(files.get());
      return {};
    }
    files->appendObject(f);
  }
  return files;
}

int32_t XAudioFileFactory::decodedBitDepth(const XPhysicalAudioFile& file) {
  const int32_t depth = file.numOfBitsPerSample();
  const int32_t bits = depth < 0 ? -depth : depth;
  if (bits >= 16) return file.wordsAreFloats() ? -bits : bits;
  const AudioStreamBasicDescription* d = file.audioFileAudioStreamBasicDescription();
  // Their decoders' floats, peaks above full scale among them, as they come.
  if (d && StreamFormat::isLossyFloatDecoded(*d)) return -32;
  if (file.audioFileType() != kFLACType) return 16;
  // The FLAC stream's flags name its source's depth.
  switch (d ? d->mFormatFlags : 2u) {
    case 0:
    case 1: return 16;
    case 4: return 32;
    default: return 24;
  }
}

Ref<CfURL> XAudioFileFactory::renderAudioFileToTempAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                             std::string_view preferredFileName, Ref<XError>* error) {
  try {
    ThrowIfNil(file);
    // Integers below 32 bits keep their size; the rest renders as float.
    const int32_t depth = decodedBitDepth(*file);
    const bool isInteger = depth > 0 && depth < 32;
    const AudioStreamBasicDescription asbd =
        linearPCM(file->sampleRate(), file->numOfChannels(), isInteger ? uint32_t(depth) : 32, !isInteger);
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
      Ref<XExtAFPhysicalFile> s;
      const OSStatus opened = XCompressedFileOpen::run(
          url->path(),
          [&]() -> OSStatus {
            s = XExtAFPhysicalFile::physicalFileByURL(url.get(), kReadPermission);
            return s ? 0 : kCXErrParam;
          },
          [&] {
            s->dispose();
            s = {};
          });
      ThrowIf(opened == kCXErrUserCanceled, opened);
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
