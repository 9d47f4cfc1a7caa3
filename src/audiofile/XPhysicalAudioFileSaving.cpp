// Saving, reverting and exporting of XPhysicalAudioFile.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XAudioFileEditingLink.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "core/XProgress.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Writes the audio file's content and metadata to other files, and puts a rewritten file in place
// of the source. A whole-file save or copy first tries to move the sample bytes unchanged and
// falls back to float blocks of kExportBlock frames, converting rate and channels where the export
// allows it. On every route mapParameters stores the metadata in the destination before samples
// are written, and endWriting then closes the sequence with the frame count reached. Failures
// travel inside as CXException and become a status or false at the public methods. Saving and
// reverting close this object and prepare it again, so its permission is read beforehand.
constexpr uint32_t kExportBlock = 4096;
constexpr int32_t kNoLoop = 3;
constexpr const char kSaveFailedText[] = "ERROR: It was not possible to save the file";

// Channel code 0 gives mode 4 and code 1 gives mode 5; no selection or another code, such as the
// -1 of exportFile, gives 0. The mode matters only where the channel counts differ.
int32_t mixModeForSelection(const XAudioSelection* s) {
  if (!s) return 0;
  switch (s->channelCode()) {
    case 0: return 4;
    case 1: return 5;
    default: return 0;
  }
}

// The fold-down gain of the settings; the settings' own default without a manager.
float settingsGain() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? m->multiToMonoAudioBufferChGain() : 0.0f;
}

// The result is cut to whole frames: 1001 frames at ratio 0.5 give 500. Ratio 1.0 bypasses the
// double, which could not hold every length above 2^53 exactly.
uint64_t mapLength(uint64_t length, double ratio) {
  return ratio == 1.0 ? length : static_cast<uint64_t>(double(length) * ratio);
}

// The position becomes relative to the start of the range and is then scaled: 1500 in a range from
// 1000 at ratio 2.0 gives 1000. The subtraction is unsigned, so position must not lie below start.
uint64_t mapPosition(uint64_t position, uint64_t start, double ratio) { return mapLength(position - start, ratio); }

// Copies the markers, regions, loop, CD-Text and MIDI parameters of the
// selection into the destination's record and saves them there.
void mapParameters(const XPhysicalAudioFile& source, XPhysicalAudioFile& destination, uint64_t start, uint64_t end,
                   double ratio) {
  Ref<XAudioFilePrms> dp = destination.audioFilePrms();
  ThrowIfNil(dp.get());

  Ref<CfArray> markers = source.markersListInRange(start, end);
  // An empty list is not passed on, so markers the destination already has are left in place; the
  // same holds for regions below.
  if (markers && markers->count() > 0) {
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i)))
        m->setPosition(mapPosition(m->position(), start, ratio));
    dp->setGenericMarkersList(markers.get());
  }

  Ref<CfArray> regions = source.regionsListInRange(start, end);
  if (regions && regions->count() > 0) {
    for (size_t i = 0; i < regions->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i))) {
        // Taken before setStart, so the mapped length does not depend on whether moving the start
        // also changes the length.
        const uint64_t length = mapLength(r->length(), ratio);
        r->setStart(mapPosition(r->start(), start, ratio));
        r->setLength(length);
      }
    dp->setRegionsList(regions.get());
  }

  if (Ref<XAudioLoop> loop = source.audioLoop()) {
    // The copy is moved, so the source's own loop keeps its position.
    Ref<XAudioLoop> l = loop->copy();
    // A loop that sticks out of the range at either end is dropped, not clipped: with the range
    // 1000 to 5000, a loop from 800 to 2000 sets the type to kNoLoop.
    if (l->loopStart() < start || l->loopEnd() > end) {
      dp->setLoopType(kNoLoop);
    } else {
      const uint64_t length = mapLength(l->loopLength(), ratio);
      l->setLoopStart(mapPosition(l->loopStart(), start, ratio));
      l->setLoopLength(length);
      dp->setLoop(l);
    }
  }

  if (Ref<XAudioCDTextRecord> t = source.audioCDTextRecord()) dp->setAudioCDTextRecord(t->copy());
  if (Ref<XAudioMIDIPrms> m = source.audioMIDIPrms()) dp->setAudioMIDIPrms(m->copy());

  const OSStatus s = destination.saveAudioFilePrms();
  ThrowIf(s != 0, s);
}

