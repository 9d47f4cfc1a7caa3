/*
 * Saves and restores a loop's start, length and type in two ways, as a nested entry in an undo
 * dictionary and as values in a keyed archive, both using the same three keys. The undo pair turns
 * a CXException into a false result with a filled-in error, while decoding reports a bad type
 * through the coder and returns an empty reference. The edge markers take part in neither; a mutex
 * guards them, but not the three numbers.
 */
#include "audiofile/XAudioLoop.h"

#include "audiofile/XAudioMarker.h"
#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kTypeKey[] = "loopType";
constexpr const char kStartKey[] = "loopStart";
constexpr const char kLengthKey[] = "loopLength";
}  // namespace

XAudioLoop::~XAudioLoop() = default;

// Copies the reference under the lock, so the marker stays alive for the caller even if a setter
// replaces it right afterwards.
Ref<XAudioMarker> XAudioLoop::loopStartMarker() const {
  std::lock_guard<std::mutex> g(markers_);
  return loopStartMarker_;
}
void XAudioLoop::setLoopStartMarker(const Ref<XAudioMarker>& m) {
  std::lock_guard<std::mutex> g(markers_);
  loopStartMarker_ = m;
}
Ref<XAudioMarker> XAudioLoop::loopEndMarker() const {
  std::lock_guard<std::mutex> g(markers_);
  return loopEndMarker_;
}
void XAudioLoop::setLoopEndMarker(const Ref<XAudioMarker>& m) {
  std::lock_guard<std::mutex> g(markers_);
  loopEndMarker_ = m;
}

bool XAudioLoop::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject(kStartKey, CfNumber::fromInt64(static_cast<int64_t>(loopStart_)));
    d->setObject(kLengthKey, CfNumber::fromInt64(static_cast<int64_t>(loopLength_)));
    d->setObject(kTypeKey, CfNumber::fromInt64(loopType_, CfNumberType::SInt32));
    // Added only once all three values are in place, so an earlier throw leaves no partial entry
    // in the state.
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioLoop prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioLoop::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    CfDictionary* d = xundostate::entry(state, kClassName);
    ThrowIf(!d, kCXErrIErr);
    // All three values are read into locals before any member is assigned, because a damaged one
    // throws and the loop must then stay as it was.
    uint64_t start = xundostate::uinteger64(*d, kStartKey);
    uint64_t length = xundostate::uinteger64(*d, kLengthKey);
    auto type = static_cast<int32_t>(xundostate::integer(*d, kTypeKey, kXAudioLoopTypeForward, kXAudioLoopTypeOff));
    loopStart_ = start;
    loopLength_ = length;
    loopType_ = type;
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioLoop doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioLoop::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt32(kTypeKey, loopType_);
  // A start above the signed range is written as a negative number, 2^64 - 1 as -1, and the cast
  // in initWithCoder turns it back.
  coder.encodeInt64(kStartKey, static_cast<int64_t>(loopStart_));
  coder.encodeInt64(kLengthKey, static_cast<int64_t>(loopLength_));
}

Ref<XAudioLoop> XAudioLoop::initWithCoder(KeyedUnarchiver& coder) {
  int64_t type = coder.decodeInt64ForKey(kTypeKey, 0);
  // Tested at 64 bits, before the narrowing cast: 4294967296 would otherwise become 0 and pass as
  // a forward loop.
  if (type < kXAudioLoopTypeForward || type > kXAudioLoopTypeOff) {
    coder.failWithError("XAudioLoop: unknown loop type");
    return {};
  }
  Ref<XAudioLoop> r = makeRef<XAudioLoop>(0, 0, 0);
  r->setLoopType(static_cast<int32_t>(type));
  r->setLoopStart(static_cast<uint64_t>(coder.decodeInt64ForKey(kStartKey, 0)));
  r->setLoopLength(static_cast<uint64_t>(coder.decodeInt64ForKey(kLengthKey, 0)));
  return r;
}

void XAudioLoop::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
