/*
 * Base for on-disk audio files: format, loop, marker and region queries go to the parameter record
 * supplied by the virtual audioFilePrms, and fall back to zero, null or empty results without one.
 * The raw reads and writes fail with kCXErrUnimplemented until a subclass overrides them; the
 * request-object overloads unpack a request, call the raw ones and store the outcome back. Loop
 * changes are clamped against the current frame count. Undo nests the states of the record,
 * CD-Text and overview in one dictionary and restores them from it. The source URL and the
 * temporary-file lease share one mutex.
 */
#include "audiofile/XPhysicalAudioFile.h"

#include "core/CXException.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XTemporaryFileLease.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"

XPhysicalAudioFile::XPhysicalAudioFile() = default;
XPhysicalAudioFile::~XPhysicalAudioFile() = default;

void XPhysicalAudioFile::dispose() {}

OSStatus XPhysicalAudioFile::prepare(const CfURL*, int32_t*) { return kCXErrUnimplemented; }
Ref<XAudioFilePrms> XPhysicalAudioFile::audioFilePrms() const { return {}; }
OSStatus XPhysicalAudioFile::loadAudioFilePrms() { return kCXErrUnimplemented; }
OSStatus XPhysicalAudioFile::saveAudioFilePrms() { return kCXErrUnimplemented; }
OSStatus XPhysicalAudioFile::saveAppChunk(const CfRef&) { return kCXErrUnimplemented; }

OSStatus XPhysicalAudioFile::readSync(float* const*, uint32_t, uint32_t, uint64_t, uint32_t*, bool) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::readASync(float* const*, uint32_t, uint32_t, uint64_t, uint32_t*, bool) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::writeSync(const float* const*, uint32_t, uint32_t, uint32_t*) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::writeASync(const float* const*, uint32_t, uint32_t, uint32_t*) {
  return kCXErrUnimplemented;
}

Ref<CfURL> XPhysicalAudioFile::sourceFileURL() const {
  // The reference is copied under the mutex, so the caller's URL stays alive even if another
  // thread replaces the member right afterwards.
  std::lock_guard<std::mutex> g(urlGuard_);
  return sourceFileURL_;
}

void XPhysicalAudioFile::setSourceFileURL(const Ref<CfURL>& url) {
  // Must come before the guard below: holdTemporaryFileOf locks the same mutex, which is not
  // recursive, so calling it with the guard held would deadlock.
  holdTemporaryFileOf(url.get());
  std::lock_guard<std::mutex> g(urlGuard_);
  sourceFileURL_ = url;
}

void XPhysicalAudioFile::holdTemporaryFileOf(const CfURL* url) {
  // The lease is looked up before locking, which keeps the mutex to the assignment alone.
  // Assigning also drops the lease held for the previous file.
  Ref<XTemporaryFileLease> lease = XTemporaryFileLease::of(url);
  std::lock_guard<std::mutex> g(urlGuard_);
  temporaryFileLease_ = std::move(lease);
}

void XPhysicalAudioFile::adoptAsTemporaryFile() {
  // sourceFileURL locks and unlocks on its own, so the mutex is free again for the guard below.
  // Without a URL there is no file to adopt and any lease already held stays.
  Ref<CfURL> url = sourceFileURL();
  if (!url) return;
  Ref<XTemporaryFileLease> lease = XTemporaryFileLease::adopt(url->path());
  std::lock_guard<std::mutex> g(urlGuard_);
  temporaryFileLease_ = std::move(lease);
}

uint32_t XPhysicalAudioFile::numOfChannels() const {
  // The record is fetched once into a local reference, so the null test and the use concern the
  // same object. The getters below follow this pattern.
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfChannels() : 0;
}
uint64_t XPhysicalAudioFile::numOfFrames() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfSampleFrames() : 0;
}
int32_t XPhysicalAudioFile::numOfBitsPerSample() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->bitsPerSample() : 0;
}
int32_t XPhysicalAudioFile::numOfBytesPerSample() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfBytesPerSample() : 0;
}
int32_t XPhysicalAudioFile::byteOrder() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->byteOrder() : 0;
}
bool XPhysicalAudioFile::wordsAreFloats() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p && p->wordsAreFloats();
}
float XPhysicalAudioFile::sampleRate() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->sampleRate() : 0.0f;
}
float XPhysicalAudioFile::bpmTempo() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->bpm() : 0.0f;
}

