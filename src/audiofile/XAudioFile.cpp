#include "audiofile/XAudioFile.h"

#include <algorithm>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "audiofile/XUndoStateValues.h"
#include "audiofile/XAudioFileEditingLink.h"

namespace {

struct Settings {
  bool enableSingleChannelCutPaste = true;
  bool tempFileUseSameBitResolution = true;
  int32_t tempFileBitResolutionCode = 5;
  uint32_t blendTime = 15;
  bool useBlend = true;
};
Settings& settings() {
  static Settings s;
  return s;
}

bool holds(const XAudioFileBuffers* b, uint64_t p) {
  if (!b) return false;
  const uint64_t m = b->ioMarker();
  return m <= p && p < m + b->ioActCount();
}

class Unlocker {
public:
  explicit Unlocker(XLockable& l) : l_(l) {}
  ~Unlocker() { l_.unlock(); }

private:
  XLockable& l_;
};

}  // namespace

XAudioFile::XAudioFile(const Ref<XPhysicalAudioFile>& f, bool readBuffersOnDemand) {
  currentAudioLoop_ = makeRef<XAudioLoop>(0, 0, 0);
  onDemand_.store(readBuffersOnDemand);
  if (!readBuffersOnDemand) {
    const uint32_t ch = std::max<uint32_t>(2, f ? f->numOfChannels() : 0);
    audioBufferHelper_ = makeRef<XAudioBufferUser>(1, ch, kStagingLength);
    stagingAt_.assign(ch, nullptr);
  }
  setPhysicalFile(f);
  if (f) {
    observer_ = NotificationCenter::defaultCenter().addObserver(
        this, kXPhysicalAudioFileChangedNumOfChannels, nullptr,
        [this](const Notification& n) { physicalFileChangedNumOfChannels(n.object.get()); });
  }
}

XAudioFile::~XAudioFile() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  stopReadAhead();
  if (physicalFile_) physicalFile_->resetRead();
}

Ref<XPhysicalAudioFile> XAudioFile::physicalFile() const {
  XLockGuard g(*const_cast<XAudioFile*>(this));
  return physicalFile_;
}

void XAudioFile::setPhysicalFile(const Ref<XPhysicalAudioFile>& f) {
  {
    XLockGuard g(*this);
    physicalFile_ = f;
  }
  initBuffers();
}

bool XAudioFile::isEditable() const { return bool(editablePhysicalAudioFile()); }

Ref<XEditablePhysicalAudioFile> XAudioFile::editablePhysicalAudioFile() const {
  Ref<XPhysicalAudioFile> f = physicalFile();
  auto* e = dynamic_cast<XEditablePhysicalAudioFile*>(f.get());
  return e ? Ref<XEditablePhysicalAudioFile>::retain(e) : Ref<XEditablePhysicalAudioFile>();
}

void XAudioFile::setNumOfChannels(uint32_t count) {
  if (count == 0) {
    ReportError("XAudioFile setNumOfChannels", kCXErrIErr);
    return;
  }
  XLockGuard g(*this);
  if (physicalFile_ && physicalFile_->numOfChannels() != count) physicalFile_->setNumOfChannels(count);
  initBuffers();
}

void XAudioFile::physicalFileChangedNumOfChannels(const CfObject* sender) {
  if (!sender || sender != physicalFile().get()) return;
  initBuffers();
  NotificationCenter::defaultCenter().post(kXAudioFileChangedNumOfChannels, CfRef::retain(this));
}

// ---- forwarders ----

#define PF_OR(value)                          \
  Ref<XPhysicalAudioFile> f = physicalFile(); \
  if (!f) return value;
#define PF_OR_REPORT(value, name)             \
  Ref<XPhysicalAudioFile> f = physicalFile(); \
  if (!f) {                                   \
    ReportError(name, kCXErrIErr);            \
    return value;                             \
  }

