// The player keeps its loop, generic markers and regions in its file, so
// they are saved with it; the transport's loop markers follow the file's
// loop. Without a file the transport's own behaviour stays. Main thread only.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/CXException.h"
#include "core/XLockable.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

namespace {

std::string localized(const char* key) { return LocalizedString({}, key, ""); }

constexpr float kAutoLoopTolerance = 0.05f;

}  // namespace

// ---------------------------------------------------------------------------
// Loop

Ref<XAudioLoop> XAudioFilePlayer::audioLoop() const { return audioFile_ ? audioFile_->audioLoop() : Ref<XAudioLoop>(); }

// The getters from here to audioLoopMode() share one rule: with a file its loop decides, without
// one the transport does.
bool XAudioFilePlayer::isAudioLoopOn() const {
  return audioFile_ ? audioFile_->isAudioLoopOn() : XAudioTransportUser::isAudioLoopOn();
}

// A file that has no loop gives 0, not the transport's marker; the end and the length do likewise.
uint64_t XAudioFilePlayer::audioLoopStart() const {
  if (!audioFile_) return XAudioTransportUser::audioLoopStart();
  Ref<XAudioLoop> l = audioFile_->audioLoop();
  return l ? l->loopStart() : 0;
}

uint64_t XAudioFilePlayer::audioLoopEnd() const {
  if (!audioFile_) return XAudioTransportUser::audioLoopEnd();
  Ref<XAudioLoop> l = audioFile_->audioLoop();
  return l ? l->loopEnd() : 0;
}

uint64_t XAudioFilePlayer::audioLoopLength() const {
  if (!audioFile_) return XAudioTransportUser::audioLoopLength();
  Ref<XAudioLoop> l = audioFile_->audioLoop();
  return l ? l->loopLength() : 0;
}

// Off is also the answer for a file without a loop.
int32_t XAudioFilePlayer::audioLoopMode() const {
  if (!audioFile_) return XAudioTransportUser::audioLoopMode();
  Ref<XAudioLoop> l = audioFile_->audioLoop();
  return l ? l->loopType() : kXAudioLoopTypeOff;
}

// With a file, on means the forward type: a loop of another type becomes a forward one.
void XAudioFilePlayer::setAudioLoopOn(bool on) {
  if (audioFile_)
    setAudioLoopMode(on ? kXAudioLoopTypeForward : kXAudioLoopTypeOff);
  else
    XAudioTransportUser::setAudioLoopOn(on);
}

void XAudioFilePlayer::setAudioLoopMode(int32_t mode) {
  // An unchanged mode stops here, so observers are not told of a change that did not happen.
  if (!audioFile_ || mode == audioLoopMode()) return;
  // The file is changed first, since the broadcast hands out its loop and audioLoopMode() reads
  // the mode from there.
  audioFile_->setAudioLoopMode(mode);
  broadcastItem(kXAudioTransportUserAudioLoopChanged, "audioLoop", audioFile_->audioLoop());
  updateCycleMode();
  if (mode == kXAudioLoopTypeOff && isLoopToolWindowVisible()) showLoopWindowTool(false);
}

// The file's loop is set first, then the transport's marker. A start that willMoveAudioLoopStart()
// refuses changes neither and sends nothing.
void XAudioFilePlayer::setAudioLoopStart(uint64_t frame, bool lockedLengthFlag) {
  if (!willMoveAudioLoopStart(frame)) return;
  if (audioFile_) {
    XLockGuard g(*this);
    audioFile_->setAudioLoopStart(frame);
    // Read back because the file has the last word: the marker gets the position the file now
    // holds, which need not be the one asked for. The lock ends with this block, before the
    // transport and the observers are called.
    frame = audioLoopStart();
  }
  XAudioTransportUser::setAudioLoopStart(frame, lockedLengthFlag);
  updateCycleMode();
  broadcastItem(kXAudioTransportUserAudioLoopChanged, "audioLoop", audioLoop());
}