// The whole file into a new one of the same coding: the metadata as the
// export writes it, the samples copied as bytes (no trip through floats).
// False, with nothing written, where the samples need the converting export.
bool copyWholeFileBytes(XPhysicalAudioFile& source, XPhysicalAudioFile& destination, OSStatus* status,
                        const XPhysicalAudioFile::SampleWatch& watch = {}) {
  auto* from = dynamic_cast<XExtAFPhysicalFile*>(&source);
  auto* to = dynamic_cast<XExtAFPhysicalFile*>(&destination);
  // Bytes can be taken over only if rate, channel count and coding all agree. On false, status is
  // left untouched and the caller has to convert.
  if (!from || !to || source.sampleRate() == 0 || destination.sampleRate() != source.sampleRate() ||
      destination.numOfChannels() != source.numOfChannels() || !to->canTakeSampleBytesOf(*from))
    return false;
  try {
    const uint64_t length = source.numOfFrames();
    mapParameters(source, destination, 0, length, 1.0);
    // What the export would read: the frames the file holds.
    const uint64_t frames = std::min<uint64_t>(length, from->audioFileLength());
    OSStatus s = to->takeSampleBytesOf(*from, frames, watch);
    ThrowIf(s != 0, s);
    s = destination.endWriting(frames);
    ThrowIf(s != 0, s);
    *status = 0;
  } catch (const CXException& e) {
    // A watch that stopped the copy is the caller's to report.
    if (e.GetCode() != ECANCELED) ReportError("XPhysicalAudioFile copyWholeFileBytes", e.GetCode());
    *status = e.GetCode();
  }
  // Also true after a failed copy: status then holds the error, and the caller must not start the
  // converting export on a destination that may be partly written.
  return true;
}

// The samples as an integer file of `bits` bits will hold them: scaled,
// limited and rounded as its writes do, then read back.
void asWritten(const float* in, float* out, uint32_t n, uint32_t bits) {
  // Full scale is 2^(bits-1), so bits must be 1 to 32. With 16 bits, 0.5 becomes 16384 and reads
  // back as 0.5, while 1.0 becomes 32768, is limited to 32767 and reads back as about 0.99997.
  const float scale = float(1u << (bits - 1));
  const float lo = -scale;
  // In float, 2^31 - 1 would round up to 2^31, which is out of range for 32 bits; 2147483520 is
  // the largest float below it.
  const float hi = bits == 32 ? 2147483520.0f : scale - 1.0f;
  for (uint32_t i = 0; i < n; ++i) {
    float v = in[i] * scale;
    // The negated comparison is also true for NaN, which the inner test turns into silence; other
    // values caught here are too low and become the lower limit.
    if (!(v >= lo)) v = (v != v) ? 0.0f : lo;
    if (v > hi) v = hi;
    out[i] = float(std::lrintf(v)) / scale;
  }
}

// 0 when the file at `path` opens as audio of `frames` frames.
OSStatus readsBackWhole(const std::string& path, uint64_t frames) {
  // Only the frame count is compared, not the samples. A file that opens but has another length is
  // logged with both counts, as the returned status cannot carry them.
  std::unique_ptr<SndAudioFile> f;
  const OSStatus s = SndAudioFile::open(path, 1, 0, &f);
  if (s != 0) return s;
  if (uint64_t(f->lengthFrames()) != frames) {
    SystemLogf("saveChanges: %s holds %lld frames, not %llu", path.c_str(), static_cast<long long>(f->lengthFrames()),
               static_cast<unsigned long long>(frames));
    return kAudioFileInvalidFileError;
  }
  return 0;
}

// "ERROR: It was not possible to save the file “name”: The disk is full."
std::string saveFailureText(const CfURL* file, OSStatus status) {
  std::string text = kSaveFailedText;
  if (file) text += " “" + file->lastPathComponent() + "”";
  return text + ": " + FileFailureText(status) + ".";
}

// A failure is only logged, through the error_code form that does not throw, so the caller still
// reports the error that made the restore necessary.
void restoreBytes(const CfURL* from, const CfURL* to) {
  std::error_code ec;
  std::filesystem::copy_file(from->path(), to->path(), std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) SystemLogf("saveChanges: could not restore %s from %s", to->path().c_str(), from->path().c_str());
}

}  // namespace

bool XPhysicalAudioFile::canSave() const {
  Ref<CfURL> u = sourceFileURL();
  return u && XFileUtilities::verifyDirRdWrPrivileges(u.get());
}