Ref<CfURL> XAudioFile::sourceFileURL() const {
  PF_OR_REPORT(Ref<CfURL>(), "XAudioFile sourceFileURL");
  return f->sourceFileURL();
}
std::string XAudioFile::sourceFileFullPathName() const {
  PF_OR(std::string());
  return f->sourceFileFullPathName();
}
std::string XAudioFile::sourceFileName() const {
  PF_OR(std::string());
  return f->sourceFileName();
}
bool XAudioFile::checkIfNeedsLongFile() const {
  PF_OR(false);
  return f->checkIfNeedsLongFile();
}
bool XAudioFile::supportsLongFile() const {
  PF_OR(false);
  return f->supportsLongFile();
}
Ref<XAudioFilePrms> XAudioFile::copyAudioFilePrms() const {
  PF_OR_REPORT(Ref<XAudioFilePrms>(), "XAudioFile copyAudioFilePrms");
  return f->copyAudioFilePrms();
}
Ref<XAudioFilePrms> XAudioFile::audioFilePrms() const {
  PF_OR_REPORT(Ref<XAudioFilePrms>(), "XAudioFile audioFilePrms");
  return f->audioFilePrms();
}
uint32_t XAudioFile::audioFileType() const {
  PF_OR(0x3F3F3F3Fu);  // '????'
  return f->audioFileType();
}
const AudioStreamBasicDescription* XAudioFile::audioFileAudioStreamBasicDescription() const {
  PF_OR(nullptr);
  return f->audioFileAudioStreamBasicDescription();
}
int32_t XAudioFile::numOfBitsPerSample() const {
  PF_OR_REPORT(0, "XAudioFile numOfBitsPerSample");
  return f->numOfBitsPerSample();
}
int32_t XAudioFile::numOfBytesPerSample() const {
  PF_OR_REPORT(0, "XAudioFile numOfBytesPerSample");
  return f->numOfBytesPerSample();
}
bool XAudioFile::are32BitsFloats() const {
  PF_OR_REPORT(false, "XAudioFile are32BitsFloats");
  return f->wordsAreFloats();
}
uint32_t XAudioFile::numOfChannels() const {
  PF_OR_REPORT(0, "XAudioFile numOfChannels");
  return f->numOfChannels();
}
uint64_t XAudioFile::numOfFrames() const {
  PF_OR_REPORT(0, "XAudioFile numOfFrames");
  return f->numOfFrames();
}
int32_t XAudioFile::byteOrder() const {
  PF_OR_REPORT(0, "XAudioFile byteOrder");
  return f->byteOrder();
}
std::string XAudioFile::audioFileFormat() const {
  PF_OR(std::string("-"));
  return f->audioFileFormat();
}
std::string XAudioFile::audioFileTimeLength() const {
  PF_OR(std::string("--:--:--:---"));
  return f->audioFileTimeLength();
}
float XAudioFile::bpmTempo() const {
  PF_OR_REPORT(0.0f, "XAudioFile bpmTempo");
  return f->bpmTempo();
}
void XAudioFile::setBpmTempo(float v) {
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setBpmTempo(v);
}
float XAudioFile::sampleRate() const {
  PF_OR_REPORT(44100.0f, "XAudioFile sampleRate");
  return f->sampleRate();
}
void XAudioFile::setSampleRate(float v) {
  PF_OR_REPORT(, "XAudioFile setSampleRate");
  f->setSampleRate(v);
}
uint32_t XAudioFile::numOfGenericMarkers() const {
  PF_OR(0u);
  return f->numOfGenericMarkers();
}
uint32_t XAudioFile::numOfRegions() const {
  PF_OR(0u);
  return f->numOfRegions();
}
Ref<CfArray> XAudioFile::markersList() const {
  PF_OR(Ref<CfArray>());
  return f->genericMarkersList();
}
Ref<CfArray> XAudioFile::regionsList() const {
  PF_OR(Ref<CfArray>());
  return f->audioFileRegionsList();
}
Ref<CfArray> XAudioFile::markersListSortedByPosition() const {
  PF_OR(Ref<CfArray>());
  return f->sortedGenericMarkersArray();
}
bool XAudioFile::isAudioLoopOn() const {
  PF_OR(false);
  return f->isAudioLoopOn();
}
void XAudioFile::setAudioLoop(bool on, uint64_t start, uint64_t length) {
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setAudioLoop(on, start, length);
}
void XAudioFile::setAudioLoopStart(uint64_t v) {
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setAudioLoopStart(v);
}
void XAudioFile::setAudioLoopEnd(uint64_t v) {
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setAudioLoopEnd(v);
}
void XAudioFile::setAudioLoopLength(uint64_t v) {
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setAudioLoopLength(v);
}
Ref<XAudioLoop> XAudioFile::audioLoop() const {
  PF_OR_REPORT(Ref<XAudioLoop>(), "XAudioFile audioLoop");
  return f->audioLoop();
}
void XAudioFile::setAudioLoop(const Ref<XAudioLoop>& loop) {
  PF_OR_REPORT(, "XAudioFile setAudioLoop");
  f->setAudioLoop(loop);
}
void XAudioFile::saveAudioLoop() {
  PF_OR_REPORT(, "XAudioFile saveAudioLoop");
  f->saveAudioLoop();
}
bool XAudioFile::isDirty() const {
  if (Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile()) return e->isDirty();
  PF_OR(false);
  return f->isDirty();
}
bool XAudioFile::areAudioFilePrmsDirty() const {
  PF_OR(false);
  return f->isDirty();
}
void XAudioFile::setDirty(bool v) {
  if (Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile()) return e->setDirty(v);
  if (Ref<XPhysicalAudioFile> f = physicalFile()) f->setDirty(v);
}
bool XAudioFile::areAudioFileSampleDirty() const {
  Ref<XEditablePhysicalAudioFile> e = editablePhysicalAudioFile();
  return e && e->areAudioFileSampleDirty();
}
bool XAudioFile::canSave() const {
  PF_OR(false);
  return f->canSave();
}
bool XAudioFile::canSaveIntoSourceFile() const {
  PF_OR(false);
  return f->canSaveIntoSourceFile();
}
OSStatus XAudioFile::exportSelectionAs(const CfURL* url, const XAudioSelection* selection) {
  PF_OR_REPORT(kCXErrIErr, "XAudioFile exportSelectionAs");
  return f->exportSelectionAs(url, selection);
}
bool XAudioFile::saveChanges(Ref<XError>* error) {
  PF_OR(false);
  if (!f->saveChanges(error)) return false;
  prefillAudioBuffers();
  return true;
}
OSStatus XAudioFile::revert() {
  PF_OR(kCXErrIErr);
  return f->revert();
}
OSStatus XAudioFile::exportFile(const CfURL* url) {
  PF_OR_REPORT(kCXErrIErr, "XAudioFile export");
  return f->exportFile(url);
}
uint64_t XAudioFile::framesToBytes(uint64_t frames) const {
  PF_OR(uint64_t(0));
  return f->framesToBytes(frames);
}
uint64_t XAudioFile::bytesToFrames(uint64_t bytes) const {
  PF_OR(uint64_t(0));
  return f->bytesToFrames(bytes);
}
uint64_t XAudioFile::framesToBytesOffset(uint64_t frames) const {
  PF_OR(uint64_t(0));
  return f->sourceFileSampleStartMarker() + f->framesToBytes(frames);
}
OSStatus XAudioFile::startWriting() {
  PF_OR(kCXErrIErr);
  return f->startWriting();
}
OSStatus XAudioFile::endWriting(uint64_t n) {
  PF_OR(kCXErrIErr);
  return f->endWriting(n);
}
OSStatus XAudioFile::writeSync(XAudioFileBuffers* b) {
  PF_OR(kCXErrIErr);
  return f->writeSync(b);
}
OSStatus XAudioFile::writeASync(XAudioFileBuffers* b) {
  PF_OR(kCXErrIErr);
  return f->writeASync(b);
}

