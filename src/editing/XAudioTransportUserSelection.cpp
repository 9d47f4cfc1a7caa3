// The selection with its mouse gesture, the cycle, the loop markers and the
// loop tool window.
#include <algorithm>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "editing/XLoopWindowTool.h"
#include "platform/corefoundation/CfDictionary.h"

namespace {
constexpr const char kLoopWindowNibName[] = "XAudioLoopWindowTool";
}

// ---------------------------------------------------------------------------
// Selection queries

Ref<XAudioSelection> XAudioTransportUser::audioSelection() const { return audioSelection_; }
// Without a selection object, start, length and end read as 0, so callers need no null check.
uint64_t XAudioTransportUser::audioSelectionStart() const { return audioSelection_ ? audioSelection_->start() : 0; }
uint64_t XAudioTransportUser::audioSelectionLength() const { return audioSelection_ ? audioSelection_->length() : 0; }
uint64_t XAudioTransportUser::audioSelectionEnd() const { return audioSelection_ ? audioSelection_->end() : 0; }
// Answers -1 without a selection object; an empty selection still gives its own channel code, so
// test the length to know whether anything is selected.
int32_t XAudioTransportUser::audioSelectionChannelID() const {
  return audioSelection_ ? audioSelection_->channelCode() : -1;
}
bool XAudioTransportUser::isThereAudioSelection() const { return audioSelectionLength() != 0; }

// The range is half-open: for 100..200, frame 100 is inside and 200 is not. With nothing selected
// both bounds are equal, so no frame is inside.
bool XAudioTransportUser::isInsideSelection(uint64_t p) const {
  return audioSelectionStart() <= p && p < audioSelectionEnd();
}

// Clamps to the closed range, so the result may be the end frame itself, which isInsideSelection
// rejects: for 100..200, 50 gives 100, 150 stays and 250 gives 200. Without a selection p passes
// unchanged.
uint64_t XAudioTransportUser::limitIntoAudioSelection(uint64_t p) const {
  if (!isThereAudioSelection()) return p;
  if (p < audioSelectionStart()) return audioSelectionStart();
  if (p < audioSelectionEnd()) return p;
  return audioSelectionEnd();
}

uint64_t XAudioTransportUser::audioSelectionMaxValue(const XAudioSelection&) { return numOfFrames(); }

// The result is signed so that -1 can mean that nothing is selected.
int64_t XAudioTransportUser::getPositionByAutoZero(uint64_t p) const {
  if (!isThereAudioSelection()) return -1;
  return static_cast<int64_t>(checkAutoZero(p, audioSelectionChannelID()));
}

// ---------------------------------------------------------------------------
// Selection setters

void XAudioTransportUser::setAudioSelection(const XAudioSelection* selection) {
  if (!selection) return;
  {
    XLockGuard g(*this);
    // A copy is kept, so later edits to the caller's object do not reach the transport; the copy
    // then gets this transport as its delegate.
    audioSelection_ = selection->copy();
    audioSelection_->setAudioSelectionDelegate(CfRef::retain(this));
    // The cycle follows the selection under the same lock, so it is already up to date when the
    // selection message goes out below. setCycle takes the lock again, so the lock must allow
    // re-entry by its owner.
    updateCycleMode();
  }
  broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
}

void XAudioTransportUser::setAudioSelection(uint64_t start, uint64_t length) {
  // The temporary starts with the current channel, so setting a range by numbers keeps the
  // channel. The delegate is attached before the start and length are written.
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(audioSelectionChannelID(), 0, 0);
  s->setAudioSelectionDelegate(CfRef::retain(this));
  s->setStart(start);
  s->setLength(length);
  setAudioSelection(s.get());
}

void XAudioTransportUser::setAudioSelectionStartEnd(uint64_t start, uint64_t end) {
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(audioSelectionChannelID(), 0, 0);
  s->setAudioSelectionDelegate(CfRef::retain(this));
  s->setStart(start);
  s->setEnd(end);
  setAudioSelection(s.get());
}

void XAudioTransportUser::setAudioSelectionLength(uint64_t length) {
  {
    XLockGuard g(*this);
    audioSelection_->setLength(length);
    updateCycleMode();
  }
  broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
}

void XAudioTransportUser::setAudioSelection(const XAudioSelection* selection, bool checkZero) {
  if (!selection) return;
  Ref<XAudioSelection> s = selection->copy();
  if (checkZero) {
    // An empty selection is checked with channel -1 instead of its own code. Both edges are
    // computed from the untouched argument before the copy is written, so setting the start cannot
    // affect the end that is looked up.
    const int32_t k = selection->length() != 0 ? selection->channelCode() : -1;
    const uint64_t start = checkAutoZero(selection->start(), k);
    const uint64_t end = checkAutoZero(selection->end(), k);
    s->setStart(start);
    s->setEnd(end);
  }
  setAudioSelection(s.get());
}

