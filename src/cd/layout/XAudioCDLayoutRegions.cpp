// The layout's region lookups, region property setters and region moves.
// Every change of the list or of a region's range, offset or fades is made
// under the layout's lock, which renders hold while they read.
#include <algorithm>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Adding the converted negative number wraps around to a subtraction: 1000 and -300 give 700. A
// delta that would pass the start of the disc stops there, so 200 and -300 give 0.
uint64_t moved(uint64_t v, int64_t d) {
  if (d < 0 && uint64_t(-d) > v) return 0;
  return v + uint64_t(d);
}

}  // namespace

// False means that nothing changed and nothing was sent: the index is negative, already current or
// past the end. The kNone of a failed lookup falls under the last case, so callers need not test
// for it.
bool XAudioCDLayout::setCurrentAudioCDRegionIndex(int64_t index, bool broadcast) {
  if (index < 0 || index == currentAudioCDRegionIndex_ || index >= numOfAudioCDRegions()) return false;
  currentAudioCDRegionIndex_ = index;
  if (broadcast) broadcastMessageToReceivers(kXAudioCDLayoutSetCurrentAudioCDRegion, CfNumber::fromInt64(index));
  return true;
}

Ref<XAudioCDAudioRegion> XAudioCDLayout::currentAudioCDRegion() const {
  return audioCDRegionAtIndex(currentAudioCDRegionIndex_);
}

Ref<XAudioCDAudioRegion> XAudioCDLayout::prevAudioCDRegionByIndex(int64_t index) const {
  return index > 0 ? audioCDRegionAtIndex(index - 1) : Ref<XAudioCDAudioRegion>();
}

Ref<XAudioCDAudioRegion> XAudioCDLayout::nextAudioCDRegionByIndex(int64_t index) const {
  // kNone is turned away before the addition, so the result of a failed lookup can be passed in
  // and gives null.
  return index >= 0 && index < kNone ? audioCDRegionAtIndex(index + 1) : Ref<XAudioCDAudioRegion>();
}

// The index is good until the list changes, so methods that edit a region take its ID and look the
// index up afresh.
int64_t XAudioCDLayout::audioCDRegionIndexByID(uint64_t id) const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (size_t i = 0; i < regions_.size(); ++i)
    if (regions_[i]->uniqueID() == id) return int64_t(i);
  return kNone;
}

std::vector<Ref<XAudioCDAudioRegion>> XAudioCDLayout::audioCDRegionsListAt(uint64_t frame) const {
  std::vector<Ref<XAudioCDAudioRegion>> out;
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (const auto& r : regions_) {
    // The early exit relies on the list being in offset order, which the shift and extend checks
    // preserve. The end frame is exclusive: a region from 1000 to 5000 contains 4999 but not 5000.
    // Results keep the list order, so the earliest start comes first.
    if (r->offset() > frame) break;
    if (frame < r->endFrameValue()) out.push_back(r);
  }
  return out;
}

bool XAudioCDLayout::isAFrameOnAudioCDRegionOverlap(uint64_t frame) const {
  return audioCDRegionsListAt(frame).size() > 1;
}

int64_t XAudioCDLayout::audioCDRegionIndexAtPlayback() {
  const uint64_t p = currentPosition();
  // An unchanged position is answered from the cache without searching the list.
  if (p == regionIndexCachePosition_) return regionIndexCache_;
  regionIndexCachePosition_ = p;
  const auto at = audioCDRegionsListAt(p);
  // In an overlap the region that starts last is taken, unlike playbackPositionRelativeTo, which
  // takes the first.
  const int64_t i = at.empty() ? kNone : audioCDRegionIndexByID(at.back()->uniqueID());
  // A gap answers 0 rather than kNone, so the result alone does not tell a gap from the first
  // region.
  regionIndexCache_ = i == kNone ? 0 : i;
  return regionIndexCache_;
}

// A region ending at 5000 whose successor starts at 4200 overlaps it by 800 frames. The comparison
// comes first because the unsigned subtraction would wrap for regions that do not overlap.
uint64_t XAudioCDLayout::nextRegionOverlappingLength(int64_t index) const {
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(index), n = nextAudioCDRegionByIndex(index);
  if (!r || !n || n->offset() >= r->endFrameValue()) return 0;
  return r->endFrameValue() - n->offset();
}

uint64_t XAudioCDLayout::prevRegionOverlappingLength(int64_t index) const {
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(index), p = prevAudioCDRegionByIndex(index);
  if (!r || !p || r->offset() >= p->endFrameValue()) return 0;
  return p->endFrameValue() - r->offset();
}

