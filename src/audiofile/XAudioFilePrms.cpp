/*
 * Holds what is known about one audio file beside its samples: the stream description, frame
 * count, gain, tempo, loop, MIDI values, CD text, markers and regions. The constructors start from
 * the RootInit one, which makes the two lists, and then fill in the rest. Format setters edit the
 * stream description in place and keep its dependent sizes and flags in step. Loop, MIDI and CD
 * text objects are read and replaced through accessors that lock refs_. Undo and archiving are
 * separate paths: undo writes a dictionary of selected values and applies it to the live record,
 * while archiving builds a new record after checking the decoded parts.
 */
#include "audiofile/XAudioFilePrms.h"

#include <cmath>
#include <cstring>

#include "audiofile/XArchivedValue.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
// These strings are the stored names of the values. The archive writer and reader share them, as
// do the two undo methods, so a changed string no longer finds values saved under the old one. The
// channel count and sample rate keys serve undo only; an archive carries both inside the stream
// description.
constexpr const char kMarkersKey[] = "markersList";
constexpr const char kRegionsKey[] = "regionsList";
constexpr const char kLoopKey[] = "loop";
constexpr const char kFramesKey[] = "numOfSampleFrames";
constexpr const char kOffsetKey[] = "sampleOffset";
constexpr const char kGainKey[] = "gain";
constexpr const char kBpmKey[] = "bpm";
constexpr const char kFineTuneKey[] = "fineTune";
constexpr const char kFileTypeKey[] = "fileType";
constexpr const char kMIDIKey[] = "audioMIDIPrms";
constexpr const char kEightBitsKey[] = "eightBitsCoding";
constexpr const char kASBDKey[] = "audioStreamBasicDescription";
constexpr const char kChannelsKey[] = "numOfChannels";
constexpr const char kSampleRateKey[] = "sampleRate";
// The type string and the size describe the same record: one double and eight 32-bit integers, 8 +
// 8 * 4 = 40 bytes. The reader demands an exact match of both, so they must change together with
// the packing.
constexpr const char kASBDType[] = "{CAStreamBasicDescription=dIIIIIIII}";
constexpr size_t kASBDSize = 40;

// Sizes follow from the format: 16 bits are 2 bytes, times 2 channels gives 4 bytes per frame, and
// with one frame per packet also 4 per packet.
AudioStreamBasicDescription defaultDescription() {
  AudioStreamBasicDescription d;
  d.mSampleRate = 44100.0;
  d.mFormatID = kAudioFormatLinearPCM;
  d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsBigEndian;
  d.mBytesPerPacket = 4;
  d.mFramesPerPacket = 1;
  d.mBytesPerFrame = 4;
  d.mChannelsPerFrame = 2;
  d.mBitsPerChannel = 16;
  d.mReserved = 0;
  return d;
}

// Rejects NaN, infinite and negative rates and too many channels. Zero passes for both, since a
// description with nothing filled in yet is a legal state here.
bool plausibleDescription(const AudioStreamBasicDescription& d) {
  return std::isfinite(d.mSampleRate) && d.mSampleRate >= 0 && d.mChannelsPerFrame <= XAudioFilePrms::kMaxNumOfChannels;
}

// A null source yields a default object instead of a null reference, so a constructor can pass on
// an optional argument unchecked.
template <class T>
Ref<T> copyOrNew(const T* o) {
  return o ? o->copy() : makeRef<T>();
}
}  // namespace

// Makes only the two mutable lists. Whoever delegates to this constructor must set the loop, MIDI
// and CD text objects itself.
XAudioFilePrms::XAudioFilePrms(RootInit) : regionsList_(CfArray::make(true)), markersList_(CfArray::make(true)) {}

XAudioFilePrms::~XAudioFilePrms() = default;

void XAudioFilePrms::commonInit() {
  asbd_ = defaultDescription();
  gain_ = 1.0f;
  bpm_ = 120.0f;
  fineTune_ = 1.0f;
  fileType_ = kXAudioFilePrmsAnyFileType;
  numOfSampleFrames_ = 0;
  sampleOffset_ = 0;
  eightBitsCoding_ = 0;
  loop_ = makeRef<XAudioLoop>();
  audioMIDIPrms_ = makeRef<XAudioMIDIPrms>();
  audioCDTextRecord_ = makeRef<XAudioCDTextRecord>();
}