// ---- own operations ----

OSStatus XAudioFile::copy(const XAudioSelection* selection) {
  PF_OR(kCXErrIErr);
  XAudioFileEditingLink* link = XAudioFileEditingLink::installed();
  return link ? link->fillClipboardWith(f.get(), selection) : kCXErrNilP;
}

Ref<XAudioMarker> XAudioFile::markerByMarkerID(int64_t id) const {
  Ref<CfArray> a = markersList();
  for (size_t i = 0; a && i < a->count(); ++i)
    if (auto* m = dynamic_cast<XAudioMarker*>(a->objectAt(i)); m && int64_t(m->markerID()) == id)
      return Ref<XAudioMarker>::retain(m);
  return {};
}

bool XAudioFile::moveMarker(const Ref<XAudioMarker>& marker, uint64_t position) {
  Ref<CfArray> a = markersList();
  if (!marker || !a || !a->contains(marker.get())) return false;
  const uint64_t n = numOfFrames();
  marker->setPosition(n == 0 ? 0 : std::min(position, n));
  return true;
}

bool XAudioFile::moveMarkerBy(const Ref<XAudioMarker>& marker, int64_t delta) {
  if (!marker) return false;
  const int64_t sum = int64_t(marker->position()) + delta;
  return moveMarker(marker, sum <= 0 ? 0 : uint64_t(sum));
}

bool XAudioFile::addGenericMarker(const Ref<XAudioMarker>& marker) {
  Ref<CfArray> a = markersList();
  if (!marker || !a) return false;
  a->appendObject(marker);
  return true;
}

void XAudioFile::setAudioLoopMode(int32_t mode) {
  if (mode < 0 || mode > 3) return;
  if (Ref<XAudioLoop> l = audioLoop()) l->setLoopType(mode);
}

void XAudioFile::setCycle(uint64_t start, uint64_t length) { currentAudioLoop_->setLoop(start, length, 0); }
uint64_t XAudioFile::cycleStart() const { return currentAudioLoop_->loopStart(); }
uint64_t XAudioFile::cycleEnd() const { return currentAudioLoop_->loopEnd(); }
uint64_t XAudioFile::cycleLength() const { return currentAudioLoop_->loopLength(); }
void XAudioFile::setCycleOn(bool on) { currentAudioLoop_->setLoopType(on ? 0 : 3); }
bool XAudioFile::isCycleOn() const { return currentAudioLoop_->loopType() != 3; }