// The counterpart of prevRegionOverlappingLength: for one index at most one of the two is above 0,
// and regions that just touch give 0 for both.
uint64_t XAudioCDLayout::prevRegionGapLength(int64_t index) const {
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(index), p = prevAudioCDRegionByIndex(index);
  if (!r || !p || p->endFrameValue() >= r->offset()) return 0;
  return r->offset() - p->endFrameValue();
}

uint64_t XAudioCDLayout::setAudioCDRegionFadeInLength(uint64_t id, uint64_t frames) {
  return setFadeLength(id, frames, true);
}

uint64_t XAudioCDLayout::setAudioCDRegionFadeOutLength(uint64_t id, uint64_t frames) {
  return setFadeLength(id, frames, false);
}

// A fade set by hand is MAN.
uint64_t XAudioCDLayout::setFadeLength(uint64_t id, uint64_t frames, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return 0;
  setCurrentAudioCDRegionIndex(i);
  {
    XLockGuard g(*this);
    if (fadeIn) {
      r->setFadeInLength(frames);
      // Mode 0 takes the fade out of reach of syncFadesInOutLengthToAutoModes, which adjusts fades
      // in mode 1, so later moves do not overwrite the length.
      r->setFadeInMode(0);
    } else {
      r->setFadeOutLength(frames);
      r->setFadeOutMode(0);
    }
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
  // Read back from the region, so the caller sees the length that was really kept, which can be
  // shorter than the one asked for.
  return fadeIn ? r->fadeInLength() : r->fadeOutLength();
}

void XAudioCDLayout::setAudioCDRegionGain(uint64_t id, float gain) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  setCurrentAudioCDRegionIndex(i);
  {
    XLockGuard g(*this);
    r->setGain(gain);
  }
  // A new gain is announced with the message for fades.
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

void XAudioCDLayout::setAudioCDRegionFadeInMode(uint64_t id, int32_t mode, bool allowsUndo) {
  setFadeMode(id, mode, allowsUndo, true);
}

void XAudioCDLayout::setAudioCDRegionFadeOutMode(uint64_t id, int32_t mode, bool allowsUndo) {
  setFadeMode(id, mode, allowsUndo, false);
}

void XAudioCDLayout::setFadeMode(uint64_t id, int32_t mode, bool allowsUndo, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  // An unchanged mode ends here, before an undo step is made for nothing.
  if (!r || (fadeIn ? r->fadeInMode() : r->fadeOutMode()) == mode) return;
  if (allowsUndo) {
    moveCursorToFade(*r, fadeIn);
    setupUndo(localizedUndoName(fadeIn ? "Set FadeIn Mode" : "Set FadeOut Mode"), nullptr);
  }
  setCurrentAudioCDRegionIndex(i);
  if (fadeIn)
    r->setFadeInMode(mode);
  else
    r->setFadeOutMode(mode);
  // A fade switched to AUTO takes the length of the overlap at once instead of waiting for the
  // next move.
  if (mode == 1) syncFadesInOutLengthToAutoModes(id);
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

// Brings the cursor to the start of the fade, but leaves a running playback alone. A region ending
// at 5000 with a fade-out of 800 gives 4200; a fade-out longer than the end position moves
// nothing, as the unsigned difference would wrap.
void XAudioCDLayout::moveCursorToFade(const XAudioCDAudioRegion& r, bool fadeIn) {
  if (isPlaying()) return;
  if (fadeIn)
    doGoTo(r.offset());
  else if (r.endFrameValue() >= r.fadeOutLength())
    doGoTo(r.endFrameValue() - r.fadeOutLength());
}

void XAudioCDLayout::setAudioCDRegionFadeInCntrlPoint(uint64_t id, float x, float y) {
  setFadeCntrlPoint(id, x, y, true);
}

void XAudioCDLayout::setAudioCDRegionFadeOutCntrlPoint(uint64_t id, float x, float y) {
  setFadeCntrlPoint(id, x, y, false);
}

// Sets up no undo, so callers must do that first: once through the will-set methods before a
// series of calls, or directly as the curve-to-linear setters do.
void XAudioCDLayout::setFadeCntrlPoint(uint64_t id, float x, float y, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  setCurrentAudioCDRegionIndex(i);
  Ref<XAudioCDAudioRegion> other;
  // With Shift held, the facing fade of the neighbour gets the mirrored point, so both sides of a
  // crossfade change together: (0.3, 0.8) here gives (0.7, 0.2) there.
  if (XKeyboardUtilities::isShiftKeyPressed())
    other = fadeIn ? prevAudioCDRegionByIndex(i) : nextAudioCDRegionByIndex(i);
  {
    // Both fades change under one lock, so a render cannot catch one side of the crossfade without
    // the other.
    XLockGuard g(*this);
    if (fadeIn) {
      r->setFadeInCntrlPoint(x, y);
      if (other) other->setFadeOutCntrlPoint(1 - x, 1 - y);
    } else {
      r->setFadeOutCntrlPoint(x, y);
      if (other) other->setFadeInCntrlPoint(1 - x, 1 - y);
    }
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
  if (other) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, other);
}

void XAudioCDLayout::setAudioCDRegionFadeInCurveToLinear(uint64_t id) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  moveCursorToFade(*r, true);
  setupUndo(localizedUndoName("Set Fade In Curve"), nullptr);
  // The middle point mirrors onto itself, so with Shift held the neighbour gets the same one.
  setFadeCntrlPoint(id, 0.5f, 0.5f, true);
}

void XAudioCDLayout::setAudioCDRegionFadeOutCurveToLinear(uint64_t id) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  moveCursorToFade(*r, false);
  setupUndo(localizedUndoName("Set FadeOut Curve"), nullptr);
  setFadeCntrlPoint(id, 0.5f, 0.5f, false);
}

