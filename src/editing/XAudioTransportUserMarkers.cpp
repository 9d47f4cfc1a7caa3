// Generic markers, regions, the position searches and the marker clipboard.
#include <algorithm>
#include <limits>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "editing/XGenericMarkerClipboard.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

namespace {

// Gives null for an object of another class, so callers can skip foreign entries. The pointer owns
// nothing: the list must outlive it, and code that returns the marker or removes it from the list
// wraps it in a Ref first.
XAudioMarker* markerAt(const CfArray& list, size_t i) { return dynamic_cast<XAudioMarker*>(list.objectAt(i)); }
XAudioRegion* regionAt(const CfArray& list, size_t i) { return dynamic_cast<XAudioRegion*>(list.objectAt(i)); }

// Returns the text by value, so the name builders can hold it in a local and pass c_str() to each
// formatting attempt. A missing title gives an empty string, which makes the first marker name " -
// 1".
std::string titleText(const Ref<CfString>& title) { return title ? title->toUTF8() : std::string(); }

}  // namespace

// Caps the unsigned frame count at the largest int64_t, so that the signed delta arithmetic in
// maxDeltaOfSelectedGenericMarkers can compare against it without it turning negative.
int64_t XAudioTransportUser::frameLimit() const {
  const uint64_t n = numOfFrames();
  return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                        : static_cast<int64_t>(n);
}

// ---------------------------------------------------------------------------
// Generic-marker queries

Ref<CfArray> XAudioTransportUser::genericMarkersList() const { return genericMarkersList_; }
void XAudioTransportUser::setGenericMarkersList(const Ref<CfArray>& list) { genericMarkersList_ = list; }

int64_t XAudioTransportUser::numOfGenericMarkers() const {
  Ref<CfArray> list = genericMarkersList();
  return list ? static_cast<int64_t>(list->count()) : 0;
}

// The stored list stays in insertion order. Functions that take a sorted index refer to positions
// in this array, which is built anew on each call, so an index is out of date once a marker is
// added, removed or moved.
Ref<CfArray> XAudioTransportUser::sortedGenericMarkersArray() const {
  Ref<CfArray> list = genericMarkersList();
  return XAudioMarker::markersListSortedByPosition(list.get());
}

// Filters the sorted array, so the result is in position order too. The markers are the same
// objects as in the list, which lets the lock functions and the region conversion use them
// directly.
Ref<CfArray> XAudioTransportUser::sortedSelectedGenericMarkersArray() const {
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  Ref<CfArray> out = CfArray::make(true);
  for (size_t i = 0; i < sorted->count(); ++i)
    if (XAudioMarker* m = markerAt(*sorted, i); m && m->selected()) out->append(m);
  return out;
}

Ref<XAudioMarker> XAudioTransportUser::genericMarkerBySortedIndex(int64_t i) const {
  // Rejects a bad index before paying for the sort. The second check below covers a sorted array
  // that is shorter than the list.
  if (i < 0 || i >= numOfGenericMarkers()) return {};
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  if (static_cast<size_t>(i) >= sorted->count()) return {};
  return Ref<XAudioMarker>::retain(markerAt(*sorted, static_cast<size_t>(i)));
}

// Returns -1 for null and for a marker that is not in the list. This is the inverse of
// genericMarkerBySortedIndex.
int64_t XAudioTransportUser::genericMarkerSortedIndex(const XAudioMarker* marker) const {
  if (!marker) return -1;
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  const ptrdiff_t i = sorted->indexOf(marker);
  return i < 0 ? -1 : static_cast<int64_t>(i);
}

int64_t XAudioTransportUser::genericMarkerIDByIndex(int64_t sortedIndex) const {
  Ref<XAudioMarker> m = genericMarkerBySortedIndex(sortedIndex);
  return m ? static_cast<int64_t>(m->markerID()) : -1;
}

// Searches the unsorted list, since order does not matter for an ID. The first match wins, so a
// second marker with the same ID cannot be reached this way.
Ref<XAudioMarker> XAudioTransportUser::genericMarkerByMarkerID(uint64_t markerID) const {
  Ref<CfArray> list = genericMarkersList();
  if (!list) return {};
  for (size_t i = 0; i < list->count(); ++i)
    if (XAudioMarker* m = markerAt(*list, i); m && m->markerID() == markerID) return Ref<XAudioMarker>::retain(m);
  return {};
}

// Needs an exact hit on p. Of several markers at the same position it returns the first one in the
// sorted array.
Ref<XAudioMarker> XAudioTransportUser::genericMarkerAt(uint64_t p) const {
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  for (size_t i = 0; i < sorted->count(); ++i) {
    XAudioMarker* m = markerAt(*sorted, i);
    if (m->position() == p) return Ref<XAudioMarker>::retain(m);
    // The array is sorted, so once a position is past p no later marker can match.
    if (m->position() > p) break;
  }
  return {};
}

// Finds the first marker from "from" up to but not including "to"; "inclusive" decides whether a
// marker exactly on "from" counts. With markers at 100, 200 and 300, a search from 100 to 300
// gives 200 when not inclusive and 100 when inclusive.
Ref<XAudioMarker> XAudioTransportUser::nextGenericMarker(uint64_t from, uint64_t to, bool inclusive) const {
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  for (size_t i = 0; i < sorted->count(); ++i) {
    XAudioMarker* m = markerAt(*sorted, i);
    const uint64_t p = m->position();
    // Tested before the lower bound, so a marker on "to" is never returned. Because of the sort
    // order, nothing after it can qualify either.
    if (p >= to) return {};
    if (inclusive ? p >= from : p > from) return Ref<XAudioMarker>::retain(m);
  }
  return {};
}

