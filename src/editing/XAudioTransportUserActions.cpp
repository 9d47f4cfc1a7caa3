// The key map, the validation of the actions and the actions themselves.
#include <map>
#include <string>

#include "audiofile/XAudioRegion.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfDictionary.h"

namespace {

using Action = void (XAudioTransportUser::*)(const CfRef&);

// Turns key presses and named commands into calls on the transport. A key event goes first through
// the plain transport keys, then through the zoom keys and a table of Command shortcuts, and what
// is left goes to the base class. Named commands are looked up in one table of member pointers,
// which both the dispatch and the test for known names use. Validation answers whether a command
// makes sense now, from the selection, the loop and the marker and region counts, but dispatch
// does not call it. Actions that can be undone therefore check their own conditions where they
// have them, then call setupUndo, then edit.
const std::map<std::string, Action, std::less<>>& actionTable() {
  using T = XAudioTransportUser;
  // Built once, on the first call. std::less<> lets find take a string_view without making a
  // std::string. The trailing colon is part of the key: "selectAll:" is found, "selectAll" is not
  // and would go on to the base class in performAction.
  static const std::map<std::string, Action, std::less<>> table = {
      {"startFastBackward:", &T::startFastBackward},
      {"endFastBackward:", &T::endFastBackward},
      {"startFastForward:", &T::startFastForward},
      {"endFastForward:", &T::endFastForward},
      {"playbackToStart:", &T::playbackToStart},
      {"playbackToNextMarker:", &T::playbackToNextMarker},
      {"playbackToPrevMarker:", &T::playbackToPrevMarker},
      {"playbackToSelectionStart:", &T::playbackToSelectionStart},
      {"playbackToSelectionEnd:", &T::playbackToSelectionEnd},
      {"playbackToLoopStart:", &T::playbackToLoopStart},
      {"playbackToLoopEnd:", &T::playbackToLoopEnd},
      {"genericMarkerAtPlayback:", &T::genericMarkerAtPlayback},
      {"genericMarkerAtSelectionBounds:", &T::genericMarkerAtSelectionBounds},
      {"genericMarkerAtSelectionStart:", &T::genericMarkerAtSelectionStart},
      {"genericMarkerAtSelectionEnd:", &T::genericMarkerAtSelectionEnd},
      {"genericMarkerAtLoopBounds:", &T::genericMarkerAtLoopBounds},
      {"genericMarkerAtLoopStart:", &T::genericMarkerAtLoopStart},
      {"genericMarkerAtLoopEnd:", &T::genericMarkerAtLoopEnd},
      {"genericMarkerRemoveSelected:", &T::genericMarkerRemoveSelected},
      {"genericMarkerRemoveAll:", &T::genericMarkerRemoveAll},
      {"genericMarkerLockSelected:", &T::genericMarkerLockSelected},
      {"genericMarkerUnlockSelected:", &T::genericMarkerUnlockSelected},
      {"genericMarkerSelectAll:", &T::genericMarkerSelectAll},
      {"genericMarkerUnselectAll:", &T::genericMarkerUnselectAll},
      {"genericMarkersToRegions:", &T::genericMarkersToRegions},
      {"genericMarkersSelectedToRegions:", &T::genericMarkersSelectedToRegions},
      {"regionFromSelection:", &T::regionFromSelection},
      {"regionFromLoop:", &T::regionFromLoop},
      {"regionRemoveSelected:", &T::regionRemoveSelected},
      {"regionRemoveAll:", &T::regionRemoveAll},
      {"showAllAudioFileRegions:", &T::showAllAudioFileRegions},
      {"hideAllAudioFileRegions:", &T::hideAllAudioFileRegions},
      {"loopTurnOnOff:", &T::loopTurnOnOff},
      {"loopLockLength:", &T::loopLockLength},
      {"loopSelection:", &T::loopSelection},
      {"selectAll:", &T::selectAll},
      {"selectLoop:", &T::selectLoop},
      {"unselect:", &T::unselect},
      {"toggleLoopWindowTool:", &T::toggleLoopWindowTool},
  };
  return table;
}

// Exact comparison, colon included, so a misspelt name in a list simply does not match and
// validateAction falls through to its final true.
bool in(std::string_view a, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (a == n) return true;
  return false;
}

}  // namespace

// Covers just the names in this class's own table; an action that XAudioGenerator handles gives
// false here although performAction would still pass it on.
bool XAudioTransportUser::isTransportAction(std::string_view action) {
  return actionTable().find(action) != actionTable().end();
}

