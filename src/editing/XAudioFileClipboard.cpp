/*
 * Holds copied audio in a temporary file and swaps that file for another as a whole instead of
 * rewriting it. createNewClipboardFile and fillClipboardWith both get a file from newClipboardFile
 * and publish it through setPhysicalAudioFile, while the length, rate and channel queries take
 * their own reference to the current file. Two locks share the work: the object's own lock
 * serialises those two changes, and fileGuard_ covers just the reference, so a query need not wait
 * for a long export. The common instance sits in a slot with a separate mutex.
 */
#include "editing/XAudioFileClipboard.h"

#include <atomic>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"

namespace {

std::mutex& commonGuard() {
  static std::mutex m;
  return m;
}
Ref<XAudioFileClipboard>& commonSlot() {
  static Ref<XAudioFileClipboard> common;
  return common;
}
std::atomic<bool> usesAlsoMarkerData{false};

// The URL has to be fetched before dispose, and the file is disposed before its data on disk is
// deleted.
void discard(const Ref<XPhysicalAudioFile>& file) {
  if (!file) return;
  Ref<CfURL> url = file->sourceFileURL();
  file->dispose();
  if (url) XFileUtilities::deleteFile(url.get());
}

}  // namespace

// The status is dropped: if no file can be made the object still exists, and the queries then
// answer 0 frames, 44100 Hz and 0 channels.
XAudioFileClipboard::XAudioFileClipboard() { createNewClipboardFile(44100, 2); }

XAudioFileClipboard::~XAudioFileClipboard() { deallocPhysicalAudioFile(); }

Ref<XAudioFileClipboard> XAudioFileClipboard::createCommonAudioFileClipboard() {
  Ref<XAudioFileClipboard> made = makeRef<XAudioFileClipboard>();
  std::lock_guard<std::mutex> g(commonGuard());
  commonSlot() = made;
  return made;
}

Ref<XAudioFileClipboard> XAudioFileClipboard::commonAudioFileClipboard() {
  {
    std::lock_guard<std::mutex> g(commonGuard());
    if (commonSlot()) return commonSlot();
  }
  // Built outside the lock because the constructor creates a file on disk. Two threads can both
  // get here; the second check below keeps the first one stored, and the other is released unused.
  Ref<XAudioFileClipboard> made = makeRef<XAudioFileClipboard>();
  std::lock_guard<std::mutex> g(commonGuard());
  if (!commonSlot()) commonSlot() = made;
  return commonSlot();
}

void XAudioFileClipboard::deallocCommonAudioFileClipboard() {
  // Declared before the guard, so it is destroyed after the guard has unlocked and the clipboard's
  // destructor does not run under the common mutex.
  Ref<XAudioFileClipboard> gone;
  std::lock_guard<std::mutex> g(commonGuard());
  gone = std::move(commonSlot());
  commonSlot() = Ref<XAudioFileClipboard>();
}

void XAudioFileClipboard::setClipboardUsesAlsoMarkerData(bool v) { usesAlsoMarkerData = v; }
bool XAudioFileClipboard::getClipboardUsesAlsoMarkerData() { return usesAlsoMarkerData; }

Ref<XPhysicalAudioFile> XAudioFileClipboard::newClipboardFile(uint32_t sampleRate, uint32_t numOfChannels) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, numOfChannels, sampleRate, -32, &asbd);
  Ref<XExtAFPhysicalFile> file = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd, {});
  // Pasted audio and undo steps read it after the clipboard has moved on.
  if (file) file->adoptAsTemporaryFile();
  return file;
}

OSStatus XAudioFileClipboard::createNewClipboardFile(uint32_t sampleRate, uint32_t numOfChannels) {
  XLockGuard l(*this);
  try {
    // The old content is dropped first, so a failure here leaves no file at all, unlike a failed
    // fill.
    deallocPhysicalAudioFile();
    Ref<XPhysicalAudioFile> f = newClipboardFile(sampleRate, numOfChannels);
    ThrowIfNil(f.get());
    setPhysicalAudioFile(f);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileClipboard createNewClipboardFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileClipboard::fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* selection) {
  XLockGuard l(*this);
  Ref<XPhysicalAudioFile> fresh;
  try {
    ThrowIfNil(file);
    if ((selection && selection->length() == 0) || file->numOfFrames() == 0) return 0;
    // A selection of one channel gives 1 whatever the source has; with code -1 or no selection a
    // stereo source gives 2.
    const uint32_t channels = selection && selection->channelCode() != -1 ? 1 : file->numOfChannels();
    fresh = newClipboardFile(uint32_t(file->sampleRate()), channels);
    if (!fresh) ReportError("XAudioFileClipboard createNewClipboardFile", kCXErrNilP);
    ThrowIfNil(fresh.get());
    const OSStatus s = file->exportToAudioFile(fresh.get(), selection);
    ThrowIf(s != 0, s);
    // A reader may still hold the previous file; it goes with its last holder.
    setPhysicalAudioFile(fresh);
    return 0;
  } catch (const CXException& e) {
    // The previous content stays; the unfinished file goes.
    discard(fresh);
    ReportError("Error in XAudioFileClipboard fillClipboardWith", e.GetCode());
    // A caught code of 0 is turned into kCXErrIErr, since the caller would read 0 as success.
    return e.GetCode() != 0 ? e.GetCode() : kCXErrIErr;
  } catch (const std::exception&) {
    discard(fresh);
    ReportError("Error in XAudioFileClipboard fillClipboardWith", kCXErrIErr);
    return kCXErrIErr;
  }
}

uint64_t XAudioFileClipboard::clipboardLength() const {
  Ref<XPhysicalAudioFile> f = physicalAudioFile();
  return f ? f->numOfFrames() : 0;
}

float XAudioFileClipboard::clipboardSampleRate() const {
  Ref<XPhysicalAudioFile> f = physicalAudioFile();
  return f ? f->sampleRate() : 44100.0f;
}

uint32_t XAudioFileClipboard::clipboardNumOfChannels() const {
  Ref<XPhysicalAudioFile> f = physicalAudioFile();
  return f ? f->numOfChannels() : 0;
}

Ref<XPhysicalAudioFile> XAudioFileClipboard::physicalAudioFile() const {
  // The returned reference keeps the file alive after the unlock, even if another thread replaces
  // it at once.
  std::lock_guard<std::mutex> g(fileGuard_);
  return physicalAudioFile_;
}

void XAudioFileClipboard::setPhysicalAudioFile(const Ref<XPhysicalAudioFile>& file) {
  std::lock_guard<std::mutex> g(fileGuard_);
  physicalAudioFile_ = file;
}

void XAudioFileClipboard::deallocPhysicalAudioFile() {
  // The file itself goes with its last holder (a paste, an undo step).
  std::lock_guard<std::mutex> g(fileGuard_);
  physicalAudioFile_ = Ref<XPhysicalAudioFile>();
}
