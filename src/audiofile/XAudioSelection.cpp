/*
 * Maintains a frame range and channel code, capping positions through an optional weakly held
 * delegate. Edits pass through checkAudioSelectionMaxValue(), which asks the delegate for its
 * limit at each call. Undo restore and decoding instead store the saved values directly, without
 * asking the delegate. Undo state is a nested dictionary under the class name, and archives use
 * the same field keys.
 */
#include "audiofile/XAudioSelection.h"

#include <algorithm>
#include <mutex>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kChannelKey[] = "channelCode";
constexpr const char kStartKey[] = "start";
constexpr const char kLengthKey[] = "length";
}  // namespace

Ref<XAudioSelection> XAudioSelection::initStartEnd(int32_t channelCode, uint64_t start, uint64_t end) {
  // A reversed pair gives an empty range at start: 500 to 300 becomes start 500, length 0.
  return makeRef<XAudioSelection>(channelCode, start, end > start ? end - start : 0);
}

Ref<XAudioSelection> XAudioSelection::initBySelection(const XAudioSelection& other) {
  return makeRef<XAudioSelection>(other.channelCode_, other.start_, other.length_);
}

Ref<XAudioSelection> XAudioSelection::copyWithZone() const {
  return makeRef<XAudioSelection>(channelCode_, start_, length_);
}

void XAudioSelection::setAudioSelectionDelegate(const CfRef& delegate) {
  auto* d = dynamic_cast<XAudioSelectionDelegate*>(delegate.get());
  // Stored before the capping below, because setStart() and setEnd() consult delegate_.
  delegate_ = d ? WeakRef<CfObject>(delegate) : WeakRef<CfObject>();
  if (!d) return;
  uint64_t m = d->audioSelectionMaxValue(*this);
  // Start goes first, since setEnd() measures from it. With a cap of 1000, start 1200 and length
  // 100 become an empty range at 1000.
  if (start_ > m) setStart(m);
  if (end() > m) setEnd(m);
}

uint64_t XAudioSelection::checkAudioSelectionMaxValue(uint64_t value) const {
  // The strong reference keeps the delegate alive during the call. Once the delegate is gone,
  // values pass uncapped.
  CfRef o = delegate_.lock();
  auto* d = dynamic_cast<XAudioSelectionDelegate*>(o.get());
  return d ? std::min(value, d->audioSelectionMaxValue(*this)) : value;
}

void XAudioSelection::setStart(uint64_t s) {
  uint64_t c = checkAudioSelectionMaxValue(s);
  if (c == start_) return;
  start_ = c;
  // Moving the start keeps the length unless the end meets the cap. With a cap of 1000 and length
  // 300, start 800 would end at 1100, so the length becomes 200.
  uint64_t e = checkAudioSelectionMaxValue(c + length_);
  if (e != c + length_) length_ = e > c ? e - c : 0;
}

void XAudioSelection::setLength(uint64_t l) {
  uint64_t e = checkAudioSelectionMaxValue(start_ + l);
  length_ = start_ < e ? e - start_ : 0;
}

// The start never moves here; an end at or before it leaves an empty range.
void XAudioSelection::setEnd(uint64_t x) {
  uint64_t e = checkAudioSelectionMaxValue(x);
  length_ = start_ < e ? e - start_ : 0;
}

void XAudioSelection::set(int32_t channelCode, uint64_t start, uint64_t length) {
  // Start must come first because setLength() caps start + length. With a cap of 1000 and an old
  // start of 900, setting length 500 first would cut it to 100 even for a new start of 100.
  setStart(start);
  setLength(length);
  setChannelCode(channelCode);
}

void XAudioSelection::resetAudioSelection() {
  setChannelCode(-1);
  setStart(0);
  setLength(0);
}

void XAudioSelection::moveByOffset(int64_t delta) {
  // Wrap-free signed sum: a start beyond 2^63 is not a real frame position.
  int64_t s = static_cast<int64_t>(start_);
  int64_t sum = 0;
  if (__builtin_add_overflow(s, delta, &sum)) sum = delta > 0 ? INT64_MAX : 0;
  // Start 100 moved by -250 gives -150 and lands on 0. The length is kept, as setStart() shifts
  // the whole range.
  setStart(sum > 0 ? static_cast<uint64_t>(sum) : 0);
}

XAudioSelection::SelectionValues XAudioSelection::readSelectionState(const CfDictionary& state) {
  CfDictionary* d = xundostate::entry(state, kClassName);
  ThrowIf(!d, kCXErrIErr);
  SelectionValues v;
  v.channelCode = static_cast<int32_t>(xundostate::integer(*d, kChannelKey, INT32_MIN, INT32_MAX));
  v.start = xundostate::uinteger64(*d, kStartKey);
  v.length = xundostate::uinteger64(*d, kLengthKey);
  return v;
}

bool XAudioSelection::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject(kChannelKey, CfNumber::fromInt64(channelCode_, CfNumberType::SInt32));
    d->setObject(kStartKey, CfNumber::fromInt64(static_cast<int64_t>(start_)));
    d->setObject(kLengthKey, CfNumber::fromInt64(static_cast<int64_t>(length_)));
    // Attached only when complete, so a failure while building the entry leaves the caller's state
    // without a partial one.
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioSelection prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioSelection::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    // Every value is read before any is stored, so an exception leaves the selection as it was.
    storeSelection(readSelectionState(state));
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioSelection doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioSelection::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt32(kChannelKey, channelCode_);
  // Positions travel as signed 64-bit values, and the cast back in decodeSelectionFields()
  // restores the same bits.
  coder.encodeInt64(kStartKey, static_cast<int64_t>(start_));
  coder.encodeInt64(kLengthKey, static_cast<int64_t>(length_));
}

void XAudioSelection::decodeSelectionFields(KeyedUnarchiver& coder) {
  channelCode_ = coder.decodeInt32ForKey(kChannelKey, 0);
  start_ = static_cast<uint64_t>(coder.decodeInt64ForKey(kStartKey, 0));
  length_ = static_cast<uint64_t>(coder.decodeInt64ForKey(kLengthKey, 0));
}

Ref<XAudioSelection> XAudioSelection::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioSelection> s = makeRef<XAudioSelection>();
  s->decodeSelectionFields(coder);
  // Checked once after all fields; a failed decode drops the partly filled object and returns
  // null.
  return coder.failed() ? Ref<XAudioSelection>() : s;
}

void XAudioSelection::registerArchiveClass() {
  static std::once_flag once;
  // Repeated or concurrent calls register the class once.
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
