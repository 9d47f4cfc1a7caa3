#include "cd/layout/XAudioCDAudioRegion.h"

#include <algorithm>
#include <cstring>

#include "audiofile/XAudioFile.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"

namespace {

Ref<CfString> utf8(const std::string& s) { return CfString::fromUTF8(s); }

}  // namespace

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
  r->scratch_ = makeRef<XAudioBufferUser>(1, std::max<uint32_t>(numOfChannels, 1), kScratchFrames);
  return r;
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initByAudioFile(const Ref<XAudioFile>& file, uint64_t start,
                                                              uint64_t length, uint32_t numOfChannels,
                                                              uint32_t numOfSendEfx) {
  Ref<XAudioCDAudioRegion> r = initByAudioFile(file, numOfChannels, numOfSendEfx);
  if (r) {
    r->setStart(start);
    r->setLength(length);
  }
  return r;
}

XAudioCDAudioRegion::~XAudioCDAudioRegion() = default;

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

uint64_t XAudioCDAudioRegion::start() const { return player_ ? player_->start() : 0; }
uint64_t XAudioCDAudioRegion::length() const { return player_ ? player_->length() : 0; }
uint64_t XAudioCDAudioRegion::end() const { return player_ ? player_->end() : 0; }
// The player keeps its region inside the file.
void XAudioCDAudioRegion::setStart(uint64_t s) {
  if (player_) player_->setStart(std::min(s, player_->maxRegionEndValue()));
}
void XAudioCDAudioRegion::setLength(uint64_t l) {
  if (player_) player_->setLength(std::min(l, player_->maxRegionEndValue() - player_->start()));
}
void XAudioCDAudioRegion::setEnd(uint64_t e) {
  if (player_) setLength(e > player_->start() ? e - player_->start() : 0);
}
void XAudioCDAudioRegion::setStart(uint64_t s, uint64_t l) {
  setStart(s);
  setLength(l);
}

std::string XAudioCDAudioRegion::title() const {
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

uint64_t XAudioCDAudioRegion::maxRegionEndValue() const { return player_ ? player_->maxRegionEndValue() : 0; }

uint64_t XAudioCDAudioRegion::uniqueID() const {
  if (!player_) {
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

OSStatus XAudioCDAudioRegion::read(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t* framesOut,
                                   uint64_t position, bool accumulate, int32_t direction, bool sync) {
  try {
    if (!framesOut) return kCXErrParam;
    *framesOut = 0;
    const int64_t d = int64_t(position) - int64_t(offset_);
    const int64_t len = int64_t(length());
    if (d + int64_t(frames) < 0) return kBlockBeforeRegion;
    if (d > 0 && d > len) return kBlockAfterRegion;
    if (frames == 0) return 0;
    ThrowIf(!buffers || !scratch_ || !player_, kCXErrNilP);
    ThrowIf(frames > kScratchFrames || channels > scratch_->numOfChannels(), kCXErrAsrt);
    float** work = scratch_->audioBuffersByID(0);
    for (uint32_t c = 0; c < channels; ++c) std::memset(work[c], 0, sizeof(float) * frames);
    uint32_t skip = 0;
    uint64_t from = uint64_t(d);
    if (d < 0) {
      ThrowIf(uint64_t(-d) > frames, kCXErrAsrt);
      skip = uint32_t(-d);
      from = 0;
    }
    // The region ends where its length does; the player reads nothing past it.
    const uint64_t left = from < uint64_t(len) ? uint64_t(len) - from : 0;
    const uint32_t toRead = uint32_t(std::min<uint64_t>(frames - skip, left));
    OSStatus status = 0;
    uint32_t got = 0;
    if (toRead > 0) {
      float* at[64];
      const uint32_t n = std::min<uint32_t>(channels, 64);
      for (uint32_t c = 0; c < n; ++c) at[c] = work[c] + skip;
      status = player_->read(at, n, toRead, &got, from, false, direction, true, sync);
    }
    *framesOut = skip + got;
    XNumericalUtilities::copyBufferArray(work, buffers, channels, frames, accumulate);
    return status;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion readSync", e.GetCode());
    return e.GetCode();
  }
}

bool XAudioCDAudioRegion::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    Ref<CfURL> url = fileURL();
    mine->setObject("validAudioFileURL", CfBoolean::from(bool(url)));
    if (url) {
      mine->setObject("audioCDRegionPlayerURL", url);
      mine->setObject("audioCDRegionPlayerNumOfChannels", CfNumber::fromInt64(player_->numOfChannels()));
      mine->setObject("audioCDRegionPlayerNumOfEffects", CfNumber::fromInt64(player_->numOfInsertEffects()));
      ThrowIf(!player_->prepareUndoState(*mine, nullptr, userData), kCXErrAsrt);
    }
    mine->setObject("offset", CfNumber::fromInt64(int64_t(offset_)));
    mine->setObject("title", utf8(title()));
    mine->setObject("comment", utf8(comment_));
    mine->setObject("fadeInMode", CfNumber::fromInt64(fadeInMode_));
    mine->setObject("fadeOutMode", CfNumber::fromInt64(fadeOutMode_));
    mine->setObject("uniqueID", CfNumber::fromInt64(int64_t(uniqueID())));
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
    const uint64_t offset = xundostate::uinteger64(*mine, "offset");
    Ref<CfString> t = xundostate::text(*mine, "title");
    Ref<CfString> c = xundostate::text(*mine, "comment");
    const int32_t in = int32_t(xundostate::integer(*mine, "fadeInMode", INT32_MIN, INT32_MAX));
    const int32_t out = int32_t(xundostate::integer(*mine, "fadeOutMode", INT32_MIN, INT32_MAX));
    const uint64_t storedID = xundostate::uinteger64(*mine, "uniqueID");
    if (player_) ThrowIf(!player_->doUndoState(*mine, nullptr, userData), kCXErrAsrt);
    offset_ = offset;
    setTitle(t ? t->toUTF8() : std::string());
    comment_ = c ? c->toUTF8() : std::string();
    fadeInMode_ = in;
    fadeOutMode_ = out;
    if (storedID != uniqueID())
      SystemLogf("UniqueID is %ld - should be %ld", long(uniqueID()), long(storedID));
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegion::initWithUndoState(const CfDictionary& state, CfObject* factory) {
  try {
    const CfDictionary* mine = xundostate::entry(state, kUndoKey);
    if (!mine || !xundostate::boolean(*mine, "validAudioFileURL")) return {};
    auto* url = dynamic_cast<CfURL*>(mine->objectForKey("audioCDRegionPlayerURL"));
    ThrowIf(!url, kCXErrIErr);
    const int64_t channels = xundostate::integer(*mine, "audioCDRegionPlayerNumOfChannels", 1, 64);
    const int64_t effects = xundostate::integer(*mine, "audioCDRegionPlayerNumOfEffects", 0, 64);
    Ref<XEditableAudioFile> file =
        factory ? XEditableAudioFile::audioFile(url, true, factory, true) : XEditableAudioFile::audioFile(url);
    ThrowIf(!file, kCXErrNilP);
    Ref<XAudioCDAudioRegion> r = initByAudioFile(file, uint32_t(channels), uint32_t(effects));
    ThrowIf(!r, kCXErrNilP);
    ThrowIf(!r->doUndoState(state, nullptr, nullptr), kCXErrAsrt);
    return r;
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegion initWithUndoState", e.GetCode());
    return {};
  }
}