void XAudioCDLayout::setAudioCDRegionFadeInCurveType(uint64_t id, int32_t type) { setFadeCurveType(id, type, true); }

void XAudioCDLayout::setAudioCDRegionFadeOutCurveType(uint64_t id, int32_t type) { setFadeCurveType(id, type, false); }

// Makes its own undo step, unlike setFadeCntrlPoint. With Shift held the neighbour's facing fade
// gets the same type, not a mirrored one.
void XAudioCDLayout::setFadeCurveType(uint64_t id, int32_t type, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  moveCursorToFade(*r, fadeIn);
  setupUndo(localizedUndoName(fadeIn ? "Set FadeIn Curve Type" : "Set FadeOut Curve Type"), nullptr);
  Ref<XAudioCDAudioRegion> other;
  if (XKeyboardUtilities::isShiftKeyPressed())
    other = fadeIn ? prevAudioCDRegionByIndex(i) : nextAudioCDRegionByIndex(i);
  {
    XLockGuard g(*this);
    if (fadeIn) {
      r->setFadeInCurveType(type);
      if (other) other->setFadeOutCurveType(type);
    } else {
      r->setFadeOutCurveType(type);
      if (other) other->setFadeInCurveType(type);
    }
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
  if (other) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, other);
}

// ---------------------------------------------------------------------------
// Moves

void XAudioCDLayout::syncFadesInOutLengthToAutoModes(uint64_t id) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  Ref<XAudioCDAudioRegion> prev = prevAudioCDRegionByIndex(i), next = nextAudioCDRegionByIndex(i);
  // The overlap p belongs to both this region's fade-in and the previous one's fade-out, n to this
  // fade-out and the next one's fade-in. Without an overlap the value is 0, so an AUTO fade there
  // shrinks to nothing.
  const uint64_t p = prevRegionOverlappingLength(i), n = nextRegionOverlappingLength(i);
  bool changed = false, prevChanged = false, nextChanged = false;
  // Twice: the envelope may cut a fade that the other fade still crowds.
  for (int pass = 0; pass < 2; ++pass) {
    XLockGuard g(*this);
    // Fades in another mode are left alone, and a length that already fits is neither set nor
    // announced.
    if (r->fadeInMode() == 1 && r->fadeInLength() != p) {
      r->setFadeInLength(p);
      changed = true;
    }
    if (prev && prev->fadeOutMode() == 1 && prev->fadeOutLength() != p) {
      prev->setFadeOutLength(p);
      prevChanged = true;
    }
    if (r->fadeOutMode() == 1 && r->fadeOutLength() != n) {
      r->setFadeOutLength(n);
      changed = true;
    }
    if (next && next->fadeInMode() == 1 && next->fadeInLength() != n) {
      next->setFadeInLength(n);
      nextChanged = true;
    }
  }
  // Sent after both passes and outside the lock, so a region is announced at most once however
  // often its fades were adjusted.
  if (prevChanged) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, prev);
  if (nextChanged) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, next);
  if (changed) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

