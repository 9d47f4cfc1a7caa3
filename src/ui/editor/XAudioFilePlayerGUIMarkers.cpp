// The generic-marker table of the file-player GUI: the rows read the
// player's sorted markers at each reload, the cells' edits become player
// operations with undo steps, the context menu acts on the clicked row, and
// the table's selected rows mirror the markers' selection after every
// announcement.
#include <QItemSelection>
#include <QItemSelectionModel>

#include "audiofile/XAudioMarker.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

// Counts the cached list from the last reload, not the player's live markers, so the count and the
// rows shown agree until the next reload.
int64_t XAudioFilePlayerGUI::numberOfRowsInTableView() const {
  return sortedMarkers_ ? int64_t(sortedMarkers_->count()) : 0;
}

// Looks in the cached list and returns an empty Ref for an index outside it. The returned Ref
// retains the marker, so it survives a reload that replaces the list.
Ref<XAudioMarker> XAudioFilePlayerGUI::sortedGenericMarkerByIndex(int64_t index) const {
  if (!sortedMarkers_ || index < 0 || index >= int64_t(sortedMarkers_->count())) return {};
  return Ref<XAudioMarker>::retain(dynamic_cast<XAudioMarker*>(sortedMarkers_->objectAt(size_t(index))));
}

// Maps the x-axis unit to the kind of text editor for positions. Units outside 1 to 4 get the time
// editor. The region outline's delegate asks here too, so both tables edit positions alike.
int64_t XAudioFilePlayerGUI::positionEditorType() const {
  switch (xAxisUnit()) {
    case 1:
    case 2: return XTextControl::kIntegerType;
    case 3: return XTextControl::kFloatType;
    case 4: return XTextControl::kCDTimeType;
    default: return XTextControl::kTimeType;
  }
}

uint64_t XAudioFilePlayerGUI::framesFromTypedText(const QString& text) const { return framesFromText(nullptr, text); }

// The list has to be replaced before the mirroring, which reads its row count and flags from it.
// Without a transport user the list becomes null and the table shows no rows.
void XAudioFilePlayerGUI::reloadGenericMarkersArray() {
  Ref<XAudioTransportUser> t = audioTransportUser();
  sortedMarkers_ = t ? t->sortedGenericMarkersArray() : Ref<CfArray>();
  mirrorMarkerSelection(true);
}

void XAudioFilePlayerGUI::syncSelectedGenericMarkers() {
  // A selection change moves, adds and removes no marker (those changes are
  // announced by their own messages, which re-read the list): the sorted
  // rows stay valid.
  if (!sortedMarkers_ || !audioTransportUser()) {
    reloadGenericMarkersArray();
    return;
  }
  mirrorMarkerSelection(false);
}

// Brings two things in line with the markers: the check cells, tracked in shownSelection_, and the
// view's row highlighting. shownSelection_ holds one flag per row as last drawn, which lets a
// plain selection change redraw only the cells that differ.
void XAudioFilePlayerGUI::mirrorMarkerSelection(bool reloadRows) {
  if (!markersTableView_ || !markersModel_) return;
  const int64_t count = numberOfRowsInTableView();
  auto selectedAt = [this](int64_t i) -> char {
    // The cast is unchecked, so the sorted list may hold nothing but XAudioMarker objects, and i
    // must be below the row count.
    return static_cast<XAudioMarker*>(sortedMarkers_->objectAt(size_t(i)))->selected();
  };
  // A differing size means the flags no longer line up with the rows, so a full reload is done
  // even when the caller did not ask for one.
  if (reloadRows || int64_t(shownSelection_.size()) != count) {
    markersModel_->reload();
    shownSelection_.assign(size_t(count), 0);
    for (int64_t i = 0; i < count; ++i) shownSelection_[size_t(i)] = selectedAt(i);
  } else {
    // Only the rows whose selection changed are drawn again.
    for (int64_t i = 0; i < count; ++i)
      if (const char now = selectedAt(i); now != shownSelection_[size_t(i)]) {
        shownSelection_[size_t(i)] = now;
        markersModel_->refreshCell(int(i), XAudioFilePlayerGenericMarkersTableModel::kSelectedColumn);
      }
  }
  QItemSelectionModel* sm = markersTableView_->selectionModel();
  if (!sm) return;
  // The selected markers as runs of rows, selected at once.
  QItemSelection rows;
  const int lastColumn = markersModel_->columnCount() - 1;
  // Joins neighbouring selected rows into one range. Flags 0, 1, 1, 0, 1 give the ranges 1 to 2
  // and 4 to 4. Each pass moves i past the run just added, so the ranges never overlap.
  for (int64_t i = 0; i < count;) {
    if (!shownSelection_[size_t(i)]) {
      ++i;
      continue;
    }
    int64_t j = i;
    while (j + 1 < count && shownSelection_[size_t(j + 1)]) ++j;
    rows.select(markersModel_->index(int(i), 0), markersModel_->index(int(j), lastColumn));
    i = j + 1;
  }
  // Replaces the whole highlighting in one call. With no marker selected, rows is empty and the
  // call just clears the view.
  sm->select(rows, QItemSelectionModel::ClearAndSelect);
}