// The new content is complete in another file before this object is closed, so a failure up to
// that point leaves the source open and unchanged. Afterwards the source is replaced and prepared
// again with the same permission. With a parent folder this is done by renaming, otherwise by
// writing into the existing file.
bool XPhysicalAudioFile::saveChanges(Ref<XError>* error) {
  Ref<CfURL> tempURL;
  // Named in the alert also when the save fails with the file closed.
  const Ref<CfURL> saved = sourceFileURL();
  try {
    Ref<CfURL> source = sourceFileURL();
    ThrowIfNil(source.get());
    const uint32_t type = audioFileType();
    const bool hadOverview = hasGraphicOverview();
    Ref<CfURL> folder = XFileUtilities::parentFolder(source.get());
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(type, numOfChannels(), static_cast<uint32_t>(sampleRate()), numOfBitsPerSample(), &asbd);

    if (folder) {
      // The new file is written under a hidden name beside the source and
      // renamed over it in one step, so the source's path always names a
      // complete file. The old file stays reachable by a hard link until the
      // new one has opened, to be put back if it does not.
      SafeFileReplace replace(source->path(), ext.empty() ? std::string() : "." + ext);
      const int reserved = replace.reserve();
      ThrowIf(reserved != 0, OSStatus(reserved));
      Ref<CfURL> asideURL = CfURL::fromFilePath(replace.asidePath());
      ThrowIfNil(asideURL.get());
      Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(asideURL.get(), type, &asbd);
      ThrowIfNil(writer.get());
      OSStatus s = 0;
      // The float export runs only if the byte copy declined; a byte copy that failed leaves its
      // error in s.
      if (!copyWholeFileBytes(*this, *writer, &s)) s = exportToAudioFile(writer.get(), nullptr);
      // Closed before s is tested, so the writer is released after a failed export too. Its own
      // status counts as well, since closing can still fail to write, but an earlier error in s is
      // reported first.
      const OSStatus closed = writer->closeAndDispose();
      writer = {};
      ThrowIf(s != 0, s);
      ThrowIf(closed != 0, closed);
      // Only a file that reads back whole goes in place of the old one.
      const OSStatus whole = readsBackWhole(replace.asidePath(), numOfFrames());
      ThrowIf(whole != 0, whole);

      // Read while the file is open, and handed to each prepare below.
      int32_t perm = filePrms();
      // Closed first: closing may still write pending chunk edits into the source.
      dispose();
      std::string kept;
      // The file replaced, a link's target where the source is a link.
      const std::string& replaced = replace.destination();
      // Nothing has been replaced yet if this fails, so the unchanged source is opened again
      // before the error is thrown.
      if (const int e = SafeFileReplace::keepOld(replaced, &kept)) {
        SystemLog("saveChanges: the source file could not be kept aside");
        prepare(source.get(), &perm);
        ThrowCX(OSStatus(e));
      }
      // If the rename fails, the old file is still at its path; the extra link is removed and the
      // source reopened.
      if (const int e = replace.commit()) {
        SafeFileReplace::dropKept(kept);
        prepare(source.get(), &perm);
        ThrowCX(OSStatus(e));
      }
      s = prepare(source.get(), &perm);
      if (s != 0) {
        if (SafeFileReplace::restoreKept(kept, replaced) != 0) SafeFileReplace::dropKept(kept);
        // The result is ignored on purpose: s still holds the failure of the first attempt, and
        // that is the one thrown.
        prepare(source.get(), &perm);
        ThrowCX(s);
      }
      SafeFileReplace::dropKept(kept);
    } else {
      // No folder to write beside the source: its bytes are kept in the
      // temporary folder while the new content is written into it.
      tempURL = XAudioFileFactory::newTempFileURL(ext);
      ThrowIfNil(tempURL.get());
      Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(tempURL.get(), type, &asbd);
      ThrowIfNil(writer.get());
      OSStatus s = exportToAudioFile(writer.get(), nullptr);
      const OSStatus closed = writer->closeAndDispose();
      writer = {};
      ThrowIf(s != 0, s);
      ThrowIf(closed != 0, closed);
      int32_t perm = filePrms();
      dispose();
      // The source is about to be overwritten in place, so its bytes are copied away before it is
      // opened for writing.
      Ref<CfURL> backup = XAudioFileFactory::newTempFileURL(ext);
      ThrowIfNil(backup.get());
      // The backup's name is held by the empty file made for it.
      ThrowIf(SafeFileReplace::copyFile(source->path(), backup->path()) != 0, kCXErrAsrt);
      // This value stands if either file cannot be opened, which leads to the restore below just
      // as a failed export does.
      OSStatus copied = kCXErrNilP;
      {
        Ref<XExtAFPhysicalFile> from = XExtAFPhysicalFile::physicalFileByURL(tempURL.get(), 1);
        Ref<XExtAFPhysicalFile> into = XExtAFPhysicalFile::physicalFileByURL(source.get(), 3);
        if (from && into) copied = from->exportToAudioFile(into.get(), nullptr);
        // Both ends are closed before prepare opens the source path again.
        if (into) into->dispose();
        if (from) from->dispose();
      }
      if (copied == 0) copied = prepare(source.get(), &perm);
      // A failed export and a failed reopening are treated alike: the old bytes go back and the
      // source is reopened, while copied keeps the first error for the throw below.
      if (copied != 0) {
        restoreBytes(backup.get(), source.get());
        prepare(source.get(), &perm);
      }
      XFileUtilities::deleteFile(backup.get());
      ThrowIf(copied != 0, copied);
      XFileUtilities::deleteFile(tempURL.get());
      // Emptied so that the catch block does not delete the same path again if a later step
      // throws.
      tempURL = {};
    }
    if (hadOverview) {
      // Fetched again after reopening, not held across it. The results of rebuilding and saving
      // overviews are not checked, so the save still counts as successful if they fail.
      Ref<XAudioFileOverview> o = audioFileOverview();
      if (o && o->shouldRebuildOverviews()) rebuildGraphicOverview();
      saveAudioFileOverviews();
    }
    return true;
  } catch (const CXException& e) {
    if (tempURL) XFileUtilities::deleteFile(tempURL.get());
    ReportError("saveChanges", e.GetCode());
    if (error) *error = XError::make(e.GetCode(), saveFailureText(saved.get(), e.GetCode()));
    return false;
  }
}