// The frame count serves as the upper bound, and that bound is exclusive.
Ref<XAudioMarker> XAudioTransportUser::nextGenericMarker(uint64_t from, bool inclusive) const {
  return nextGenericMarker(from, numOfFrames(), inclusive);
}

bool XAudioTransportUser::isGenericMarkerSelected(int64_t sortedIndex) const {
  Ref<XAudioMarker> m = genericMarkerBySortedIndex(sortedIndex);
  return m && m->selected();
}

bool XAudioTransportUser::isGenericMarkerLocked(uint64_t markerID) const {
  Ref<XAudioMarker> m = genericMarkerByMarkerID(markerID);
  return m && m->isPositionLocked();
}

// Relies on the cached count to avoid sorting when nothing is selected. Code that changes
// selection flags must therefore refresh the count before calling this.
int64_t XAudioTransportUser::firstSelectedSortedGenericMarkerIndex() const {
  if (numOfSelectedGenericMarkers_ == 0) return kXNoMarkerIndex;
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  for (size_t i = 0; i < sorted->count(); ++i)
    if (markerAt(*sorted, i)->selected()) return static_cast<int64_t>(i);
  return kXNoMarkerIndex;
}

// Rebuilds the cached count from the selection flags of the markers, which are the real state.
// Call it after changing flags directly or after adding markers that may arrive already selected.
void XAudioTransportUser::updateNumOfSelectedGenericMarkers() {
  uint64_t n = 0;
  if (Ref<CfArray> list = genericMarkersList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioMarker* m = markerAt(*list, i); m && m->selected()) ++n;
  numOfSelectedGenericMarkers_ = n;
}

bool XAudioTransportUser::isGenericMarkerNameAlreadyUsed(const CfString* name) const {
  if (!name) return false;
  Ref<CfArray> list = genericMarkersList();
  if (!list) return false;
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioMarker* m = markerAt(*list, i);
    // Compares the UTF-16 units exactly, so names that differ in case are different names. Markers
    // without a name never match.
    if (m && m->markerName() && m->markerName()->utf16() == name->utf16()) return true;
  }
  return false;
}

// Starts at the marker count plus one and goes up until the name is free. With the title "Song"
// and three markers it tries "Song - 4"; if a marker already has that name, it tries "Song - 5".
// The list is finite, so a free number is found.
Ref<CfString> XAudioTransportUser::newGenericMarkerName() const {
  const std::string title = titleText(this->title());
  for (int64_t n = numOfGenericMarkers() + 1;; ++n) {
    Ref<CfString> name = CfString::fromFormat("%s - %lld", title.c_str(), static_cast<long long>(n));
    if (!isGenericMarkerNameAlreadyUsed(name.get())) return name;
  }
}

// ---------------------------------------------------------------------------
// Generic-marker changes

bool XAudioTransportUser::addGenericMarker(const Ref<XAudioMarker>& marker) { return addGenericMarker(marker, false); }

// Without makeACopy the caller's own object goes into the list and may have its position changed
// here. Fails on a null marker or when there is no list. The selection count is not refreshed
// here; the bulk functions do that once after their loop.
bool XAudioTransportUser::addGenericMarker(const Ref<XAudioMarker>& marker, bool makeACopy) {
  if (!marker) return false;
  Ref<CfArray> list = genericMarkersList();
  if (!list) return false;
  Ref<XAudioMarker> m = makeACopy ? marker->copy() : marker;
  // Limits the position before the marker is appended and announced, so receivers see the final
  // value.
  m->setPosition(checkMaxFrameValue(m->position()));
  list->append(m.get());
  broadcastItem(kXAudioTransportUserGenericMarkerAdded, "genericMarker", m);
  return true;
}

// The name is generated before the marker joins the list, so the marker's own name cannot count as
// taken.
bool XAudioTransportUser::addGenericMarkerAt(uint64_t p) {
  auto m = makeRef<XAudioMarker>(checkMaxFrameValue(p), newGenericMarkerName(), -1, kXAudioMarkerTypeGeneric);
  return addGenericMarker(m);
}

// Entries that are not markers are skipped, and the result of each single add is ignored. A null
// array adds nothing and still returns true.
bool XAudioTransportUser::addGenericMarkersFromList(const CfArray* markers, bool makeACopy) {
  if (markers)
    for (size_t i = 0; i < markers->count(); ++i)
      if (XAudioMarker* m = markerAt(*markers, i)) addGenericMarker(Ref<XAudioMarker>::retain(m), makeACopy);
  updateNumOfSelectedGenericMarkers();
  return true;
}

// Passing null simply empties the list. Receivers get one removed-all message, then one added
// message per marker.
bool XAudioTransportUser::replaceGenericMarkersByList(const CfArray* markers, bool makeACopy) {
  // The caller's array may be the list itself.
  Ref<CfArray> incoming = markers ? markers->copy() : Ref<CfArray>();
  removeAllGenericMarkers();
  return addGenericMarkersFromList(incoming.get(), makeACopy);
}

