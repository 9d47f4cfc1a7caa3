/*
 * Implements a timeline marker: its creation, renaming, sorting by position, export to an
 * audio-file record, and storage as undo state or archive. Undo dictionaries are parsed by one
 * shared reader into a plain value set, which then either fills a new marker, ID included, or
 * updates an existing one that keeps its ID. Archives have their own checks but use the same keys.
 * Renaming through the setter announces itself by notification, while the constructors and the
 * build from undo state write the name directly and stay silent.
 */
#include "audiofile/XAudioMarker.h"

#include <algorithm>
#include <mutex>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "core/XUtilities.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
constexpr const char kNameKey[] = "markerName";
constexpr const char kChannelKey[] = "channelCode";
constexpr const char kTypeKey[] = "markerType";
constexpr const char kPositionKey[] = "position";
constexpr const char kLockKey[] = "lockPosition";
constexpr const char kSelectedKey[] = "selected";
constexpr const char kIDKey[] = "markerID";

// Tests only the outer bounds, so numbers without a named constant, such as 2 or 3, pass as well.
bool validType(int64_t t) { return t >= 0 && t <= kXAudioMarkerTypeMax; }
}  // namespace

// Holds a fully parsed undo state, so that a damaged value is found before a marker is touched.
struct XAudioMarker::Values {
  Ref<CfString> name;
  int32_t channelCode = 0, markerType = 0;
  uint64_t position = 0, markerID = 0;
  bool lockPosition = false, selected = false;
};

XAudioMarker::XAudioMarker(uint64_t position, const Ref<CfString>& name, int32_t channelCode, int32_t markerType)
    : markerID_(XUtilities::requestUniqueID()),
      channelCode_(channelCode),
      markerType_(markerType),
      position_(position) {
  // The fallback name needs the ID, which the initializer list has already set. Only its low 32
  // bits appear in the name, whereas markerID_ keeps all 64.
  markerName_ = name ? CfString::fromUTF16(name->utf16())
                     : CfString::fromFormat("%s-%d", "Marker", static_cast<int32_t>(markerID_));
}

XAudioMarker::XAudioMarker() : XAudioMarker(0, CfString::fromUTF8("marker"), -1, kXAudioMarkerTypeGeneric) {}

// Throws CXException on a damaged value; both callers catch it and turn it into their own failure
// result.
XAudioMarker::Values XAudioMarker::readState(const CfDictionary& state) {
  namespace us = xundostate;
  Values v;
  v.name = us::text(state, kNameKey);
  // Without a name the marker gets an empty text, not the "Marker-<ID>" fallback of the
  // constructor.
  if (!v.name) v.name = CfString::fromUTF8("");
  v.channelCode = static_cast<int32_t>(us::integer(state, kChannelKey, INT32_MIN, INT32_MAX));
  v.markerType = static_cast<int32_t>(us::integer(state, kTypeKey, 0, kXAudioMarkerTypeMax));
  v.position = us::uinteger64(state, kPositionKey);
  v.lockPosition = us::boolean(state, kLockKey);
  v.selected = us::boolean(state, kSelectedKey);
  v.markerID = us::uinteger64(state, kIDKey);
  return v;
}

Ref<XAudioMarker> XAudioMarker::initWithUndoState(const CfDictionary& state) {
  try {
    Values v = readState(state);
    // The RootInit constructor requests no ID, so rebuilding a marker does not use one up. The
    // fields are assigned directly because setMarkerName would post a notification.
    Ref<XAudioMarker> m = Ref<XAudioMarker>::adopt(new XAudioMarker(RootInit{}));
    m->markerName_ = v.name;
    m->channelCode_ = v.channelCode;
    m->markerType_ = v.markerType;
    m->position_ = v.position;
    m->lockPosition_ = v.lockPosition;
    m->selected_ = v.selected;
    m->markerID_ = v.markerID;
    return m;
  } catch (const CXException& e) {
    ReportError("XAudioMarker initWithUndoState", e.GetCode());
    return {};
  }
}

Ref<XAudioMarker> XAudioMarker::copy() const {
  // The constructor supplies the new ID and its own copy of the name. A marker whose name is null
  // therefore yields a copy named "Marker-<new ID>". Lock and selection are not constructor
  // arguments and have to be carried over by hand.
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(position_, markerName_, channelCode_, markerType_);
  m->lockPosition_ = lockPosition_;
  m->selected_ = selected_;
  return m;
}

void XAudioMarker::assignNewMarkerID() { markerID_ = XUtilities::requestUniqueID(); }

void XAudioMarker::setMarkerName(const Ref<CfString>& name) {
  // A null name is stored as null here, without the constructor's fallback, so code that reads
  // markerName_ has to allow for it.
  markerName_ = name ? CfString::fromUTF16(name->utf16()) : Ref<CfString>();
  NotificationCenter::defaultCenter().post(kXAudioMarkerNameChanged, CfRef::retain(this));
}

