/*
 * Extends a frame selection with a name, an ID, a hidden flag and two markers at its edges.
 * Changes run in both directions: editing an edge or the name updates the markers, and
 * syncRegionToMarkers derives the edges from markers that were moved. A mutex covers the two
 * marker references only, so methods fetch a marker through its getter and work on it after the
 * lock is released. Undo and archive data nest the markers inside the region, and the order of
 * restoring matters because naming a region also renames its markers.
 */
#include "audiofile/XAudioRegion.h"

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "core/XUtilities.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kNameKey[] = "regionName";
constexpr const char kIDKey[] = "regionID";
constexpr const char kStartMarkerKey[] = "audioRegionStartMarker";
constexpr const char kEndMarkerKey[] = "audioRegionEndMarker";
constexpr const char kHiddenKey[] = "audioFileRegionHidden";

// Names of unnamed regions; separate from the unique-ID counter.
int32_t gRegionNameCounter = 1;
}  // namespace

XAudioRegion::XAudioRegion(int32_t channelCode, uint64_t start, uint64_t length, const Ref<CfString>& name)
    : XAudioSelection(channelCode, start, length), regionID_(XUtilities::requestUniqueID()) {
  // The parameter hides the method of the same name, hence this->start(): the marker takes the
  // edge the selection holds, not the raw argument.
  startMarker_ = makeRef<XAudioMarker>(this->start(), CfString::fromUTF8(""), -1, kXAudioMarkerTypeRegionStart);
  endMarker_ = makeRef<XAudioMarker>(end(), CfString::fromUTF8(""), -1, kXAudioMarkerTypeRegionEnd);
  // Each marker drew an ID of its own when it was built; the region's ID replaces it, so a new
  // region uses three IDs from the counter.
  startMarker_->setMarkerID(regionID_);
  endMarker_->setMarkerID(regionID_);
  // Has to follow the creation of the markers, as it passes the name on to them.
  setRegionName(name);
  hidden_ = true;
}

XAudioRegion::XAudioRegion() : XAudioRegion(-1, 0, 0, CfString::fromUTF8(kXAudioRegionDefaultName)) {}

Ref<XAudioRegion> XAudioRegion::initStartEnd(int32_t channelCode, uint64_t start, uint64_t end,
                                             const Ref<CfString>& name) {
  // An end at or before the start gives length 0; 100 to 40 would otherwise wrap to a huge
  // unsigned length.
  return makeRef<XAudioRegion>(channelCode, start, end > start ? end - start : 0, name);
}

Ref<XAudioRegion> XAudioRegion::initWithSelection(const XAudioSelection* selection, const Ref<CfString>& name) {
  if (!selection) return makeRef<XAudioRegion>();
  return makeRef<XAudioRegion>(selection->channelCode(), selection->start(), selection->length(), name);
}

Ref<XAudioRegion> XAudioRegion::initByRegion(const XAudioRegion& region) {
  // Takes over range, channel and name only. Unlike copy(), it leaves the hidden flag at the
  // constructor's true.
  return makeRef<XAudioRegion>(region.channelCode(), region.start(), region.length(), region.regionName_);
}

// Lets a caller that holds only a selection still receive a complete region.
Ref<XAudioSelection> XAudioRegion::copyWithZone() const { return copy(); }

Ref<XAudioRegion> XAudioRegion::copy() const {
  Ref<XAudioRegion> r = initStartEnd(channelCode(), start(), end(), regionName_);
  r->hidden_ = hidden_;
  return r;
}

// A region called "Verse" gets "Verse - start" and "Verse - end". The getters release the lock
// before setMarkerName posts, so an observer may ask the region for its markers without a
// deadlock.
void XAudioRegion::nameMarkers() {
  Ref<XAudioMarker> s = audioRegionStartMarker(), e = audioRegionEndMarker();
  if (s) s->setMarkerName(CfString::fromFormat("%@ - start", regionName_.get()));
  if (e) e->setMarkerName(CfString::fromFormat("%@ - end", regionName_.get()));
}

void XAudioRegion::placeMarkers() {
  Ref<XAudioMarker> s = audioRegionStartMarker(), e = audioRegionEndMarker();
  if (s) s->setPosition(start());
  if (e) e->setPosition(end());
}

void XAudioRegion::setRegionName(const Ref<CfString>& name) {
  // Only a null name draws from the counter; an empty text is kept as it is and gives markers
  // named " - start" and " - end".
  regionName_ = name ? name : CfString::fromFormat("%s-%d", "Region", gRegionNameCounter++);
  nameMarkers();
}

