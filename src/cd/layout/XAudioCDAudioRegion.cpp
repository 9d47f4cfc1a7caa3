/*
 * Places a stretch of an audio file on the layout's timeline. The player holds the file, the
 * stretch within it, the title, gain, fades and envelope, and most methods forward to it; the
 * region itself adds the offset on the timeline, the comment and the fade modes. Reading turns a
 * layout position into a region frame by subtracting the offset, then asks the player for the
 * frames that overlap. Undo and project entries share readFields, writeFields and applyFields
 * around the player's own state, while the pasteboard carries only the file's URL.
 */
#include "cd/layout/XAudioCDAudioRegion.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "audiofile/XAudioFile.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "core/XAudioProjectClient.h"
#include "dsp/XAHDEnvelope.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"

namespace {

Ref<CfString> utf8(const std::string& s) { return CfString::fromUTF8(s); }

// Idle until the region plays or renders.
Ref<XEditableAudioFile> openFile(const CfURL* url, CfObject* factory) {
  return factory ? XEditableAudioFile::audioFile(url, true, factory, true, true)
                 : XEditableAudioFile::audioFile(url, true);
}

// Where a block that starts d frames into the region (negative: before it)
// meets it: the silent frames ahead and the region frame read first.
void placeBlock(int64_t d, uint32_t frames, uint32_t* skip, uint64_t* from) {
  *skip = 0;
  *from = uint64_t(d);
  // Example: a block of 256 frames at layout position 900 meets a region at offset 1000, so d is
  // -100. It gets 100 silent frames, then reads on from region frame 0 for the other 156.
  if (d < 0) {
    // Both callers have already turned away blocks that end before the region, so -d is at most
    // frames. The check keeps frames - skip from wrapping round in the callers.
    ThrowIf(uint64_t(-d) > frames, kCXErrAsrt);
    *skip = uint32_t(-d);
    *from = 0;
  }
}

// Sizes the pointer arrays that read and fillAudioBuffers keep on the stack, so advanced must not
// fill more entries than this.
constexpr uint32_t kMaxChannels = 64;

// The buffers advanced by skip frames; the channels kept.
uint32_t advanced(float** at, float* const* buffers, uint32_t channels, uint32_t skip) {
  // Channels above the limit are left out without an error; callers must go by the returned count,
  // not the one they passed in.
  const uint32_t n = std::min(channels, kMaxChannels);
  for (uint32_t c = 0; c < n; ++c) at[c] = buffers[c] + skip;
  return n;
}

}  // namespace

// The fields the undo state and the project entry share, read whole before
// anything is set.
struct XAudioCDAudioRegion::StoredFields {
  uint64_t offset = 0;
  Ref<CfString> title, comment;
  int32_t fadeInMode = 0, fadeOutMode = 0;
  uint64_t uniqueID = 0;
};

XAudioCDAudioRegion::StoredFields XAudioCDAudioRegion::readFields(const CfDictionary& d) {
  StoredFields f;
  f.offset = xundostate::uinteger64(d, "offset");
  // The bound also protects the later checks: kMaxLayoutFrames - offset is unsigned and would wrap
  // for a larger offset.
  ThrowIf(f.offset > kMaxLayoutFrames, kCXErrIErr);
  f.title = xundostate::text(d, "title");
  f.comment = xundostate::text(d, "comment");
  // Any 32-bit mode is accepted, so one that fadeModeText does not know survives saving and
  // loading and is shown as a dash.
  f.fadeInMode = int32_t(xundostate::integer(d, "fadeInMode", INT32_MIN, INT32_MAX));
  f.fadeOutMode = int32_t(xundostate::integer(d, "fadeOutMode", INT32_MIN, INT32_MAX));
  f.uniqueID = xundostate::uinteger64(d, "uniqueID");
  return f;
}