// ---------------------------------------------------------------------------
// Keys

bool XAudioTransportUser::doTransportKeyDown(const CfRef&, const XKeyEvent& event) {
  const std::string& t = event.charactersIgnoringModifiers;
  // An empty string or one of several bytes is no transport key and is left to the caller.
  if (t.size() != 1) return false;
  const char c = t[0];
  // With Shift held, '0' is the one key taken. Other shifted keys must be refused here, or keyDown
  // could not match rows such as Command-Shift-L. Command is not tested in this method, so a digit
  // with Command also counts as a marker key and does not reach the shortcut table.
  if (event.modifierFlags & XKeyboardUtilities::kShiftKeyFlag) {
    if (c != '0') return false;
    doGoToEnd();
    return true;
  }
  if (c == ' ') {
    doSpaceBarKey();
  } else if (c == '\r') {
    doReturnKey();
  } else if (c >= '0' && c <= '9') {
    // The digit's value is the marker index: '0' gives 0 and '7' gives 7.
    doGoToMarkerByIndex(static_cast<uint64_t>(c - '0'));
  } else if (c == ',' || c == '.' || c == XKeyEvent::kHomeCharacter) {
    doGoToStart();
  } else if (c == XKeyEvent::kEndCharacter) {
    doGoToEnd();
  } else {
    // False means the key was not used, which lets keyDown try its zoom keys and shortcuts.
    return false;
  }
  return true;
}

// The order decides who wins: a key taken by doTransportKeyDown is not looked at again, so a new
// shortcut on a space, digit, comma or period would have no effect unless that method lets it
// through.
bool XAudioTransportUser::keyDown(const CfRef& sender, const XKeyEvent& event) {
  if (doTransportKeyDown(sender, event)) return true;
  const std::string& t = event.charactersIgnoringModifiers;
  const uint64_t f = event.modifierFlags;
  const bool command = (f & XKeyboardUtilities::kCommandKeyFlag) != 0;
  if (t.size() == 1) {
    const char c = t[0];
    // Without Command, plus and minus zoom horizontally; with Command they zoom vertically. The
    // receivers do the zooming, and this object goes along as the sender.
    if (!command) {
      if (c == '+') {
        broadcastMessageToReceivers(kXAudioTransportUserDoHZoomIn, CfRef::retain(this));
        return true;
      }
      if (c == '-') {
        broadcastMessageToReceivers(kXAudioTransportUserDoHZoomOut, CfRef::retain(this));
        return true;
      }
    } else {
      // Without a selection the test fails and, as no shortcut row uses '=', the key ends up at
      // the base class.
      if (c == '=' && isThereAudioSelection()) {
        broadcastMessageToReceivers(kXAudioTransportUserDoZoomOnSelection, CfRef::retain(this));
        return true;
      }
      // Shift, Control and Option are not examined here, so the key also works on keyboards where
      // typing a plus needs Shift.
      if (c == '+') {
        broadcastMessageToReceivers(kXAudioTransportUserDoVZoomIn, CfRef::retain(this));
        return true;
      }
      if (c == '-') {
        // Control widens the step: Command-minus sends the vertical zoom-out message,
        // Command-Control-minus the maximum zoom-out for both directions.
        const bool control = (f & XKeyboardUtilities::kControlKeyFlag) != 0;
        broadcastMessageToReceivers(control ? kXAudioTransportUserDoHVMaxZoomOut : kXAudioTransportUserDoVZoomOut,
                                    CfRef::retain(this));
        return true;
      }
      // Keeps just the three modifiers that tell rows apart. Command is known to be down, and
      // other flag bits are dropped so that they cannot spoil the exact comparison below.
      const uint64_t others = f & (XKeyboardUtilities::kShiftKeyFlag | XKeyboardUtilities::kControlKeyFlag |
                                   XKeyboardUtilities::kOptionKeyFlag);
      const uint64_t shift = XKeyboardUtilities::kShiftKeyFlag, option = XKeyboardUtilities::kOptionKeyFlag;
      // A row matches when its modifiers equal the held ones exactly and its key equals the typed
      // character. The action must be spelled as in actionTable, colon included.
      struct Shortcut {
        uint64_t modifiers;
        char key;
        const char* action;
        bool direct;
      };
      // Shifted rows use capitals because the character is expected with Shift already applied:
      // Command-Shift-K must arrive as 'K' with the Shift flag to reach "playbackToPrevMarker:".
      // No row has Control, so a combination with Control matches nothing.
      static const Shortcut shortcuts[] = {
          {0, 'l', "loopTurnOnOff:", false},
          {0, 'a', "selectAll:", true},
          {0, 'm', "genericMarkerAtPlayback:", false},
          {0, 'k', "playbackToNextMarker:", false},
          {shift, 'L', "loopSelection:", false},
          {shift, 'A', "selectLoop:", false},
          {shift, 'K', "playbackToPrevMarker:", false},
          {option, 'm', "genericMarkerAtLoopBounds:", false},
          {option, 'a', "unselect:", true},
          {option | shift, 'L', "loopLockLength:", false},
          {option | shift, 'M', "genericMarkerRemoveSelected:", false},
      };
      for (const Shortcut& s : shortcuts) {
        if (s.modifiers != others || s.key != c) continue;
        // A direct row runs at once and reports the key as used. The others go through
        // doKeyAction, whose answer is returned as it is, so a false from it does not lead to the
        // base class's keyDown.
        if (s.direct) {
          performAction(s.action, sender);
          return true;
        }
        return doKeyAction(s.action);
      }
    }
  }
  return XAudioGenerator::keyDown(sender, event);
}

