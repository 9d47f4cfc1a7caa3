// The keyed archive, the undo state and the project-restore form.
#include <vector>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Saves the transport and brings it back in three forms: a keyed archive, a dictionary for undo,
// and a small project entry. Both readers collect their values in local variables first, check
// them, and only then assign this class's members, so bad data is refused before it can mix with
// the current state. The undo pair has to agree on keys and number types, and so does the archive
// pair. The base class goes first when archiving, decoding or preparing undo, but last when an
// undo state is applied. Stored counts of selected items are recomputed after the lists have been
// replaced.
constexpr const char kLoopStartMarkerKey[] = "loopStartMarker";
constexpr const char kLoopEndMarkerKey[] = "loopEndMarker";
constexpr const char kAudioSelectionKey[] = "audioSelection";
constexpr const char kGenericMarkersListKey[] = "genericMarkersList";
constexpr const char kAudioFileRegionsListKey[] = "audioFileRegionsList";
constexpr const char kCurrentPitchRatioKey[] = "currentPitchRatio";
constexpr const char kLockAudioLoopLengthKey[] = "lockAudioLoopLength";
// This key and the next two also name entries in the undo state, so renaming one changes both
// formats.
constexpr const char kPreRollONKey[] = "preRollON";
constexpr const char kSyncModeKey[] = "syncMode";
constexpr const char kCycleONKey[] = "cycleON";

// From here on the keys belong to the undo state alone. The selection has no key in this group
// because it writes its own entries into the same dictionary.
constexpr const char kAudioLoopStartKey[] = "audioLoopStart";
constexpr const char kAudioLoopEndKey[] = "audioLoopEnd";
constexpr const char kAudioLoopModeKey[] = "audioLoopMode";
constexpr const char kIsAudioLoopLengthLockedKey[] = "isAudioLoopLengthLocked";
constexpr const char kIsAudioLoopStartLockedKey[] = "isAudioLoopStartLocked";
constexpr const char kIsAudioLoopEndLockedKey[] = "isAudioLoopEndLocked";
constexpr const char kNumOfAudioRegionsKey[] = "numOfAudioRegions";
constexpr const char kRegionsDataKey[] = "regionsData";
constexpr const char kNumOfGenericMarkersKey[] = "numOfGenericMarkers";
constexpr const char kGenericMarkersDataKey[] = "genericMarkersData";
constexpr const char kCycleStartKey[] = "cycleStart";
constexpr const char kCycleLengthKey[] = "cycleLength";
constexpr const char kCycleModeKey[] = "cycleMode";

// Stored as a signed number with the bits unchanged: 48000 stays 48000, while a value of 2^63 or
// more becomes negative, 2^64 - 1 for example -1. A reader has to turn it back into unsigned.
Ref<CfNumber> u64(uint64_t v) { return CfNumber::fromInt64(static_cast<int64_t>(v)); }
// The number is typed as 32 bits, so callers must pass a value that fits, even though the
// parameter is wider.
Ref<CfNumber> i32(int64_t v) { return CfNumber::fromInt64(v, CfNumberType::SInt32); }

// Null when absent; anything but an array is damaged.
CfArray* arrayEntry(const CfDictionary& d, std::string_view key) {
  // The result is a plain pointer with no reference of its own, to be used while the dictionary
  // still holds the array.
  CfObject* o = d.objectForKey(key);
  if (!o) return nullptr;
  auto* a = dynamic_cast<CfArray*>(o);
  ThrowIf(!a, kCXErrAsrt);
  return a;
}

// A decoded list holds only `T`; a missing list is empty.
template <class T>
Ref<CfArray> decodeList(KeyedUnarchiver& coder, const char* key, const char* className, std::string& why) {
  // An empty array and a null result mean different things: the first is a valid list with nothing
  // in it, the second is damage and comes with a reason in why.
  if (!coder.containsValueForKey(key)) return CfArray::make(true);
  // A region carries its two edge markers.
  CfRef o = coder.decodeObject(key, {className, XAudioMarker::kClassName});
  // A null decoded object fails this cast as well, so a key that is present but gives nothing is
  // treated as damage.
  auto* a = dynamic_cast<CfArray*>(o.get());
  if (!a) {
    why = std::string("\"") + key + "\" is not an array";
    return {};
  }
  // One wrong element refuses the whole list; nothing is skipped.
  for (size_t i = 0; i < a->count(); ++i)
    if (!dynamic_cast<T*>(a->objectAt(i))) {
      why = std::string("\"") + key + "\" holds an object that is not an " + className;
      return {};
    }
  // The transport edits its lists in place later, so it needs a mutable array of its own whatever
  // kind the decoder delivered.
  return a->mutableCopy();
}