XAudioFilePrms::XAudioFilePrms() : XAudioFilePrms(RootInit{}) { commonInit(); }

// Rebuilds the whole description for interleaved samples, so anything set before is lost, the rate
// included. Example: 24 bits and 2 channels give 24 / 8 * 2 = 6 bytes per frame. Any byte order
// other than the big-endian constant leaves the flag clear, which means little-endian.
void XAudioFilePrms::setPackedPCM(uint32_t numOfChannels, int32_t bits, int32_t byteOrder, bool floats) {
  asbd_ = AudioStreamBasicDescription{};
  asbd_.mSampleRate = 0;
  asbd_.mFormatID = kAudioFormatLinearPCM;
  asbd_.mFormatFlags = (floats ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) | kAudioFormatFlagIsPacked;
  if (byteOrder == kXAudioFilePrmsBigEndian) asbd_.mFormatFlags |= kAudioFormatFlagIsBigEndian;
  asbd_.mBytesPerFrame = asbd_.mBytesPerPacket = uint32_t(bits / 8) * numOfChannels;
  asbd_.mFramesPerPacket = 1;
  asbd_.mChannelsPerFrame = numOfChannels;
  asbd_.mBitsPerChannel = static_cast<uint32_t>(bits);
}

XAudioFilePrms::XAudioFilePrms(uint32_t numOfChannels, int32_t bitPerSample, uint64_t sampleOffset, float sampleRate,
                               uint32_t fileType, uint64_t numOfSampleFrames, float gain, float fineTune, float bpm,
                               const XAudioLoop* audioLoop, const XAudioMIDIPrms* audioMIDIPrms, int32_t byteOrder,
                               bool wordsAreFloats, const XAudioCDTextRecord* audioCDTextRecord)
    : XAudioFilePrms(RootInit{}) {
  setPackedPCM(numOfChannels, bitPerSample, byteOrder, wordsAreFloats);
  // Must follow setPackedPCM, which resets the rate to 0.
  asbd_.mSampleRate = sampleRate;
  sampleOffset_ = sampleOffset;
  fileType_ = fileType;
  numOfSampleFrames_ = numOfSampleFrames;
  gain_ = gain;
  fineTune_ = fineTune;
  bpm_ = bpm;
  loop_ = copyOrNew(audioLoop);
  audioMIDIPrms_ = copyOrNew(audioMIDIPrms);
  audioCDTextRecord_ = copyOrNew(audioCDTextRecord);
}

XAudioFilePrms::XAudioFilePrms(const AudioStreamBasicDescription* asbd, uint64_t sampleOffset,
                               uint64_t numOfSampleFrames, float gain, float fineTune, float bpm,
                               const XAudioLoop* audioLoop, const XAudioMIDIPrms* audioMIDIPrms,
                               const XAudioCDTextRecord* audioCDTextRecord)
    : XAudioFilePrms(RootInit{}) {
  // Without a description the record falls back to 44.1 kHz, 16-bit, big-endian stereo.
  asbd_ = asbd ? *asbd : defaultDescription();
  sampleOffset_ = sampleOffset;
  numOfSampleFrames_ = numOfSampleFrames;
  gain_ = gain;
  fineTune_ = fineTune;
  bpm_ = bpm;
  loop_ = copyOrNew(audioLoop);
  audioMIDIPrms_ = copyOrNew(audioMIDIPrms);
  audioCDTextRecord_ = copyOrNew(audioCDTextRecord);
}

XAudioFilePrms::XAudioFilePrms(uint32_t numOfChannels, int32_t bitPerSample, float sampleRate, uint32_t fileType,
                               int32_t byteOrder, bool wordsAreFloats, const XAudioCDTextRecord* audioCDTextRecord)
    : XAudioFilePrms(RootInit{}) {
  setPackedPCM(numOfChannels, bitPerSample, byteOrder, wordsAreFloats);
  asbd_.mSampleRate = sampleRate;
  fileType_ = fileType;
  gain_ = 1.0f;
  bpm_ = 120.0f;
  fineTune_ = 1.0f;
  loop_ = makeRef<XAudioLoop>();
  audioMIDIPrms_ = makeRef<XAudioMIDIPrms>();
  audioCDTextRecord_ = copyOrNew(audioCDTextRecord);
}