// Limits how far a region may move together with those behind it. A move to the right passes
// unchanged, since the followers come along. For a move to the left the rules below raise d step
// by step, so the region order holds and no three regions overlap.
int64_t XAudioCDLayout::checkRegionShiftValue(int64_t d, uint64_t id, bool nextRegionsCanShift) const {
  if (d == 0) return 0;
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) {
    SystemLog("ERROR: index == NSNotFound in checkRegionShiftValue");
    return d;
  }
  if (d > 0) {
    if (!nextRegionsCanShift) SystemLog("WARNING: checkRegionShiftValue TO DO");
    return d;
  }
  const int64_t o = int64_t(r->offset());
  // The first region may not enter the pause of the first track. At offset 1000 with a pause of
  // 150, a delta of -2000 is first raised to -1000 and then to -850, which puts the region at 150.
  if (i == 0) {
    const int64_t q = int64_t(firstCDTrackPauseFrameLength());
    d = std::max(d, -o);
    if (o + d <= q) d = q - o;
    return std::max(d, trackShiftLimit(uint64_t(o)));
  }
  // Here p is the region before and b the one before that; either b or n may be null at the ends
  // of the list.
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i), b = prevAudioCDRegionByIndex(i - 1),
                           n = nextAudioCDRegionByIndex(i);
  const int64_t pOffset = int64_t(p->offset()), pEnd = int64_t(p->endFrameValue());
  // The region may neither start nor end before the previous one does. With p from 1000 to 5000
  // and r from 6000 to 9000, a delta of -5500 becomes -5000 for the start and then -4000 for the
  // end, so r lands on 2000 to 5000.
  if (o + d < pOffset) d = pOffset - o;
  if (int64_t(r->endFrameValue()) + d < pEnd) d = pEnd - int64_t(r->endFrameValue());
  if (b && o + d < int64_t(b->endFrameValue())) d = int64_t(b->endFrameValue()) - o;
  // The next region moves by the same amount, so it too must stay clear of the two regions before
  // this one.
  if (n) {
    const int64_t nOffset = int64_t(n->offset());
    if (nOffset + d < pEnd) d = pEnd - nOffset;
    if (b && nOffset + d < int64_t(b->endFrameValue())) d = int64_t(b->endFrameValue()) - nOffset;
  }
  return std::max(d, trackShiftLimit(uint64_t(o)));
}

// The most negative delta for the tracks that move with the regions from
// the frame on: the first of them stays after the track before it (which
// stays), else the track order breaks.
int64_t XAudioCDLayout::trackShiftLimit(uint64_t from) const {
  // INT64_MIN stands for no limit, as callers take the larger of this and their own delta.
  if (!useCDTracks()) return INT64_MIN;
  const auto tracks = cdTracksList();
  for (size_t k = 1; k < tracks.size(); ++k) {
    const auto& t = tracks[k];
    if (t->cdTrackStart() < from || t->cdTrackFirstFrame() == 0) continue;
    // With a locked pause the first frame of the track is what must stay behind the previous
    // start, otherwise the start marker itself.
    const int64_t a = int64_t(t->cdTrackPauseLocked() ? t->cdTrackFirstFrame() : t->cdTrackStart());
    // With the previous track at 1000 and this one at 5000 the limit is -3999, which leaves the
    // track at 1001.
    return int64_t(tracks[k - 1]->cdTrackStart()) - a + 1;
  }
  return INT64_MIN;
}

// Moves the region and those after it by the permitted part of delta. The AUTO fades follow
// afterwards because the overlap with the previous region may have changed. The message goes out
// even if nothing could move.
void XAudioCDLayout::shiftAudioCDRegion(uint64_t id, int64_t delta, bool) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  const int64_t d = checkRegionShiftValue(delta, id, true);
  updateAudioCDRegionOffsetsBy(id, d, true);
  syncFadesInOutLengthToAutoModes(id);
  broadcastMessageToReceivers(kXAudioCDLayoutShiftedAudioCDRegion, r);
}

void XAudioCDLayout::updateAudioCDRegionOffsetsBy(uint64_t id, int64_t d, bool inclusive) {
  if (d == 0) return;
  uint64_t anchor = 0;
  {
    XLockGuard g(*this);
    size_t i = 0;
    while (i < regions_.size() && regions_[i]->uniqueID() != id) ++i;
    if (i == regions_.size()) return;
    // The offset before the move is kept, because tracks and markers are adjusted from the old
    // position on.
    anchor = regions_[i]->offset();
    // Without inclusive the named region stays and just those behind it move.
    for (size_t k = inclusive ? i : i + 1; k < regions_.size(); ++k)
      regions_[k]->setOffset(moved(regions_[k]->offset(), d));
    updateAudioCDLength();
  }
  updateCDTracksOffsetsFrom(anchor, d, inclusive);
  updateMarkersOffsetsFrom(anchor, d, inclusive);
}