void XAudioTransportUser::applyAutoZeroToAudioSelection() {
  // Holds its own reference, because the call replaces audioSelection_; a null selection ends at
  // the callee's early return.
  Ref<XAudioSelection> s = audioSelection_;
  setAudioSelection(s.get(), true);
}

// The casts are needed: plain zeros would also match the overload taking a pointer and a bool, and
// the call would be ambiguous. The selection object stays, with length 0.
void XAudioTransportUser::cleanAudioSelection() { setAudioSelection(uint64_t(0), uint64_t(0)); }
void XAudioTransportUser::setAudioSelectionToAll() { setAudioSelection(uint64_t(0), numOfFrames()); }

void XAudioTransportUser::setAudioSelectionToLoop() {
  if (isAudioLoopOn()) setAudioSelection(audioLoopStart(), audioLoopLength());
}

void XAudioTransportUser::setAudioSelectionToRegionBetweenMarkers(uint64_t p) {
  const uint64_t s = prevMarkerPosition(p, true, false);
  const uint64_t e = nextMarkerPosition(p, true, false);
  // The comparison prevents an unsigned wrap when the next marker lies before the previous one;
  // the selection is then empty.
  setAudioSelection(s, e < s ? 0 : e - s);
}

// Moves the edge nearer to p. For 100..200 the middle is 150: p=160 gives 100..160, p=140 gives
// 140..200, and exactly 150 moves the start. Points outside stretch the range to p. With nothing
// selected, the range runs from the previous marker to p and the channel is left as it was.
void XAudioTransportUser::extendAudioSelectionTo(uint64_t p, int32_t channelID) {
  XAudioSelection& sel = *audioSelection_;
  if (sel.length() != 0) {
    const uint64_t s = sel.start(), e = sel.end(), l = sel.length();
    if (p < s) {
      sel.setStart(p);
      // The end is written again after the start, so the far edge stays at e whatever setStart
      // does to the length.
      sel.setEnd(e);
    } else if (e < p) {
      sel.setEnd(p);
    } else if (e - l / 2 < p) {
      sel.setEnd(p);
    } else {
      sel.setStart(p);
      sel.setEnd(e);
    }
    sel.setChannelCode(channelID);
  } else {
    sel.setStart(prevMarkerPosition(p, true, true));
    sel.setEnd(p);
  }
  updateCycleMode();
  broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
}

// Orders the two points itself: with playback at 500, p=300 gives 300..500 and p=700 gives
// 500..700. Equal points give an empty selection at p. The channel argument is not used.
void XAudioTransportUser::setAudioSelectionFromPlaybackTo(uint64_t p, int32_t) {
  XAudioSelection& sel = *audioSelection_;
  const uint64_t a = playbackPosition();
  if (a < p) {
    sel.setStart(a);
    sel.setEnd(p);
  } else {
    sel.setStart(p);
    if (p < a)
      sel.setEnd(a);
    else
      sel.setLength(0);
  }
  updateCycleMode();
  broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
}

// ---------------------------------------------------------------------------
// The mouse gesture

void XAudioTransportUser::startAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t keyModifiers) {
  XAudioSelection& sel = *audioSelection_;
  const bool shift = (keyModifiers & XKeyboardUtilities::kShiftKeyFlag) != 0;
  audioSelectionStartingPoint_ = p;
  audioSelectionONStartingDrag_ = sel.length() != 0 ? 1 : 0;
  // With shift the anchor becomes the edge that stays put. For 100..200, p=50 gives 50..200
  // anchored at 200. A point inside moves the end, unlike extendAudioSelectionTo, which picks the
  // nearer edge: p=120 gives 100..120 anchored at 100.
  if (shift && sel.length() != 0) {
    const uint64_t s = sel.start(), e = sel.end();
    if (p == s) {
      audioSelectionStartingPoint_ = e;
    } else if (p == e) {
      audioSelectionStartingPoint_ = s;
    } else if (p < s) {
      sel.setStart(p);
      sel.setEnd(e);
      audioSelectionStartingPoint_ = e;
    } else {
      sel.setEnd(p);
      audioSelectionStartingPoint_ = s;
    }
    sel.setChannelCode(channelID);
  } else if (shift) {
    sel.setStart(prevMarkerPosition(p, true, true));
    sel.setEnd(p);
    // Counts as an existing selection, so endAudioSelectionChange leaves the edge at the anchor p
    // unsnapped and adjusts just the marker edge.
    audioSelectionONStartingDrag_ = 1;
  }
  updateCycleMode();
  broadcastSelection(kXAudioTransportUserStartAudioSelectionChange);
}