// The index refers to the stored, unsorted list. For a sorted index use
// removeGenericMarkerByIndex, which goes through the marker object to find its place in the list.
bool XAudioTransportUser::removeGenericMarkerAt(size_t listIndex) {
  Ref<CfArray> list = genericMarkersList();
  if (!list || listIndex >= list->count()) return false;
  // Takes a reference before the removal, because the list may hold the last one and the broadcast
  // below still needs the marker.
  Ref<XAudioMarker> m = Ref<XAudioMarker>::retain(markerAt(*list, listIndex));
  list->removeAt(listIndex);
  // The selection actions must not stay enabled for markers that are gone.
  updateNumOfSelectedGenericMarkers();
  // With nothing selected there is no anchor for a later shift-click, so the next one has to start
  // a new range.
  if (numOfSelectedGenericMarkers_ == 0) lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  broadcastItem(kXAudioTransportUserGenericMarkerRemoved, "genericMarker", m);
  return true;
}

bool XAudioTransportUser::removeGenericMarker(const XAudioMarker* marker) {
  Ref<CfArray> list = genericMarkersList();
  if (!list || !marker) return false;
  const ptrdiff_t i = list->indexOf(marker);
  if (i < 0) return false;
  return removeGenericMarkerAt(static_cast<size_t>(i));
}

bool XAudioTransportUser::removeGenericMarkerByIndex(int64_t sortedIndex) {
  Ref<XAudioMarker> m = genericMarkerBySortedIndex(sortedIndex);
  return m && removeGenericMarker(m.get());
}

bool XAudioTransportUser::removeGenericMarkerByMarkerID(uint64_t markerID) {
  Ref<XAudioMarker> m = genericMarkerByMarkerID(markerID);
  return m && removeGenericMarker(m.get());
}

// Sets the count and the anchor directly, since an empty list has no selection. The message goes
// out even when there was nothing to remove.
bool XAudioTransportUser::removeAllGenericMarkers() {
  if (Ref<CfArray> list = genericMarkersList()) list->removeAll();
  numOfSelectedGenericMarkers_ = 0;
  lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  broadcastSender(kXAudioTransportUserGenericMarkerRemovedAll);
  return true;
}

bool XAudioTransportUser::removeSelectedGenericMarkers() {
  // Recounts first, because the early return below and the final check depend on the count
  // matching the flags.
  updateNumOfSelectedGenericMarkers();
  if (numOfSelectedGenericMarkers_ == 0) return true;
  // No null check is needed: a count above zero means the recount has just found a selected marker
  // in this list.
  Ref<CfArray> list = genericMarkersList();
  // One pass from the back keeps the indices valid and costs O(n).
  for (size_t i = list->count(); i-- > 0;) {
    XAudioMarker* m = markerAt(*list, i);
    if (m && m->selected() && !removeGenericMarkerAt(i)) return false;
  }
  // removeGenericMarkerAt has recounted after each removal, so zero confirms that no selected
  // marker is left.
  return numOfSelectedGenericMarkers_ == 0;
}

void XAudioTransportUser::renameGenericMarker(uint64_t markerID, const Ref<CfString>& name) {
  Ref<XAudioMarker> m = genericMarkerByMarkerID(markerID);
  if (!m) return;
  m->setMarkerName(name);
  broadcastItem(kXAudioTransportUserGenericMarkerRenamed, "genericMarker", m);
}

// Does nothing when the marker already has the wanted state, so receivers hear only of real
// changes.
void XAudioTransportUser::lockGenericMarker(uint64_t markerID, bool lock) {
  Ref<XAudioMarker> m = genericMarkerByMarkerID(markerID);
  if (!m || m->isPositionLocked() == lock) return;
  m->setLockPosition(lock);
  broadcastItem(kXAudioTransportUserGenericMarkerLocked, "genericMarker", m);
}

// Goes through lockGenericMarker for each marker, so each one whose state changes sends its own
// message. Locking changes neither the list nor the selection, so the array stays valid during the
// loop.
void XAudioTransportUser::lockSelectedGenericMarkers() {
  Ref<CfArray> sel = sortedSelectedGenericMarkersArray();
  for (size_t i = 0; i < sel->count(); ++i) lockGenericMarker(markerAt(*sel, i)->markerID(), true);
}

void XAudioTransportUser::unlockSelectedGenericMarkers() {
  Ref<CfArray> sel = sortedSelectedGenericMarkersArray();
  for (size_t i = 0; i < sel->count(); ++i) lockGenericMarker(markerAt(*sel, i)->markerID(), false);
}

// ---------------------------------------------------------------------------
// Moving

void XAudioTransportUser::moveMarkerTo(XAudioMarker& marker, uint64_t p) const {
  const uint64_t n = numOfFrames();
  // The frame count itself is allowed, so a marker may stand directly behind the last frame. An
  // empty file forces position 0.
  marker.setPosition(n == 0 ? 0 : std::min(p, n));
}

// Moves only markers that belong to the list and sends no message. It does not look at the
// position lock; moveGenericMarker checks that before coming here.
bool XAudioTransportUser::moveMarkerSelf(XAudioMarker* marker, uint64_t p) {
  Ref<CfArray> list = genericMarkersList();
  if (!list || !marker || !list->contains(marker)) return false;
  moveMarkerTo(*marker, p);
  return true;
}