// The loop, MIDI and CD text references are taken through the locking accessors; these temporaries
// live until the delegated constructor has returned, by which time it has made its own copies.
// Markers and regions are copied one by one, so editing the new record's entries leaves the
// source's alone. List entries of another class are skipped.
XAudioFilePrms::XAudioFilePrms(const XAudioFilePrms& other)
    : XAudioFilePrms(&other.asbd_, other.sampleOffset_, other.numOfSampleFrames(), other.gain_, other.fineTune_,
                     other.bpm_, other.loop().get(), other.audioMIDIPrms().get(), other.audioCDTextRecord().get()) {
  eightBitsCoding_ = other.eightBitsCoding_;
  for (size_t i = 0; i < other.markersList_->count(); ++i)
    if (auto* m = dynamic_cast<XAudioMarker*>(other.markersList_->objectAt(i))) markersList_->appendObject(m->copy());
  for (size_t i = 0; i < other.regionsList_->count(); ++i)
    if (auto* r = dynamic_cast<XAudioRegion*>(other.regionsList_->objectAt(i))) regionsList_->appendObject(r->copy());
}

Ref<XAudioFilePrms> XAudioFilePrms::copy() const { return makeRef<XAudioFilePrms>(*this); }

int32_t XAudioFilePrms::assignAudioFilePrms(const XAudioFilePrms* other) {
  if (!other) return kCXErrParam;
  // Needed for more than speed: the lists are emptied before they are refilled, so assigning a
  // record to itself would lose its markers and regions.
  if (other == this) return 0;
  setNumOfSampleFrames(other->numOfSampleFrames());
  sampleOffset_ = other->sampleOffset_;
  gain_ = other->gain_;
  fineTune_ = other->fineTune_;
  // A copy: sharing the object would let one file's MIDI edit change another's.
  setAudioMIDIPrms(copyOrNew(other->audioMIDIPrms().get()));
  fileType_ = other->fileType_;
  bpm_ = other->bpm_;
  setLoop(copyOrNew(other->loop().get()));
  setAudioCDTextRecord(copyOrNew(other->audioCDTextRecord().get()));
  eightBitsCoding_ = other->eightBitsCoding_;
  asbd_ = other->asbd_;
  markersList_->removeAll();
  for (size_t i = 0; i < other->markersList_->count(); ++i)
    if (auto* m = dynamic_cast<XAudioMarker*>(other->markersList_->objectAt(i))) markersList_->appendObject(m->copy());
  regionsList_->removeAll();
  for (size_t i = 0; i < other->regionsList_->count(); ++i)
    if (auto* r = dynamic_cast<XAudioRegion*>(other->regionsList_->objectAt(i))) regionsList_->appendObject(r->copy());
  return 0;
}

int32_t XAudioFilePrms::assignStreamBasicDescription(const AudioStreamBasicDescription* asbd) {
  if (!asbd) return kCXErrParam;
  asbd_ = *asbd;
  return 0;
}

// Keeps the bytes per sample and scales the frame to the new count. Example: 16-bit stereo has 4
// bytes per frame, 4 / 2 = 2 per sample, so 6 channels give 12. Non-interleaved data needs no
// change, because there a frame's size covers one channel only.
void XAudioFilePrms::setNumOfChannels(uint32_t v) noexcept {
  // Read before the overwrite, as the sample size is derived from it. When it is 0 the size comes
  // from the bit width rounded up to whole bytes: (16 + 7) / 8 = 2.
  uint32_t old = asbd_.mChannelsPerFrame;
  asbd_.mChannelsPerFrame = v;
  if (!isPCM() || (asbd_.mFormatFlags & kAudioFormatFlagIsNonInterleaved)) return;
  // Interleaved PCM: a frame holds one sample word per channel.
  uint32_t bytesPerSample = old ? asbd_.mBytesPerFrame / old : (asbd_.mBitsPerChannel + 7) / 8;
  asbd_.mBytesPerFrame = bytesPerSample * v;
  // A packet size of 0 frames counts as 1, otherwise the bytes per packet would come out as 0.
  asbd_.mFramesPerPacket = asbd_.mFramesPerPacket ? asbd_.mFramesPerPacket : 1;
  asbd_.mBytesPerPacket = asbd_.mBytesPerFrame * asbd_.mFramesPerPacket;
}