// ---- class-wide settings ----

bool XAudioFile::enableSingleChannelCutPaste() { return settings().enableSingleChannelCutPaste; }
void XAudioFile::setEnableSingleChannelCutPaste(bool v) { settings().enableSingleChannelCutPaste = v; }
bool XAudioFile::tempFileUseSameBitResolution() { return settings().tempFileUseSameBitResolution; }
void XAudioFile::setTempFileUseSameBitResolution(bool v) { settings().tempFileUseSameBitResolution = v; }
int32_t XAudioFile::tempFileBitResolutionCode() { return settings().tempFileBitResolutionCode; }
void XAudioFile::setTempFileBitResolutionCode(int32_t v) { settings().tempFileBitResolutionCode = v; }
uint32_t XAudioFile::blendTime() { return settings().blendTime; }
void XAudioFile::setBlendTime(uint32_t v) { settings().blendTime = v; }
bool XAudioFile::useBlend() { return settings().useBlend; }
void XAudioFile::setUseBlend(bool v) { settings().useBlend = v; }

void XAudioFile::registerDefaultSettings(CfDictionary& d) {
  const Settings& s = settings();
  d.setObject(kXAudioFileEnableSingleChannelCutPasteKey, CfBoolean::from(s.enableSingleChannelCutPaste));
  d.setObject(kXAudioFileTempFileUseSameBitResolutionKey, CfBoolean::from(s.tempFileUseSameBitResolution));
  d.setObject(kXAudioFileTempFileBitResolutionCodeKey,
              CfNumber::fromInt64(uint32_t(s.tempFileBitResolutionCode), CfNumberType::SInt64));
  d.setObject(kXAudioFileBlendTimeKey, CfNumber::fromInt64(s.blendTime, CfNumberType::SInt64));
  d.setObject(kXAudioFileUseBlendKey, CfBoolean::from(s.useBlend));
}

void XAudioFile::saveDefaultSettings() {
  UserDefaults& u = UserDefaults::standard();
  const Settings& s = settings();
  u.setBool(kXAudioFileEnableSingleChannelCutPasteKey, s.enableSingleChannelCutPaste);
  u.setBool(kXAudioFileTempFileUseSameBitResolutionKey, s.tempFileUseSameBitResolution);
  u.setInteger(kXAudioFileTempFileBitResolutionCodeKey, s.tempFileBitResolutionCode);
  u.setInteger(kXAudioFileBlendTimeKey, s.blendTime);
  u.setBool(kXAudioFileUseBlendKey, s.useBlend);
}

void XAudioFile::loadDefaultSettings() {
  UserDefaults& u = UserDefaults::standard();
  Settings& s = settings();
  s.enableSingleChannelCutPaste = u.boolForKey(kXAudioFileEnableSingleChannelCutPasteKey);
  s.tempFileUseSameBitResolution = u.boolForKey(kXAudioFileTempFileUseSameBitResolutionKey);
  s.tempFileBitResolutionCode = int32_t(u.integerForKey(kXAudioFileTempFileBitResolutionCodeKey));
  s.blendTime = uint32_t(u.integerForKey(kXAudioFileBlendTimeKey));
  s.useBlend = u.boolForKey(kXAudioFileUseBlendKey);
}

// ---- undo ----