// Works in signed numbers so that a move past the start can be seen. A marker at 30 moved by -50
// gives -20 and is put at 0. The upper end is limited in moveMarkerTo.
bool XAudioTransportUser::moveMarkerSelfBy(XAudioMarker* marker, int64_t delta) {
  if (!marker) return false;
  const int64_t target = static_cast<int64_t>(marker->position()) + delta;
  return moveMarkerSelf(marker, target < 1 ? 0 : static_cast<uint64_t>(target));
}

// Shortens delta until each selected marker can make the move without leaving the range 0 to the
// frame limit, so the group keeps its spacing. With 1000 frames, markers at 100 and 950 and a
// delta of 80, the second marker cuts it to 50; a delta of -200 is cut to -100 by the first.
int64_t XAudioTransportUser::maxDeltaOfSelectedGenericMarkers(int64_t delta) const {
  Ref<CfArray> list = genericMarkersList();
  if (!list) return delta;
  const int64_t n = frameLimit();
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioMarker* m = markerAt(*list, i);
    if (!m || !m->selected()) continue;
    // One locked marker in the selection holds the whole group still, since moving the others
    // would change the distances between them.
    if (m->isPositionLocked()) return 0;
    const int64_t p = static_cast<int64_t>(m->position());
    // Tests the delta as already shortened by earlier markers, so one pass is enough.
    if (p + delta < 0)
      delta = -p;
    else if (p + delta > n)
      delta = n - p;
  }
  return delta;
}

// Moves the selected markers apart from "except", which the caller has already moved, and returns
// the markers for the moved message. Locks are not checked here: delta is expected to come from
// maxDeltaOfSelectedGenericMarkers, which returns 0 when a selected marker is locked.
Ref<CfArray> XAudioTransportUser::moveOtherSelectedGenericMarkers(int64_t delta, const XAudioMarker* except) {
  Ref<CfArray> moved = CfArray::make(true);
  // The marker already moved by the caller comes first in the result, whether it is selected or
  // not.
  if (except) moved->append(except);
  Ref<CfArray> list = genericMarkersList();
  if (!list) return moved;
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioMarker* m = markerAt(*list, i);
    if (!m || m == except || !m->selected()) continue;
    // The marker is known to be in the list: no search per marker.
    const int64_t target = static_cast<int64_t>(m->position()) + delta;
    moveMarkerTo(*m, target < 1 ? 0 : static_cast<uint64_t>(target));
    moved->append(m);
  }
  return moved;
}

// Moves one marker towards p and takes the selected ones along by the same distance. With 1000
// frames, the marker at 100, p at 300 and another selected marker at 950, the proposed 200 shrinks
// to 50, so they end at 150 and 1000.
bool XAudioTransportUser::moveGenericMarker(const Ref<XAudioMarker>& marker, uint64_t p) {
  if (!marker || marker->isPositionLocked()) return false;
  const int64_t proposed = static_cast<int64_t>(p) - static_cast<int64_t>(marker->position());
  const int64_t d = maxDeltaOfSelectedGenericMarkers(proposed);
  const uint64_t before = marker->position();
  const int64_t target = static_cast<int64_t>(before) + d;
  const bool ok = moveMarkerSelf(marker.get(), target < 0 ? 0 : static_cast<uint64_t>(target));
  // Measures the distance really covered instead of using d, because a marker that is not selected
  // did not take part in the limit and may be stopped by moveMarkerTo. At 900 with p at 1200 and
  // 1000 frames it covers 100, and a selected marker at 100 then goes to 200, not 400. If the
  // marker is not in the list, the distance is 0.
  const int64_t movedBy = static_cast<int64_t>(marker->position()) - static_cast<int64_t>(before);
  Ref<CfArray> moved = moveOtherSelectedGenericMarkers(movedBy, marker.get());
  Ref<CfDictionary> d2 = CfDictionary::make();
  d2->setObject("sender", CfRef::retain(this));
  d2->setObject("selGenericMarkerArray", moved);
  broadcastMessageToReceivers(kXAudioTransportUserGenericMarkersMoved, d2);
  return ok;
}

// ---------------------------------------------------------------------------
// Generic-marker selection