// Limits the movement of one edge, side 0 being the left and anything else the right; a positive d
// moves the edge to the right. The values s and e are frames in the file, o and end are frames on
// the disc, and d applies to both scales alike.
int64_t XAudioCDLayout::checkRegionExtendValue(int64_t d, uint64_t id, int32_t side) const {
  if (d == 0) return 0;
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) {
    SystemLog("ERROR: index == NSNotFound in checkRegionExtendValue");
    return 0;
  }
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i), b = prevAudioCDRegionByIndex(i - 1),
                           n = nextAudioCDRegionByIndex(i), nn = nextAudioCDRegionByIndex(i + 1);
  const int64_t o = int64_t(r->offset()), e = int64_t(r->end()), s = int64_t(r->start());
  const int64_t end = int64_t(r->endFrameValue()), fileLength = int64_t(r->maxRegionEndValue());
  if (side != 0) {
    // The edge stays between the region's start and the end of its file. With s 1000, e 5000 and a
    // file of 6000 frames, 3000 becomes 1000 and -4500 becomes -4000, which leaves an empty
    // region.
    if (e + d < s)
      d = s - e;
    else if (e + d > fileLength)
      d = fileLength - e;
    if (d > 0) {
      // Growing stops at the end of the next region and at the start of the one after it, so no
      // three regions overlap.
      if (n && end + d > int64_t(n->endFrameValue())) d = int64_t(n->endFrameValue()) - end;
      if (nn && end + d > int64_t(nn->offset())) d = int64_t(nn->offset()) - end;
    } else if (d < 0 && p && end + d < int64_t(p->endFrameValue())) {
      // Shrinking may not let this region end before the previous one does.
      d = int64_t(p->endFrameValue()) - end;
    }
    return d;
  }
  // The left edge cannot go before the first frame of the file or past the region's end: with s
  // 300, a delta of -500 becomes -300.
  if (s + d < 0)
    d = -s;
  else if (s + d > e)
    d = e - s;
  if (d > 0) {
    // Starting later than the next region would break the offset order on which the lookups rely.
    if (n && o + d > int64_t(n->offset())) d = int64_t(n->offset()) - o;
    int64_t ti = kNone;
    // A track that starts on the edge comes first, otherwise the one around it. The edge may not
    // move past the end of that track.
    Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(uint64_t(o));
    if (!t) t = cdTrackAtFrame(uint64_t(o), &ti);
    if (t) {
      const int64_t index = cdTrackIndex(t.get());
      const int64_t trackEnd = int64_t(t->cdTrackStart() + cdTrackLength(index));
      if (o + d > trackEnd) d = trackEnd - o;
      // A track starting at the edge moves with it: never onto the next.
      Ref<XAudioCDTrack> next = cdTrackAtIndex(index + 1);
      if (t->cdTrackStart() == uint64_t(o) && next && o + d >= int64_t(next->cdTrackStart()))
        d = int64_t(next->cdTrackStart()) - o - 1;
    }
  } else if (d < 0) {
    // Towards the left the edge is held by the first track's pause, the start of the previous
    // region and the end of the one before that.
    const int64_t q = int64_t(firstCDTrackPauseFrameLength());
    if (o + d < q)
      d = q - o;
    else if (p && o + d < int64_t(p->offset()))
      d = int64_t(p->offset()) - o;
    else if (b && o + d < int64_t(b->endFrameValue()))
      d = int64_t(b->endFrameValue()) - o;
    // A track starting at the edge moves with it: never onto the one before.
    const int64_t ti =
        isAFrameOnCDTrackStart(uint64_t(o)) ? cdTrackIndex(isAFrameOnCDTrackStart(uint64_t(o)).get()) : kNone;
    // Track starts stay at least one frame apart: with the previous track at 1000 the edge can go
    // no further left than 1001.
    if (ti != kNone && ti > 0) d = std::max(d, int64_t(cdTrackStart(ti - 1)) - o + 1);
  }
  return d;
}

// After a region's range changed (its player fits the envelope itself): the
// layout's length, the message, the AUTO fades.
void XAudioCDLayout::regionEdgeMoved(const Ref<XAudioCDAudioRegion>& r, const char* message) {
  {
    XLockGuard g(*this);
    // The length is brought up to date before the message, so receivers read the new one.
    updateAudioCDLength();
  }
  broadcastMessageToReceivers(message, r);
  syncFadesInOutLengthToAutoModes(r->uniqueID());
}

// Offset, file start and length change by the same amount, so the audio keeps its place on the
// disc. With offset 5000, start 1000 and length 8000, a delta of -300 gives 4700, 700 and 8300,
// and the end stays at 13000.
void XAudioCDLayout::extendLeft(uint64_t id, int64_t delta) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  const int64_t d = r ? checkRegionExtendValue(delta, id, 0) : 0;
  if (d == 0) return;
  const uint64_t o = r->offset();
  const auto clampLogged = [](int64_t v) {
    if (v >= 0) return uint64_t(v);
    SystemLog("extendLeft - negative value set to 0");
    return uint64_t(0);
  };
  const uint64_t offset = clampLogged(int64_t(o) + d);
  const uint64_t length = clampLogged(int64_t(r->length()) - d);
  const uint64_t start = clampLogged(int64_t(r->start()) + d);
  // Looked up before the region moves, since the track is found by the old offset.
  Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(o);
  {
    // Range and offset belong together; a render between the two changes would play the audio from
    // the wrong place.
    XLockGuard g(*this);
    r->setStart(start, length);
    r->setOffset(offset);
  }
  if (t) {
    const int64_t ti = cdTrackIndex(t.get());
    const uint64_t pause = pregapLength(ti, offset);
    {
      XLockGuard g(*this);
      t->setCdTrackStart(offset, pause);
    }
    broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers, t);
  }
  regionEdgeMoved(r, kXAudioCDLayoutExtendAudioCDRegion);
}

