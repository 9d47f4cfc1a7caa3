/*
 * Narrows a file player to one region by keeping a private copy in region_ and overriding the
 * length queries. Edits go to that copy, whose change callback leads back to regionChanged; there
 * the length mirror, the frame offset and the cycle mode are brought up to date before hooks run
 * and receivers are told. regionLength_ mirrors the region's length so that realTimeNumOfFrames
 * need not touch region_. Undo and project state combine the base player's state with the
 * region's.
 */
#include "players/XAudioFileRegionPlayer.h"

#include <algorithm>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioRegion.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"

XAudioFileRegionPlayer::XAudioFileRegionPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioFilePlayer(numOfChannels, numOfSendEfx) {}

// Dropping the region also takes this player's callback off it, which matters when someone else
// still holds the region through region().
XAudioFileRegionPlayer::~XAudioFileRegionPlayer() { setRegion(nullptr); }

Ref<XAudioFileRegionPlayer> XAudioFileRegionPlayer::initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                                    uint32_t numOfSendEfx) {
  Ref<XAudioFileRegionPlayer> p = makeRef<XAudioFileRegionPlayer>(numOfChannels, numOfSendEfx);
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  // Has to come after setAudioFile, because the region's length is read from the file.
  p->regionPlayerCommonInit();
  p->updateCycleMode();
  return p;
}

void XAudioFileRegionPlayer::regionPlayerCommonInit() {
  Ref<XAudioFile> file = audioFile();
  // Without a file the player still gets a region, of length 0. The undo and project methods below
  // fail when there is no region at all.
  const uint64_t n = file ? file->numOfFrames() : 0;
  Ref<XAudioRegion> r = makeRef<XAudioRegion>(-1, 0, n, title());
  setRegion(r.get());
}

void XAudioFileRegionPlayer::setRegion(const XAudioRegion* region) {
  if (region_) {
    // Removed before the reference is let go: a holder of the old region could otherwise go on
    // changing it and call into this player.
    region_->changeCallbacks().remove(this);
    region_ = {};
  }
  if (!region) {
    // With no region realTimeNumOfFrames answers 0, whereas audioFileNumOfFrames falls back to the
    // length of the whole file.
    regionLength_.store(0, std::memory_order_relaxed);
    return;
  }
  Ref<XAudioRegion> copy = region->copy();
  {
    // The lock covers only the pointer swap; the delegate, offset and callback work below runs
    // outside it.
    XLockGuard g(*this);
    region_ = copy;
  }
  // Held first: the delegate lets the held region reach the file's end.
  copy->setAudioSelectionDelegate(CfRef::retain(this));
  regionLength_.store(copy->length(), std::memory_order_relaxed);
  setAudioFileFrameOffset(copy->start());
  XAudioRegion* raw = copy.get();
  // The player owns the region and the region owns this callback, so a strong reference here would
  // form a cycle and neither would be freed. The region is captured as a bare pointer for the same
  // reason.
  WeakRef<XAudioFileRegionPlayer> self(this);
  copy->changeCallbacks().add(this, [self, raw](std::string_view key) {
    if (Ref<XAudioFileRegionPlayer> s = self.lock()) s->regionChanged(raw, key);
  });
  updateCycleMode();
}

void XAudioFileRegionPlayer::regionChanged(const XAudioRegion* region, std::string_view key) {
  // The pointer serves only to recognise the current region; a call on behalf of one that has been
  // replaced is dropped.
  if (!region || region != region_.get()) return;
  regionLength_.store(region_->length(), std::memory_order_relaxed);
  updateCycleMode();
  if (key == "start") {
    // The offset moves before the hook and the broadcast, so that receivers already find the
    // player at the new start.
    setAudioFileFrameOffset(region_->start());
    regionStartHasBeenChanged();
    notifyAudioFilePlayerRegionChanged();
  }
  if (key == "length") {
    regionLengthHasBeenChanged();
    notifyAudioFilePlayerRegionChanged();
  }
}

uint64_t XAudioFileRegionPlayer::start() const { return region_ ? region_->start() : 0; }
void XAudioFileRegionPlayer::setStart(uint64_t s) {
  if (region_) region_->setStart(s);
}
uint64_t XAudioFileRegionPlayer::length() const { return region_ ? region_->length() : 0; }
void XAudioFileRegionPlayer::setLength(uint64_t l) {
  if (region_) region_->setLength(l);
}
uint64_t XAudioFileRegionPlayer::end() const { return region_ ? region_->end() : 0; }

void XAudioFileRegionPlayer::setEnd(uint64_t e) {
  if (!region_) return;
  // The lengths are unsigned, so a plain subtraction would wrap. With start 100, end 250 gives
  // length 150 and end 80 gives 0.
  region_->setLength(e > region_->start() ? e - region_->start() : 0);
}

void XAudioFileRegionPlayer::setStart(uint64_t s, uint64_t l) {
  if (!region_) return;
  region_->setStart(s);
  region_->setLength(l);
}