void XAudioTransportUser::selectGenericMarker(const Ref<XAudioMarker>& marker, bool select, uint64_t m) {
  if (!marker) return;
  // The modifier bits pick the mode: command adds or removes one marker, shift extends a range
  // from the anchor, and no modifier replaces the selection. Command wins when both are held.
  const bool command = (m & XKeyboardUtilities::kCommandKeyFlag) != 0;
  const bool shift = (m & XKeyboardUtilities::kShiftKeyFlag) != 0;
  if (select) {
    // A shift-click without an anchor has no range to extend, so it acts like a command-click and
    // sets the anchor.
    if (command || (shift && lastSelectedGenericMarkerIndex_ == kXNoMarkerIndex)) {
      marker->setSelected(true);
      lastSelectedGenericMarkerIndex_ = genericMarkerSortedIndex(marker.get());
    } else if (shift) {
      Ref<CfArray> sorted = sortedGenericMarkersArray();
      const int64_t i = sorted->indexOf(marker.get());
      // The anchor stays where it is during shift-clicks. With the anchor at 2, a click on 5
      // selects 2 to 5, and a following click on 0 selects 0 to 2. The earlier range stays
      // selected, because this branch clears nothing.
      const int64_t a = lastSelectedGenericMarkerIndex_;
      if (i >= 0) {
        const int64_t lo = std::min(i, a), hi = std::max(i, a);
        // The upper check against the count protects against an anchor that was stored when the
        // list was longer.
        for (int64_t k = lo; k <= hi && k < static_cast<int64_t>(sorted->count()); ++k)
          markerAt(*sorted, static_cast<size_t>(k))->setSelected(true);
      }
    } else {
      // Must come before setSelected, since it clears the flags of the whole list as well as the
      // anchor.
      deselectAllGenericMarkers();
      marker->setSelected(true);
      lastSelectedGenericMarkerIndex_ = genericMarkerSortedIndex(marker.get());
    }
  } else if (command) {
    const bool wasAnchor = genericMarkerSortedIndex(marker.get()) == lastSelectedGenericMarkerIndex_;
    marker->setSelected(false);
    // firstSelectedSortedGenericMarkerIndex returns early on a zero count and needs the count to
    // reflect the deselection just made.
    updateNumOfSelectedGenericMarkers();
    if (wasAnchor) lastSelectedGenericMarkerIndex_ = firstSelectedSortedGenericMarkerIndex();
  } else {
    // Without the command key a deselect request clears the whole selection, not just this marker.
    deselectAllGenericMarkers();
  }
  // The branches above set flags directly, so the count is refreshed here before receivers are
  // told.
  updateNumOfSelectedGenericMarkers();
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("sender", CfRef::retain(this));
  d->setObject("genericMarker", marker);
  d->setObject("genericMarkerSelected", CfBoolean::from(select));
  d->setObject("genericMarkerKeyModifiersSel", CfNumber::fromInt64(static_cast<int64_t>(m)));
  broadcastMessageToReceivers(kXAudioTransportUserGenericMarkerSelected, d);
}

void XAudioTransportUser::selectAllGenericMarkers(bool select) {
  if (!select) {
    deselectAllGenericMarkers();
    return;
  }
  Ref<CfArray> list = genericMarkersList();
  if (!list || list->count() == 0) return;
  for (size_t i = 0; i < list->count(); ++i)
    if (XAudioMarker* m = markerAt(*list, i)) m->setSelected(true);
  numOfSelectedGenericMarkers_ = list->count();
  // Puts the anchor on the last sorted marker, so a shift-click afterwards measures its range from
  // the end.
  lastSelectedGenericMarkerIndex_ = static_cast<int64_t>(list->count()) - 1;
  broadcastMessageToReceivers(kXAudioTransportUserGenericMarkerSelAll, CfRef::retain(this));
}