// Changes the length and leaves later regions where they are, whereas trimRight moves them along.
void XAudioCDLayout::extendRight(uint64_t id, int64_t delta) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  const int64_t d = r ? checkRegionExtendValue(delta, id, 1) : 0;
  if (d == 0) return;
  const int64_t length = int64_t(r->length()) + d;
  if (length < 0) SystemLog("extendRight - negative length set to 0");
  {
    XLockGuard g(*this);
    r->setLength(length < 0 ? 0 : uint64_t(length));
  }
  if (Ref<XAudioCDAudioRegion> n = nextAudioCDRegionByIndex(i)) {
    Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(n->offset());
    // If a gap now lies before the next region and the AUTO pregap of its track does not begin
    // where this region ends, the pregap is switched to manual mode.
    if (t && t->cdTrackPreGapMode() == XAudioCDTrack::kPreGapModeAuto && r->endFrameValue() < n->offset() &&
        r->endFrameValue() != t->cdTrackFirstFrame())
      setCdTrackPreGapMode(cdTrackIndex(t.get()), XAudioCDTrack::kPreGapModeManual);
  }
  regionEdgeMoved(r, kXAudioCDLayoutExtendAudioCDRegion);
}

// Cuts at the front of the audio but keeps the offset, and the later regions close up. With start
// 1000 and length 8000, a d of 300 gives 1300 and 7700, and the next region is asked to move by
// -300.
void XAudioCDLayout::trimLeft(uint64_t id, int64_t d) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  int64_t start = int64_t(r->start()) + d;
  if (start < 0) {
    // Going back stops at the first frame of the file, and d shrinks with it: start 200 and d -500
    // become start 0 and d -200, so the length grows by 200.
    d = -int64_t(r->start());
    start = 0;
  }
  const int64_t length = int64_t(r->length());
  int64_t newLength = length - d;
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i);
  // The region may not end before the previous one, the same rule the shift and extend checks
  // follow.
  if (p && int64_t(p->endFrameValue()) > int64_t(r->offset()) + newLength)
    newLength = int64_t(p->endFrameValue()) - int64_t(r->offset());
  if (newLength <= 0) {
    if (length == 0) return;
    newLength = 0;
  }
  if (newLength == length) return;
  {
    XLockGuard g(*this);
    r->setStart(uint64_t(start), uint64_t(newLength));
  }
  {
    XLockGuard g(*this);
    updateAudioCDLength();
  }
  broadcastMessageToReceivers(kXAudioCDLayoutTrimLeftAudioCDRegion, r);
  // The shift goes through checkRegionShiftValue again, so the followers may move less than asked.
  if (Ref<XAudioCDAudioRegion> n = nextAudioCDRegionByIndex(i)) shiftAudioCDRegion(n->uniqueID(), -d, true);
  syncFadesInOutLengthToAutoModes(id);
}

// A positive d lengthens the region, a negative one shortens it. The offset stays, and later
// regions are shifted to follow the new end.
void XAudioCDLayout::trimRight(uint64_t id, int64_t d) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  const int64_t length = int64_t(r->length());
  int64_t newLength = length + d;
  const int64_t maxEnd = int64_t(r->maxRegionEndValue());
  if (int64_t(r->start()) + newLength > maxEnd) {
    newLength = maxEnd - int64_t(r->start());
    // Recomputed so that the followers move by what the file really allowed. With start 1000,
    // length 4000 and a file end of 6000, a d of 3000 gives length 5000 and d 1000.
    d = newLength - length;
  }
  if (newLength < 0) {
    if (length == 0) return;
    // Cutting more than there is empties the region: length 500 and d -800 become length 0 and d
    // -500.
    d = -length;
    newLength = 0;
  }
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i);
  if (p && int64_t(p->endFrameValue()) > int64_t(r->offset()) + newLength)
    newLength = int64_t(p->endFrameValue()) - int64_t(r->offset());
  if (newLength == length) return;
  {
    XLockGuard g(*this);
    r->setLength(uint64_t(newLength));
    updateAudioCDLength();
  }
  broadcastMessageToReceivers(kXAudioCDLayoutTrimRightAudioCDRegion, r);
  if (Ref<XAudioCDAudioRegion> n = nextAudioCDRegionByIndex(i)) shiftAudioCDRegion(n->uniqueID(), d, true);
  syncFadesInOutLengthToAutoModes(id);
}

