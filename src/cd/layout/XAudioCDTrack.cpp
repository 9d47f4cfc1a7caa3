/*
 * Keeps one CD track's start as the position of its start marker and its pause as a length, so the
 * first frame is derived and never stored. Methods that change either value keep the pause no
 * longer than the start, then put the pause marker at their difference. Title and comment live in
 * the CD-Text record, which the track observes through the notification center; a change there
 * goes to the listener and then into the marker names. Undo and project state share one nested
 * dictionary, into which the record also writes its own state.
 */
#include "cd/layout/XAudioCDTrack.h"

#include <algorithm>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

std::string text(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// A start or pause: present and a whole number, else 'iErr'.
uint64_t frames(const CfDictionary& d, const char* key) {
  // The cast gives null both for a missing key and for a value of another type, so either one
  // raises here instead of being read as a position.
  ThrowIf(!dynamic_cast<CfNumber*>(d.objectForKey(key)), kCXErrIErr);
  return xundostate::uinteger64(d, key);
}

}  // namespace

// The pause is cut to the start before anything else uses it: start 100 with pregap 150 gives
// pause 100 and first frame 0.
XAudioCDTrack::XAudioCDTrack(uint64_t cdTrackStart, uint64_t cdTrackPreGap, const XAudioCDTextRecord* audioCDTextRecord)
    : uniqueID_(XUtilities::requestUniqueID()), cdTrackPause_(std::min(cdTrackPreGap, cdTrackStart)) {
  // There may be no settings object. The record then starts out empty and both flags keep their
  // default, false.
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  Ref<XAudioCDTextRecord> record;
  if (audioCDTextRecord)
    record = audioCDTextRecord->copy();
  else
    record = settings ? settings->defaultCDTrackCDTextRecord() : makeRef<XAudioCDTextRecord>();
  // The markers don't exist yet at this point. This call only stores and observes the record, and
  // must not come to rename them.
  setAudioCDTextRecord(record);
  if (settings) {
    preEmphasis_ = settings->audioCDPE_On();
    copyProtection_ = settings->audioCDCP_On();
  }
  // The bare title: the formats come with the first change of the record.
  Ref<CfString> title = audioCDTextRecord ? audioCDTextRecord_->cdTextTitle() : Ref<CfString>();
  // The subtraction can't wrap below zero, because the pause was cut to the start in the
  // initializer.
  pauseMarker_ = title ? makeRef<XAudioMarker>(cdTrackStart - cdTrackPause_, title, -1, kPauseMarkerType)
                       : makeRef<XAudioMarker>();
  startMarker_ = title ? makeRef<XAudioMarker>(cdTrackStart, title, -1, kStartMarkerType) : makeRef<XAudioMarker>();
  // Without a passed record, or with one that has no title, the markers are made plain and get the
  // same channel, type and position step by step, but no name.
  if (!title) {
    for (auto* m : {pauseMarker_.get(), startMarker_.get()}) m->setChannelCode(-1);
    pauseMarker_->setMarkerType(kPauseMarkerType);
    startMarker_->setMarkerType(kStartMarkerType);
    // The start goes first, since placePauseMarker works from the start marker's position.
    startMarker_->setPosition(cdTrackStart);
    placePauseMarker();
  }
}

// The observer callbacks hold a bare pointer to this track, so they have to be gone before it is.
XAudioCDTrack::~XAudioCDTrack() { NotificationCenter::defaultCenter().removeObserversOf(this); }

Ref<XAudioCDTrack> XAudioCDTrack::initWithUndoState(const CfDictionary& state) {
  // A missing entry is answered with null here; doUndoState would report it as an error.
  if (!state.objectForKey(kUndoKey)) return {};
  Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>();
  if (!t->doUndoState(state, nullptr, nullptr)) return {};
  return t;
}

Ref<XAudioCDTrack> XAudioCDTrack::copy() const {
  // The constructor copies the record and takes the lock and flags from defaults and settings, so
  // the lines below put this track's own values over them.
  Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>(cdTrackStart(), cdTrackPause_, audioCDTextRecord_.get());
  t->cdTrackPauseLocked_ = cdTrackPauseLocked_;
  t->preEmphasis_ = preEmphasis_;
  t->copyProtection_ = copyProtection_;
  t->setComment(comment());
  return t;
}