uint64_t XPhysicalAudioFile::framesToBytes(uint64_t frames) const {
  return frames * uint64_t(int64_t(numOfBytesPerSample())) * numOfChannels();
}

uint64_t XPhysicalAudioFile::bytesToFrames(uint64_t bytes) const {
  uint64_t perFrame = uint64_t(int64_t(numOfBytesPerSample())) * numOfChannels();
  // Rounds down to whole frames: at 4 bytes per frame, 10 bytes give 2. Without a record the frame
  // size is 0, and the test avoids a division by zero.
  return perFrame == 0 ? 0 : bytes / perFrame;
}

std::string XPhysicalAudioFile::sourceFileFullPathName() const {
  return XFileUtilities::fullPathName(sourceFileURL().get());
}
std::string XPhysicalAudioFile::sourceFileName() const { return XFileUtilities::fileName(sourceFileURL().get()); }

CfRef XPhysicalAudioFile::loadAppChunk() { return {}; }
CfRef XPhysicalAudioFile::loadBREVv4AppSpecificChunk() { return {}; }
OSStatus XPhysicalAudioFile::exportSelectionAs(const CfURL*, const XAudioSelection*) { return kCXErrUnimplemented; }

OSStatus XPhysicalAudioFile::endWriting(uint64_t numOfFrames) {
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setNumOfSampleFrames(numOfFrames);
  return 0;
}
OSStatus XPhysicalAudioFile::endWritingASync(uint64_t numOfFrames) {
  // The qualified name bypasses virtual dispatch, so this runs the base version even where a
  // subclass overrides endWriting.
  return XPhysicalAudioFile::endWriting(numOfFrames);
}

OSStatus XPhysicalAudioFile::readSync(XAudioFileBuffers* b) {
  if (!b) return -50;
  // Starts at 0, so a read that fails without touching the count is stored as having moved no
  // frames.
  uint32_t got = 0;
  const OSStatus s =
      readSync(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), b->ioMarker(), &got, b->accumulate());
  b->setIoActCount(got);
  // Cleared on failure too, otherwise a request whose read failed would stay busy. The actual
  // count is stored first, so the result is in place when the flag drops.
  b->setIoBusy(false);
  return s;
}
OSStatus XPhysicalAudioFile::readASync(XAudioFileBuffers* b) {
  if (!b) return -50;
  uint32_t got = 0;
  const OSStatus s =
      readASync(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), b->ioMarker(), &got, b->accumulate());
  b->setIoActCount(got);
  b->setIoBusy(false);
  return s;
}
// Unlike the read adapters, this leaves the busy flag alone.
OSStatus XPhysicalAudioFile::writeSync(XAudioFileBuffers* b) {
  if (!b) return -50;
  uint32_t put = 0;
  const OSStatus s = writeSync(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), &put);
  b->setIoActCount(put);
  return s;
}
OSStatus XPhysicalAudioFile::writeASync(XAudioFileBuffers* b) {
  if (!b) return -50;
  uint32_t put = 0;
  const OSStatus s = writeASync(b->bufferArray(), b->numOfChannels(), b->ioReqCount(), &put);
  b->setIoActCount(put);
  return s;
}

std::string XPhysicalAudioFile::audioFileTimeLength() const {
  const float rate = sampleRate();
  int64_t ms = 0;
  // Computed in double and truncated: 66150 frames at 44100 Hz give 1500 ms. A rate of 0 skips the
  // division and formats 0 ms.
  if (rate > 0) ms = int64_t(double(numOfFrames()) * 1000.0 / double(rate));
  return XUtilities::msecsToTime(ms);
}

// The local reference ends on return, so the pointer is good only while something else keeps the
// record alive.
const AudioStreamBasicDescription* XPhysicalAudioFile::audioFileAudioStreamBasicDescription() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->audioStreamBasicDescription() : nullptr;
}
Ref<XAudioFilePrms> XPhysicalAudioFile::copyAudioFilePrms() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->copy() : Ref<XAudioFilePrms>();
}
Ref<XAudioCDTextRecord> XPhysicalAudioFile::audioCDTextRecord() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}
Ref<XAudioMIDIPrms> XPhysicalAudioFile::audioMIDIPrms() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->audioMIDIPrms() : Ref<XAudioMIDIPrms>();
}
Ref<XAudioLoop> XPhysicalAudioFile::audioLoop() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->loop() : Ref<XAudioLoop>();
}