void XAudioMarker::XAudioMarkerToAudioFileMarker(AudioFileMarker* marker) const {
  try {
    ThrowIfNil(marker);
    // A double holds whole frame numbers exactly up to 2^53; larger positions may be rounded.
    marker->mFramePosition = static_cast<double>(position_);
    // The record borrows this pointer: it must not be used after the marker is renamed or
    // destroyed unless someone else holds the text.
    marker->mName = markerName_.get();
    // Keeps the low 32 bits of the ID, so 0x100000005 becomes 5 and two long IDs can end up equal
    // in the record.
    marker->mMarkerID = static_cast<int32_t>(static_cast<uint32_t>(markerID_));
    marker->mSMPTETime = AudioFileSMPTETime{};
    marker->mType = 0;
    marker->mReserved = 0;
    marker->mChannel = 0;
  } catch (const CXException& e) {
    ReportError("XAudioMarkerToAudioFileMarker", e.GetCode());
  }
}

Ref<CfArray> XAudioMarker::markersListSortedByPosition(const CfArray* markers) {
  std::vector<XAudioMarker*> list;
  if (markers) {
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) list.push_back(m);
  }
  // A stable sort keeps markers at the same position in their incoming order: positions 50, 20, 50
  // come out as 20, first 50, second 50. The list holds plain pointers, so the source array must
  // keep its markers alive until they are appended to the result.
  std::stable_sort(list.begin(), list.end(),
                   [](const XAudioMarker* a, const XAudioMarker* b) { return a->position_ < b->position_; });
  Ref<CfArray> sorted = CfArray::make(true);
  for (XAudioMarker* m : list) sorted->append(m);
  return sorted;
}

bool XAudioMarker::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    // A null name is saved as empty text and so comes back as empty, not as null.
    state.setObject(kNameKey, markerName_ ? CfRef(markerName_) : CfRef(CfString::fromUTF8("")));
    state.setObject(kChannelKey, CfNumber::fromInt64(channelCode_, CfNumberType::SInt32));
    state.setObject(kTypeKey, CfNumber::fromInt64(markerType_, CfNumberType::SInt32));
    state.setObject(kPositionKey, CfNumber::fromInt64(static_cast<int64_t>(position_)));
    state.setObject(kLockKey, CfBoolean::from(lockPosition_));
    state.setObject(kSelectedKey, CfBoolean::from(selected_));
    state.setObject(kIDKey, CfNumber::fromInt64(static_cast<int64_t>(markerID_)));
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioMarker prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioMarker::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    // Any exception for damaged data leaves here, while all fields still have their old values.
    Values v = readState(state);
    channelCode_ = v.channelCode;
    markerType_ = v.markerType;
    position_ = v.position;
    lockPosition_ = v.lockPosition;
    selected_ = v.selected;
    // Comes last so that the rename notification goes out when the other fields are already
    // restored.
    setMarkerName(v.name);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioMarker doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioMarker::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeString(kNameKey, markerName_ ? markerName_->toUTF8() : std::string());
  coder.encodeInt32(kChannelKey, channelCode_);
  coder.encodeInt32(kTypeKey, markerType_);
  // The signed cast keeps the bit pattern, and the cast back in initWithCoder recovers positions
  // and IDs above INT64_MAX.
  coder.encodeInt64(kPositionKey, static_cast<int64_t>(position_));
  coder.encodeBool(kLockKey, lockPosition_);
  coder.encodeBool(kSelectedKey, selected_);
  coder.encodeInt64(kIDKey, static_cast<int64_t>(markerID_));
}

Ref<XAudioMarker> XAudioMarker::initWithCoder(KeyedUnarchiver& coder) {
  Ref<CfString> name;
  if (coder.containsValueForKey(kNameKey)) {
    CfRef o = coder.decodeObject(kNameKey);
    name = refCast<CfString>(o);
    // Only an object of another class is an error; an absent or null name becomes empty text
    // further down.
    if (o && !name) {
      coder.failWithError("XAudioMarker: the name is not a text");
      return {};
    }
  }
  int64_t channel = coder.decodeInt64ForKey(kChannelKey, 0);
  int64_t type = coder.decodeInt64ForKey(kTypeKey, 0);
  // Checked at 64 bits, before the narrowing casts: a type of 2^32 would otherwise turn into 0 and
  // look valid. A missing channel or type reads as 0 and passes.
  if (channel < INT32_MIN || channel > INT32_MAX || !validType(type)) {
    coder.failWithError("XAudioMarker: channel code or marker type out of range");
    return {};
  }
  // Made without requesting an ID, since the archived one is filled in below.
  Ref<XAudioMarker> m = Ref<XAudioMarker>::adopt(new XAudioMarker(RootInit{}));
  m->setMarkerName(name ? name : CfString::fromUTF8(""));
  m->channelCode_ = static_cast<int32_t>(channel);
  m->markerType_ = static_cast<int32_t>(type);
  m->position_ = static_cast<uint64_t>(coder.decodeInt64ForKey(kPositionKey, 0));
  m->lockPosition_ = coder.decodeBoolForKey(kLockKey, false);
  m->selected_ = coder.decodeBoolForKey(kSelectedKey, false);
  m->markerID_ = static_cast<uint64_t>(coder.decodeInt64ForKey(kIDKey, 0));
  return m;
}

void XAudioMarker::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