// Returns 0, neither of the two orders, when the data is not PCM.
int32_t XAudioFilePrms::byteOrder() const noexcept {
  if (!isPCM()) return 0;
  return (asbd_.mFormatFlags & kAudioFormatFlagIsBigEndian) ? kXAudioFilePrmsBigEndian : kXAudioFilePrmsLittleEndian;
}

// The sign carries the sample type: 32-bit floats give -32, 32-bit integers 32. setBitsPerSample
// accepts the same convention.
int32_t XAudioFilePrms::bitsPerSample() const noexcept {
  auto bits = static_cast<int32_t>(asbd_.mBitsPerChannel);
  return wordsAreFloats() ? -bits : bits;
}

// Signed like bitsPerSample: stereo floats with 8 bytes per frame give -4. A description without a
// frame size or without channels gives 0, which also avoids the division by zero.
int32_t XAudioFilePrms::numOfBytesPerSample() const noexcept {
  uint32_t n = 0;
  if (asbd_.mBytesPerFrame && asbd_.mChannelsPerFrame)
    n = (asbd_.mFormatFlags & kAudioFormatFlagIsNonInterleaved) ? asbd_.mBytesPerFrame
                                                                : asbd_.mBytesPerFrame / asbd_.mChannelsPerFrame;
  auto s = static_cast<int32_t>(n);
  return wordsAreFloats() ? -s : s;
}

// Takes a count over all channels: 88200 samples in stereo are 44100 frames. A rest smaller than a
// frame is dropped, and without channels the result is 0.
void XAudioFilePrms::setNumOfSamples(uint64_t n) noexcept {
  numOfSampleFrames_ = asbd_.mChannelsPerFrame ? n / asbd_.mChannelsPerFrame : 0;
}

// A negative width selects floats; a positive one keeps floats if the record already has them. To
// go from floats to integers, setWordsAreFloats(false) has to be called. Example: -32 with 2
// channels gives 2 * 4 = 8 bytes per frame.
void XAudioFilePrms::setBitsPerSample(int32_t n) noexcept {
  if (!isPCM() || n == 0) return;
  bool big = asbd_.mFormatFlags & kAudioFormatFlagIsBigEndian;
  bool floats = n < 0 || (asbd_.mFormatFlags & kAudioFormatFlagIsFloat);
  // Negated in 64 bits because the smallest int32_t has no positive counterpart in 32 bits.
  uint32_t bits = n < 0 ? uint32_t(-int64_t(n)) : uint32_t(n);
  // The flags are built anew, so of the old ones only the byte order and the float choice survive;
  // the result is packed and interleaved.
  asbd_.mFormatFlags = (floats ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) | kAudioFormatFlagIsPacked;
  if (big) asbd_.mFormatFlags |= kAudioFormatFlagIsBigEndian;
  asbd_.mBitsPerChannel = bits;
  asbd_.mBytesPerFrame = asbd_.mBytesPerPacket = asbd_.mChannelsPerFrame * (bits / 8);
  asbd_.mFramesPerPacket = 1;
}

// Changes the description only; no sample data is swapped here. An unknown order is reported and
// leaves the flags as they were.
void XAudioFilePrms::setByteOrder(int32_t order) noexcept {
  if (!isPCM()) return;
  if (order == kXAudioFilePrmsBigEndian)
    asbd_.mFormatFlags |= kAudioFormatFlagIsBigEndian;
  else if (order == kXAudioFilePrmsLittleEndian)
    asbd_.mFormatFlags &= ~kAudioFormatFlagIsBigEndian;
  else
    ReportError("XAudioFilePrms setByteOrder", kCXErrParam);
}