bool XAudioFile::prepareUndoState(CfDictionary& d, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<XPhysicalAudioFile> f = physicalFile();
    ThrowIfNil(f.get());
    Ref<CfDictionary> s = CfDictionary::make(true);
    if (!f->prepareUndoState(*s, error, userData)) {
      if (error) *error = XError::make(0, "Unknown Error");
      return false;
    }
    s->setObject("frameOffset", CfNumber::fromInt64(int64_t(frameOffset()), CfNumberType::SInt64));
    if (Ref<XAudioFilePrms> p = f->audioFilePrms()) ThrowIf(!p->prepareUndoState(*s, nullptr, userData), kCXErrAsrt);
    d.setObject("XAudioFile", s);
    return true;
  } catch (const CXException& e) {
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XAudioFile::doUndoState(const CfDictionary& d, Ref<XError>* error, const CfDictionary* userData) {
  try {
    auto* s = dynamic_cast<CfDictionary*>(d.objectForKey("XAudioFile"));
    if (!s) {
      if (error) *error = XError::make(0, "Invalid Data in [XAudioFile doUndoState]");
      return false;
    }
    Ref<XPhysicalAudioFile> f = physicalFile();
    ThrowIfNil(f.get());
    // Nothing may still be reading the old content into the blocks.
    f->resetRead();
    ThrowIf(!f->doUndoState(*s, error, userData), kCXErrAsrt);
    setFrameOffset(xundostate::uinteger64(*s, "frameOffset"));
    prefillAudioBuffers();
    return true;
  } catch (const CXException& e) {
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return false;
  }
}

// ---- read path ----

void XAudioFile::initBuffers() {
  stopReadAhead();
  {
    XLockGuard g(*this);
    const bool idle = onDemand_.load() && !buffersWanted_.load();
    if (!physicalFile_ || idle) {
      buffersReady_.store(false, std::memory_order_release);
      for (auto& b : bufs_) b = {};
      if (idle) {
        audioBufferHelper_ = {};
        stagingAt_.clear();
        cacheFileShape();
      }
      return;
    }
    physicalFile_->resetRead();
    const uint32_t ch = physicalFile_->numOfChannels();
    for (auto& b : bufs_) b = makeRef<XAudioFileBuffers>(ch, kBlockLength);
    // The staging holder must stay at least as wide as the file.
    const uint32_t want = std::max<uint32_t>(2, ch);
    if (!audioBufferHelper_ || audioBufferHelper_->numOfChannels() < want) {
      audioBufferHelper_ = makeRef<XAudioBufferUser>(1, want, kStagingLength);
    }
    stagingAt_.assign(audioBufferHelper_->numOfChannels(), nullptr);
    cacheFileShape();
    if (Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager())
      monoGain_ = m->multiToMonoAudioBufferChGain();
    buffersReady_.store(true, std::memory_order_release);
  }
  prefillAudioBuffers();
  startReadAhead();
}

void XAudioFile::setReadBuffersOnDemand(bool onDemand) {
  if (onDemand_.exchange(onDemand) == onDemand) return;
  buffersWanted_.store(false);
  initBuffers();
}

void XAudioFile::prepareReadBuffers() {
  if (!onDemand_.load() || buffersWanted_.exchange(true)) return;
  initBuffers();
}

void XAudioFile::releaseReadBuffers() {
  if (!onDemand_.load() || !buffersWanted_.exchange(false)) return;
  initBuffers();
}

void XAudioFile::prefillAudioBuffers() {
  XLockGuard g(*this);
  if (!physicalFile_ || !bufs_[0]) return;
  resetAudioBuffers();
  preLoad(0, kBlockLength, bufs_[0].get(), true);
  preLoad(0, kBlockLength, bufs_[3].get(), true);
  const uint64_t next = bufs_[3]->ioMarker() + bufs_[3]->ioActCount();
  preLoad(next, kBlockLength, bufs_[1].get(), true);
  preLoad(next, kBlockLength, bufs_[4].get(), true);
  preLoad(cycleStart(), kBlockLength, bufs_[5].get(), true);
}

void XAudioFile::cacheFileShape() {
  framesOnFile_.store(physicalFile_ ? physicalFile_->numOfFrames() : 0);
  channelsOnFile_.store(physicalFile_ ? physicalFile_->numOfChannels() : 0);
}

void XAudioFile::resetAudioBuffers() {
  XLockGuard g(*this);
  cacheFileShape();
  // Blocks may still be filling from a read-ahead or a queued read.
  loading_.wait(true);
  if (physicalFile_) physicalFile_->resetRead();
  for (auto& b : bufs_)
    if (b) b->reset();
  if (audioBufferHelper_) audioBufferHelper_->cleanAllAudioBuffers();
}

void XAudioFile::resetSyncAudioBuffers() {
  XLockGuard g(*this);
  if (physicalFile_) physicalFile_->resetRead();
  for (int i = 0; i < 3; ++i)
    if (bufs_[i]) bufs_[i]->reset();
  if (audioBufferHelper_) audioBufferHelper_->cleanAllAudioBuffers();
}

void XAudioFile::resetASyncAudioBuffers() {
  XLockGuard g(*this);
  loading_.wait(true);
  if (physicalFile_) physicalFile_->resetRead();
  for (int i = 3; i < 6; ++i)
    if (bufs_[i]) bufs_[i]->reset();
  if (audioBufferHelper_) audioBufferHelper_->cleanAllAudioBuffers();
}

void XAudioFile::preLoad(uint64_t position, uint32_t count, XAudioFileBuffers* b, bool sync) {
  if (count == 0 || !b) return;
  Ref<XPhysicalAudioFile> f;
  {
    XLockGuard g(*this);
    if (b->ioBusy()) {
      SystemLogf("[XAudioFile] ERROR: preLoad called but audioFileBuffers.ioBusy [%s]", b->description().c_str());
      return;
    }
    b->setIoBusy(true);
    b->setIoMarker(position);
    b->setIoReqCount(std::min(count, b->bufferSize()));
    b->setIoActCount(0);
    b->setAccumulate(false);
    f = physicalFile_;
  }
  if (!f) {
    b->setIoBusy(false);
    return;
  }
  if (sync) {
    f->readSync(b);
    // A synchronous read is over when it returns, whatever the reader did.
    b->setIoBusy(false);
  } else {
    f->readASync(b);
  }
}

void XAudioFile::preLoadSync(uint64_t position) { syncAudioFileBuffers(position, kBlockLength, 1); }

void XAudioFile::primeReadAhead(uint64_t position) {
  XLockGuard g(*this);
  XAudioFileBuffers *a1 = bufs_[3].get(), *a2 = bufs_[4].get();
  if (!physicalFile_ || !a1 || !a2) return;
  const uint64_t n = physicalFile_->numOfFrames();
  const uint64_t p = position + frameOffset();
  if (p >= n) return;
  // The read-ahead thread may be filling one of them.
  loading_.wait(true);
  if (!holds(a1, p) && !holds(a2, p)) preLoad(p, uint32_t(std::min<uint64_t>(kBlockLength, n - p)), a1, true);
  XAudioFileBuffers* at = holds(a1, p) ? a1 : a2;
  XAudioFileBuffers* other = at == a1 ? a2 : a1;
  const uint64_t next = at->ioMarker() + at->ioActCount();
  if (next < n && !holds(other, next)) preLoad(next, uint32_t(std::min<uint64_t>(kBlockLength, n - next)), other, true);
}

void XAudioFile::primeLoopBlock(uint64_t position) {
  XLockGuard g(*this);
  XAudioFileBuffers* b = bufs_[5].get();
  if (!physicalFile_ || !b) return;
  const uint64_t n = physicalFile_->numOfFrames();
  const uint64_t p = position + frameOffset();
  if (p >= n || (b->ioMarker() == p && b->ioActCount() > 0)) return;
  preLoad(p, uint32_t(std::min<uint64_t>(kBlockLength, n - p)), b, true);
}

void XAudioFile::prefetch(XAudioFileBuffers* answer, XAudioFileBuffers* next) {
  if (!answer || !next) return;
  const uint64_t n = numOfFrames();
  const uint64_t h = answer->ioMarker() + answer->ioActCount();
  if (h < n && !next->ioBusy()) preLoad(h, uint32_t(std::min<uint64_t>(kBlockLength, n - h)), next, false);
}

XAudioFileBuffers* XAudioFile::syncAudioFileBuffers(uint64_t p, uint32_t, int32_t) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  const uint64_t n = f ? f->numOfFrames() : 0;
  if (p >= n) {
    SystemLog("[XAudioFile] ERROR: offset >= numOfFrameOnFile");
    return nullptr;
  }
  const uint32_t count = uint32_t(std::min<uint64_t>(kBlockLength, n - p));
  XAudioFileBuffers* answer = nullptr;
  XAudioFileBuffers* toPrefetch = nullptr;
  {
    XLockGuard g(*this);
    XAudioFileBuffers *b1 = bufs_[0].get(), *b2 = bufs_[1].get(), *bx = bufs_[2].get();
    if (!b1) return nullptr;
    // The block after the one in use is the one to have ready.
    if (holds(b1, p)) {
      answer = b1;
      if (!holds(b2, b1->ioMarker() + b1->ioActCount())) toPrefetch = b2;
    } else if (holds(b2, p)) {
      answer = b2;
      if (!holds(b1, b2->ioMarker() + b2->ioActCount())) toPrefetch = b1;
    } else if (!b1->ioBusy()) {
      preLoad(p, count, b1, true);
      answer = b1;
      if (!holds(b2, b1->ioMarker() + b1->ioActCount())) toPrefetch = b2;
    } else if (!b2->ioBusy()) {
      preLoad(p, count, b2, true);
      answer = b2;
    } else {
      f->resetRead();
      b1->reset();
      b2->reset();
      if (!holds(bx, p)) {
        if (bx->ioBusy()) bx->reset();
        preLoad(p, count, bx, true);
      }
      answer = bx;
    }
  }
  prefetch(answer, toPrefetch);
  return answer;
}