OSStatus XPhysicalAudioFile::revert() { return revertToURL(sourceFileURL().get()) ? 0 : kCXErrIErr; }

bool XPhysicalAudioFile::revertToURL(const CfURL* url) {
  try {
    // Tested before dispose, so a null URL or a missing file leaves the current one open.
    ThrowIf(!url || !XFileUtilities::existsOnDisk(url), kCXErrAsrt);
    // The caller's pointer may be kept alive only by this object; the extra reference holds it
    // through dispose until prepare has used it.
    Ref<CfURL> keep = Ref<CfURL>::retain(const_cast<CfURL*>(url));
    int32_t perm = filePrms();
    const bool hadOverview = hasGraphicOverview();
    dispose();
    const OSStatus s = prepare(keep.get(), &perm);
    ThrowIf(s != 0, s);
    // The stored overviews describe the content now read, as after a save.
    if (hadOverview && rebuildGraphicOverview() == 0) saveAudioFileOverviews();
    return true;
  } catch (const CXException& e) {
    ReportError("revertToURL", e.GetCode());
    return false;
  }
}

OSStatus XPhysicalAudioFile::exportFile(const CfURL* url) {
  // Channel code -1 selects mix mode 0, so the whole file goes through the selection export
  // without picking one channel.
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, numOfFrames());
  return exportSelectionAs(url, all.get());
}

void XPhysicalAudioFile::copyParametersInto(XPhysicalAudioFile& destination) const {
  // The open upper end keeps entries lying beyond the last frame, and no loop is rejected for
  // ending too late.
  mapParameters(*this, destination, 0, std::numeric_limits<uint64_t>::max(), 1.0);
}