bool XAudioTransportUser::keyUp(const CfRef& sender, const XKeyEvent& event) {
  // The event goes on to the base class whether or not it was a space.
  if (event.charactersIgnoringModifiers == " ") doSpaceBarKey();
  return XAudioGenerator::keyUp(sender, event);
}

// ---------------------------------------------------------------------------
// Validation and dispatch

bool XAudioTransportUser::validateAction(std::string_view a) const {
  // Each group of names shares one condition. An action added to the table that needs a selection,
  // a loop, markers or regions has to be added to the matching group too, since unlisted names
  // count as valid.
  if (in(a,
         {"loopSelection:", "playbackToSelectionStart:", "playbackToSelectionEnd:", "regionFromSelection:", "unselect:",
          "genericMarkerAtSelectionBounds:", "genericMarkerAtSelectionStart:", "genericMarkerAtSelectionEnd:"}))
    return isThereAudioSelection();
  if (in(a, {"selectLoop:", "loopLockLength:", "regionFromLoop:", "playbackToLoopStart:", "playbackToLoopEnd:",
             "genericMarkerAtLoopBounds:", "genericMarkerAtLoopStart:", "genericMarkerAtLoopEnd:"}))
    return isAudioLoopOn();
  // Relies on a stored count, not on a walk through the list, so code that changes markers or
  // their selection must keep it current with updateNumOfSelectedGenericMarkers.
  if (in(a, {"genericMarkerRemoveSelected:", "genericMarkerLockSelected:", "genericMarkerUnlockSelected:",
             "genericMarkersSelectedToRegions:"}))
    return numOfSelectedGenericMarkers_ != 0;
  if (in(a, {"genericMarkerRemoveAll:", "genericMarkersToRegions:"})) return numOfGenericMarkers() != 0;
  if (in(a, {"showAllAudioFileRegions:", "hideAllAudioFileRegions:", "regionRemoveAll:"}))
    return numOfAudioFileRegions() != 0;
  // Reached by actions without a condition here, such as "selectAll:" and "loopTurnOnOff:".
  return true;
}

void XAudioTransportUser::performAction(std::string_view action, const CfRef& argument) {
  // Does not ask validateAction. A caller can arrive with the loop off, which is why the loop
  // actions test isAudioLoopOn themselves.
  auto it = actionTable().find(action);
  if (it != actionTable().end())
    (this->*(it->second))(argument);
  else
    XAudioGenerator::performAction(action, argument);
}

// ---------------------------------------------------------------------------
// Actions

void XAudioTransportUser::startFastBackward(const CfRef&) { doStartFastBackward(); }
void XAudioTransportUser::endFastBackward(const CfRef&) { doStopFastBackward(); }
void XAudioTransportUser::startFastForward(const CfRef&) { doStartFastForward(); }
void XAudioTransportUser::endFastForward(const CfRef&) { doStopFastForward(); }
void XAudioTransportUser::playbackToStart(const CfRef&) { doGoTo(0); }
void XAudioTransportUser::playbackToNextMarker(const CfRef&) { doGoToNextMarker(); }
void XAudioTransportUser::playbackToPrevMarker(const CfRef&) { doGoToPrevMarker(); }
void XAudioTransportUser::playbackToSelectionStart(const CfRef&) { doGoTo(audioSelectionStart()); }
void XAudioTransportUser::playbackToSelectionEnd(const CfRef&) { doGoTo(audioSelectionEnd()); }