// The range is rebuilt from the anchor at each step, so the drag may cross it: with anchor 100,
// p=130 gives start 100, length 30, and p=60 gives start 60, length 40.
void XAudioTransportUser::applyAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t) {
  XAudioSelection& sel = *audioSelection_;
  const uint64_t a = audioSelectionStartingPoint_;
  if (p < a)
    sel.setStartLength(p, a - p);
  else
    sel.setStartLength(a, p - a);
  sel.setChannelCode(channelID);
  updateCycleMode();
  broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
}

void XAudioTransportUser::endAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t) {
  XAudioSelection& sel = *audioSelection_;
  const int32_t k = sel.length() != 0 ? sel.channelCode() : -1;
  const uint64_t anchor = audioSelectionStartingPoint_;
  if (sel.length() != 0) {
    const uint64_t s = sel.start(), e = sel.end();
    uint64_t ns = s, ne = e;
    // When a selection existed at mouse-down, an edge still on the anchor keeps its exact frame
    // and the other goes through the zero check. Extending 100..200 to 260 with shift thus leaves
    // 100 alone. For a fresh drag both edges are checked.
    if (audioSelectionONStartingDrag_ != 0) {
      if (s != anchor) ns = checkAutoZero(s, k);
      if (e != anchor) ne = checkAutoZero(e, k);
    } else {
      ns = checkAutoZero(s, k);
      ne = checkAutoZero(e, k);
    }
    // Writes and announces the range just when the zero check or the channel changed something;
    // the end message below goes out regardless.
    if (ns != s || ne != e || channelID != sel.channelCode()) {
      sel.setStart(ns);
      sel.setEnd(ne);
      sel.setChannelCode(channelID);
      broadcastSelection(kXAudioTransportUserAudioSelectionChanged);
    }
    // Playback jumps to the start unless it already lies in the new range; a position exactly on
    // the end counts as outside.
    if (!isInsideSelection(playbackPosition())) doGoTo(sel.start());
  } else if (audioSelectionONStartingDrag_ == 0 && p == anchor) {
    doGoTo(checkAutoZero(p, k));
  }
  updateCycleMode();
  broadcastSelection(kXAudioTransportUserEndAudioSelectionChange);
}

// ---------------------------------------------------------------------------
// Cycle

void XAudioTransportUser::setCycleMode(int32_t mode) { setCycle(mode, cycleStart_, cycleLength_); }

// The start and length arguments count just for selection mode; the other modes derive their range
// here. An empty selection range turns into cycling over everything.
void XAudioTransportUser::setCycle(int32_t mode, uint64_t start, uint64_t length) {
  const int32_t b = (mode == kXAudioTransportUserCycleSelection && length == 0) ? kXAudioTransportUserCycleAll : mode;
  {
    XLockGuard g(*this);
    if (b == kXAudioTransportUserCycleLoop) {
      Ref<XAudioLoop> loop = audioLoop();
      if (loop && loop->loopType() == kXAudioLoopTypeForward) {
        cycleStart_ = loop->loopStart();
        cycleLength_ = loop->loopLength();
      } else {
        cycleStart_ = 0;
        cycleLength_ = numOfFrames();
      }
    } else if (b == kXAudioTransportUserCycleSelection) {
      cycleStart_ = start;
      cycleLength_ = length;
    } else {
      cycleStart_ = 0;
      cycleLength_ = numOfFrames();
    }
    cycleMode_ = b;
  }
  // Sent after this function's guard is released, and even when nothing changed.
  broadcastMessageToReceivers(kXAudioTransportUserCycleChanged);
}

// A selection takes precedence over the loop, and the loop over the whole file. Code that edits
// the selection must call this afterwards, or the cycle keeps the old range.
void XAudioTransportUser::updateCycleMode() {
  if (isThereAudioSelection())
    setCycle(kXAudioTransportUserCycleSelection, audioSelectionStart(), audioSelectionLength());
  else
    setCycleMode(isAudioLoopOn() ? kXAudioTransportUserCycleLoop : kXAudioTransportUserCycleAll);
}

void XAudioTransportUser::setCycleON(bool on) {
  cycleON_ = on;
  // The switch does not alter the choice of range; this call is what sends the cycle message to
  // the receivers.
  updateCycleMode();
}

// ---------------------------------------------------------------------------
// Loop