// Runs on the audio thread with the file's lock held: never waits, never
// touches the disk, never logs.
XAudioFileBuffers* XAudioFile::asyncAudioFileBuffers(uint64_t p, uint32_t) {
  const uint64_t n = physicalFile_ ? framesOnFile_.load() : 0;
  XAudioFileBuffers *a1 = bufs_[3].get(), *a2 = bufs_[4].get();
  if (p >= n || !a1 || !a2) return nullptr;
  if (holds(a1, p)) {
    const uint64_t next = a1->ioMarker() + a1->ioActCount();
    if (next < n && !holds(a2, next) && !a2->ioBusy()) scheduleLoad(1, next);
    return a1;
  }
  if (holds(a2, p)) {
    const uint64_t next = a2->ioMarker() + a2->ioActCount();
    if (next < n && !holds(a1, next) && !a1->ioBusy()) scheduleLoad(0, next);
    return a2;
  }
  // After a wrap to the cycle start: the loop block, while the pair loads
  // what follows it.
  XAudioFileBuffers* loop = bufs_[5].get();
  if (loop && !loop->ioBusy() && holds(loop, p)) {
    const uint64_t next = loop->ioMarker() + loop->ioActCount();
    if (next < n && !holds(a1, next) && !holds(a2, next)) {
      if (!a1->ioBusy() && !holds(a1, p))
        scheduleLoad(0, next);
      else if (!a2->ioBusy())
        scheduleLoad(1, next);
    }
    return loop;
  }
  if (!a1->ioBusy())
    scheduleLoad(0, p);
  else if (!a2->ioBusy())
    scheduleLoad(1, p);
  return nullptr;
}