// Makes a region that covers the whole file at offset 0 of the layout unless changed later. The
// result is null when there is no file or the player cannot be made, so callers have to test it.
Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                              uint32_t numOfSendEfx) {
  if (!file) return {};
  Ref<XAudioCDAudioRegion> r = makeRef<XAudioCDAudioRegion>();
  r->player_ = XAudioFileRegionWAHDEnvPlayer::initByAudioFile(file, numOfChannels, numOfSendEfx);
  if (!r->player_) return {};
  if (Ref<XAudioSendsManager> chain = r->player_->audioSendsManager()) chain->setAllowRealTimeFXs(false);
  // A region never publishes a playback position of its own.
  r->player_->removeFromTimePoller();
  r->player_->setStart(0, r->player_->maxRegionEndValue());
  r->player_->setIsON(true);
  // read() refuses more channels than this, so a count of 0 is raised to 1. The player still
  // receives the count as it was passed.
  r->numOfChannels_ = std::max<uint32_t>(numOfChannels, 1);
  // A layout may hold thousands of regions: idle, each is its description.
  file->setReadBuffersOnDemand(true);
  // Comes after the setup calls, so that a region not yet read starts out idle; prepareToRead
  // brings the storage back.
  r->player_->releaseIdleStorage();
  return r;
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initByAudioFile(const Ref<XAudioFile>& file, uint64_t start,
                                                              uint64_t length, uint32_t numOfChannels,
                                                              uint32_t numOfSendEfx) {
  Ref<XAudioCDAudioRegion> r = initByAudioFile(file, numOfChannels, numOfSendEfx);
  if (r) {
    // The start goes first because setLength limits the length to what is left of the file after
    // the start.
    r->setStart(start);
    r->setLength(length);
  }
  return r;
}

XAudioCDAudioRegion::~XAudioCDAudioRegion() = default;

// Reopens the file by its URL, so the copy has its own file object and player and can be changed
// or read apart from this one. The result is null if there is no player or URL, or if the file
// does not open.
Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::copy(CfObject* factory) const {
  if (!player_) return {};
  Ref<CfURL> url = fileURL();
  if (!url) return {};
  Ref<XEditableAudioFile> file = openFile(url.get(), factory);
  if (!file) return {};
  Ref<XAudioCDAudioRegion> r =
      initByAudioFile(file, start(), length(), player_->numOfChannels(), player_->numOfInsertEffects());
  // Null is allowed here, so a failed initByAudioFile simply falls through to the return.
  copySettingsTo(r.get());
  return r;
}

// Carries over what sits on top of the stretch itself. Start and length are not set here, and the
// unique ID is not copied either; copy() passes the first two when it makes the new region.
void XAudioCDAudioRegion::copySettingsTo(XAudioCDAudioRegion* other) const {
  if (!other) return;
  other->setOffset(offset_);
  other->setGain(gain());
  other->setFadeInLength(fadeInLength());
  other->setFadeOutLength(fadeOutLength());
  other->setFadeInMode(fadeInMode_);
  other->setFadeOutMode(fadeOutMode_);
  other->setTitle(title());
  other->setComment(comment_);
  other->setFadeInCurveType(fadeInCurveType());
  other->setFadeOutCurveType(fadeOutCurveType());
  // Both start at zero because the control point getters leave them untouched when there is no
  // player.
  float x = 0, y = 0;
  fadeInCntrlPoint(&x, &y);
  other->setFadeInCntrlPoint(x, y);
  fadeOutCntrlPoint(&x, &y);
  other->setFadeOutCntrlPoint(x, y);
}

Ref<XAudioFileRegionWAHDEnvPlayer> XAudioCDAudioRegion::audioCDRegionPlayer() const { return player_; }

void XAudioCDAudioRegion::dispose() {
  if (player_) player_->dispose();
}

const char* XAudioCDAudioRegion::fadeModeText(int32_t mode) {
  switch (mode) {
    case 0: return "MAN";
    case 1: return "AUTO";
    default: return "-";
  }
}

// From here on, a region without a player answers with neutral values such as 0 and its setters do
// nothing, so callers need not test for one first.
uint64_t XAudioCDAudioRegion::start() const { return player_ ? player_->start() : 0; }
uint64_t XAudioCDAudioRegion::length() const { return player_ ? player_->length() : 0; }
uint64_t XAudioCDAudioRegion::end() const { return player_ ? player_->end() : 0; }
// The player keeps its region inside the file.
void XAudioCDAudioRegion::setStart(uint64_t s) {
  if (player_) player_->setStart(std::min(s, player_->maxRegionEndValue()));
}
void XAudioCDAudioRegion::setLength(uint64_t l) {
  // For a file of 1000 frames and a start of 800, a length of 500 becomes 200. The subtraction is
  // unsigned and relies on the start never lying past maxRegionEndValue(), which setStart ensures.
  if (player_) player_->setLength(std::min(l, player_->maxRegionEndValue() - player_->start()));
}
void XAudioCDAudioRegion::setEnd(uint64_t e) {
  // Moves the end by changing the length. An end at or before the start gives length 0 instead of
  // a wrapped number: with start 500, end 800 gives 300 and end 300 gives 0.
  if (player_) setLength(e > player_->start() ? e - player_->start() : 0);
}
void XAudioCDAudioRegion::setStart(uint64_t s, uint64_t l) {
  // With the old start still in place, the length would be limited against the wrong remainder.
  setStart(s);
  setLength(l);
}

std::string XAudioCDAudioRegion::title() const {
  // The dash marks a region without a player; a player without a title gives an empty string.
  if (!player_) return "-";
  Ref<CfString> t = player_->regionTitle();
  return t ? t->toUTF8() : std::string();
}
void XAudioCDAudioRegion::setTitle(const std::string& t) {
  if (player_) player_->setRegionTitle(utf8(t));
}
float XAudioCDAudioRegion::gain() const { return player_ ? player_->envGain() : 0.0f; }
void XAudioCDAudioRegion::setGain(float g) {
  if (player_) player_->setEnvGain(g);
}
uint64_t XAudioCDAudioRegion::fadeInLength() const { return player_ ? player_->fadeInLength() : 0; }
void XAudioCDAudioRegion::setFadeInLength(uint64_t l) {
  if (player_) player_->setFadeInLength(l);
}
uint64_t XAudioCDAudioRegion::fadeOutLength() const { return player_ ? player_->fadeOutLength() : 0; }
void XAudioCDAudioRegion::setFadeOutLength(uint64_t l) {
  if (player_) player_->setFadeOutLength(l);
}

void XAudioCDAudioRegion::fadeInCntrlPoint(float* x, float* y) const {
  if (player_) player_->fadeInCntrlPoint(x, y);
}
void XAudioCDAudioRegion::setFadeInCntrlPoint(float x, float y) {
  if (player_) player_->setFadeInCntrlPoint(x, y);
}
void XAudioCDAudioRegion::fadeOutCntrlPoint(float* x, float* y) const {
  if (player_) player_->fadeOutCntrlPoint(x, y);
}
void XAudioCDAudioRegion::setFadeOutCntrlPoint(float x, float y) {
  if (player_) player_->setFadeOutCntrlPoint(x, y);
}
int32_t XAudioCDAudioRegion::fadeInCurveType() const { return player_ ? player_->fadeInCurveType() : 0; }
void XAudioCDAudioRegion::setFadeInCurveType(int32_t t) {
  if (player_) player_->setFadeInCurveType(t);
}
int32_t XAudioCDAudioRegion::fadeOutCurveType() const { return player_ ? player_->fadeOutCurveType() : 0; }
void XAudioCDAudioRegion::setFadeOutCurveType(int32_t t) {
  if (player_) player_->setFadeOutCurveType(t);
}

Ref<XAHDEnvelope> XAudioCDAudioRegion::ahdEnvelope() const {
  return player_ ? player_->ahdEnvelope() : Ref<XAHDEnvelope>();
}
uint64_t XAudioCDAudioRegion::envStart() const { return player_ ? player_->envStart() : 0; }
void XAudioCDAudioRegion::setEnvStart(uint64_t f) {
  if (player_) player_->setEnvStart(f);
}
uint64_t XAudioCDAudioRegion::envLength() const { return player_ ? player_->envLength() : 0; }
void XAudioCDAudioRegion::setEnvLength(uint64_t l) {
  if (player_) player_->setEnvLength(l);
}
float XAudioCDAudioRegion::envAttackStartGain() const { return player_ ? player_->envAttackStartGain() : 0.0f; }
void XAudioCDAudioRegion::setEnvAttackStartGain(float g) {
  if (player_) player_->setEnvAttackStartGain(g);
}
float XAudioCDAudioRegion::envDecayEndGain() const { return player_ ? player_->envDecayEndGain() : 0.0f; }
void XAudioCDAudioRegion::setEnvDecayEndGain(float g) {
  if (player_) player_->setEnvDecayEndGain(g);
}

uint64_t XAudioCDAudioRegion::maxRegionEndValue() const { return player_ ? player_->maxRegionEndValue() : 0; }

uint64_t XAudioCDAudioRegion::uniqueID() const {
  if (!player_) {
    // Unlike the other getters this one reports an error when there is no player. writeFields
    // calls it too, so saving such a region also leaves a report.
    ReportError("XAudioCDAudioRegion uniqueID", kCXErrIErr);
    return 0;
  }
  return player_->uniqueID();
}

Ref<CfURL> XAudioCDAudioRegion::fileURL() const { return player_ ? player_->audioFileURL() : Ref<CfURL>(); }

double XAudioCDAudioRegion::sampleRate() const { return player_ ? player_->audioFileSampleRate() : 0.0; }

void XAudioCDAudioRegion::reset() {
  if (player_) player_->cleanProcessorHistory();
}

void XAudioCDAudioRegion::prepareToRead() {
  // Counterpart of releaseReadStorage; initByAudioFile leaves a new region in the released state.
  if (player_) player_->prepareStorage();
}

void XAudioCDAudioRegion::releaseReadStorage() {
  if (player_) player_->releaseIdleStorage();
}

// Adds or writes one block of the layout into the buffers. The result is 0, one of the two codes
// for a block that misses the region, the player's status, or an error code; a CXException is
// caught here and does not reach the caller.
OSStatus XAudioCDAudioRegion::read(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t* framesOut,
                                   uint64_t position, bool accumulate, int32_t direction, bool sync) {
  try {
    if (!framesOut) return kCXErrParam;
    *framesOut = 0;
    // Signed, because a block may start before the region. The casts hold as long as offsets and
    // positions stay within the signed range.
    const int64_t d = int64_t(position) - int64_t(offset_);
    const int64_t len = int64_t(length());
    // The comparison is strict, so a block that ends exactly where the region starts is not
    // reported as a miss: d = -256 with 256 frames gives 256 silent frames and no call to the
    // player.
    if (d + int64_t(frames) < 0) return kBlockBeforeRegion;
    // A block that starts exactly at the region's end passes as well and yields 0 frames.
    if (d > 0 && d > len) return kBlockAfterRegion;
    // Tested after the position, so an empty request still tells the caller on which side of the
    // region it lies.
    if (frames == 0) return 0;
    ThrowIf(!buffers || !player_, kCXErrNilP);
    ThrowIf(frames > kScratchFrames || channels > numOfChannels_, kCXErrAsrt);
    uint32_t skip = 0;
    uint64_t from = 0;
    placeBlock(d, frames, &skip, &from);
    // Frames the region does not cover stay silent, or untouched when
    // accumulating; the player adds its frames straight into the buffers.
    if (!accumulate)
      for (uint32_t c = 0; c < channels; ++c) std::memset(buffers[c], 0, sizeof(float) * frames);
    // The region ends where its length does; the player reads nothing past it.
    const uint64_t left = from < uint64_t(len) ? uint64_t(len) - from : 0;
    // Example: in a region of 1000 frames, a block of 256 that starts at region frame 900 has 100
    // left, so 100 are read. With skip 100 and from 0, the block's own remainder of 156 is the
    // smaller one.
    const uint32_t toRead = uint32_t(std::min<uint64_t>(frames - skip, left));
    OSStatus status = 0;
    uint32_t got = 0;
    if (toRead > 0) {
      float* at[kMaxChannels];
      const uint32_t n = advanced(at, buffers, channels, skip);
      // Adding is right in both modes: without accumulate the buffers have just been zeroed, so
      // the sum is the region's audio alone.
      status = player_->read(at, n, toRead, &got, from, true, direction, true, sync);
    }
    *framesOut = skip + got;
    // The count includes the silence ahead of the region but not the uncovered frames behind it:
    // 100 skipped plus 156 read gives 256, while a block cut short by the end gives 100.
    return status;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion readSync", e.GetCode());
    return e.GetCode();
  }
}

// Places the block as read does, but returns a frame count instead of a status. A block that
// misses the region and a failure both give 0; the failure is reported as well.
uint32_t XAudioCDAudioRegion::fillAudioBuffers(uint64_t position, float* const* buffers, uint32_t channels,
                                               uint32_t frames, float outSampleRate, bool accumulate) {
  try {
    const int64_t d = int64_t(position) - int64_t(offset_);
    // A block that misses the region fills nothing.
    if (d + int64_t(frames) < 0 || (d > 0 && d > int64_t(length()))) return 0;
    if (frames == 0) return 0;
    ThrowIf(!buffers || !player_, kCXErrNilP);
    uint32_t skip = 0;
    uint64_t from = 0;
    placeBlock(d, frames, &skip, &from);
    float* at[kMaxChannels];
    const uint32_t n = advanced(at, buffers, channels, skip);
    // The skipped frames count as part of the result, so the caller's total is measured from the
    // start of its block.
    return skip + player_->fillAudioBuffers(from, at, n, frames - skip, outSampleRate, accumulate);
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion fillAudioBuffers", e.GetCode());
    return 0;
  }
}

// Gathers everything in a dictionary of its own and adds it to the state as the last step, so a
// failure leaves the caller's state without a partial entry.
bool XAudioCDAudioRegion::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    Ref<CfURL> url = fileURL();
    // initWithUndoState reads this flag first and gives up quietly when it is false, since a
    // region cannot be rebuilt without its file.
    mine->setObject("validAudioFileURL", CfBoolean::from(bool(url)));
    if (url) {
      mine->setObject("audioCDRegionPlayerURL", url);
      // player_ is not tested here because fileURL() returns a URL only when there is a player.
      // These counts are needed to make an equal player before its state can be restored.
      mine->setObject("audioCDRegionPlayerNumOfChannels", CfNumber::fromInt64(player_->numOfChannels()));
      mine->setObject("audioCDRegionPlayerNumOfEffects", CfNumber::fromInt64(player_->numOfInsertEffects()));
      // The player writes into the same dictionary as writeFields, so a new key must not clash
      // with one used on the other side.
      ThrowIf(!player_->prepareUndoState(*mine, nullptr, userData), kCXErrAsrt);
    }
    writeFields(*mine);
    state.setObject(kUndoKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XAudioCDAudioRegion::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    const CfDictionary* mine = xundostate::entry(state, kUndoKey);
    ThrowIf(!mine, kCXErrIErr);
    // Everything is read before anything is set.
    const StoredFields f = readFields(*mine);
    // The player goes before the length check below, because length() comes from the player and
    // has to be the restored one.
    if (player_) ThrowIf(!player_->doUndoState(*mine, nullptr, userData), kCXErrAsrt);
    // Tests offset + length against the limit without forming the sum, which could overflow.
    // readFields has already made sure that the offset is within the limit.
    ThrowIf(length() > kMaxLayoutFrames - f.offset, kCXErrIErr);
    applyFields(f);
    // A differing ID is only logged and the restore still counts as done, since applyFields does
    // not set the ID.
    if (f.uniqueID != uniqueID()) SystemLogf("UniqueID is %ld - should be %ld", long(uniqueID()), long(f.uniqueID));
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}

// Builds a new region from an undo entry: it opens the file, makes a player with the stored counts
// and then lets doUndoState fill in the rest. A missing entry or one without a file gives null
// quietly, while a damaged one is reported first.
Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initWithUndoState(const CfDictionary& state, CfObject* factory) {
  try {
    const CfDictionary* mine = xundostate::entry(state, kUndoKey);
    if (!mine || !xundostate::boolean(*mine, "validAudioFileURL")) return {};
    auto* url = dynamic_cast<CfURL*>(mine->objectForKey("audioCDRegionPlayerURL"));
    // The cast gives null both for a missing URL and for an object of another type, so one test
    // covers the two.
    ThrowIf(!url, kCXErrIErr);
    // The ranges are checked before the counts are narrowed to 32 bits, so a negative or huge
    // number in the entry cannot turn into a plausible one.
    const int64_t channels = xundostate::integer(*mine, "audioCDRegionPlayerNumOfChannels", 1, 64);
    const int64_t effects = xundostate::integer(*mine, "audioCDRegionPlayerNumOfEffects", 0, 64);
    Ref<XEditableAudioFile> file = openFile(url, factory);
    ThrowIf(!file, kCXErrNilP);
    Ref<XAudioCDAudioRegion> r = initByAudioFile(file, uint32_t(channels), uint32_t(effects));
    ThrowIf(!r, kCXErrNilP);
    // Takes the outer state, because doUndoState looks up kUndoKey itself. If it fails, the
    // half-restored region is released with r and the caller gets null.
    ThrowIf(!r->doUndoState(state, nullptr, nullptr), kCXErrAsrt);
    return r;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion initWithUndoState", e.GetCode());
    return {};
  }
}

// Sets what readFields has checked and cannot fail on a missing text, which becomes an empty
// string. The title goes to the player and is dropped without one; the unique ID is left out on
// purpose of the comparison in doUndoState.
void XAudioCDAudioRegion::applyFields(const StoredFields& f) {
  offset_ = f.offset;
  setTitle(f.title ? f.title->toUTF8() : std::string());
  comment_ = f.comment ? f.comment->toUTF8() : std::string();
  fadeInMode_ = f.fadeInMode;
  fadeOutMode_ = f.fadeOutMode;
}

// The keys have to match those in readFields, as both the undo state and the project entry are
// written here and read there.
void XAudioCDAudioRegion::writeFields(CfDictionary& d) const {
  d.setObject("offset", CfNumber::fromInt64(int64_t(offset_)));
  d.setObject("title", utf8(title()));
  d.setObject("comment", utf8(comment_));
  d.setObject("fadeInMode", CfNumber::fromInt64(fadeInMode_));
  d.setObject("fadeOutMode", CfNumber::fromInt64(fadeOutMode_));
  d.setObject("uniqueID", CfNumber::fromInt64(int64_t(uniqueID())));
}

// Stores neither the file's URL nor the channel and effect counts in the region's own fields,
// unlike prepareUndoState, so projectRestore is called on a region that already has its player.
bool XAudioCDAudioRegion::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    if (player_) ThrowIf(!player_->prepareProjectRestore(*mine, nullptr), kCXErrAsrt);
    writeFields(*mine);
    dict.setObject(kRestoreKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// Follows the order of doUndoState: read and check the fields, restore the player, check the total
// length, then apply the fields.
bool XAudioCDAudioRegion::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kRestoreKey);
    if (!mine) {
      SystemLogf("[%s] failed - err:'%s' - %d", "projectRestore", "iErr", int(kCXErrIErr));
      ThrowCX(kCXErrIErr);
    }
    ThrowIf(!mine->objectForKey("offset"), kCXErrIErr);
    const StoredFields f = readFields(*mine);
    if (player_) ThrowIf(!player_->projectRestore(*mine, nullptr), kCXErrAsrt);
    ThrowIf(length() > kMaxLayoutFrames - f.offset, kCXErrIErr);
    applyFields(f);
    if (player_) {
      // Repeats what initByAudioFile set, so both hold whatever the player's restore has put in
      // their place.
      if (Ref<XAudioSendsManager> chain = player_->audioSendsManager()) chain->setAllowRealTimeFXs(false);
      player_->setIsON(true);
    }
    // Posted only after everything is applied, so observers read the restored values; a failed
    // restore posts nothing.
    NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

std::vector<std::string> XAudioCDAudioRegion::writableTypesForPasteboard() const {
  // Only the URL can be offered, so a region without one offers no type at all.
  if (!fileURL()) return {};
  return {kPasteboardType};
}

std::string XAudioCDAudioRegion::pasteboardPropertyListForType(std::string_view type) const {
  Ref<CfURL> url = fileURL();
  if (!url || type != kPasteboardType) return {};
  return url->absoluteString();
}

uint32_t XAudioCDAudioRegion::writingOptionsForType(std::string_view) const {
  return fileURL() ? 0 : kPasteboardWritingPromised;
}

std::vector<std::string> XAudioCDAudioRegion::readableTypesForPasteboard() { return {kPasteboardType}; }

uint32_t XAudioCDAudioRegion::readingOptionsForType(std::string_view) { return kPasteboardReadingAsString; }

// Accepts only a file URL of the region's own type; an "https" URL, for example, gives null. Since
// the text holds nothing but the URL, the new region covers the whole file and takes none of the
// source's offset, fades or title.
Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initWithPasteboardPropertyList(std::string_view list,
                                                                             std::string_view type, CfObject* factory) {
  if (type != kPasteboardType || list.empty()) return {};
  Ref<CfURL> url = CfURL::fromString(list);
  if (!url || url->scheme() != "file") return {};
  Ref<XEditableAudioFile> file = openFile(url.get(), factory);
  if (!file) return {};
  // The source's counts are not in the text either, so the region gets 2 channels and the
  // application's default number of effect slots.
  return initByAudioFile(file, 2, XAppGlobals::defaultNumOfEffxSlots());
}

void XAudioCDAudioRegion::writeToMimeData(QMimeData& data) const {
  const std::string text = pasteboardPropertyListForType(kPasteboardType);
  // Without a URL the text is empty and the MIME data stays as it was, instead of receiving an
  // empty URL.
  if (!text.empty()) data.setUrls({QUrl(QString::fromStdString(text))});
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initWithMimeData(const QMimeData& data, CfObject* factory) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty()) return {};
  // Only the first URL is used when several are dropped. Full encoding keeps escapes such as %20
  // in place, so the text is still a valid URL when it is parsed again.
  return initWithPasteboardPropertyList(urls.front().toString(QUrl::FullyEncoded).toStdString(), kPasteboardType,
                                        factory);
}