// ---------------------------------------------------------------------------
// Mouse editing

void XAudioCDLayout::setCurrentAudioCDRegionIndex(int64_t index, bool setCurrentCDTrack, bool broadcast) {
  setCurrentAudioCDRegionIndex(index, broadcast);
  // Reads the member instead of index, so a refused index still brings the track in line with the
  // region that stayed current.
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(currentAudioCDRegionIndex_);
  if (setCurrentCDTrack && r) setCurrentCDTrackIndex(cdTrackIndexAtFrame(r->offset()), broadcast);
}

void XAudioCDLayout::clickOnAudioCDRegion(uint64_t id, uint64_t, uint64_t, int32_t) {
  setCurrentAudioCDRegionIndex(audioCDRegionIndexByID(id), true, true);
}

void XAudioCDLayout::startDragAudioCDRegion(uint64_t id, uint64_t frame, uint64_t, int32_t dragFuncID) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  // The IDs mean 0 shift, 1 and 2 trim left and right, 3 and 4 extend left and right. The range
  // test also guards the index into kUndoNames.
  if (!r || cursorMode_ != 0 || dragFuncID < 0 || dragFuncID > 4) return;
  static constexpr const char* kUndoNames[] = {"Shift AudioCDRegion", "Trim AudioCDRegion", "Trim AudioCDRegion",
                                               "Extend AudioCDRegion", "Extend AudioCDRegion"};
  if (!isPlaying()) {
    if (dragFuncID == 0)
      doGoTo(frame);
    else
      moveCursorToFade(*r, dragFuncID == 1 || dragFuncID == 3);
  }
  // Set up once here and not in dragAudioCDRegion, so a whole drag is one undo step.
  setupUndo(localizedUndoName(kUndoNames[dragFuncID]), nullptr);
  if (dragFuncID != 0) lastTrimDelta_ = 0;
}

void XAudioCDLayout::dragAudioCDRegion(uint64_t id, int64_t delta, uint64_t, int32_t dragFuncID) {
  if (cursorMode_ != 0) return;
  switch (dragFuncID) {
    case 0: shiftAudioCDRegion(id, delta, true); break;
    case 1:
      // The delta counts from the start of the drag, so just the part since the last call is
      // applied: deltas of 100 and then 250 trim by 100 and by 150.
      trimLeft(id, delta - lastTrimDelta_);
      lastTrimDelta_ = delta;
      break;
    case 2:
      trimRight(id, delta - lastTrimDelta_);
      lastTrimDelta_ = delta;
      break;
    case 3: extendLeft(id, delta - lastTrimDelta_); break;
    case 4:
      extendRight(id, delta - lastTrimDelta_);
      lastTrimDelta_ = delta;
      break;
    default: break;
  }
}

// In cursor modes 2 and 1 the release does the work, splitting the track or cutting at the frame.
void XAudioCDLayout::endDragAudioCDRegion(uint64_t, uint64_t frame, uint64_t, int32_t dragFuncID) {
  if (cursorMode_ == 2) {
    splitCDTrackAt(frame);
  } else if (cursorMode_ == 1) {
    cut(frame);
  } else if (cursorMode_ == 0 && dragFuncID >= 1 && dragFuncID <= 4) {
    // Run when the drag is over, so no alert appears in the middle of it. A shift, function 0,
    // leaves region lengths alone and is not checked.
    checkCDTracksAndShowWarnings();
    checkAudioCDRegionsAndShowWarnings();
  }
}

namespace {
bool gZeroLengthRegionWarningSuppressed = false;
bool gZeroLengthTrackWarningSuppressed = false;
}  // namespace

bool XAudioCDLayout::checkAudioCDRegionsAndShowWarnings() {
  if (!checkOfAudioCDRegionsWarnings() || gZeroLengthRegionWarningSuppressed) return false;
  for (const auto& r : audioCDRegionsList()) {
    // The first empty region is enough: one alert stands for however many there are, and true
    // tells that it was shown.
    if (r->length() != 0) continue;
    showAlert("Warning: one or more Audio Regions have zero length.", 0,
              "Check regions lengths on the Audio Regions Table to find the problem. If it is an unwanted situation, "
              "it is recommended to Undo the last command.",
              &gZeroLengthRegionWarningSuppressed);
    return true;
  }
  return false;
}