OSStatus XAudioFile::read(float* const* B, uint32_t C, uint32_t wanted, uint32_t* out, uint64_t position,
                          bool accumulate, int32_t direction, bool sync) {
  if (out) *out = 0;
  if (sync) {
    prepareReadBuffers();
    lock();
  } else if (!tryLock()) {
    return kXAudioFileLocked;
  }
  Unlocker unlock(*this);
  // An idle file on demand gives the audio thread nothing, and no throw.
  if (!sync && !buffersReady_.load(std::memory_order_acquire)) return 0;
  try {
    const uint64_t p = position + frameOffset();
    ThrowIf(!B || !out, kCXErrParam);
    ThrowIfNil(physicalFile_.get());
    uint64_t start = p, count = wanted;
    if (direction < 0) {
      if (p >= wanted) {
        start = p - wanted;
      } else {
        start = 0;
        count = p;
      }
    }
    const uint64_t n = sync ? physicalFile_->numOfFrames() : framesOnFile_.load();
    if (start + count > n) {
      ThrowIf(start > n, kCXErrEOF);
      count = n - start;
    }
    ThrowIf(count > kStagingLength, kCXErrAsrt);
    const uint32_t fc = sync ? physicalFile_->numOfChannels() : channelsOnFile_.load();
    ThrowIf(!audioBufferHelper_ || fc > audioBufferHelper_->numOfChannels(), kCXErrAsrt);
    float** staging = audioBufferHelper_->audioBuffersByID(0);
    ThrowIfNil(staging);
    // Only what this read can fill: clearing all of the staging frames would
    // cost the audio thread more than the copy does.
    for (uint32_t c = 0; c < fc; ++c) std::fill_n(staging[c], count, 0.0f);
    const bool useSync = sync;
    uint64_t remaining = count, copied = 0, at = start;
    while (remaining > 0) {
      XAudioFileBuffers* b = useSync ? syncAudioFileBuffers(at, uint32_t(remaining), direction)
                                     : asyncAudioFileBuffers(at, uint32_t(remaining));
      if (!b || b->ioActCount() == 0) {
        if (useSync) SystemLogf("[XAudioFile - audioFileBuffers.ioActCount: %d", b ? int(b->ioActCount()) : 0);
        if (!useSync && !b && direction < 0) {
          // Backward play wants the block that ends here.
          const uint64_t end = at + remaining;
          scheduleLoad(0, end > kBlockLength ? end - kBlockLength : 0);
        }
        break;
      }
      const uint64_t m = b->ioMarker(), held = b->ioActCount();
      ThrowIf(m + held < at || m > at, kCXErrAsrt);
      const uint64_t avail = m + held - at;
      if (avail == 0) break;
      const uint64_t k = std::min(remaining, avail);
      float** src = b->bufferArray();
      for (uint32_t c = 0; c < fc; ++c) std::copy(src[c] + (at - m), src[c] + (at - m) + k, staging[c] + copied);
      copied += k;
      remaining -= k;
      at += k;
    }
    if (direction < 0)
      for (uint32_t c = 0; c < fc; ++c) std::reverse(staging[c], staging[c] + copied);
    if (copied > 0) XNumericalUtilities::mixBufferArray(staging, B, fc, C, uint32_t(copied), accumulate, 0, monoGain_);
    *out = uint32_t(copied);
    return 0;
  } catch (const CXException& e) {
    if (sync) SystemLogf("XAudioFile readSync failed: %d", int(e.GetCode()));
    return e.GetCode();
  }
}

OSStatus XAudioFile::readSync(XAudioFileBuffers* b) {
  if (!b) return kCXErrParam;
  uint32_t got = 0;
  const OSStatus s =
      read(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), &got, b->ioMarker(), b->accumulate(), 1, true);
  b->setIoActCount(got);
  return s;
}