void XAudioTransportUser::playbackToLoopStart(const CfRef&) {
  if (isAudioLoopOn()) doGoTo(audioLoopStart());
}

void XAudioTransportUser::playbackToLoopEnd(const CfRef&) {
  if (isAudioLoopOn()) doGoTo(audioLoopEnd());
}

void XAudioTransportUser::genericMarkerAtPlayback(const CfRef&) {
  // The undo step is set up before the marker is added, because undo needs the state as it was
  // before the edit. The other undoable actions keep the same order.
  setupUndo(localizedUndoName("Add Generic Marker"), nullptr);
  addGenericMarkerAt(playbackPosition());
}

void XAudioTransportUser::genericMarkerAtSelectionBounds(const CfRef&) {
  // Leaving before setupUndo means a refused action adds no undo step of its own.
  if (!isThereAudioSelection()) return;
  setupUndo(localizedUndoName("New Generic Markers On Selection"), nullptr);
  // Both edges are read before the first marker goes in, so the second does not depend on anything
  // the first insertion sets off. One setupUndo call serves the two insertions.
  const uint64_t s = audioSelectionStart(), e = audioSelectionEnd();
  addGenericMarkerAt(s);
  addGenericMarkerAt(e);
}

void XAudioTransportUser::genericMarkerAtSelectionStart(const CfRef&) {
  if (!isThereAudioSelection()) return;
  setupUndo(localizedUndoName("New Generic Marker At Selection Start"), nullptr);
  addGenericMarkerAt(audioSelectionStart());
}

void XAudioTransportUser::genericMarkerAtSelectionEnd(const CfRef&) {
  if (!isThereAudioSelection()) return;
  setupUndo(localizedUndoName("New Generic Marker At Selection End"), nullptr);
  addGenericMarkerAt(audioSelectionEnd());
}

void XAudioTransportUser::genericMarkerAtLoopBounds(const CfRef&) {
  if (!isAudioLoopOn()) return;
  setupUndo(localizedUndoName("New Generic Markers On Loop"), nullptr);
  const uint64_t s = audioLoopStart(), e = audioLoopEnd();
  addGenericMarkerAt(s);
  addGenericMarkerAt(e);
}

void XAudioTransportUser::genericMarkerAtLoopStart(const CfRef&) {
  if (!isAudioLoopOn()) return;
  setupUndo(localizedUndoName("New Generic Markers At Loop Start"), nullptr);
  addGenericMarkerAt(audioLoopStart());
}

void XAudioTransportUser::genericMarkerAtLoopEnd(const CfRef&) {
  if (!isAudioLoopOn()) return;
  setupUndo(localizedUndoName("New Generic Markers At Loop End"), nullptr);
  addGenericMarkerAt(audioLoopEnd());
}

void XAudioTransportUser::genericMarkerRemoveSelected(const CfRef&) {
  if (numOfSelectedGenericMarkers_ == 0) return;
  setupUndo(localizedUndoName("Remove Generic Markers"), nullptr);
  removeSelectedGenericMarkers();
}

void XAudioTransportUser::genericMarkerRemoveAll(const CfRef&) {
  if (numOfGenericMarkers() == 0) return;
  setupUndo(localizedUndoName("Remove All Generic Markers"), nullptr);
  removeAllGenericMarkers();
}

void XAudioTransportUser::genericMarkerLockSelected(const CfRef&) {
  if (numOfSelectedGenericMarkers_ == 0) return;
  setupUndo(localizedUndoName("Lock Generic Markers"), nullptr);
  lockSelectedGenericMarkers();
}

void XAudioTransportUser::genericMarkerUnlockSelected(const CfRef&) {
  if (numOfSelectedGenericMarkers_ == 0) return;
  setupUndo(localizedUndoName("Unlock Generic Markers"), nullptr);
  unlockSelectedGenericMarkers();
}

void XAudioTransportUser::genericMarkerSelectAll(const CfRef&) { selectAllGenericMarkers(true); }
void XAudioTransportUser::genericMarkerUnselectAll(const CfRef&) { selectAllGenericMarkers(false); }
// The flag picks the source: false takes the whole marker list, true the selected markers, which
// matches the two conditions in validateAction.
void XAudioTransportUser::genericMarkersToRegions(const CfRef&) { genericMarkerListToRegionList(false); }
void XAudioTransportUser::genericMarkersSelectedToRegions(const CfRef&) { genericMarkerListToRegionList(true); }