void XAudioFilePrms::setWordsAreFloats(bool v) noexcept {
  if (!isPCM()) return;
  if (v) {
    asbd_.mFormatFlags |= kAudioFormatFlagIsFloat;
    // Float words and an 8-bit coding exclude each other, and the latest setter wins.
    // setEightBitsCoding does the reverse.
    if (eightBitsCoding_ != 0) eightBitsCoding_ = 0;
  } else {
    asbd_.mFormatFlags &= ~kAudioFormatFlagIsFloat;
  }
}

void XAudioFilePrms::setEightBitsCoding(int32_t v) noexcept {
  eightBitsCoding_ = static_cast<uint8_t>(v);
  // Clearing the float flag does not touch eightBitsCoding_, so the value stored just above stays
  // and the two setters do not loop.
  if (eightBitsCoding_ != 0 && wordsAreFloats()) setWordsAreFloats(false);
}

Ref<XAudioCDTextRecord> XAudioFilePrms::audioCDTextRecord() const {
  // The lock covers the reference, not the object behind it. The caller gets its own reference, so
  // the object outlives a replacement by another thread. The mutex is not recursive: do not call
  // these accessors while holding it.
  std::lock_guard<std::mutex> g(refs_);
  return audioCDTextRecord_;
}
void XAudioFilePrms::setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& v) {
  std::lock_guard<std::mutex> g(refs_);
  audioCDTextRecord_ = v;
}
Ref<XAudioLoop> XAudioFilePrms::loop() const {
  std::lock_guard<std::mutex> g(refs_);
  return loop_;
}
void XAudioFilePrms::setLoop(const Ref<XAudioLoop>& v) {
  std::lock_guard<std::mutex> g(refs_);
  loop_ = v;
}
Ref<XAudioMIDIPrms> XAudioFilePrms::audioMIDIPrms() const {
  std::lock_guard<std::mutex> g(refs_);
  return audioMIDIPrms_;
}
void XAudioFilePrms::setAudioMIDIPrms(const Ref<XAudioMIDIPrms>& v) {
  std::lock_guard<std::mutex> g(refs_);
  audioMIDIPrms_ = v;
}

// The loop accessors work on a local reference, so the object cannot go away between the check and
// the call. With no loop the getters answer off or 0 and the setters do nothing.
int32_t XAudioFilePrms::loopType() const {
  Ref<XAudioLoop> l = loop();
  return l ? l->loopType() : kXAudioLoopTypeOff;
}
void XAudioFilePrms::setLoopType(int32_t v) {
  if (Ref<XAudioLoop> l = loop()) l->setLoopType(v);
}
uint64_t XAudioFilePrms::loopStart() const {
  Ref<XAudioLoop> l = loop();
  return l ? l->loopStart() : 0;
}
void XAudioFilePrms::setLoopStart(uint64_t v) {
  if (Ref<XAudioLoop> l = loop()) l->setLoopStart(v);
}
uint64_t XAudioFilePrms::loopEnd() const {
  Ref<XAudioLoop> l = loop();
  return l ? l->loopEnd() : 0;
}
void XAudioFilePrms::setLoopEnd(uint64_t v) {
  if (Ref<XAudioLoop> l = loop()) l->setLoopEnd(v);
}

void XAudioFilePrms::setGenericMarkersList(const CfArray* markers) {
  // Copied first: the given array may be this record's own list.
  std::vector<Ref<XAudioMarker>> copies;
  if (markers) {
    for (size_t i = 0; i < markers->count(); ++i) {
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) {
        Ref<XAudioMarker> c = m->copy();
        // Set explicitly so that a lookup by ID finds the copy under the same ID as the original.
        c->setMarkerID(m->markerID());
        copies.push_back(c);
      }
    }
  }
  markersList_->removeAll();
  for (auto& c : copies) markersList_->appendObject(c);
}