void XAudioRegion::assignNewRegionID() { regionID_ = XUtilities::requestUniqueID(); }

// Returns a counted reference, so the caller's marker stays alive even if the region's own
// reference is replaced.
Ref<XAudioMarker> XAudioRegion::audioRegionStartMarker() const {
  std::lock_guard<std::mutex> g(markers_);
  return startMarker_;
}

Ref<XAudioMarker> XAudioRegion::audioRegionEndMarker() const {
  std::lock_guard<std::mutex> g(markers_);
  return endMarker_;
}

void XAudioRegion::setStart(uint64_t s) {
  const uint64_t before = start();
  XAudioSelection::setStart(s);
  placeMarkers();
  // Compares the stored values rather than the argument, so setting the same start again realigns
  // the markers but calls nobody.
  if (start() != before) changeCallbacks_.notify("start");
}

void XAudioRegion::setLength(uint64_t l) {
  const uint64_t before = length();
  XAudioSelection::setLength(l);
  // Only the end marker is moved, as a new length leaves the start where it was.
  if (Ref<XAudioMarker> e = audioRegionEndMarker()) e->setPosition(end());
  if (length() != before) changeCallbacks_.notify("length");
}

void XAudioRegion::set(int32_t channelCode, uint64_t start, uint64_t length, const Ref<CfString>& name) {
  XAudioSelection::set(channelCode, start, length);
  setRegionName(name);
}

void XAudioRegion::set(const XAudioRegion& other) {
  set(other.channelCode(), other.start(), other.length(), other.regionName_);
}

void XAudioRegion::syncRegionToMarkers() {
  Ref<XAudioMarker> s = audioRegionStartMarker(), e = audioRegionEndMarker();
  if (!s || !e) return;
  // Both positions are read first because setStart puts both markers on the region's current edges
  // and would overwrite the moved end. Markers at 150 and 400 give start 150 and length 250; an
  // end at or before the start gives length 0.
  uint64_t sp = s->position(), ep = e->position();
  setStart(sp);
  setLength(ep > sp ? ep - sp : 0);
}

// The markers mirror the flag, and no change callback runs for it.
void XAudioRegion::setSelected(bool v) {
  selected_ = v;
  if (Ref<XAudioMarker> s = audioRegionStartMarker()) s->setSelected(v);
  if (Ref<XAudioMarker> e = audioRegionEndMarker()) e->setSelected(v);
}

void XAudioRegion::XAudioRegionToAudioFileRegion(AudioFileRegion* region) const {
  try {
    ThrowIfNil(region);
    region->mName = nullptr;
    region->mFlags = 0;
    region->mNumberMarkers = 2;
  } catch (const CXException& e) {
    ReportError("XAudioRegionToAudioFileRegion", e.GetCode());
  }
}

bool XAudioRegion::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> d = CfDictionary::make(true);
    // The selection writes its own entry into the region's dictionary, so doUndoState has to look
    // for it there and not at the top level of the state.
    if (!XAudioSelection::prepareUndoState(*d, nullptr, userData)) {
      xundostate::fail(error, 0, xundostate::kUnknownError);
      return false;
    }
    d->setObject(kNameKey, regionName_ ? CfRef(regionName_) : CfRef(CfString::fromUTF8("")));
    d->setObject(kIDKey, CfNumber::fromInt64(static_cast<int64_t>(regionID_)));
    d->setObject(kHiddenKey, CfNumber::fromInt64(hidden_ ? 1 : 0, CfNumberType::SInt32));
    // Every marker needs a dictionary of its own: markers write their fields without a class key,
    // so two in one dictionary would overwrite each other.
    auto markerState = [&](const Ref<XAudioMarker>& m) {
      Ref<CfDictionary> md = CfDictionary::make(true);
      if (m) m->prepareUndoState(*md, nullptr, userData);
      return md;
    };
    d->setObject(kStartMarkerKey, markerState(audioRegionStartMarker()));
    d->setObject(kEndMarkerKey, markerState(audioRegionEndMarker()));
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioRegion prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioRegion::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    CfDictionary* d = xundostate::entry(state, kClassName);
    ThrowIf(!d, kCXErrIErr);
    // Everything is read and checked before anything is stored.
    SelectionValues sel;
    // Damage in the selection part is reported with code 0, while the checks below report the code
    // of their exception.
    try {
      sel = readSelectionState(*d);
    } catch (const CXException&) {
      xundostate::fail(error, 0, xundostate::kUnknownError);
      return false;
    }
    Ref<CfString> name = xundostate::text(*d, kNameKey);
    bool hidden = xundostate::integer(*d, kHiddenKey) != 0;
    CfDictionary* sm = xundostate::entry(*d, kStartMarkerKey);
    CfDictionary* em = xundostate::entry(*d, kEndMarkerKey);
    // Builds a throwaway marker just to test the data, since initWithUndoState returns null for a
    // damaged state. This happens before the first store, so a bad marker cannot leave the region
    // half restored. An absent marker entry is accepted.
    ThrowIf(sm && !XAudioMarker::initWithUndoState(*sm), kCXErrIErr);
    ThrowIf(em && !XAudioMarker::initWithUndoState(*em), kCXErrIErr);

    storeSelection(sel);
    // Must run before the markers are restored: it renames both after the region, and their saved
    // names then replace those. A marker without an entry keeps the name derived here.
    setRegionName(name);
    hidden_ = hidden;
    // Restores name, position and flags, but the marker keeps its current ID, just as the region
    // does.
    if (Ref<XAudioMarker> s = audioRegionStartMarker(); s && sm) s->doUndoState(*sm, nullptr, userData);
    if (Ref<XAudioMarker> e = audioRegionEndMarker(); e && em) e->doUndoState(*em, nullptr, userData);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioRegion doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioRegion::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioSelection::encodeWithCoder(coder);
  coder.encodeString(kNameKey, regionName_ ? regionName_->toUTF8() : std::string());
  coder.encodeInt64(kIDKey, static_cast<int64_t>(regionID_));
  coder.encodeObject(kStartMarkerKey, audioRegionStartMarker());
  coder.encodeObject(kEndMarkerKey, audioRegionEndMarker());
  coder.encodeBool(kHiddenKey, hidden_);
}