void XPhysicalAudioFile::setNumOfChannels(uint32_t n) {
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setNumOfChannels(n);
  // Posted after the record is updated, so an observer reading the count back gets the new one. It
  // goes out even when the value did not change or there is no record.
  NotificationCenter::defaultCenter().post(kXPhysicalAudioFileChangedNumOfChannels,
                                           CfRef::retain(static_cast<CfObject*>(this)));
}
void XPhysicalAudioFile::setSampleRate(float rate) {
  // Written as a negated test so that NaN is refused as well; rate <= 0 would let it through.
  if (!(rate > 0)) return;
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setSampleRate(rate);
  NotificationCenter::defaultCenter().post(kXPhysicalAudioFileChangedSampleRate,
                                           CfRef::retain(static_cast<CfObject*>(this)));
}
void XPhysicalAudioFile::setBpmTempo(float tempo) {
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setBpm(tempo);
}
void XPhysicalAudioFile::setAudioLoop(const Ref<XAudioLoop>& loop) {
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setLoop(loop);
}

bool XPhysicalAudioFile::isAudioLoopOn() const {
  Ref<XAudioLoop> l = audioLoop();
  // Type 3 means off, and a file without a loop object counts as off too.
  return l && l->loopType() != 3;
}
uint64_t XPhysicalAudioFile::audioLoopStart() const {
  Ref<XAudioLoop> l = audioLoop();
  return l ? l->loopStart() : 0;
}
uint64_t XPhysicalAudioFile::audioLoopEnd() const {
  Ref<XAudioLoop> l = audioLoop();
  return l ? l->loopEnd() : 0;
}
uint64_t XPhysicalAudioFile::audioLoopLength() const {
  Ref<XAudioLoop> l = audioLoop();
  return l ? l->loopLength() : 0;
}

void XPhysicalAudioFile::setAudioLoopMode(int32_t type) {
  Ref<XAudioLoop> l = audioLoop();
  // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and is refused like
  // 4.
  if (l && uint32_t(type) <= 3) l->setLoopType(type);
}
// Turning on stores type 0, so switching a loop of type 1 or 2 off and on again does not bring its
// type back.
void XPhysicalAudioFile::setAudioLoopOn(bool on) { setAudioLoopMode(on ? 0 : 3); }

// Moves the start while keeping the end in place. With 1000 frames and a loop at 100 of length
// 400, a start of 200 gives length 300, so the end stays 500; a start of 600 lies past that end
// and gives length 0.
void XPhysicalAudioFile::setAudioLoopStart(uint64_t s) {
  Ref<XAudioLoop> l = audioLoop();
  if (!l) return;
  const uint64_t N = numOfFrames();
  if (N == 0) {
    l->setLoopStart(0);
    l->setLoopLength(0);
    return;
  }
  // A start at or past the end of the file is parked on the frame count as an empty loop.
  if (s >= N) {
    l->setLoopStart(N);
    l->setLoopLength(0);
    return;
  }
  const int64_t len = int64_t(l->loopLength()) - (int64_t(s) - int64_t(l->loopStart()));
  // The start has to be stored first, because setAudioLoopLength clamps against the stored start.
  l->setLoopStart(s);
  setAudioLoopLength(len > 0 ? uint64_t(len) : 0);
}

// The end is exclusive: start 200 and end 500 give length 300. An end before the start pulls the
// start down to it and empties the loop, so 150 leaves start 150 and length 0. An end past the
// file is cut back by setAudioLoopLength.
void XPhysicalAudioFile::setAudioLoopEnd(uint64_t e) {
  Ref<XAudioLoop> l = audioLoop();
  if (!l) return;
  if (numOfFrames() == 0) {
    l->setLoopStart(0);
    l->setLoopLength(0);
    return;
  }
  if (e >= l->loopStart())
    setAudioLoopLength(e - l->loopStart());
  else {
    l->setLoopStart(e);
    l->setLoopLength(0);
  }
}