// Hands the given object itself to the list, unlike setGenericMarkersList, which copies. There is
// no check for an ID already in use.
bool XAudioFilePrms::addGenericMarker(const Ref<XAudioMarker>& marker) {
  if (!marker) return false;
  markersList_->appendObject(marker);
  return true;
}

// Returns the first match, or an empty reference. The ID is compared as unsigned, so -1 stands for
// the highest 64-bit value.
Ref<XAudioMarker> XAudioFilePrms::genericMarkerByMarkerID(int64_t markerID) const {
  for (size_t i = 0; i < markersList_->count(); ++i) {
    auto* m = dynamic_cast<XAudioMarker*>(markersList_->objectAt(i));
    if (m && m->markerID() == static_cast<uint64_t>(markerID)) return Ref<XAudioMarker>::retain(m);
  }
  return {};
}

bool XAudioFilePrms::removeGenericMarkerByMarkerID(int64_t markerID) {
  // This reference keeps the marker alive while the list drops it, since the loop below goes on
  // searching for it.
  Ref<XAudioMarker> m = genericMarkerByMarkerID(markerID);
  if (!m) return false;
  // Searches again after each removal because the later entries have moved down; a negative index
  // means none is left.
  for (ptrdiff_t i = markersList_->indexOf(m.get()); i >= 0; i = markersList_->indexOf(m.get()))
    markersList_->removeAt(static_cast<size_t>(i));
  return true;
}

// Copies before clearing, for the same reason as with the markers. A null array empties the list,
// and entries that are not regions are left out.
void XAudioFilePrms::setRegionsList(const CfArray* regions) {
  std::vector<Ref<XAudioRegion>> copies;
  if (regions) {
    for (size_t i = 0; i < regions->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i))) copies.push_back(r->copy());
  }
  regionsList_->removeAll();
  for (auto& c : copies) regionsList_->appendObject(c);
}