// A missing marker is made fresh; one of another class is damage.
Ref<XAudioMarker> decodeLoopMarker(KeyedUnarchiver& coder, const char* key, const char* name, int32_t type,
                                   std::string& why) {
  // The name and type serve only a fresh marker; a stored one brings its own.
  if (!coder.containsValueForKey(key)) return makeRef<XAudioMarker>(0, CfString::fromUTF8(name), -1, type);
  Ref<XAudioMarker> m = refCast<XAudioMarker>(coder.decodeObject(key, {XAudioMarker::kClassName}));
  if (!m) why = std::string("\"") + key + "\" is not an XAudioMarker";
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Archive

void XAudioTransportUser::encodeWithCoder(KeyedArchiver& coder) const {
  // decodeTransportWithCoder reads the same keys back. A value added here needs a default there,
  // so that archives without it still load, as a missing pitch ratio does with 1.0.
  XAudioGenerator::encodeWithCoder(coder);
  coder.encodeObject(kLoopStartMarkerKey, loopStartMarker());
  coder.encodeObject(kLoopEndMarkerKey, loopEndMarker());
  coder.encodeObject(kAudioSelectionKey, audioSelection_);
  coder.encodeObject(kGenericMarkersListKey, genericMarkersList());
  coder.encodeObject(kAudioFileRegionsListKey, audioFileRegionsList());
  coder.encodeFloat(kCurrentPitchRatioKey, currentPitchRatio());
  coder.encodeBool(kLockAudioLoopLengthKey, lockAudioLoopLength_);
  coder.encodeBool(kPreRollONKey, preRollON_);
  coder.encodeInt32(kSyncModeKey, syncMode_);
  coder.encodeBool(kCycleONKey, cycleON_);
}

bool XAudioTransportUser::decodeTransportWithCoder(KeyedUnarchiver& coder) {
  if (!decodeWithCoder(coder)) return false;
  // Doubles as the success flag: empty means nothing has gone wrong yet. The object and list steps
  // below run only while it is empty, so the message kept is that of the first failure.
  std::string why;
  Ref<XAudioMarker> loopStart =
      decodeLoopMarker(coder, kLoopStartMarkerKey, "Loop Start", kXAudioMarkerTypeLoopStart, why);
  Ref<XAudioMarker> loopEnd =
      why.empty() ? decodeLoopMarker(coder, kLoopEndMarkerKey, "Loop End", kXAudioMarkerTypeLoopEnd, why)
                  : Ref<XAudioMarker>();
  Ref<XAudioSelection> selection;
  // A missing selection is no error. The reference stays null, and an empty selection is put in
  // its place further down.
  if (why.empty() && coder.containsValueForKey(kAudioSelectionKey)) {
    CfRef o = coder.decodeObject(kAudioSelectionKey, {XAudioSelection::kClassName});
    selection = refCast<XAudioSelection>(o);
    // A region is a selection too, but not the kind archived here.
    if (!selection || dynamic_cast<XAudioRegion*>(selection.get()))
      why = "\"audioSelection\" is not an XAudioSelection";
  }
  Ref<CfArray> markers = why.empty()
                             ? decodeList<XAudioMarker>(coder, kGenericMarkersListKey, XAudioMarker::kClassName, why)
                             : Ref<CfArray>();
  Ref<CfArray> regions = why.empty()
                             ? decodeList<XAudioRegion>(coder, kAudioFileRegionsListKey, XAudioRegion::kClassName, why)
                             : Ref<CfArray>();
  const float pitch = coder.decodeFloatForKey(kCurrentPitchRatioKey, 1.0f);
  // Written as a negated range so that NaN is refused too: comparisons with NaN are false, and the
  // negation turns that into an error. 0, -1 and 1e6 are refused, while the default 1.0 passes.
  if (why.empty() && !(pitch > 0.0f && pitch < 1e6f)) why = "\"currentPitchRatio\" is not a usable ratio";
  // The decoder may have failed without any step filling in why; the message is then "damaged
  // archive". None of the members set below has been assigned at this point.
  if (!why.empty() || coder.failed()) {
    ReportError("XAudioTransportUser initWithCoder", kCXErrIErr);
    coder.failWithError("XAudioTransportUser: " + (why.empty() ? std::string("damaged archive") : why));
    return false;
  }
  {
    // The two loop markers are swapped together under the property lock. The scope ends before the
    // setters are called, as a std::mutex must not be locked again by the thread that holds it.
    std::lock_guard<std::mutex> g(propertyGuard_);
    loopStartMarker_ = loopStart;
    loopEndMarker_ = loopEnd;
  }
  genericMarkersList_ = markers;
  audioFileRegionsList_ = regions;
  // The old counts do not belong to the new lists. They start at zero and are worked out again
  // below, once the rest is in place.
  numOfSelectedGenericMarkers_ = 0;
  numOfSelectedAudioRegions_ = 0;
  // A fresh selection has length 0. The temporary reference lives until the end of this statement,
  // so the pointer stays valid throughout the call.
  setAudioSelection(selection ? selection.get() : makeRef<XAudioSelection>(-1, 0, 0).get());
  // An index into the former list would point at an unrelated marker in the new one.
  lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  setCurrentPitchRatio(pitch);
  lockAudioLoopLength_ = coder.decodeBoolForKey(kLockAudioLoopLengthKey, false);
  preRollON_ = coder.decodeBoolForKey(kPreRollONKey, false);
  syncMode_ = coder.decodeInt32ForKey(kSyncModeKey, 0);
  setCycleON(coder.decodeBoolForKey(kCycleONKey, false));
  updateNumOfSelectedGenericMarkers();
  updateNumOfSelectedAudioFileRegions();
  // Done after the restored values are in place, so a notification does not meet a half-restored
  // transport.
  registerObservers();
  // Asked a second time because the reads after the first check can fail as well; a false result
  // makes initWithCoder drop the object.
  return !coder.failed();
}

Ref<XAudioTransportUser> XAudioTransportUser::initWithCoder(KeyedUnarchiver& coder) {
  // The reference takes over the newly made object, so the early return releases it and the caller
  // gets a null reference.
  Ref<XAudioTransportUser> t = Ref<XAudioTransportUser>::adopt(new XAudioTransportUser(DecodeTag{}));
  if (!t->decodeTransportWithCoder(coder)) return {};
  return t;
}

void XAudioTransportUser::registerArchiveClass() {
  // The classes stored inside a transport are registered along with it, since decoding a transport
  // has to build them as well. This must happen before the first archive is read.
  XAudioSelection::registerArchiveClass();
  XAudioMarker::registerArchiveClass();
  XAudioRegion::registerArchiveClass();
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

// ---------------------------------------------------------------------------
// Undo state

bool XAudioTransportUser::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  // If the base class fails, nothing is added under this class's key and the error is the one the
  // base class gave.
  if (!XAudioGenerator::prepareUndoState(state, error, userData)) return false;
  try {
    // Filled separately and put into the caller's dictionary at the very end, so an exception on
    // the way leaves no partial transport entry.
    Ref<CfDictionary> s = CfDictionary::make();
    s->setObject(kAudioLoopStartKey, u64(audioLoopStart()));
    s->setObject(kAudioLoopEndKey, u64(audioLoopEnd()));
    s->setObject(kAudioLoopModeKey, i32(audioLoopMode()));
    s->setObject(kIsAudioLoopLengthLockedKey, CfBoolean::from(isAudioLoopLengthLocked()));
    s->setObject(kIsAudioLoopStartLockedKey, CfBoolean::from(isAudioLoopStartLocked()));
    s->setObject(kIsAudioLoopEndLockedKey, CfBoolean::from(isAudioLoopEndLocked()));
    // The selection writes straight into this dictionary, not into one of its own, so keys added
    // here must not clash with those it uses. doUndoState hands it the same dictionary to read.
    ThrowIf(!audioSelection_ || !audioSelection_->prepareUndoState(*s, nullptr, userData), kCXErrAsrt);
    s->setObject(kPreRollONKey, CfBoolean::from(preRollON_));
    s->setObject(kSyncModeKey, i32(syncMode_));

    // When this is false the list keys are left out entirely, which doUndoState takes as a sign to
    // keep the current markers and regions.
    if (standsForItsFile()) {
      Ref<CfArray> regions = audioFileRegionsList();
      Ref<CfArray> regionsData = CfArray::make(true);
      // A null list is written as a count of 0 and an empty array. That differs from leaving the
      // keys out: on undo, an empty array replaces the list with nothing.
      const size_t numRegions = regions ? regions->count() : 0;
      for (size_t i = 0; i < numRegions; ++i) {
        auto* g = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
        Ref<CfDictionary> d = CfDictionary::make();
        // One region that cannot be saved abandons the whole state, because undo would otherwise
        // bring back an incomplete list.
        ThrowIf(!g || !g->prepareUndoState(*d, nullptr, userData), kCXErrAsrt);
        regionsData->appendObject(d);
      }
      // Kept beside the data so that doUndoState can compare it with the number of regions it
      // rebuilds.
      s->setObject(kNumOfAudioRegionsKey, i32(static_cast<int64_t>(numRegions)));
      s->setObject(kRegionsDataKey, regionsData);

      Ref<CfArray> markers = genericMarkersList();
      Ref<CfArray> markersData = CfArray::make(true);
      const size_t numMarkers = markers ? markers->count() : 0;
      for (size_t i = 0; i < numMarkers; ++i) {
        auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i));
        Ref<CfDictionary> d = CfDictionary::make();
        ThrowIf(!m || !m->prepareUndoState(*d, nullptr, userData), kCXErrAsrt);
        markersData->appendObject(d);
      }
      s->setObject(kNumOfGenericMarkersKey, i32(static_cast<int64_t>(numMarkers)));
      s->setObject(kGenericMarkersDataKey, markersData);
    }

    s->setObject(kCycleStartKey, u64(cycleStart_));
    s->setObject(kCycleLengthKey, u64(cycleLength()));
    s->setObject(kCycleModeKey, i32(cycleMode_));
    s->setObject(kCycleONKey, CfBoolean::from(cycleON_));
    state.setObject(kStateKey, s);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioTransportUser prepareUndoStateSelf", kCXErrIErr);
    // An exception with code 0 would look like no error, so a general code takes its place.
    xundostate::fail(error, e.GetCode() ? e.GetCode() : kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
}

bool XAudioTransportUser::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    const CfDictionary* s = xundostate::entry(state, kStateKey);
    // Without an entry for this class, just the counts are refreshed and the base class restores
    // its part.
    if (s) {
      // Everything is read and rebuilt before anything changes, so a damaged
      // state leaves the transport as it was.
      const uint64_t loopStart = xundostate::uinteger64(*s, kAudioLoopStartKey);
      const uint64_t loopEnd = xundostate::uinteger64(*s, kAudioLoopEndKey);
      // The limits are those of int32_t, so the cast cannot change an accepted value. The cycle
      // mode further down is held to 0 through 3 in the same way.
      const int32_t loopMode = static_cast<int32_t>(xundostate::integer(*s, kAudioLoopModeKey, INT32_MIN, INT32_MAX));
      const bool lengthLocked = xundostate::boolean(*s, kIsAudioLoopLengthLockedKey);
      const bool startLocked = xundostate::boolean(*s, kIsAudioLoopStartLockedKey);
      const bool endLocked = xundostate::boolean(*s, kIsAudioLoopEndLockedKey);
      const bool preRoll = xundostate::boolean(*s, kPreRollONKey);
      const int32_t sync = static_cast<int32_t>(xundostate::integer(*s, kSyncModeKey, INT32_MIN, INT32_MAX));
      // The two counts matter only when the matching list is present; otherwise they are read and
      // not used.
      const int64_t numRegions = xundostate::integer(*s, kNumOfAudioRegionsKey);
      const int64_t numMarkers = xundostate::integer(*s, kNumOfGenericMarkersKey);
      const uint64_t cStart = xundostate::uinteger64(*s, kCycleStartKey);
      const uint64_t cLength = xundostate::uinteger64(*s, kCycleLengthKey);
      const int32_t cMode = static_cast<int32_t>(xundostate::integer(*s, kCycleModeKey, 0, 3));
      const bool cOn = xundostate::boolean(*s, kCycleONKey);

      // A state without the lists leaves the file's markers and regions alone.
      CfArray* regionsData = arrayEntry(*s, kRegionsDataKey);
      CfArray* markersData = arrayEntry(*s, kGenericMarkersDataKey);
      Ref<CfArray> regions = CfArray::make(true);
      if (CfArray* data = regionsData)
        for (size_t i = 0; i < data->count(); ++i) {
          auto* d = dynamic_cast<CfDictionary*>(data->objectAt(i));
          ThrowIf(!d, kCXErrAsrt);
          // Regions are rebuilt as new objects instead of editing the current ones, so a bad
          // entry, even the last one, can still stop the undo with the live list intact.
          auto g = makeRef<XAudioRegion>();
          ThrowIf(!g->doUndoState(*d, nullptr, userData), kCXErrAsrt);
          regions->appendObject(g);
        }
      Ref<CfArray> markers = CfArray::make(true);
      if (CfArray* data = markersData)
        for (size_t i = 0; i < data->count(); ++i) {
          auto* d = dynamic_cast<CfDictionary*>(data->objectAt(i));
          ThrowIf(!d, kCXErrAsrt);
          Ref<XAudioMarker> m = XAudioMarker::initWithUndoState(*d);
          ThrowIf(!m, kCXErrAsrt);
          markers->appendObject(m);
        }
      // The selection checks its own entry; a damaged one changes nothing.
      Ref<XAudioSelection> selection = audioSelection_ ? audioSelection_->copy() : makeRef<XAudioSelection>();
      // Runs on a scratch selection, whose values are copied over only after this check has
      // passed.
      ThrowIf(!selection->doUndoState(*s, nullptr, userData), kCXErrAsrt);

      // The positions go straight to the markers and not through setAudioLoopStart and
      // setAudioLoopEnd, so whatever else those setters do takes no part in undo.
      if (Ref<XAudioMarker> m = loopStartMarker()) m->setPosition(loopStart);
      if (Ref<XAudioMarker> m = loopEndMarker()) m->setPosition(loopEnd);
      setAudioLoopMode(loopMode);
      setLockAudioLoopStart(startLocked);
      setLockAudioLoopEnd(endLocked);
      setLockAudioLoopLength(lengthLocked);
      {
        XLockGuard g(*this);
        // Updates the existing selection instead of replacing it, so references to it remain good.
        // Under the lock, channel code, start and length change as one step for other code that
        // takes the same lock.
        audioSelection_->set(selection->channelCode(), selection->start(), selection->length());
      }
      preRollON_ = preRoll;
      setSyncMode(sync);
      if (regionsData) {
        // A mismatch is reported but does not stop the undo: with a stored count of 3 and two
        // entries in the data, those two are restored.
        if (static_cast<int64_t>(regions->count()) != numRegions)
          ReportError("XAudioTransportUser doUndoState", kCXErrIErr);
        replaceAudioFileRegionsByList(regions.get(), false);
      }
      if (markersData) {
        if (static_cast<int64_t>(markers->count()) != numMarkers)
          ReportError("XAudioTransportUser doUndoState", kCXErrIErr);
        replaceGenericMarkersByList(markers.get(), false);
      }
      {
        // The four cycle values belong together; one lock around them keeps a reader that also
        // locks from seeing a new start with an old length.
        XLockGuard g(*this);
        cycleStart_ = cStart;
        cycleLength_ = cLength;
        cycleMode_ = cMode;
        cycleON_ = cOn;
      }
    }
    // Outside the test for the entry, so the counts are brought up to date even when no transport
    // state was found.
    updateNumOfSelectedGenericMarkers();
    updateNumOfSelectedAudioFileRegions();
  } catch (const CXException& e) {
    ReportError("XAudioTransportUser doUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode() ? e.GetCode() : kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
  // The base class comes last, and its result becomes the result of the whole undo.
  return XAudioGenerator::doUndoState(state, error, userData);
}

// ---------------------------------------------------------------------------
// Project restore: the state travels in the archive; the entry is a marker.

bool XAudioTransportUser::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  if (!XAudioGenerator::prepareProjectRestore(dict, error)) {
    // Fills in an error only if the caller asked for one and the base class left none; an error
    // object with code 0 counts as none.
    if (error && (!*error || (*error)->code() == 0)) xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
  // prepareUndoState puts a full state under this same key, while here the dictionary is empty, so
  // the two kinds of dictionary cannot stand in for each other.
  dict.setObject(kStateKey, CfDictionary::make());
  return true;
}

bool XAudioTransportUser::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  if (XAudioGenerator::projectRestore(dict, error)) {
    // Posted after the base class has succeeded, so listeners find the restored project; a failed
    // restore sends nothing from here.
    NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
    return true;
  }
  ReportError("XAudioTransportUser projectRestore", kCXErrAsrt);
  xundostate::fail(error, kCXErrAsrt, xundostate::kUnknownError);
  return false;
}