OSStatus XPhysicalAudioFile::copyIntoAudioFile(XPhysicalAudioFile* destination, const SampleWatch& watch) {
  try {
    ThrowIfNil(destination);
    ThrowIf(sampleRate() == 0 || destination->sampleRate() != sampleRate() ||
                destination->numOfChannels() != numOfChannels(),
            kCXErrParam);
    OSStatus s = 0;
    if (copyWholeFileBytes(*this, *destination, &s, watch)) {
      // The byte copy reports a stopped watch as ECANCELED; it is translated so that both routes
      // give the caller the same code.
      ThrowIf(s == ECANCELED, kCXErrUserCanceled);
      ThrowIf(s != 0, s);
      return 0;
    }
    const uint64_t length = numOfFrames();
    mapParameters(*this, *destination, 0, length, 1.0);
    const uint32_t channels = numOfChannels();
    const uint32_t bits = uint32_t(std::abs(destination->numOfBitsPerSample()));
    // For an integer destination of 8 to 32 bits the watch is shown the samples as rounded by
    // asWritten. Float destinations and other widths are shown the samples as read.
    const bool exact = destination->wordsAreFloats() || destination->numOfBitsPerSample() < 0 || bits < 8 || bits > 32;
    Ref<XAudioFileBuffers> a = makeRef<XAudioFileBuffers>(channels, kExportBlock);
    Ref<XAudioFileBuffers> shown = makeRef<XAudioFileBuffers>(channels, kExportBlock);
    a->setAccumulate(false);
    s = destination->startWriting();
    ThrowIf(s != 0, s);
    uint64_t written = 0;
    while (written < length) {
      a->setIoMarker(written);
      // The last block is shorter: 10000 frames are requested as 4096, 4096 and 1808.
      a->setIoReqCount(uint32_t(std::min<uint64_t>(length - written, kExportBlock)));
      OSStatus r = readSync(a.get());
      const uint32_t k = a->ioActCount();
      // Status -39 does not count as a failure here: frames delivered with it are still written,
      // and a read of zero frames ends the loop.
      if (r == -39) r = 0;
      ThrowIf(r != 0, r);
      if (k == 0) break;
      if (watch) {
        if (!exact)
          for (uint32_t c = 0; c < channels; ++c) asWritten(a->bufferArray()[c], shown->bufferArray()[c], k, bits);
        // Asked before the block is written, so a refused block does not reach the destination.
        ThrowIf(!watch(exact ? a->bufferArray() : shown->bufferArray(), k), kCXErrUserCanceled);
      }
      // The same buffers now serve the write. The request becomes the frames really read, and the
      // count is cleared so that the check below sees what the writer did and not the reader's
      // value.
      a->setIoReqCount(k);
      a->setIoActCount(0);
      s = destination->writeSync(a.get());
      ThrowIf(s != 0, s);
      ThrowIf(a->ioActCount() != k, kCXErrIErr);
      written += k;
    }
    s = destination->endWriting(written);
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    // A cancellation is returned but not reported as an error.
    if (e.GetCode() != kCXErrUserCanceled) ReportError("XPhysicalAudioFile copyIntoAudioFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XPhysicalAudioFile::exportToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* s) {
  // The last argument is the quality, which is used only if the rates differ and the file is
  // resampled.
  return exportToAudioFile(destination, s, mixModeForSelection(s), settingsGain(), 3);
}

OSStatus XPhysicalAudioFile::exportToAudioFile(XPhysicalAudioFile* destination, int32_t mixMode, int64_t quality) {
  return exportToAudioFile(destination, nullptr, mixMode, settingsGain(), quality);
}

// The other overloads end here. Frames are read from this file, or from a resampled copy, mixed if
// the channel counts differ, and written in blocks. A null selection means the whole file.
OSStatus XPhysicalAudioFile::exportToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* selection,
                                               int32_t mixMode, float gain, int64_t quality) {
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool started = false;
  try {
    ThrowIfNil(destination);
    ThrowIf(sampleRate() == 0, kCXErrAsrt);
    const uint64_t start = selection ? selection->start() : 0;
    const uint64_t length = selection ? selection->length() : numOfFrames();
    const double ratio = double(destination->sampleRate()) / double(sampleRate());
    // At another rate the whole file is first converted into a 32-bit float
    // intermediate at the destination's rate, which then is the source.
    Ref<XPhysicalAudioFile> source = Ref<XPhysicalAudioFile>::retain(this);
    uint64_t readStart = start;
    if (ratio != 1.0) {
      AudioStreamBasicDescription asbd{};
      XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, numOfChannels(), uint32_t(destination->sampleRate()), -32,
                               &asbd);
      Ref<XExtAFPhysicalFile> converted =
          XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
      ThrowIfNil(converted.get());
      // Without an installed link, an export to another rate fails with kCXErrNilP, before
      // anything is written to the destination.
      XAudioFileEditingLink* link = XAudioFileEditingLink::installed();
      const OSStatus rs = link ? link->resample(this, converted.get(), quality) : kCXErrNilP;
      ThrowIf(rs != 0, rs);
      Ref<CfURL> convertedURL = converted->sourceFileURL();
      // Released before the same file is opened for reading.
      converted = Ref<XExtAFPhysicalFile>();
      XAudioFileFactory::startAccessingSecurityScopedResource(convertedURL.get());
      Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(convertedURL.get(), 1);
      ThrowIfNil(reader.get());
      source = reader;
      // The converted file counts frames at the new rate, so start is scaled too: frame 1000 at
      // ratio 2.0 is read from 2000.
      readStart = mapLength(start, ratio);
    }

    const uint32_t inChannels = numOfChannels();
    const uint32_t outChannels = destination->numOfChannels();
    Ref<XAudioFileBuffers> a = makeRef<XAudioFileBuffers>(inChannels, kExportBlock);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(outChannels, kExportBlock);
    a->setIoMarker(readStart);
    a->setAccumulate(false);

    // Start and end are passed unscaled, in this file's frames, because mapParameters applies the
    // ratio itself.
    mapParameters(*this, *destination, start, start + length, ratio);

    uint64_t toWrite = mapLength(length, ratio);
    if (progress) {
      // One step per block, plus one for the remainder: 20000 frames give 4 + 1 = 5 cycles. The
      // shift by 12 divides by 4096 and has to be changed together with kExportBlock.
      progress->progressSet(int64_t(toWrite >> 12) + 1, "Processing...", "Cycles to process", false);
      progress->progressStart();
      started = true;
    }
    OSStatus s = destination->startWriting();
    ThrowIf(s != 0, s);

    OSStatus readStatus = 0;
    uint64_t written = 0;
    for (int64_t cycle = 0;; ++cycle) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(toWrite, kExportBlock));
      uint32_t k = 0;
      if (n > 0) {
        a->setIoReqCount(n);
        readStatus = source->readSync(a.get());
        k = a->ioActCount();
        if (k > 0) {
          uint32_t w = 0;
          if (inChannels == outChannels) {
            a->setIoReqCount(k);
            a->setIoActCount(0);
            s = destination->writeSync(a.get());
            w = a->ioActCount();
          } else {
            // Converts the k frames from a into b, which has the destination's channel count; b is
            // then written in place of a.
            XNumericalUtilities::mixBufferArray(a->bufferArray(), b->bufferArray(), inChannels, outChannels, k, false,
                                                mixMode, gain);
            b->setIoReqCount(k);
            b->setIoActCount(0);
            s = destination->writeSync(b.get());
            w = b->ioActCount();
          }
          ThrowIf(s != 0, s);
          // A short write is a failed write: the destination would be cut.
          ThrowIf(w != k, kCXErrIErr);
          written += w;
        }
      }
      a->setIoMarker(a->ioMarker() + k);
      toWrite -= k;
      if (readStatus == -39) readStatus = 0;
      // A read error ends the loop without throwing, so endWriting still runs for the frames
      // written. With zero frames to write, the first pass reads nothing and stops here. A source
      // that ends early stops at k == 0, and the shorter count in written is used.
      const bool done = readStatus != 0 || k == 0 || toWrite == 0;
      if (progress) progress->progressUpdate(cycle);
      if (done) break;
    }
    s = destination->endWriting(written);
    // A read error takes precedence over the status of endWriting.
    if (readStatus == 0) readStatus = s;
    ThrowIf(readStatus != 0, readStatus);
    if (progress) progress->progressEnd();
    return 0;
  } catch (const CXException& e) {
    // The flag makes sure that progress is ended only if it was started, as errors can be thrown
    // before that point.
    if (started) progress->progressEnd();
    ReportError("XPhysicalAudioFile exportToAudioFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XPhysicalAudioFile::exportMarkersToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* s) {
  try {
    ThrowIfNil(destination);
    ThrowIf(sampleRate() == 0, kCXErrAsrt);
    const uint64_t start = s ? s->start() : 0;
    const uint64_t end = s ? s->end() : numOfFrames();
    const float ratio = destination->sampleRate() / sampleRate();
    // Only metadata is stored; no samples are read or written. Positions become relative to the
    // start of the selection and are scaled to the destination's rate.
    mapParameters(*this, *destination, start, end, double(ratio));
    return 0;
  } catch (const CXException& e) {
    ReportError("XPhysicalAudioFile exportMarkersToAudioFile", e.GetCode());
    return e.GetCode();
  }
}