// Collects the values in a new dictionary and puts it into the state under the class name as the
// last step, so an exception on the way leaves the state untouched. Markers, regions and the
// sample offset are not included, so an undo leaves them as they are.
bool XAudioFilePrms::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject(kGainKey, CfNumber::fromDouble(gain_, CfNumberType::Float32));
    d->setObject(kBpmKey, CfNumber::fromDouble(bpm_, CfNumberType::Float32));
    d->setObject(kFineTuneKey, CfNumber::fromDouble(fineTune_, CfNumberType::Float32));
    d->setObject(kChannelsKey, CfNumber::fromInt64(numOfChannels()));
    d->setObject(kSampleRateKey, CfNumber::fromDouble(sampleRate(), CfNumberType::Float32));
    d->setObject(kFramesKey, CfNumber::fromInt64(static_cast<int64_t>(numOfSampleFrames())));
    // The nested records write into this record's dictionary, not into the outer state;
    // doUndoState looks for their entries there.
    if (Ref<XAudioMIDIPrms> m = audioMIDIPrms()) m->prepareUndoState(*d, nullptr, userData);
    if (Ref<XAudioLoop> l = loop()) l->prepareUndoState(*d, nullptr, userData);
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioFilePrms prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// Works in two passes: everything is read and checked first, then stored. A missing entry or a
// value that fails the checks returns false with the record unchanged.
bool XAudioFilePrms::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    CfDictionary* d = xundostate::entry(state, kClassName);
    if (!d) {
      xundostate::fail(error, 0, "Invalid Data in [XAudioFilePrms doUndoState]");
      return false;
    }
    // Read and check everything, the nested entries included, before storing.
    auto gain = static_cast<float>(xundostate::real(*d, kGainKey));
    auto bpm = static_cast<float>(xundostate::real(*d, kBpmKey));
    auto fineTune = static_cast<float>(xundostate::real(*d, kFineTuneKey));
    auto rate = static_cast<float>(xundostate::real(*d, kSampleRateKey));
    ThrowIf(rate < 0, kCXErrIErr);
    auto channels = static_cast<uint32_t>(xundostate::integer(*d, kChannelsKey, 0, kMaxNumOfChannels));
    uint64_t frames = xundostate::uinteger64(*d, kFramesKey);
    Ref<XAudioMIDIPrms> midi;
    // A missing nested entry is accepted and leaves the current object alone. If present, it is
    // first tried on a scratch object, so a damaged one throws before this record has changed.
    if (xundostate::entry(*d, XAudioMIDIPrms::kClassName)) {
      midi = makeRef<XAudioMIDIPrms>();
      ThrowIf(!midi->doUndoState(*d, nullptr, userData), kCXErrIErr);
    }
    Ref<XAudioLoop> loopState;
    if (xundostate::entry(*d, XAudioLoop::kClassName)) {
      loopState = makeRef<XAudioLoop>();
      ThrowIf(!loopState->doUndoState(*d, nullptr, userData), kCXErrIErr);
    }

    setGain(gain);
    setBpm(bpm);
    setFineTune(fineTune);
    setSampleRate(rate);
    // Also resizes the frame of interleaved PCM from the current bytes per sample: going back from
    // 16-bit mono to stereo turns 2 bytes per frame into 4.
    setNumOfChannels(channels);
    setNumOfSampleFrames(frames);
    // Applied to the existing object rather than swapping in the scratch one, so others holding a
    // reference see the restored values.
    if (Ref<XAudioMIDIPrms> m = audioMIDIPrms(); m && midi) m->doUndoState(*d, nullptr, userData);
    if (Ref<XAudioLoop> l = loop(); l && loopState) l->doUndoState(*d, nullptr, userData);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioFilePrms doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioFilePrms::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(kMarkersKey, markersList_);
  coder.encodeObject(kRegionsKey, regionsList_);
  coder.encodeObject(kLoopKey, loop());
  // The unsigned counts go out as signed 64-bit values; the casts back when reading restore the
  // same bits.
  coder.encodeInt64(kFramesKey, static_cast<int64_t>(numOfSampleFrames()));
  coder.encodeInt64(kOffsetKey, static_cast<int64_t>(sampleOffset_));
  coder.encodeFloat(kGainKey, gain_);
  coder.encodeFloat(kBpmKey, bpm_);
  coder.encodeFloat(kFineTuneKey, fineTune_);
  coder.encodeInt32(kFileTypeKey, static_cast<int32_t>(fileType_));
  coder.encodeObject(kMIDIKey, audioMIDIPrms());
  coder.encodeInt32(kEightBitsKey, eightBitsCoding_);
  coder.encodeObject(kASBDKey, makeRef<XArchivedValue>(kASBDType, PackStreamDescription(asbd_)));
}