Ref<XAudioMarker> XAudioCDTrack::cdTrackStartMarker() const { return startMarker_; }
Ref<XAudioMarker> XAudioCDTrack::cdTrackPauseMarker() const { return pauseMarker_; }

uint64_t XAudioCDTrack::cdTrackStart() const { return startMarker_->position(); }

// Subtracts only when the start reaches the pause; unsigned values would otherwise wrap to a huge
// position.
uint64_t XAudioCDTrack::cdTrackFirstFrame() const {
  const uint64_t s = cdTrackStart();
  return s < cdTrackPause_ ? 0 : s - cdTrackPause_;
}

void XAudioCDTrack::placePauseMarker() { pauseMarker_->setPosition(cdTrackFirstFrame()); }

// A locked pause can't be shortened, so it sets the lowest start: with 150 locked, 150 is accepted
// and 149 is refused. Unlocked, any start will do.
bool XAudioCDTrack::canSetCdTrackStartTo(uint64_t s) const noexcept {
  return !(cdTrackPauseLocked_ && cdTrackPause_ > s);
}

// Stricter than the setter: a locked pause answers false even for its present value, and a pause
// past the start is refused, where setCdTrackPause would cut it.
bool XAudioCDTrack::canSetCdTrackPauseTo(uint64_t p) const { return !cdTrackPauseLocked_ && p <= cdTrackStart(); }

void XAudioCDTrack::setCdTrackStart(uint64_t s) {
  if (!canSetCdTrackStartTo(s)) return;
  startMarker_->setPosition(s);
  // Only an unlocked pause can shrink here: pause 150 with a new start of 100 becomes 100. A
  // locked one that is too long was turned away above.
  cdTrackPause_ = std::min(cdTrackPause_, s);
  placePauseMarker();
}

void XAudioCDTrack::setCdTrackPause(uint64_t p) {
  if (cdTrackPauseLocked_ && p != cdTrackPause_) return;
  cdTrackPause_ = std::min(p, cdTrackStart());
  placePauseMarker();
}

// The pause is measured against the new start, so the result doesn't depend on where the track was
// before.
void XAudioCDTrack::setCdTrackStart(uint64_t s, uint64_t p) {
  startMarker_->setPosition(s);
  cdTrackPause_ = std::min(p, s);
  placePauseMarker();
}

void XAudioCDTrack::applyRatio(double r) {
  const auto scaled = [r](uint64_t v) {
    const double x = double(v) * r;
    // The limit, as a double, is 2^64, so whatever reaches the cast fits in 64 bits. Zero and
    // negative products become 0 and larger ones stop at the maximum.
    return x <= 0 ? uint64_t(0) : x >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(x);
  };
  // Both values go through the same truncating function, so a pause within the start stays within
  // it: start 101 and pause 45 at ratio 0.5 give 50 and 22, first frame 28.
  cdTrackPause_ = scaled(cdTrackPause_);
  startMarker_->setPosition(scaled(cdTrackStart()));
  placePauseMarker();
}

// The mode is stored unchecked, also from a restored state, so values other than 0 and 1 can occur
// and show as a dash.
const char* XAudioCDTrack::preGapModeText() const noexcept {
  switch (preGapMode_) {
    case kPreGapModeManual: return "MAN";
    case kPreGapModeAuto: return "AUTO";
    default: return "-";
  }
}

std::string XAudioCDTrack::cdTrackTitle() const { return text(audioCDTextRecord_->cdTextTitle()); }
void XAudioCDTrack::setCdTrackTitle(const std::string& t) { audioCDTextRecord_->setCdTextTitle(CfString::fromUTF8(t)); }
std::string XAudioCDTrack::comment() const { return text(audioCDTextRecord_->cdTextMessage()); }
void XAudioCDTrack::setComment(const std::string& c) { audioCDTextRecord_->setCdTextMessage(CfString::fromUTF8(c)); }

// ---------------------------------------------------------------------------
// The record