// Works as setAudioLoopStart() does, with the end position read back from the file before the
// transport's marker follows.
void XAudioFilePlayer::setAudioLoopEnd(uint64_t frame, bool lockedLengthFlag) {
  if (!willMoveAudioLoopEnd(frame)) return;
  if (audioFile_) {
    XLockGuard g(*this);
    audioFile_->setAudioLoopEnd(frame);
    frame = audioLoopEnd();
  }
  XAudioTransportUser::setAudioLoopEnd(frame, lockedLengthFlag);
  updateCycleMode();
  broadcastItem(kXAudioTransportUserAudioLoopChanged, "audioLoop", audioLoop());
}

// Carries the loop the other way, from the file to the transport's markers, for when the file's
// loop was changed directly, as repeat() does. The markers are set themselves, because
// setAudioLoopStart() and setAudioLoopEnd() would write to the file again. Without a loop both go
// to 0.
void XAudioFilePlayer::updateAudioLoop() {
  uint64_t s = 0, e = 0;
  int32_t type = kXAudioLoopTypeOff;
  if (Ref<XAudioLoop> l = audioLoop()) {
    s = l->loopStart();
    e = l->loopEnd();
    type = l->loopType();
  }
  // Only a marker that really moves is broadcast, so a second call in a row sends nothing for it.
  if (Ref<XAudioMarker> m = loopStartMarker(); m && m->position() != s) {
    m->setPosition(s);
    broadcastItem(kXAudioTransportUserAudioLoopStartChanged, "marker", m);
  }
  if (Ref<XAudioMarker> m = loopEndMarker(); m && m->position() != e) {
    m->setPosition(e);
    broadcastItem(kXAudioTransportUserAudioLoopEndChanged, "marker", m);
  }
  setAudioLoopMode(type);
}

// Answers how much of the wanted move x the marker may make; 0 means that it stays, as it does
// when its position is locked.
int64_t XAudioFilePlayer::maxDeltaOfLoopMarkers(const XAudioMarker* marker, int64_t x) const {
  if (!audioFile_ || !marker) return 0;
  Ref<XAudioMarker> start = loopStartMarker(), end = loopEndMarker();
  if (!start || !end) return 0;
  // Whatever is not the start marker is treated as the end, so the caller has to pass one of the
  // two.
  const bool isStart = marker == start.get();
  const XAudioMarker& other = isStart ? *end : *start;
  if (marker->isPositionLocked()) return 0;
  // Signed from here on: x may be negative, and an unsigned sum below 0 would wrap to a huge
  // frame.
  const int64_t n = int64_t(numOfFrames());
  const int64_t p = int64_t(marker->position());
  const int64_t q = int64_t(other.position());
  const int64_t h = p + x;
  // A move may not carry one marker past a locked other. With the start locked at 1000 and the end
  // at 1500, a move of -800 would reach 700 and is cut to -500, which puts the end on 1000.
  if (other.isPositionLocked()) {
    // The end stops on a locked start, the start on a locked end.
    if (!isStart && q > h) return q - p;
    if (isStart && q < h) return q - p;
  }
  // Keeps the marker itself between 0 and the file's length: at 100 a move of -300 becomes -100,
  // and at 9900 of 10000 frames a move of 300 becomes 100.
  int64_t d = h < 0 ? -p : (h > n ? n - p : x);
  if (isAudioLoopLengthLocked()) {
    if (other.isPositionLocked()) return 0;
    if (q + x < 0)
      d = -q;
    else if (q + x > n)
      d = n - q;
  }
  return d;
}

void XAudioFilePlayer::setCycle(int32_t mode, uint64_t start, uint64_t length) {
  XAudioTransportUser::setCycle(mode, start, length);
  // The file receives the cycle as the transport now reports it, not the arguments, so the two
  // agree even if the transport adjusted them.
  if (audioFile_) audioFile_->setCycle(cycleStart(), cycleLength());
}