// Returns an empty reference on failure, with the reason recorded in the coder. A key that is
// absent is tolerated, while a key holding the wrong kind of object fails the whole record.
Ref<XAudioFilePrms> XAudioFilePrms::initWithCoder(KeyedUnarchiver& coder) {
  auto fail = [&](const char* why) {
    coder.failWithError(std::string("XAudioFilePrms: ") + why);
    return Ref<XAudioFilePrms>();
  };
  // Nested objects are bounded by the classes the caller allowed; every list
  // entry must be of its class: a foreign object is damaged data.
  auto list = [&](const char* key, auto isItem, Ref<CfArray>& out) {
    // A fresh mutable array takes the entries, so the record's list can be edited whatever kind of
    // array was decoded. Without the key it stays empty, which counts as success.
    out = CfArray::make(true);
    if (!coder.containsValueForKey(key)) return true;
    CfRef o = coder.decodeObject(key);
    auto* a = dynamic_cast<CfArray*>(o.get());
    if (!a) return false;
    for (size_t i = 0; i < a->count(); ++i) {
      if (!isItem(a->objectAt(i))) return false;
      out->append(a->objectAt(i));
    }
    return true;
  };
  Ref<CfArray> markers, regions;
  if (!list(
          kMarkersKey, [](CfObject* o) { return dynamic_cast<XAudioMarker*>(o) != nullptr; }, markers))
    return fail("the markers list is damaged");
  if (!list(
          kRegionsKey, [](CfObject* o) { return dynamic_cast<XAudioRegion*>(o) != nullptr; }, regions))
    return fail("the regions list is damaged");

  Ref<XAudioLoop> loop;
  if (coder.containsValueForKey(kLoopKey)) {
    loop = refCast<XAudioLoop>(coder.decodeObject(kLoopKey));
    if (!loop) return fail("the loop is damaged");
  }
  Ref<XAudioMIDIPrms> midi;
  if (coder.containsValueForKey(kMIDIKey)) {
    midi = refCast<XAudioMIDIPrms>(coder.decodeObject(kMIDIKey));
    if (!midi) return fail("the MIDI parameters are damaged");
  }
  int64_t eightBits = coder.decodeInt64ForKey(kEightBitsKey, 0);
  // Checked at full width, before the setter narrows to 8 bits; otherwise 256 would pass as 0.
  if (eightBits < 0 || eightBits > 3) return fail("unknown 8-bit coding");

  AudioStreamBasicDescription asbd{};
  if (coder.containsValueForKey(kASBDKey)) {
    Ref<XArchivedValue> v = refCast<XArchivedValue>(coder.decodeObject(kASBDKey));
    // Type and size are tested before unpacking, so the unpacker sees only blocks of exactly 40
    // bytes. Without the key the description stays all zero.
    if (!v || v->objCType() != kASBDType || v->bytes().size() != kASBDSize)
      return fail("the stream description is damaged");
    asbd = UnpackStreamDescription(v->bytes());
    if (!plausibleDescription(asbd)) return fail("the stream description is out of range");
  }
  // Catches errors the coder recorded without a failed cast above, before a record is built.
  if (coder.failed()) return {};

  Ref<XAudioFilePrms> r = Ref<XAudioFilePrms>::adopt(new XAudioFilePrms(RootInit{}));
  r->markersList_ = markers;
  r->regionsList_ = regions;
  // Without an archived loop or MIDI object the record still gets one: its
  // users never expect none.
  r->setLoop(loop ? loop : makeRef<XAudioLoop>());
  // Numbers missing from the archive are read with 0 as the default, gain and tempo included, not
  // with the values commonInit gives a new record.
  r->setNumOfSampleFrames(static_cast<uint64_t>(coder.decodeInt64ForKey(kFramesKey, 0)));
  r->setSampleOffset(static_cast<uint64_t>(coder.decodeInt64ForKey(kOffsetKey, 0)));
  r->setGain(coder.decodeFloatForKey(kGainKey, 0));
  r->setBpm(coder.decodeFloatForKey(kBpmKey, 0));
  r->setFineTune(coder.decodeFloatForKey(kFineTuneKey, 0));
  // A type of 2^31 or more was written as a negative int32; the cast brings it back, for example
  // -1 to 4294967295.
  r->setFileType(static_cast<uint32_t>(coder.decodeInt64ForKey(kFileTypeKey, 0)));
  r->setAudioMIDIPrms(midi ? midi : makeRef<XAudioMIDIPrms>());
  r->setEightBitsCoding(static_cast<int32_t>(eightBits));
  // Stored after setEightBitsCoding, which may clear the float flag, so the archived flags stay as
  // they were written.
  r->asbd_ = asbd;
  // The number reads above can fail too, and then the finished record is dropped.
  return coder.failed() ? Ref<XAudioFilePrms>() : r;
}

// Registers the classes of the nested objects as well, so that an archive of this record can be
// decoded after this one call. The once flag guards this class's own entry against repeated or
// concurrent calls.
void XAudioFilePrms::registerArchiveClass() {
  XAudioRegion::registerArchiveClass();
  XAudioLoop::registerArchiveClass();
  XAudioMIDIPrms::registerArchiveClass();
  XArchivedValue::registerArchiveClass();
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

// Names the classes a caller should allow when decoding this record. A new kind of nested object
// in encodeWithCoder needs its name here and its registration above.
const std::set<std::string>& XAudioFilePrms::archiveClassNames() {
  static const std::set<std::string> names = {kClassName,
                                              XAudioMarker::kClassName,
                                              XAudioRegion::kClassName,
                                              XAudioSelection::kClassName,
                                              XAudioLoop::kClassName,
                                              XAudioMIDIPrms::kClassName,
                                              XArchivedValue::kClassName};
  return names;
}