bool XAudioCDLayout::checkCDTracksAndShowWarnings() {
  if (!checkOfCDTrackWarnings() || gZeroLengthTrackWarningSuppressed || numOfCDTracks() == 0) return false;
  for (int64_t i = 0; i < numOfCDTracks(); ++i) {
    // The shift and extend checks keep track starts at least one frame apart, so a track squeezed
    // to the limit has length 1, and that is what the alert calls zero length.
    if (cdTrackLength(i) != 1) continue;
    showAlert("Warning: one or more CD-Tracks have zero length.", 0,
              "Check CD-Track lengths on the CD-Tracks Table to find the problem. If it is an unwanted situation, it "
              "is recommended to Undo the last command.",
              &gZeroLengthTrackWarningSuppressed);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Will-set points, titles, comments

// cursor: 0 stays, 1 to the fade-in, 2 to the fade-out.
bool XAudioCDLayout::willSetRegion(uint64_t id, const char* undoName, int cursor) {
  // Meant to run before a series of edits, as the setters for gain, fade length, offset and region
  // length make no undo step of their own. An unknown ID answers false and leaves the undo history
  // alone.
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return false;
  if (cursor != 0) moveCursorToFade(*r, cursor == 1);
  setupUndo(localizedUndoName(undoName), nullptr);
  return true;
}

bool XAudioCDLayout::willSetAudioCDRegionLength(uint64_t id) {
  return willSetRegion(id, "Set AudioCDRegion Length", 0);
}
bool XAudioCDLayout::willSetAudioCDRegionOffset(uint64_t id) { return willSetRegion(id, "Shift AudioCDRegion", 0); }
bool XAudioCDLayout::willSetAudioCDRegionFadeInLength(uint64_t id) {
  return willSetRegion(id, "Set AudioCDRegion FadeIn", 1);
}
bool XAudioCDLayout::willSetAudioCDRegionFadeOutLength(uint64_t id) {
  return willSetRegion(id, "Set AudioCDRegion FadeOut", 2);
}
bool XAudioCDLayout::willSetAudioCDRegionGain(uint64_t id) { return willSetRegion(id, "Set AudioCDRegion Gain", 0); }
void XAudioCDLayout::willSetAudioCDRegionFadeInCntrlPoint(uint64_t id) { willSetRegion(id, "Set Fade In Curve", 1); }
void XAudioCDLayout::willSetAudioCDRegionFadeOutCntrlPoint(uint64_t id) { willSetRegion(id, "Set Fade Out Curve", 2); }

uint64_t XAudioCDLayout::setAudioCDRegionLength(uint64_t id, uint64_t length) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return 0;
  // Goes through trimRight, so later regions move along: from 8000 to 7500 is a trim by -500. A
  // length of 0 is ignored. The result is the length actually reached, which the file's end may
  // limit.
  if (length != 0) trimRight(id, int64_t(length) - int64_t(r->length()));
  return r->length();
}

uint64_t XAudioCDLayout::setAudioCDRegionOffset(uint64_t id, uint64_t offset) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return 0;
  shiftAudioCDRegion(id, int64_t(offset) - int64_t(r->offset()), true);
  // The shift may have been limited, so the offset reached is returned and not the one asked for.
  return r->offset();
}

void XAudioCDLayout::setAudioCDRegionTitle(uint64_t id, const std::string& title) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  setupUndo(localizedUndoName("Set AudioCDRegion Title"), nullptr);
  r->setTitle(title);
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionTextDataChanged, r);
}

void XAudioCDLayout::setAudioCDRegionComment(uint64_t id, const std::string& comment) {
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  setupUndo(localizedUndoName("Set AudioCDRegion Comment"), nullptr);
  r->setComment(comment);
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionTextDataChanged, r);
}

std::string XAudioCDLayout::newAudioCDRegionTitle(const std::string& title) const {
  std::vector<std::string> titles;
  for (const auto& r : audioCDRegionsList()) titles.push_back(r->title());
  // The titles in use are collected first, so that firstFreeTitle can choose against them.
  return firstFreeTitle(title, titles);
}

// Gives the part of a region outside its overlaps, with an exclusive end. For a region from 4200
// to 9000, a previous one ending at 5000 and a next one starting at 8500, the range is 5000 to
// 8500. With a previous region the range begins at its end even across a gap.
OSStatus XAudioCDLayout::audioCDRegionExposedRange(uint64_t id, uint64_t* from, uint64_t* to) const {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r || !from || !to) {
    ReportError("audioCDRegionExposedRange", kCXErrParam);
    return kCXErrParam;
  }
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i), n = nextAudioCDRegionByIndex(i);
  *from = p ? p->endFrameValue() : r->offset();
  *to = n && n->offset() < r->endFrameValue() ? n->offset() : r->endFrameValue();
  return 0;
}