OSStatus XAudioFile::readASync(XAudioFileBuffers* b) {
  if (!b) return kCXErrParam;
  uint32_t got = 0;
  const OSStatus s =
      read(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), &got, b->ioMarker(), b->accumulate(), 1, false);
  b->setIoActCount(got);
  return s;
}

OSStatus XAudioFile::readSyncCallback(XAudioFileBuffers* b) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  return f ? f->readSync(b) : kCXErrNilP;
}

OSStatus XAudioFile::readASyncCallback(XAudioFileBuffers* b) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  return f ? f->readASync(b) : kCXErrNilP;
}

// ---- read-ahead thread ----

void XAudioFile::scheduleLoad(int slot, uint64_t position) noexcept {
  pending_[slot].position.store(position, std::memory_order_relaxed);
  if (!pending_[slot].wanted.exchange(true, std::memory_order_acq_rel)) wake_.release();
}

void XAudioFile::startReadAhead() {
  if (readAhead_.joinable()) return;
  stopReadAhead_.store(false);
  readAhead_ = std::thread([this] { readAheadLoop(); });
}

void XAudioFile::stopReadAhead() {
  if (!readAhead_.joinable()) return;
  stopReadAhead_.store(true);
  wake_.release();
  readAhead_.join();
  for (auto& p : pending_) p.wanted.store(false);
}

void XAudioFile::readAheadLoop() {
  for (;;) {
    wake_.acquire();
    if (stopReadAhead_.load()) return;
    for (int slot = 0; slot < 2; ++slot) {
      if (!pending_[slot].wanted.exchange(false, std::memory_order_acq_rel)) continue;
      const uint64_t pos = pending_[slot].position.load(std::memory_order_relaxed);
      Ref<XAudioFileBuffers> b;
      Ref<XPhysicalAudioFile> f;
      {
        XLockGuard g(*this);
        b = bufs_[3 + slot];
        f = physicalFile_;
        const uint64_t n = f ? f->numOfFrames() : 0;
        if (!b || !f || b->ioBusy() || holds(b.get(), pos) || pos >= n) continue;
        b->setIoBusy(true);
        b->setIoMarker(pos);
        b->setIoReqCount(uint32_t(std::min<uint64_t>(kBlockLength, n - pos)));
        b->setIoActCount(0);
        b->setAccumulate(false);
        loading_.store(true);
      }
      f->readSync(b.get());
      b->setIoBusy(false);
      loading_.store(false);
      loading_.notify_all();
    }
  }
}

// ---- sample giver ----

void XAudioFile::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  XLockGuard g(*this);
  preLoadSync(position);
  xSampleGiverLastOffsetValue_.store(position);
}

uint32_t XAudioFile::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                      uint64_t x, bool async) {
  if (!buffers) return frames;
  // From the audio thread the lock is only tried: a busy file gives silence.
  if (async) {
    if (!tryLock()) {
      XNumericalUtilities::zeroBufferArray(buffers, channels, frames);
      return frames;
    }
  } else {
    prepareReadBuffers();
    lock();
  }
  Unlocker unlock(*this);
  uint32_t delivered = 0;
  const uint64_t n = !physicalFile_ ? 0 : async ? framesOnFile_.load() : physicalFile_->numOfFrames();
  if (x < n) {
    const uint32_t k = uint32_t(std::min<uint64_t>(frames, n - x));
    std::vector<float*>& at = stagingAt_;
    while (delivered < k && channels <= at.size()) {
      const uint32_t piece = std::min(k - delivered, kStagingLength);
      for (uint32_t c = 0; c < channels; ++c) at[c] = buffers[c] + delivered;
      uint32_t got = 0;
      const OSStatus s = read(at.data(), channels, piece, &got, x + delivered, false, 1, !async);
      if (s != 0 && s != kCXErrUserCanceled && !async) ReportError("XAudioFilePlayer XSampleGiver", s);
      delivered += got;
      if (got < piece) break;
    }
    if (channels > at.size()) {
      // Wider than the staging pointers: one read straight into the caller's buffers.
      uint32_t got = 0;
      read(buffers, channels, std::min(k, kStagingLength), &got, x, false, 1, !async);
      delivered = got;
    }
    xSampleGiverLastOffsetValue_.store(x + delivered);
  }
  if (delivered < frames) XNumericalUtilities::zeroBufferArray(buffers, channels, frames, delivered);
  return frames;
}

uint32_t XAudioFile::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                          uint64_t, bool) {
  if (buffers) XNumericalUtilities::zeroBufferArray(buffers, channels, frames);
  return frames;
}