Ref<XAudioRegion> XAudioRegion::initWithCoder(KeyedUnarchiver& coder) {
  Ref<CfString> name;
  if (coder.containsValueForKey(kNameKey)) {
    CfRef o = coder.decodeObject(kNameKey);
    name = refCast<CfString>(o);
    if (o && !name) {
      coder.failWithError("XAudioRegion: the name is not a text");
      return {};
    }
  }
  // Tells two cases apart: an absent key gives null and is allowed, while a key whose object is
  // null or of another class sets bad.
  auto marker = [&](const char* key, bool& bad) -> Ref<XAudioMarker> {
    if (!coder.containsValueForKey(key)) return {};
    CfRef o = coder.decodeObject(key);
    Ref<XAudioMarker> m = refCast<XAudioMarker>(o);
    if (!m) bad = true;
    return m;
  };
  bool bad = false;
  Ref<XAudioMarker> startMarker = marker(kStartMarkerKey, bad);
  Ref<XAudioMarker> endMarker = marker(kEndMarkerKey, bad);
  // The failed() test also catches errors raised while a marker was decoding itself, such as a
  // type out of range.
  if (bad || coder.failed()) {
    coder.failWithError("XAudioRegion: a region marker is missing its object or of another class");
    return {};
  }
  Ref<XAudioRegion> r = makeRef<XAudioRegion>();
  r->decodeSelectionFields(coder);
  // Done while the region still has its default markers, so archived markers, put in below, keep
  // the names they were saved with.
  r->setRegionName(name ? name : CfString::fromUTF8(""));
  r->regionID_ = static_cast<uint64_t>(coder.decodeInt64ForKey(kIDKey, 0));
  {
    // Uses the same mutex as the getters, so both references are exchanged together.
    std::lock_guard<std::mutex> g(r->markers_);
    if (startMarker) r->startMarker_ = startMarker;
    if (endMarker) r->endMarker_ = endMarker;
  }
  if (!startMarker || !endMarker) {
    // An archive without its markers: the defaults follow the decoded edges.
    r->placeMarkers();
    // The default marker still carries the ID drawn by the constructor and needs the archived one,
    // which is known only by now.
    if (!startMarker) r->startMarker_->setMarkerID(r->regionID_);
    if (!endMarker) r->endMarker_->setMarkerID(r->regionID_);
  }
  // An archive without this key gives a visible region, although a newly made one starts hidden.
  r->hidden_ = coder.decodeBoolForKey(kHiddenKey, false);
  // The fields read since the earlier test can fail too, and then the partly filled region is
  // dropped.
  return coder.failed() ? Ref<XAudioRegion>() : r;
}

void XAudioRegion::registerArchiveClass() {
  // A region archive contains marker objects, so their class must be known before a region can be
  // decoded.
  XAudioMarker::registerArchiveClass();
  XAudioSelection::registerArchiveClass();
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