Ref<CfString> XAudioFileRegionPlayer::regionTitle() const { return region_ ? region_->regionName() : Ref<CfString>(); }

void XAudioFileRegionPlayer::setRegionTitle(const Ref<CfString>& t) {
  if (region_) region_->setRegionName(t);
}

void XAudioFileRegionPlayer::setTitle(const Ref<CfString>& t) {
  XAudioFilePlayer::setTitle(t);
  // The name is read back from title() once the base class has handled t, so that region and
  // player carry the same title.
  if (region_) region_->setRegionName(title());
}

uint64_t XAudioFileRegionPlayer::audioFileNumOfFrames() const {
  return region_ ? region_->length() : XAudioFilePlayer::audioFileNumOfFrames();
}

uint64_t XAudioFileRegionPlayer::realTimeNumOfFrames() const noexcept {
  // Bounded by both lengths: a region length of 5000 over 3000 available frames gives 3000.
  // Relaxed order is enough because the mirror is a lone number that publishes no other data.
  return std::min(regionLength_.load(std::memory_order_relaxed), XAudioFilePlayer::realTimeNumOfFrames());
}

uint64_t XAudioFileRegionPlayer::maxRegionEndValue() const { return XAudioFilePlayer::audioFileNumOfFrames(); }

uint64_t XAudioFileRegionPlayer::audioSelectionMaxValue(const XAudioSelection& selection) {
  // Told apart by address, not by content. With a region from 1000 to 3000 in a file of 10000
  // frames, the player's own region may reach 10000, while another selection stops at 3000.
  if (&selection == static_cast<const XAudioSelection*>(region_.get())) return maxRegionEndValue();
  return end();
}

void XAudioFileRegionPlayer::setAudioFileSelf(const Ref<XAudioFile>&) {
  if (!region_) return;
  region_->setAudioSelectionDelegate(CfRef::retain(this));
  setAudioFileFrameOffset(region_->start());
}

void XAudioFileRegionPlayer::notifyAudioFilePlayerRegionChanged() {
  broadcastMessageToReceivers(CfRef::retain(this), kXAudioFileRegionPlayerRegionChanged, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Undo and project state

namespace {
bool failWith(Ref<XError>* error, OSStatus code) {
  ReportError("XAudioFileRegionPlayer", code);
  // This replaces an error object that a failed call below may already have set; its callers keep
  // only the code.
  if (error) *error = XError::make(code, "Unknown Error");
  return false;
}
}  // namespace

bool XAudioFileRegionPlayer::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    if (!XAudioFilePlayer::prepareUndoState(state, error, userData)) return false;
    // The region's state gets a dictionary of its own, so its keys cannot collide with those the
    // base player wrote straight into state.
    Ref<CfDictionary> mine = CfDictionary::make();
    ThrowIf(!region_ || !region_->prepareUndoState(*mine, error, userData), kCXErrAsrt);
    state.setObject(kStateKey, mine);
    return true;
  } catch (const CXException& e) {
    return failWith(error, e.GetCode());
  }
}

bool XAudioFileRegionPlayer::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    ThrowIf(!XAudioFilePlayer::doUndoState(state, error, userData), kCXErrAsrt);
    auto* mine = dynamic_cast<CfDictionary*>(state.objectForKey(kStateKey));
    // A state without a region part counts as success, with the base player already restored by
    // then.
    if (!mine) return true;
    ThrowIf(!region_ || !region_->doUndoState(*mine, error, userData), kCXErrAsrt);
    return true;
  } catch (const CXException& e) {
    return failWith(error, e.GetCode());
  }
}

bool XAudioFileRegionPlayer::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    // Unlike the undo state, base player and region share this nested dictionary. It is added to
    // dict only when both have succeeded, so a failure adds nothing to dict.
    Ref<CfDictionary> mine = CfDictionary::make();
    ThrowIf(!XAudioFilePlayer::prepareProjectRestore(*mine, error), kCXErrAsrt);
    ThrowIf(!region_ || !region_->prepareProjectRestore(*mine, error), kCXErrAsrt);
    dict.setObject(kStateKey, mine);
    return true;
  } catch (const CXException& e) {
    return failWith(error, e.GetCode());
  }
}

bool XAudioFileRegionPlayer::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    auto* mine = dynamic_cast<CfDictionary*>(dict.objectForKey(kStateKey));
    // A missing entry is an error here, where doUndoState accepts it.
    if (!mine) return failWith(error, kCXErrIErr);
    ThrowIf(!XAudioFilePlayer::projectRestore(*mine, error), kCXErrAsrt);
    ThrowIf(!region_ || !region_->projectRestore(*mine, error), kCXErrAsrt);
    // Mirror and offset are set directly, without relying on the region's change callback, and
    // before the notification lets clients look at the player.
    regionLength_.store(region_->length(), std::memory_order_relaxed);
    setAudioFileFrameOffset(region_->start());
    NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
    return true;
  } catch (const CXException& e) {
    return failWith(error, e.GetCode());
  }
}