// Keeps the loop start and looks for a better end. With the start at 1000, a result of 5000
// becomes the new end; a result of 1000 or less counts as not found and leads to the alert,
// without an undo step.
OSStatus XAudioFilePlayer::autoLoop() {
  if (!editableAudioFile()) return kCXErrUnimplemented;
  if (!projectAllowsLengthChange()) return 0;
  if (!isAudioLoopOn()) {
    showAlert(localized("Sorry, the loop must be ON to Auto Looping."), 0, nullptr);
    return 0;
  }
  cleanAudioSelection();
  const uint64_t from = audioLoopStart();
  const uint64_t g = XAudioFileProcessor::findAutoLoop(audioFile_.get(), from, true, kAutoLoopTolerance);
  if (g > from) {
    // Recorded before the end moves, so that Undo returns to the old end.
    setupUndo(localizedUndoName("AutoLoop"), editUndoUserData(false).get());
    setAudioLoopEnd(g, false);
    doGoTo(audioLoopStart());
    notifyEditingDone();
  } else {
    showAlert(localized("Sorry, it was not possible to find a better loop start point"), 0,
              localized("Try again after placing the end loop point on a different location"), nullptr);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Generic markers and regions

Ref<CfArray> XAudioFilePlayer::genericMarkersList() const {
  // Without a file this is an empty reference, not an empty array, so callers have to test it.
  return audioFile_ ? audioFile_->markersList() : Ref<CfArray>();
}

Ref<XAudioMarker> XAudioFilePlayer::genericMarkerByMarkerID(uint64_t markerID) const {
  return audioFile_ ? audioFile_->markerByMarkerID(int64_t(markerID)) : Ref<XAudioMarker>();
}

bool XAudioFilePlayer::addGenericMarker(const Ref<XAudioMarker>& marker, bool makeACopy) {
  if (!audioFile_ || !marker) return false;
  // Without a copy the caller's own marker goes into the file, and the next line changes its
  // position even if the file then turns it down.
  Ref<XAudioMarker> m = makeACopy ? marker->copy() : marker;
  m->setPosition(checkMaxFrameValue(m->position()));
  const bool added = audioFile_->addGenericMarker(m);
  // Observers get the object the file was given, which with makeACopy is the copy and not the
  // caller's marker.
  if (added) broadcastItem(kXAudioTransportUserGenericMarkerAdded, "genericMarker", m);
  return added;
}

bool XAudioFilePlayer::moveMarkerSelf(XAudioMarker* marker, uint64_t frame) {
  return audioFile_ && marker && audioFile_->moveMarker(Ref<XAudioMarker>::retain(marker), frame);
}

bool XAudioFilePlayer::moveMarkerSelfBy(XAudioMarker* marker, int64_t delta) {
  return audioFile_ && marker && audioFile_->moveMarkerBy(Ref<XAudioMarker>::retain(marker), delta);
}

int64_t XAudioFilePlayer::maxDeltaOfSelectedGenericMarkers(int64_t delta) const {
  // With no file to hold the markers, the allowed move is 0.
  return audioFile_ ? XAudioTransportUser::maxDeltaOfSelectedGenericMarkers(delta) : 0;
}

Ref<CfArray> XAudioFilePlayer::moveOtherSelectedGenericMarkers(int64_t delta, const XAudioMarker* except) {
  // Here the answer without a file is a new array, unlike genericMarkersList(), which gives an
  // empty reference.
  if (!audioFile_) return CfArray::make(true);
  return XAudioTransportUser::moveOtherSelectedGenericMarkers(delta, except);
}

Ref<CfArray> XAudioFilePlayer::audioFileRegionsList() const {
  // Regions fall back to the transport's list without a file, while the generic markers above do
  // not.
  return audioFile_ ? audioFile_->regionsList() : XAudioTransportUser::audioFileRegionsList();
}