void XPhysicalAudioFile::setAudioLoopLength(uint64_t n) {
  Ref<XAudioLoop> l = audioLoop();
  if (!l) return;
  const uint64_t N = numOfFrames();
  if (N == 0) {
    l->setLoopStart(0);
    l->setLoopLength(0);
    return;
  }
  try {
    if (l->loopStart() + n > N) {
      // A start beyond the file would make the unsigned subtraction below wrap to a huge length.
      // The throw skips the update, so the old length stays and the error is only reported. In the
      // normal case, start 900 and length 300 in 1000 frames give 100.
      ThrowIf(l->loopStart() > N, kCXErrIErr);
      n = N - l->loopStart();
    }
    l->setLoopLength(n);
  } catch (const CXException& e) {
    ReportError("XAudioFile setAudioLoopLength", e.GetCode());
  }
}

void XPhysicalAudioFile::setAudioLoop(bool on, uint64_t start, uint64_t length) {
  setAudioLoopStart(start);
  // The start is read back because setAudioLoopStart may have clamped it. In a file of 1000
  // frames, start 1200 and length 100 become start 1000 and end 1100, which is then cut to length
  // 0.
  setAudioLoopEnd(length + audioLoopStart());
  setAudioLoopOn(on);
}

Ref<CfArray> XPhysicalAudioFile::genericMarkersList() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->genericMarkersList() : Ref<CfArray>();
}
uint32_t XPhysicalAudioFile::numOfGenericMarkers() const {
  Ref<CfArray> a = genericMarkersList();
  return a ? uint32_t(a->count()) : 0;
}
Ref<CfArray> XPhysicalAudioFile::sortedGenericMarkersArray() const {
  return XAudioMarker::markersListSortedByPosition(genericMarkersList().get());
}
bool XPhysicalAudioFile::addGenericMarker(const Ref<XAudioMarker>& marker) {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p && p->addGenericMarker(marker);
}
bool XPhysicalAudioFile::removeGenericMarker(const Ref<XAudioMarker>& marker) {
  Ref<CfArray> a = genericMarkersList();
  if (!a || !marker) return false;
  bool found = false;
  // Walks backwards so that removeAt shifts only entries already visited. Testing before
  // decrementing keeps the unsigned index valid and handles an empty list. The loop does not stop
  // at a match, so every equal marker goes.
  for (size_t i = a->count(); i-- > 0;) {
    const CfObject* o = a->objectAt(i);
    if (o && (o == marker.get() || o->isEqual(marker.get()))) {
      a->removeAt(i);
      found = true;
    }
  }
  return found;
}
Ref<CfArray> XPhysicalAudioFile::audioFileRegionsList() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->regionsList() : Ref<CfArray>();
}
uint32_t XPhysicalAudioFile::numOfRegions() const {
  Ref<CfArray> a = audioFileRegionsList();
  return a ? uint32_t(a->count()) : 0;
}
Ref<CfArray> XPhysicalAudioFile::markersListInRange(uint64_t from, uint64_t to) const {
  Ref<CfArray> out = CfArray::make(nullptr, 0, true);
  if (Ref<CfArray> a = genericMarkersList()) {
    for (size_t i = 0; i < a->count(); ++i) {
      Ref<XAudioMarker> m = Ref<XAudioMarker>::retain(dynamic_cast<XAudioMarker*>(a->objectAt(i)));
      // Both bounds are inclusive. Copies go out, so the caller's list holds separate marker
      // objects; with no markers the array is empty rather than null.
      if (m && m->position() >= from && m->position() <= to) out->appendObject(m->copy());
    }
  }
  return out;
}
Ref<CfArray> XPhysicalAudioFile::regionsListInRange(uint64_t from, uint64_t to) const {
  Ref<CfArray> out = CfArray::make(nullptr, 0, true);
  if (Ref<CfArray> a = audioFileRegionsList()) {
    for (size_t i = 0; i < a->count(); ++i) {
      Ref<XAudioRegion> r = Ref<XAudioRegion>::retain(dynamic_cast<XAudioRegion*>(a->objectAt(i)));
      // The region must lie wholly inside the range: one from 100 to 200 is left out for 150 to
      // 300.
      if (r && r->start() >= from && r->end() <= to) out->appendObject(r->copy());
    }
  }
  return out;
}
// Searches from a up to but excluding b. With markers at 100, 200 and 300 and b at 300, a of 100
// finds 100 when inclusive and 200 otherwise; an exclusive search from 200 finds none.
Ref<XAudioMarker> XPhysicalAudioFile::nextGenericMarker(uint64_t a, uint64_t b, bool inclusive) const {
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  if (!sorted) return {};
  for (size_t i = 0; i < sorted->count(); ++i) {
    Ref<XAudioMarker> m = Ref<XAudioMarker>::retain(dynamic_cast<XAudioMarker*>(sorted->objectAt(i)));
    if (!m) continue;
    const uint64_t p = m->position();
    // Stopping here relies on the list being sorted: each later marker is at least as far along.
    if (p >= b) return {};
    if (inclusive ? p >= a : p > a) return m;
  }
  return {};
}
Ref<XAudioMarker> XPhysicalAudioFile::nextGenericMarker(uint64_t a, bool inclusive) const {
  // The frame count is the excluded bound, so a marker exactly at the end of the file is not
  // found, nor is any when there is no record.
  return nextGenericMarker(a, numOfFrames(), inclusive);
}