Ref<XAudioLoop> XAudioTransportUser::audioLoop() const { return {}; }
void XAudioTransportUser::updateAudioLoop() {}
bool XAudioTransportUser::isAudioLoopOn() const { return false; }
void XAudioTransportUser::setAudioLoopOn(bool) {}
int32_t XAudioTransportUser::audioLoopMode() const { return kXAudioLoopTypeOff; }
void XAudioTransportUser::setAudioLoopMode(int32_t) {}

Ref<XAudioMarker> XAudioTransportUser::loopStartMarker() const {
  // The mutex covers just the copying of the reference; the caller's own reference then keeps the
  // marker alive.
  std::lock_guard<std::mutex> g(propertyGuard_);
  return loopStartMarker_;
}

Ref<XAudioMarker> XAudioTransportUser::loopEndMarker() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return loopEndMarker_;
}

uint64_t XAudioTransportUser::audioLoopStart() const {
  Ref<XAudioMarker> m = loopStartMarker();
  return m ? m->position() : 0;
}

uint64_t XAudioTransportUser::audioLoopEnd() const {
  Ref<XAudioMarker> m = loopEndMarker();
  return m ? m->position() : 0;
}

uint64_t XAudioTransportUser::audioLoopLength() const {
  const uint64_t s = audioLoopStart(), e = audioLoopEnd();
  // Markers that coincide or are in reverse order give length 0 instead of an unsigned wrap.
  return s < e ? e - s : 0;
}

void XAudioTransportUser::setAudioLoop(bool on, uint64_t start, uint64_t length) {
  setAudioLoopStart(start, false);
  // The start is read back because its move may have been refused: asked for 1000 with length 500
  // while the start is locked at 800, the end goes to 1300.
  setAudioLoopEnd(length + audioLoopStart(), false);
  setAudioLoopOn(on);
}

void XAudioTransportUser::setAudioLoopStart(uint64_t p) {
  Ref<XAudioMarker> m = loopStartMarker();
  if (!m) return;
  // Signed arithmetic allows moves to the left: a marker at 300 and p=100 propose -200.
  // maxDeltaOfLoopMarkers may limit the step, and the target is held at 0 or above.
  const int64_t proposed = static_cast<int64_t>(p) - static_cast<int64_t>(m->position());
  const int64_t d = maxDeltaOfLoopMarkers(m.get(), proposed);
  const int64_t target = static_cast<int64_t>(m->position()) + d;
  setAudioLoopStart(target < 0 ? 0 : static_cast<uint64_t>(target), isAudioLoopLengthLocked());
}

void XAudioTransportUser::setAudioLoopEnd(uint64_t p) {
  Ref<XAudioMarker> m = loopEndMarker();
  if (!m) return;
  const int64_t proposed = static_cast<int64_t>(p) - static_cast<int64_t>(m->position());
  const int64_t d = maxDeltaOfLoopMarkers(m.get(), proposed);
  const int64_t target = static_cast<int64_t>(m->position()) + d;
  setAudioLoopEnd(target < 0 ? 0 : static_cast<uint64_t>(target), isAudioLoopLengthLocked());
}

void XAudioTransportUser::setAudioLoopStart(uint64_t p, bool lockedLength) {
  // A true answer also guarantees that both markers exist, which the dereferences below rely on.
  if (!willMoveAudioLoopStart(p)) return;
  Ref<XAudioMarker> start = loopStartMarker();
  Ref<XAudioMarker> end = loopEndMarker();
  const uint64_t old = start->position();
  start->setPosition(p);
  broadcastItem(kXAudioTransportUserAudioLoopStartChanged, "marker", start);
  if (lockedLength) {
    const int64_t delta = static_cast<int64_t>(p) - static_cast<int64_t>(old);
    const int64_t target = static_cast<int64_t>(end->position()) + delta;
    // Shifts the end by the same distance: start 100 to 150 takes end 400 to 450. Passing false
    // stops the two setters from calling each other endlessly.
    setAudioLoopEnd(target < 0 ? 0 : static_cast<uint64_t>(target), false);
  }
}

void XAudioTransportUser::setAudioLoopEnd(uint64_t p, bool lockedLength) {
  if (!willMoveAudioLoopEnd(p)) return;
  Ref<XAudioMarker> start = loopStartMarker();
  Ref<XAudioMarker> end = loopEndMarker();
  const uint64_t old = end->position();
  end->setPosition(p);
  broadcastItem(kXAudioTransportUserAudioLoopEndChanged, "marker", end);
  if (lockedLength) {
    const int64_t delta = static_cast<int64_t>(p) - static_cast<int64_t>(old);
    const int64_t target = static_cast<int64_t>(start->position()) + delta;
    // The start stops at 0, so a long move left can shorten the loop: with 20..400, moving the end
    // to 350 would put the start at -30, and it becomes 0.
    setAudioLoopStart(target < 0 ? 0 : static_cast<uint64_t>(target), false);
  }
}