// Changes only the view's highlighting, not the marker's own selected state. A row outside the
// model is reported as an error and ignored. With select false, exclusive has no effect.
void XAudioFilePlayerGUI::genericMarkerHasBeenSelectedByIndex(int64_t row, bool select, bool exclusive) {
  if (!markersTableView_ || !markersModel_) return;
  QItemSelectionModel* sm = markersTableView_->selectionModel();
  if (row < 0 || row >= markersModel_->rowCount()) {
    ReportError("genericMarkerHasBeenSelectedByIndex", -50);
    return;
  }
  if (!sm) return;
  // Column 0 is enough, since the Rows flag extends each of the commands below to the full row.
  const QModelIndex index = markersModel_->index(int(row), 0);
  if (!select)
    sm->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  else if (exclusive)
    sm->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    sm->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A missing marker or transport user becomes row -1, which the call by index reports as out of
// range.
void XAudioFilePlayerGUI::genericMarkerHasBeenSelected(const XAudioMarker* marker, bool select, bool exclusive) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  genericMarkerHasBeenSelectedByIndex(t && marker ? t->genericMarkerSortedIndex(marker) : -1, select, exclusive);
}

// ---------------------------------------------------------------------------
// Edits from the cells

void XAudioFilePlayerGUI::selectGenericMarker(uint64_t markerID) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t ? t->genericMarkerByMarkerID(markerID) : Ref<XAudioMarker>();
  // Toggles the marker's present state and passes the held modifier keys along. A non-null m
  // implies a non-null t, so t needs no test of its own.
  if (m) t->selectGenericMarker(m, !m->selected(), XKeyboardUtilities::keyboardModifiers());
}

void XAudioFilePlayerGUI::lockGenericMarker(int64_t markerID, bool lock) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // The step is named before the player performs the change, an order the other undoable edits
  // here keep as well.
  undoNamed("Lock/Unlock Generic Marker");
  t->lockGenericMarker(uint64_t(markerID), lock);
}

void XAudioFilePlayerGUI::renameGenericMarker(uint64_t markerID, const QString& name) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoNamed("Rename Generic Marker");
  t->renameGenericMarker(markerID, CfString::fromUTF8(name.toStdString()));
}

void XAudioFilePlayerGUI::setGenericMarkerPosition(uint64_t markerID, const QString& text) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoNamed("Move Generic Marker");
  Ref<XAudioMarker> m = t->genericMarkerByMarkerID(markerID);
  if (m) t->moveGenericMarker(m, framesFromTypedText(text));
}

// Takes a row of the cached list, not a marker ID, and sets the name directly on the marker object
// without naming an undo step. A row outside the list is ignored.
void XAudioFilePlayerGUI::endEditingGenericMarkerName(int64_t row, const QString& name) {
  if (Ref<XAudioMarker> m = sortedGenericMarkerByIndex(row)) m->setMarkerName(CfString::fromUTF8(name.toStdString()));
}

void XAudioFilePlayerGUI::tableViewDidClickedRow(XTableView* table, int64_t row) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t || table != markersTableView_) return;
  // Stored before the check cells are sorted out below, because the context menu commands and
  // their validation act on this row whichever column was clicked.
  clickedRow_ = row;
  // A click on a check cell is that cell's own toggle.
  const int column = table->currentIndex().column();
  if (column == XAudioFilePlayerGenericMarkersTableModel::kSelectedColumn ||
      column == XAudioFilePlayerGenericMarkersTableModel::kLockColumn)
    return;
  Ref<XAudioMarker> m = sortedGenericMarkerByIndex(row);
  if (m) t->selectGenericMarker(m, !t->isGenericMarkerSelected(row), XKeyboardUtilities::keyboardModifiers());
}

// ---------------------------------------------------------------------------
// The context menu, on the clicked row

void XAudioFilePlayerGUI::playbackToGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  // The context menu commands look the row up in the player's sorted markers, not in the cached
  // list. A negative clickedRow_ means no row, and the command does nothing.
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  if (m) t->doGoTo(m->position());
}

void XAudioFilePlayerGUI::copyGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (t && clickedRow_ >= 0) t->copyGenericMarkerIntoClipboardBySortedIndex(clickedRow_);
}

void XAudioFilePlayerGUI::duplicateGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  // Leaving before undoNamed means that a click without a marker names no undo step.
  if (!m) return;
  undoNamed("Duplicate Generic Marker");
  t->addGenericMarker(m, true);
}

void XAudioFilePlayerGUI::deleteGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t || clickedRow_ < 0) return;
  undoNamed("Delete Generic Marker");
  // Removal goes by position in the sorted list, not by marker ID, so clickedRow_ must still stand
  // for the marker that was clicked.
  t->removeGenericMarkerByIndex(clickedRow_);
}

void XAudioFilePlayerGUI::lockGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  // Goes through lockGenericMarker so that the menu and the table's cells share one undo name. The
  // unlock command does the same with false.
  if (m) lockGenericMarker(int64_t(m->markerID()), true);
}

void XAudioFilePlayerGUI::unlockGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  if (m) lockGenericMarker(int64_t(m->markerID()), false);
}

void XAudioFilePlayerGUI::selectGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  // Sets the state outright where a row click toggles it, so repeating the command keeps the
  // marker selected.
  if (m) t->selectGenericMarker(m, true, XKeyboardUtilities::keyboardModifiers());
}

void XAudioFilePlayerGUI::unselectGenericMarkerByTableRowIndex(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  Ref<XAudioMarker> m = t && clickedRow_ >= 0 ? t->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
  if (m) t->selectGenericMarker(m, false, XKeyboardUtilities::keyboardModifiers());
}