void XAudioTransportUser::regionFromSelection(const CfRef&) {
  if (!isThereAudioSelection()) return;
  setupUndo(localizedUndoName("New Audio Region at Selection"), nullptr);
  // The region takes a start and a length, not an end: a selection from 1000 to 1500 gives start
  // 1000 and length 500.
  addAudioFileRegion(audioSelectionStart(), audioSelectionEnd() - audioSelectionStart(), {}, true);
}

void XAudioTransportUser::regionFromLoop(const CfRef&) {
  if (!isAudioLoopOn()) return;
  setupUndo(localizedUndoName("New Audio Region at Loop"), nullptr);
  addAudioFileRegion(audioLoopStart(), audioLoopLength(), {}, true);
}

// What goes is decided by visibility: regions that are not hidden are removed and hidden ones
// stay, whatever is selected.
void XAudioTransportUser::regionRemoveSelected(const CfRef&) {
  if (numOfVisibleAudioFileRegions() == 0) return;
  setupUndo(localizedUndoName("Remove Visible Audio Regions"), nullptr);
  Ref<CfArray> list = audioFileRegionsList();
  // Walks backwards because removeAt shifts later entries down. With visible regions at 1 and 2, a
  // forward walk would remove 1, move on to 2 and miss the one that had slid into 1. For an empty
  // list the test fails at once, before the unsigned index is used.
  for (size_t i = list->count(); i-- > 0;)
    if (auto* g = dynamic_cast<XAudioRegion*>(list->objectAt(i)); g && !g->audioFileRegionHidden()) list->removeAt(i);
  // Entries were taken straight out of the array, so the stored count has to be refreshed before
  // receivers hear of the removal.
  updateNumOfSelectedAudioFileRegions();
  broadcastSender(kXAudioTransportUserAudioFileRegionRemovedVisible);
}

void XAudioTransportUser::regionRemoveAll(const CfRef&) {
  setupUndo(localizedUndoName("Remove All Audio Regions"), nullptr);
  removeAllAudioFileRegions();
}

void XAudioTransportUser::showAllAudioFileRegions(const CfRef&) { setAllAudioFileRegionsHidden(false); }
void XAudioTransportUser::hideAllAudioFileRegions(const CfRef&) { setAllAudioFileRegionsHidden(true); }

void XAudioTransportUser::loopTurnOnOff(const CfRef&) {
  setupUndo(localizedUndoName("Turn Loop ON/OFF"), nullptr);
  setAudioLoopOn(!isAudioLoopOn());
}

void XAudioTransportUser::loopLockLength(const CfRef&) {
  if (!isAudioLoopOn()) return;
  setupUndo(localizedUndoName("Lock Loop Length"), nullptr);
  // Flips the length lock, so the same command locks and unlocks; with the loop off it does
  // nothing.
  setLockAudioLoopLength(!isAudioLoopLengthLocked());
}

void XAudioTransportUser::loopSelection(const CfRef&) {
  // Any one lock stops the whole command, since taking over the selection may move both edges and
  // change the length.
  if (isAudioLoopStartLocked() || isAudioLoopEndLocked() || isAudioLoopLengthLocked() || !isThereAudioSelection())
    return;
  setupUndo(localizedUndoName("Loop Selection"), nullptr);
  // The selection is read before the loop is touched, so switching the loop on or moving its edges
  // cannot alter the values used.
  const uint64_t s = audioSelectionStart(), e = audioSelectionEnd();
  if (!isAudioLoopOn()) setAudioLoopOn(true);
  setAudioLoopEnd(e);
  setAudioLoopStart(s);
}

// The second argument is a length, as in selectLoop, which passes audioLoopLength. From frame 0
// the length and the end are the same number.
void XAudioTransportUser::selectAll(const CfRef&) { setAudioSelection(uint64_t(0), numOfFrames()); }

void XAudioTransportUser::selectLoop(const CfRef&) {
  if (isAudioLoopOn()) setAudioSelection(audioLoopStart(), audioLoopLength());
}

// Clearing means setting a selection of length 0 at frame 0; the selection object itself stays.
void XAudioTransportUser::unselect(const CfRef&) { setAudioSelection(uint64_t(0), uint64_t(0)); }

void XAudioTransportUser::toggleLoopWindowTool(const CfRef&) {
  if (isAudioLoopOn()) toggleLoopWindow();
}
