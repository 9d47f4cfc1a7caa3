// The layout's region lookups, region property setters and region moves.
// Every change of the list or of a region's range, offset or fades is made
// under the layout's lock, which renders hold while they read.
#include <algorithm>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"

namespace {

uint64_t moved(uint64_t v, int64_t d) {
  if (d < 0 && uint64_t(-d) > v) return 0;
  return v + uint64_t(d);
}

}  // namespace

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
  return index >= 0 && index < kNone ? audioCDRegionAtIndex(index + 1) : Ref<XAudioCDAudioRegion>();
}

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
    if (r->offset() > frame) break;
    if (frame < r->endFrameValue()) out.push_back(r);
  }
  return out;
}

bool XAudioCDLayout::isAFrameOnAudioCDRegionOverlap(uint64_t frame) const {
  return audioCDRegionsListAt(frame).size() > 1;
}

int64_t XAudioCDLayout::audioCDRegionIndexAtPlayback() {
  const uint64_t p = playbackPosition();
  if (p == regionIndexCachePosition_) return regionIndexCache_;
  regionIndexCachePosition_ = p;
  const auto at = audioCDRegionsListAt(p);
  const int64_t i = at.empty() ? kNone : audioCDRegionIndexByID(at.back()->uniqueID());
  regionIndexCache_ = i == kNone ? 0 : i;
  return regionIndexCache_;
}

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
      r->setFadeInMode(0);
    } else {
      r->setFadeOutLength(frames);
      r->setFadeOutMode(0);
    }
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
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
  if (mode == 1) syncFadesInOutLengthToAutoModes(id);
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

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

void XAudioCDLayout::setFadeCntrlPoint(uint64_t id, float x, float y, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  setCurrentAudioCDRegionIndex(i);
  Ref<XAudioCDAudioRegion> other;
  if (XKeyboardUtilities::isShiftKeyPressed()) other = fadeIn ? prevAudioCDRegionByIndex(i) : nextAudioCDRegionByIndex(i);
  {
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

void XAudioCDLayout::setAudioCDRegionFadeOutCurveType(uint64_t id, int32_t type) {
  setFadeCurveType(id, type, false);
}

void XAudioCDLayout::setFadeCurveType(uint64_t id, int32_t type, bool fadeIn) {
  const int64_t i = audioCDRegionIndexByID(id);
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  if (!r) return;
  moveCursorToFade(*r, fadeIn);
  setupUndo(localizedUndoName(fadeIn ? "Set FadeIn Curve Type" : "Set FadeOut Curve Type"), nullptr);
  Ref<XAudioCDAudioRegion> other;
  if (XKeyboardUtilities::isShiftKeyPressed()) other = fadeIn ? prevAudioCDRegionByIndex(i) : nextAudioCDRegionByIndex(i);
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
  const uint64_t p = prevRegionOverlappingLength(i), n = nextRegionOverlappingLength(i);
  bool changed = false, prevChanged = false, nextChanged = false;
  {
    XLockGuard g(*this);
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
  if (prevChanged) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, prev);
  if (nextChanged) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, next);
  if (changed) broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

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
  if (i == 0) {
    const int64_t q = int64_t(firstCDTrackPauseFrameLength());
    d = std::max(d, -o);
    if (o + d <= q) d = q - o;
    return d;
  }
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i), b = prevAudioCDRegionByIndex(i - 1),
                           n = nextAudioCDRegionByIndex(i);
  const int64_t pOffset = int64_t(p->offset()), pEnd = int64_t(p->endFrameValue());
  if (o + d < pOffset) d = pOffset - o;
  if (int64_t(r->endFrameValue()) + d < pEnd) d = pEnd - int64_t(r->endFrameValue());
  if (b && o + d < int64_t(b->endFrameValue())) d = int64_t(b->endFrameValue()) - o;
  if (n) {
    const int64_t nOffset = int64_t(n->offset());
    if (nOffset + d < pEnd) d = pEnd - nOffset;
    if (b && nOffset + d < int64_t(b->endFrameValue())) d = int64_t(b->endFrameValue()) - nOffset;
  }
  if (useCDTracks()) {
    const auto tracks = cdTracksList();
    int64_t t = kNone;
    for (size_t k = 0; k < tracks.size(); ++k)
      if (tracks[k]->cdTrackStart() <= uint64_t(o)) t = int64_t(k);
    if (t != kNone && t > 0) {
      const auto& track = tracks[size_t(t)];
      const int64_t a = int64_t(track->cdTrackPauseLocked() ? track->cdTrackFirstFrame() : track->cdTrackStart());
      const int64_t before = int64_t(tracks[size_t(t - 1)]->cdTrackStart());
      if (a + d <= before) d = before - a + 1;
    }
  }
  return d;
}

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
    anchor = regions_[i]->offset();
    for (size_t k = inclusive ? i : i + 1; k < regions_.size(); ++k)
      regions_[k]->setOffset(moved(regions_[k]->offset(), d));
    updateAudioCDLength();
  }
  updateCDTracksOffsetsFrom(anchor, d, inclusive);
}