// Resets the count and the anchor in any case, but sends a message only if a flag really changed.
// That keeps a plain click with no earlier selection from announcing a needless update.
void XAudioTransportUser::deselectAllGenericMarkers() {
  bool changed = false;
  if (Ref<CfArray> list = genericMarkersList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioMarker* m = markerAt(*list, i); m && m->selected()) {
        m->setSelected(false);
        changed = true;
      }
  numOfSelectedGenericMarkers_ = 0;
  lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  if (changed) broadcastMessageToReceivers(kXAudioTransportUserGenericMarkerSelAll, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Other markers

Ref<XAudioMarker> XAudioTransportUser::markerByType(int32_t type) const {
  // Handles just the loop and playback markers, of which there is one per type. Other types,
  // generic markers included, are reported as a parameter error and give an empty reference.
  switch (type) {
    case kXAudioMarkerTypeLoopStart: return loopStartMarker();
    case kXAudioMarkerTypeLoopEnd: return loopEndMarker();
    case kXAudioMarkerTypePlayback: return playbackMarker();
    default: ReportError("markerByType", kCXErrParam); return {};
  }
}

// Changes just this marker's flag. It does not deselect others or touch the generic-marker count
// and anchor.
void XAudioTransportUser::selectMarker(const Ref<XAudioMarker>& marker, bool select) {
  if (!marker) return;
  marker->setSelected(select);
  broadcastItem(kXAudioTransportUserMarkerSelected, "marker", marker);
}

void XAudioTransportUser::startDraggingMarker(const Ref<XAudioMarker>& marker) {
  broadcastItem(kXAudioTransportUserStartDraggingMarker, "draggedMarker", marker);
}
void XAudioTransportUser::draggingMarker(const Ref<XAudioMarker>& marker) {
  broadcastItem(kXAudioTransportUserDraggingMarker, "draggedMarker", marker);
}
void XAudioTransportUser::endDraggingMarker(const Ref<XAudioMarker>& marker) {
  broadcastItem(kXAudioTransportUserEndDraggingMarker, "draggedMarker", marker);
}

// ---------------------------------------------------------------------------
// Position search. The nearest generic marker before (after) p is the
// largest (smallest) position below (above) it: one pass, no sorted copy.

uint64_t XAudioTransportUser::prevMarkerPosition(uint64_t p, bool includeRegions, bool includePBCursor) const {
  // Zero doubles as the answer when nothing lies before p, so the search falls back to the start
  // of the file.
  uint64_t r = 0;
  auto consider = [&](uint64_t v) {
    // Keeps the largest value strictly below p, so the order of the calls does not matter. For p
    // at 500, markers at 100 and 400 and a loop from 450 to 700, r goes from 0 to 100, 400 and
    // 450, while 700 is ignored.
    if (v < p && v >= r) r = v;
  };
  if (Ref<CfArray> list = genericMarkersList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioMarker* m = markerAt(*list, i)) consider(m->position());
  if (isAudioLoopOn()) {
    consider(audioLoopStart());
    consider(audioLoopEnd());
  }
  if (includePBCursor) consider(playbackPosition());
  if (includeRegions)
    if (Ref<CfArray> regions = audioFileRegionsList())
      for (size_t i = 0; i < regions->count(); ++i)
        if (XAudioRegion* g = regionAt(*regions, i)) {
          // Both edges are candidates, and hidden regions count as well.
          consider(g->start());
          consider(g->end());
        }
  return r;
}

uint64_t XAudioTransportUser::nextMarkerPosition(uint64_t p, bool includeRegions, bool includePBCursor) const {
  uint64_t r = numOfFrames();
  // Tells a real marker position from the frame-count default. The first marker after p replaces
  // the default whatever its value; later ones must be nearer.
  bool fromMarker = false;
  if (Ref<CfArray> list = genericMarkersList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioMarker* m = markerAt(*list, i); m && m->position() > p && (!fromMarker || m->position() < r)) {
        r = m->position();
        fromMarker = true;
      }
  auto consider = [&](uint64_t v) {
    // Strictly after p, so repeated jumps make progress. With p at 500 and markers at 900 and 700,
    // r becomes 900, then 700; a loop end at 650 then lowers it to 650.
    if (v > p && v <= r) r = v;
  };
  if (isAudioLoopOn()) {
    consider(audioLoopStart());
    consider(audioLoopEnd());
  }
  if (includePBCursor) consider(playbackPosition());
  if (includeRegions)
    if (Ref<CfArray> regions = audioFileRegionsList())
      for (size_t i = 0; i < regions->count(); ++i)
        if (XAudioRegion* g = regionAt(*regions, i)) {
          consider(g->start());
          consider(g->end());
        }
  // With no candidate after p this is the frame count, the end of the file.
  return r;
}

// ---------------------------------------------------------------------------
// Regions

Ref<CfArray> XAudioTransportUser::audioFileRegionsList() const { return audioFileRegionsList_; }
void XAudioTransportUser::setAudioFileRegionsList(const Ref<CfArray>& list) { audioFileRegionsList_ = list; }

uint32_t XAudioTransportUser::numOfAudioFileRegions() const {
  Ref<CfArray> list = audioFileRegionsList();
  return list ? static_cast<uint32_t>(list->count()) : 0;
}

// Counts the regions not marked as hidden, whereas numOfAudioFileRegions counts list entries
// regardless.
uint32_t XAudioTransportUser::numOfVisibleAudioFileRegions() const {
  uint32_t n = 0;
  if (Ref<CfArray> list = audioFileRegionsList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioRegion* g = regionAt(*list, i); g && !g->audioFileRegionHidden()) ++n;
  return n;
}

Ref<XAudioRegion> XAudioTransportUser::audioFileRegionByID(uint64_t regionID) const {
  if (Ref<CfArray> list = audioFileRegionsList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioRegion* g = regionAt(*list, i); g && g->regionID() == regionID) return Ref<XAudioRegion>::retain(g);
  return {};
}

bool XAudioTransportUser::isRegionNameAlreadyUsed(const CfString* name) const {
  if (!name) return false;
  if (Ref<CfArray> list = audioFileRegionsList())
    for (size_t i = 0; i < list->count(); ++i) {
      XAudioRegion* g = regionAt(*list, i);
      if (g && g->regionName() && g->regionName()->utf16() == name->utf16()) return true;
    }
  return false;
}

// Same numbering scheme as newGenericMarkerName, but checked against region names. Hidden regions
// count towards the starting number and their names stay taken.
Ref<CfString> XAudioTransportUser::newAudioRegionName() const {
  const std::string title = titleText(this->title());
  for (int64_t n = static_cast<int64_t>(numOfAudioFileRegions()) + 1;; ++n) {
    Ref<CfString> name = CfString::fromFormat("%s Rgn - %lld", title.c_str(), static_cast<long long>(n));
    if (!isRegionNameAlreadyUsed(name.get())) return name;
  }
}

bool XAudioTransportUser::addAudioFileRegion(const Ref<XAudioRegion>& region) {
  return addAudioFileRegion(region, false);
}

bool XAudioTransportUser::addAudioFileRegion(const Ref<XAudioRegion>& region, bool makeACopy) {
  if (!region) return false;
  Ref<CfArray> list = audioFileRegionsList();
  if (!list) return false;
  Ref<XAudioRegion> g = makeACopy ? region->copy() : region;
  // The end is read and limited before the start is written, so the result does not depend on what
  // setStart does to the end.
  const uint64_t end = checkMaxFrameValue(g->end());
  g->setStart(checkMaxFrameValue(g->start()));
  g->setEnd(end);
  g->setAudioSelectionDelegate(CfRef::retain(this));
  list->append(g.get());
  // The region may arrive already selected, so the count is refreshed before the added message
  // goes out.
  updateNumOfSelectedAudioFileRegions();
  broadcastItem(kXAudioTransportUserAudioFileRegionAdded, "audioFileRegion", g);
  return true;
}

// A null name is replaced by a generated one. The hidden flag is set before adding, so receivers
// of the added message see the right visibility.
bool XAudioTransportUser::addAudioFileRegion(uint64_t start, uint64_t length, const Ref<CfString>& name, bool show) {
  auto g = makeRef<XAudioRegion>(-1, start, length, name ? name : newAudioRegionName());
  g->setAudioFileRegionHidden(!show);
  return addAudioFileRegion(g);
}

// Stops at the first entry that is not a region or cannot be added. Regions added before that stay
// in the list, so a false result can mean a partial change. A null array counts as success.
bool XAudioTransportUser::addAudioFileRegionsFromList(const CfArray* regions, bool makeACopy) {
  if (!regions) return true;
  for (size_t i = 0; i < regions->count(); ++i) {
    XAudioRegion* g = regionAt(*regions, i);
    if (!g || !addAudioFileRegion(Ref<XAudioRegion>::retain(g), makeACopy)) return false;
  }
  return true;
}

bool XAudioTransportUser::replaceAudioFileRegionsByList(const CfArray* regions, bool makeACopy) {
  // The copy lets the caller pass the region list itself, which the next call empties.
  Ref<CfArray> incoming = regions ? regions->copy() : Ref<CfArray>();
  removeAllAudioFileRegions();
  return addAudioFileRegionsFromList(incoming.get(), makeACopy);
}

bool XAudioTransportUser::removeAudioFileRegionByID(uint64_t regionID) {
  Ref<CfArray> list = audioFileRegionsList();
  if (!list) return false;
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioRegion* g = regionAt(*list, i);
    if (!g || g->regionID() != regionID) continue;
    // Keeps the region alive for the broadcast after the list has let go of it.
    Ref<XAudioRegion> keep = Ref<XAudioRegion>::retain(g);
    list->removeAt(i);
    updateNumOfSelectedAudioFileRegions();
    broadcastItem(kXAudioTransportUserAudioFileRegionRemoved, "audioFileRegion", keep);
    // Leaves the loop at once, as the removal has shifted the indices behind i.
    return true;
  }
  return false;
}

bool XAudioTransportUser::removeAllAudioFileRegions() {
  if (Ref<CfArray> list = audioFileRegionsList()) list->removeAll();
  numOfSelectedAudioRegions_ = 0;
  broadcastSender(kXAudioTransportUserAudioFileRegionRemovedAll);
  return true;
}

void XAudioTransportUser::selectAudioFileRegionByID(uint64_t regionID, bool select) {
  if (Ref<XAudioRegion> g = audioFileRegionByID(regionID)) g->setSelected(select);
}

void XAudioTransportUser::selectAllAudioFileRegions(bool select) {
  Ref<CfArray> list = audioFileRegionsList();
  if (!list) return;
  for (size_t i = 0; i < list->count(); ++i)
    if (XAudioRegion* g = regionAt(*list, i)) g->setSelected(select);
  numOfSelectedAudioRegions_ = select ? list->count() : 0;
}

void XAudioTransportUser::updateNumOfSelectedAudioFileRegions() {
  uint64_t n = 0;
  if (Ref<CfArray> list = audioFileRegionsList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioRegion* g = regionAt(*list, i); g && g->selected()) ++n;
  numOfSelectedAudioRegions_ = n;
}

void XAudioTransportUser::setAudioFileRegionHidden(uint64_t regionID, bool hidden) {
  Ref<XAudioRegion> g = audioFileRegionByID(regionID);
  if (!g) return;
  g->setAudioFileRegionHidden(hidden);
  broadcastItem(kXAudioTransportUserAudioFileRegionHidden, "audioFileRegion", g);
}

// An unknown ID counts as hidden, so a caller need not check first whether the region exists.
bool XAudioTransportUser::isAudioFileRegionHidden(uint64_t regionID) const {
  Ref<XAudioRegion> g = audioFileRegionByID(regionID);
  return !g || g->audioFileRegionHidden();
}

void XAudioTransportUser::setAllAudioFileRegionsHidden(bool hidden) {
  if (Ref<CfArray> list = audioFileRegionsList())
    for (size_t i = 0; i < list->count(); ++i)
      if (XAudioRegion* g = regionAt(*list, i)) g->setAudioFileRegionHidden(hidden);
  // One update message stands for the whole list, instead of a hidden message per region.
  broadcastSender(kXAudioTransportUserAudioFileRegionUpdateAll);
}

bool XAudioTransportUser::setAudioFileRegionStart(uint64_t regionID, uint64_t p) {
  return moveAudioFileRegionEdge(regionID, p, true);
}

bool XAudioTransportUser::setAudioFileRegionEnd(uint64_t regionID, uint64_t p) {
  return moveAudioFileRegionEdge(regionID, p, false);
}

// The moved edge stops at the locked other one and pushes a free one along.
bool XAudioTransportUser::moveAudioFileRegionEdge(uint64_t regionID, uint64_t p, bool start) {
  Ref<XAudioRegion> g = audioFileRegionByID(regionID);
  if (!g) return false;
  Ref<XAudioMarker> s = g->audioRegionStartMarker(), e = g->audioRegionEndMarker();
  if (!s || !e) return false;
  XAudioMarker& moved = start ? *s : *e;
  XAudioMarker& other = start ? *e : *s;
  // Only the lock of the edge being moved refuses the request. A lock on the other edge merely
  // limits how far this one can go.
  if (moved.isPositionLocked()) return false;
  uint64_t v = std::min(p, numOfFrames());
  // Keeps the moved edge from crossing a locked one. In a region from 100 to 200 with the end
  // locked, moving the start to 300 stops at 200; with the start locked, moving the end to 50
  // stops at 100.
  if (other.isPositionLocked()) v = start ? std::min(v, other.position()) : std::max(v, other.position());
  moved.setPosition(v);
  // If the edges have crossed, the other one is free and follows. Moving the start of 100 to 200
  // to 300 puts the end at 300 too, leaving a region of length zero and never one with its end
  // before its start.
  if (e->position() < s->position()) other.setPosition(moved.position());
  // The move was made on the two edge markers, so the region has to take over their positions
  // before receivers read it.
  g->syncRegionToMarkers();
  broadcastItem(kXAudioTransportUserAudioFileRegionMoved, "audioFileRegion", g);
  return true;
}

bool XAudioTransportUser::setAudioFileRegionLength(uint64_t regionID, uint64_t length) {
  Ref<XAudioRegion> g = audioFileRegionByID(regionID);
  if (!g) return false;
  g->setLength(length);
  broadcastItem(kXAudioTransportUserAudioFileRegionMoved, "audioFileRegion", g);
  return true;
}

bool XAudioTransportUser::renameAudioFileRegion(uint64_t regionID, const Ref<CfString>& name) {
  Ref<XAudioRegion> g = audioFileRegionByID(regionID);
  if (!g) return false;
  // A null name becomes an empty string object, so this function does not hand null to
  // setRegionName.
  g->setRegionName(name ? name : CfString::fromUTF8(""));
  broadcastItem(kXAudioTransportUserAudioFileRegionRenamed, "audioFileRegion", g);
  return true;
}

// ---------------------------------------------------------------------------
// Markers to regions

Ref<CfArray> XAudioTransportUser::markerListToRegionList(const CfArray* markers) const {
  Ref<CfArray> out = CfArray::make(true);
  if (!markers) return out;
  // Collects the real markers first, so that the end of a region comes from the next marker and
  // not from a foreign entry.
  std::vector<XAudioMarker*> ms;
  for (size_t i = 0; i < markers->count(); ++i)
    if (XAudioMarker* m = markerAt(*markers, i)) ms.push_back(m);
  for (size_t j = 0; j < ms.size(); ++j) {
    const uint64_t start = ms[j]->position();
    // Each region runs to the next marker and the last one to the end of the file. Markers at 100
    // and 400 in 1000 frames give 100 to 400 and 400 to 1000; the part before 100 gets no region.
    // The input must be sorted by position, otherwise an end could lie before its start.
    const uint64_t end = j + 1 < ms.size() ? ms[j + 1]->position() : numOfFrames();
    Ref<XAudioRegion> g = XAudioRegion::initStartEnd(-1, start, end, ms[j]->markerName());
    g->setAudioFileRegionHidden(false);
    out->append(g.get());
  }
  return out;
}

void XAudioTransportUser::genericMarkerListToRegionList(bool selectedOnly) {
  if (numOfGenericMarkers() == 0) return;
  // With selectedOnly the regions run from one selected marker to the next selected one, across
  // any unselected markers in between.
  Ref<CfArray> markers = selectedOnly ? sortedSelectedGenericMarkersArray() : sortedGenericMarkersArray();
  Ref<CfArray> regions = markerListToRegionList(markers.get());
  if (regions->count() == 0) return;
  // Comes after the early returns, so nothing is registered when there is no region to add, and
  // before the list changes.
  setupUndo(localizedUndoName("Generic Markers to Regions"), nullptr);
  // The regions were just created here and nobody else uses them, so no copies are needed.
  addAudioFileRegionsFromList(regions.get(), false);
}

// ---------------------------------------------------------------------------
// Marker clipboard

void XAudioTransportUser::copyGenericMarkerIntoClipboardBySortedIndex(int64_t i) {
  // An index out of range leaves the clipboard as it was.
  Ref<XAudioMarker> m = genericMarkerBySortedIndex(i);
  if (!m) return;
  Ref<CfArray> one = CfArray::make(true);
  one->append(m.get());
  XGenericMarkerClipboard::commonGenericMarkerClipboard()->fillClipboardWith(one.get());
}

void XAudioTransportUser::copyGenericMarkersIntoClipboard() {
  Ref<CfArray> sorted = sortedGenericMarkersArray();
  XGenericMarkerClipboard::commonGenericMarkerClipboard()->fillClipboardWith(sorted.get());
}

void XAudioTransportUser::copySelectedGenericMarkersIntoClipboard() {
  if (numOfGenericMarkers() == 0) return;
  Ref<CfArray> sel = sortedSelectedGenericMarkersArray();
  // With nothing selected the earlier clipboard content is kept instead of being replaced by an
  // empty list.
  if (sel->count() == 0) return;
  XGenericMarkerClipboard::commonGenericMarkerClipboard()->fillClipboardWith(sel.get());
}

void XAudioTransportUser::pasteGenericMarkersFromClipboard() {
  Ref<CfArray> markers = XGenericMarkerClipboard::commonGenericMarkerClipboard()->genericMarkersArray();
  if (!markers) return;
  // Adds copies, so moving or renaming a pasted marker does not alter the one on the clipboard,
  // and the same content can be pasted again. Positions are kept but limited to the length of this
  // file, and each marker sends its own added message.
  for (size_t i = 0; i < markers->count(); ++i)
    if (XAudioMarker* m = markerAt(*markers, i)) addGenericMarker(Ref<XAudioMarker>::retain(m), true);
  // addGenericMarker does not recount, and copies may carry a selection flag, so the count is
  // refreshed once after the loop.
  updateNumOfSelectedGenericMarkers();
}