bool XAudioTransportUser::willMoveAudioLoopStart(uint64_t) const {
  if (!loopStartMarker() || !loopEndMarker()) return false;
  if (isAudioLoopStartLocked()) return false;
  // With the length locked, moving one marker means moving the other, so a lock on the other
  // marker blocks this one too.
  return !(isAudioLoopEndLocked() && isAudioLoopLengthLocked());
}

bool XAudioTransportUser::willMoveAudioLoopEnd(uint64_t) const {
  if (!loopStartMarker() || !loopEndMarker()) return false;
  if (isAudioLoopEndLocked()) return false;
  return !(isAudioLoopStartLocked() && isAudioLoopLengthLocked());
}

// Imposes no limit: the proposed step comes back unchanged, whichever marker is given.
int64_t XAudioTransportUser::maxDeltaOfLoopMarkers(const XAudioMarker*, int64_t proposedDelta) const {
  return proposedDelta;
}

void XAudioTransportUser::setLockAudioLoopStart(bool lock) {
  Ref<XAudioMarker> m = loopStartMarker();
  if (!m) return;
  m->setLockPosition(lock);
  broadcastItem(kXAudioTransportUserAudioLoopStartLocked, "marker", m);
}

bool XAudioTransportUser::isAudioLoopStartLocked() const {
  Ref<XAudioMarker> m = loopStartMarker();
  return m && m->isPositionLocked();
}

void XAudioTransportUser::setLockAudioLoopEnd(bool lock) {
  Ref<XAudioMarker> m = loopEndMarker();
  if (!m) return;
  m->setLockPosition(lock);
  broadcastItem(kXAudioTransportUserAudioLoopEndLocked, "marker", m);
}

bool XAudioTransportUser::isAudioLoopEndLocked() const {
  Ref<XAudioMarker> m = loopEndMarker();
  return m && m->isPositionLocked();
}

// ---------------------------------------------------------------------------
// Loop tool window

Ref<XLoopWindowTool> XAudioTransportUser::audioLoopWindowTool() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return audioLoopWindowTool_;
}

void XAudioTransportUser::setAudioLoopWindowTool(const Ref<XLoopWindowTool>& tool) {
  std::lock_guard<std::mutex> g(propertyGuard_);
  audioLoopWindowTool_ = tool;
}

void XAudioTransportUser::showLoopWindowTool(bool show) {
  if (!show) {
    // Hiding uses an existing window and does not create one.
    if (Ref<XLoopWindowTool> tool = audioLoopWindowTool()) tool->orderOut();
    return;
  }
  if (!isAudioLoopOn()) return;
  Ref<XLoopWindowTool> tool = audioLoopWindowTool();
  if (!tool) {
    tool = XLoopWindowTool::makeTool(kLoopWindowNibName);
    // Nothing is stored on failure, so the next request to show the window tries again.
    if (!tool) return;
    tool->setAudioTransportUser(this);
    setAudioLoopWindowTool(tool);
  }
  // Clearing the selection lets updateCycleMode choose the loop, which is known to be on here; a
  // remaining selection would take precedence.
  cleanAudioSelection();
  tool->showWindow();
}

void XAudioTransportUser::toggleLoopWindow() {
  const bool visible = isLoopToolWindowVisible();
  // Just opening requires the loop to be on; a visible window can still be closed after the loop
  // was switched off.
  if (!visible && !isAudioLoopOn()) return;
  audioLoopWindowToolWasVisible_ = visible;
  showLoopWindowTool(!visible);
}

bool XAudioTransportUser::isLoopToolWindowVisible() const {
  Ref<XLoopWindowTool> tool = audioLoopWindowTool();
  return tool && tool->isVisible();
}

// Records whether the window was up, for restoreLoopToolWindow. The false branch matters: without
// it an older true would reopen a window that was already closed.
void XAudioTransportUser::hideLoopToolWindow() {
  if (isLoopToolWindowVisible()) {
    audioLoopWindowToolWasVisible_ = true;
    showLoopWindowTool(false);
  } else {
    audioLoopWindowToolWasVisible_ = false;
  }
}

void XAudioTransportUser::restoreLoopToolWindow() {
  // Goes through the normal show path, so the loop must still be on and the selection is cleared
  // again.
  if (audioLoopWindowToolWasVisible_) showLoopWindowTool(true);
}