void XAudioCDTrack::setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& record) {
  // A null record changes nothing: the present record and its observers stay.
  if (!record) return;
  NotificationCenter& centre = NotificationCenter::defaultCenter();
  if (willChangeObserver_) centre.removeObserver(willChangeObserver_);
  if (changedObserver_) centre.removeObserver(changedObserver_);
  audioCDTextRecord_ = record;
  // Both observers are limited to this record and registered under this track, which lets the
  // destructor remove them together. Their ids are kept so the next record can replace them.
  willChangeObserver_ = centre.addObserver(this, kXAudioCDTextRecordWillChange, record.get(),
                                           [this](const Notification& n) { recordWillChange(n.object.get()); });
  changedObserver_ = centre.addObserver(this, kXAudioCDTextRecordChanged, record.get(),
                                        [this](const Notification& n) { recordChanged(n.object.get()); });
}

void XAudioCDTrack::recordWillChange(const CfObject* sender) {
  // Drops a notification that comes from a record this track no longer holds.
  if (sender != audioCDTextRecord_.get()) return;
  if (listener_) listener_->XAudioCDTrackCdTextRecordWillChange(this, audioCDTextRecord_.get());
}

void XAudioCDTrack::recordChanged(const CfObject* sender) {
  if (sender != audioCDTextRecord_.get()) return;
  // The listener is called before the markers are renamed, so it still finds the old marker names.
  if (listener_) listener_->XAudioCDTrackCdTextRecordChanged(this, audioCDTextRecord_.get());
  renameMarkers();
}

// A title "Intro" gives "Intro - Pause" and "Intro - Start"; an empty title leaves just the
// suffixes.
void XAudioCDTrack::renameMarkers() {
  const std::string title = cdTrackTitle();
  pauseMarker_->setMarkerName(CfString::fromUTF8(title + " - Pause"));
  startMarker_->setMarkerName(CfString::fromUTF8(title + " - Start"));
}

// ---------------------------------------------------------------------------
// Undo and project state

bool XAudioCDTrack::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<CfDictionary> t = CfDictionary::make(true);
    t->setObject("preEmphasis", CfBoolean::from(preEmphasis_));
    t->setObject("copyProtection", CfBoolean::from(copyProtection_));
    t->setObject("cdTrackPauseLocked", CfBoolean::from(cdTrackPauseLocked_));
    t->setObject("cdTrackPreGapMode", CfNumber::fromInt64(preGapMode_));
    t->setObject("cdTrackPause", CfNumber::fromInt64(int64_t(cdTrackPause_)));
    t->setObject("cdTrackStart", CfNumber::fromInt64(int64_t(cdTrackStart())));
    t->setObject("comment", CfString::fromUTF8(comment()));
    // The record adds its keys to the same dictionary as the track, so the two must not use one
    // key for different things.
    ThrowIf(!audioCDTextRecord_->prepareUndoState(*t, nullptr, userData), kCXErrAsrt);
    // Stored last: if a step above raises, the caller's state has no half-filled entry from this
    // call.
    state.setObject(kUndoKey, t);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDTrack prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioCDTrack::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    const CfDictionary* t = xundostate::entry(state, kUndoKey);
    ThrowIf(!t, kCXErrIErr);
    // Positions are checked before anything is set.
    const uint64_t start = frames(*t, "cdTrackStart");
    // Cuts the pause as the setters do: a stored pause of 200 with start 150 is restored as 150.
    // The lock isn't asked, since the state carries its own.
    const uint64_t pause = std::min(frames(*t, "cdTrackPause"), start);
    Ref<CfString> c = xundostate::text(*t, "comment");
    setComment(text(c));
    preEmphasis_ = xundostate::boolean(*t, "preEmphasis");
    copyProtection_ = xundostate::boolean(*t, "copyProtection");
    cdTrackPauseLocked_ = xundostate::boolean(*t, "cdTrackPauseLocked");
    preGapMode_ = xundostate::integer(*t, "cdTrackPreGapMode");
    cdTrackPause_ = pause;
    // Set directly and not through setCdTrackStart, which could refuse the position because of the
    // lock just restored.
    startMarker_->setPosition(start);
    placePauseMarker();
    ThrowIf(!audioCDTextRecord_->doUndoState(*t, error, userData), kCXErrAsrt);
    // Comes after the record's restore, because the names are built from the title it holds.
    renameMarkers();
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDTrack doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}
