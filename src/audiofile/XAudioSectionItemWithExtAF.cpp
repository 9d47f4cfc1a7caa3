/*
 * Opens platform audio files through one process-wide table and reads section frames from them.
 * The table maps a path to a weak reference plus the file's identity on disk, so sections of one
 * unchanged file receive the same open object. Each constructor obtains its file first and then
 * sets the range, which is clamped to that file. Reads turn a section-relative position into a
 * file position, trim the count at the file's end and hold the file's lock while reading.
 */
#include "audiofile/XAudioSectionItemWithExtAF.h"

#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "audiofile/XAudioFileBuffers.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/SystemLog.h"

namespace {

// A function-local static is built on first use, so static initialisation order across files does
// not matter.
std::mutex& registryGuard() {
  static std::mutex m;
  return m;
}
// The file's identity on disk: a path whose file was replaced (a save puts
// a new file in place) must not reach the old file's open handle.
struct Shared {
  // Weak, so the table itself never keeps a file open; the sections' strong references do.
  WeakRef<XExtAFPhysicalFile> file;
  dev_t dev = 0;
  ino_t ino = 0;
  bool expired() const { return file.expired(); }
};
// On failure dev and ino are left untouched, and the result tells the caller not to compare them.
bool identityOf(const std::string& path, dev_t& dev, ino_t& ino) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}
std::map<std::string, Shared>& registry() {
  static std::map<std::string, Shared> r;
  return r;
}

}  // namespace

Ref<XExtAFPhysicalFile> XAudioSectionItemWithExtAF::sharedSourceFile(const CfURL* url, OSStatus* status) {
  if (status) *status = 0;
  if (!url) {
    if (status) *status = kCXErrNilP;
    return {};
  }
  const std::string path = url->path();
  // Held through the open as well, so two threads asking for the same path cannot both miss and
  // open it twice.
  std::lock_guard<std::mutex> g(registryGuard());
  auto& r = registry();
  dev_t dev = 0;
  ino_t ino = 0;
  const bool known = identityOf(path, dev, ino);
  if (auto it = r.find(path); it != r.end()) {
    if (Ref<XExtAFPhysicalFile> f = it->second.file.lock())
      if (known && it->second.dev == dev && it->second.ino == ino) return f;
    // Only the table entry goes. Sections still holding the old object keep reading it, while new
    // ones get the file now at this path.
    r.erase(it);
  }
  OSStatus s = 0;
  Ref<XExtAFPhysicalFile> f;
  if (path.empty() || !XFileUtilities::existsOnDisk(url)) {
    s = kCXErrFileNotFound;
  } else {
    f = makeRef<XExtAFPhysicalFile>();
    int32_t perm = 1;  // read only: sections never write their source
    s = f->prepare(url, &perm);
    if (s != 0) {
      // Clearing f after disposal keeps a half-prepared file out of the table and makes the result
      // null.
      f->dispose();
      f = {};
    }
  }
  if (status) *status = s;
  // The identity was taken before opening. If the file was replaced in between, the next lookup
  // sees a mismatch and opens again.
  if (f) r[path] = Shared{WeakRef<XExtAFPhysicalFile>(f), dev, ino};
  // Forget entries whose files have closed so the table stays small.
  for (auto it = r.begin(); it != r.end();) it = it->second.expired() ? r.erase(it) : std::next(it);
  return f;
}

XAudioSectionItemWithExtAF::XAudioSectionItemWithExtAF(const CfURL* url) {
  // Must precede the setters: until the file is set maxLength() is 0 and they would reject the
  // range.
  open(url);
  setOffset(0);
  setFrom(0);
  setLength(maxLength());
}

XAudioSectionItemWithExtAF::XAudioSectionItemWithExtAF(const CfURL* url, uint64_t offset, uint64_t length,
                                                       uint64_t from) {
  open(url);
  setOffset(offset);
  setFrom(from);
  setLength(length);
}

// Takes the file as given without consulting the table, so a copy stays on its original's file
// even if the path has since been replaced.
XAudioSectionItemWithExtAF::XAudioSectionItemWithExtAF(const Ref<XExtAFPhysicalFile>& file, OSStatus openStatus,
                                                       uint64_t offset, uint64_t length, uint64_t from)
    : extAFPhysicalFile_(file), openStatus_(openStatus) {
  setOffset(offset);
  setFrom(from);
  setLength(length);
}

void XAudioSectionItemWithExtAF::open(const CfURL* url) { extAFPhysicalFile_ = sharedSourceFile(url, &openStatus_); }

uint64_t XAudioSectionItemWithExtAF::maxLength() const {
  return extAFPhysicalFile_ ? extAFPhysicalFile_->numOfFrames() : 0;
}

Ref<XPhysicalAudioFile> XAudioSectionItemWithExtAF::audioSectionPhysicalAudioFile() const { return extAFPhysicalFile_; }

Ref<XAudioSectionItem> XAudioSectionItemWithExtAF::copyWithZone() const {
  return makeRef<XAudioSectionItemWithExtAF>(extAFPhysicalFile_, openStatus_, offset(), length(), from());
}

OSStatus XAudioSectionItemWithExtAF::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t x, uint32_t* O,
                                              bool accumulate) {
  if (!B) return kCXErrParam;
  if (!extAFPhysicalFile_) return kCXErrIErr;
  const uint64_t max = maxLength();
  const uint64_t pos = x + offset();
  if (pos >= max) return kCXErrIErr;
  // The bound is the file's end, not length(). With offset 700, x 200 and 1000 frames, pos is 900
  // and a request for 256 becomes 100.
  if (pos + n >= max) n = uint32_t(max - pos);
  uint32_t got = 0;
  // The file is shared: its read position must not move under another reader.
  XLockGuard g(*extAFPhysicalFile_);
  const OSStatus s = extAFPhysicalFile_->readSync(B, C, n, pos, &got, accumulate);
  if (O) *O = got;
  return s;
}

OSStatus XAudioSectionItemWithExtAF::readSync(XAudioFileBuffers* r) {
  if (!r) return kCXErrParam;
  if (!extAFPhysicalFile_) return kCXErrIErr;
  const uint64_t off = offset();
  const uint64_t max = maxLength();
  r->setIoOffset(off);
  const uint64_t m = r->ioMarker();
  // Unlike the other overload, a start past the end is logged and answered with 0 rather than an
  // error.
  if (m + off >= max) {
    SystemLog("[XAudioSectionItem readSync] - requesting frames out-of-boudaries");
    return 0;
  }
  // With offset 700, marker 250 and 1000 frames, a request for 128 is cut to 50.
  if (m + off + r->ioReqCount() >= max) r->setIoReqCount(uint32_t(max - off - m));
  if (r->ioReqCount() == 0) {
    SystemLog("[XAudioSectionItem readSync] - requesting frames out-of-boudaries");
    return 0;
  }
  uint32_t got = 0;
  XLockGuard g(*extAFPhysicalFile_);
  const OSStatus s = extAFPhysicalFile_->readSync(r->bufferArray(), r->numOfChannels(), r->ioReqCount(), m + off, &got,
                                                  r->accumulate());
  r->setIoActCount(got);
  r->setIoBusy(false);
  return s;
}
