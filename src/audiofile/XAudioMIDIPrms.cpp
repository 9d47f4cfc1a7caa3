/*
 * Keeps five 16-bit sampler values and moves them to and from undo dictionaries and keyed
 * archives; two stateless helpers turn note numbers into names and frequencies. Both storage paths
 * pass through a local array ordered like one shared key table. Reading fills and checks that
 * whole array before a setter runs, so bad input cannot leave the fields half changed.
 */
#include "audiofile/XAudioMIDIPrms.h"

#include <cmath>
#include <mutex>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
// The order must match the v[5] arrays and the setter calls below; moving an entry would swap
// values between fields.
constexpr const char* kKeys[5] = {"orgKeyNum", "lowKey", "highKey", "lowVel", "highVel"};
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}  // namespace

XAudioMIDIPrms::XAudioMIDIPrms(const XAudioMIDIPrms& other)
    : CfObject(),
      ArchiveCoding(),
      XUndoer(),
      orgKeyNum_(other.orgKeyNum_),
      lowKey_(other.lowKey_),
      highKey_(other.highKey_),
      lowVel_(other.lowVel_),
      highVel_(other.highVel_) {}

std::string XAudioMIDIPrms::noteNumToName(uint32_t note) {
  if (note > 127) return {};
  // Note 60 gives index 0 and 60 / 12 - 1 = 4, so "C4". The cast comes before the subtraction
  // because notes 0 to 11 would otherwise wrap as unsigned.
  return std::string(kNoteNames[note % 12]) + std::to_string(int(note / 12) - 1);
}

double XAudioMIDIPrms::noteNumToFreq(double note, double a4Freq) {
  // The factor is the twelfth root of two, one semitone: from A4 at 440, note 81 is twelve steps
  // up and gives about 880.
  return a4Freq * std::pow(1.0594630943592953, note - 69.0);
}

bool XAudioMIDIPrms::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> d = CfDictionary::make(true);
    const uint16_t v[5] = {orgKeyNum_, lowKey_, highKey_, lowVel_, highVel_};
    for (int i = 0; i < 5; ++i) d->setObject(kKeys[i], CfNumber::fromInt64(v[i], CfNumberType::SInt32));
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioMIDIPrms prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioMIDIPrms::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    CfDictionary* d = xundostate::entry(state, kClassName);
    if (!d) {
      xundostate::fail(error, 0, "Invalid Data in [XAudioMIDIPrms doUndoState]");
      return false;
    }
    uint16_t v[5];
    // A bad value throws here, ahead of the first setter.
    for (int i = 0; i < 5; ++i) v[i] = static_cast<uint16_t>(xundostate::integer(*d, kKeys[i], 0, 0xFFFF));
    setOrgKeyNum(v[0]);
    setLowKey(v[1]);
    setHighKey(v[2]);
    setLowVel(v[3]);
    setHighVel(v[4]);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioMIDIPrms doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioMIDIPrms::encodeWithCoder(KeyedArchiver& coder) const {
  const uint16_t v[5] = {orgKeyNum_, lowKey_, highKey_, lowVel_, highVel_};
  for (int i = 0; i < 5; ++i) coder.encodeInt32(kKeys[i], v[i]);
}

Ref<XAudioMIDIPrms> XAudioMIDIPrms::initWithCoder(KeyedUnarchiver& coder) {
  uint16_t v[5];
  for (int i = 0; i < 5; ++i) {
    // A missing key reads as 0, which replaces the constructor's 60 or 127. The 64-bit read lets
    // the range test see values that the 16-bit cast would cut off.
    int64_t x = coder.decodeInt64ForKey(kKeys[i], 0);
    if (x < 0 || x > 0xFFFF) {
      coder.failWithError(std::string("XAudioMIDIPrms: ") + kKeys[i] + " out of range");
      return {};
    }
    v[i] = static_cast<uint16_t>(x);
  }
  Ref<XAudioMIDIPrms> r = makeRef<XAudioMIDIPrms>();
  r->setOrgKeyNum(v[0]);
  r->setLowKey(v[1]);
  r->setHighKey(v[2]);
  r->setLowVel(v[3]);
  r->setHighVel(v[4]);
  return r;
}

void XAudioMIDIPrms::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