namespace {
Ref<XError> unknownError(OSStatus code, const char* text) { return XError::make(code, text); }
}  // namespace

bool XPhysicalAudioFile::prepareUndoState(CfDictionary& d, Ref<XError>* error, const CfDictionary* userData) {
  try {
    // State is gathered in a separate dictionary and attached to d only once the required parts
    // succeed, so a failure adds nothing to d.
    Ref<CfDictionary> s = CfDictionary::make(true);
    Ref<XAudioCDTextRecord> cd = audioCDTextRecord();
    ThrowIf(!cd || !cd->prepareUndoState(*s, error, userData), kCXErrAsrt);
    if (Ref<XAudioFilePrms> p = audioFilePrms()) ThrowIf(!p->prepareUndoState(*s, nullptr, userData), kCXErrAsrt);
    // The overview's result is ignored because it can be computed again from the samples;
    // doUndoState has a rebuild path for that.
    if (Ref<XAudioFileOverview> o = audioFileOverview()) (void)o->prepareUndoState(*s, error, userData);
    d.setObject("XPhysicalAudioFile", s);
    return true;
  } catch (const CXException& e) {
    if (error) *error = unknownError(e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XPhysicalAudioFile::doUndoState(const CfDictionary& d, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<CfDictionary> s = Ref<CfDictionary>::retain(dynamic_cast<CfDictionary*>(d.objectForKey("XPhysicalAudioFile")));
    if (!s) {
      if (error) *error = unknownError(0, "Invalid Data in [XPhysicalAudioFile doUndoState]");
      return false;
    }
    if (Ref<XAudioFilePrms> p = audioFilePrms()) {
      // Remembered before the restore so that, unlike the setters, undo posts a notification only
      // for a value that really changed.
      const uint32_t ch = p->numOfChannels();
      const float rate = p->sampleRate();
      ThrowIf(!p->doUndoState(*s, nullptr, userData), kCXErrAsrt);
      if (p->numOfChannels() != ch)
        NotificationCenter::defaultCenter().post(kXPhysicalAudioFileChangedNumOfChannels,
                                                 CfRef::retain(static_cast<CfObject*>(this)));
      if (p->sampleRate() != rate)
        NotificationCenter::defaultCenter().post(kXPhysicalAudioFileChangedSampleRate,
                                                 CfRef::retain(static_cast<CfObject*>(this)));
    }
    Ref<XAudioCDTextRecord> cd = audioCDTextRecord();
    ThrowIf(!cd || !cd->doUndoState(*s, error, userData), kCXErrAsrt);
    if (Ref<XAudioFileOverview> o = audioFileOverview()) {
      // A failed overview restore does not fail the undo. The rebuild runs only if the caller's
      // userData asks for it; without userData the failure is passed over.
      if (!o->doUndoState(*s, error, userData) && userData) {
        CfObject* rebuild = userData->objectForKey(kUndoMustRebuildGraphicOverviewKey);
        // The flag may be a boolean or a number. A missing key gives null in both casts and so
        // means no rebuild.
        auto* b = dynamic_cast<CfBoolean*>(rebuild);
        auto* n = dynamic_cast<CfNumber*>(rebuild);
        if ((b && b->value()) || (n && n->int64Value() != 0)) rebuildGraphicOverview();
      }
    }
    return true;
  } catch (const CXException& e) {
    if (error) *error = unknownError(e.GetCode(), "Unknown Error");
    return false;
  }
}
