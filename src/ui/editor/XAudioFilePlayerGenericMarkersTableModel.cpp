/*
 * Maps table cells to the markers of the GUI's sorted list and sends edits back under the marker's
 * ID. Only the row count is kept here: data() and setData() fetch the marker by row at each call.
 * After the list changes, reload() has to run so that rows_ matches it again and the views redraw.
 */
#include "ui/editor/XAudioFilePlayerGenericMarkersTableModel.h"

#include <QColor>

#include "audiofile/XAudioMarker.h"
#include "platform/corefoundation/CfString.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

namespace {

const QColor kPositionColor = QColor::fromRgbF(75 / 255.0f, 166 / 255.0f, 251 / 255.0f, 1.0f);
const QColor kNameColor = QColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f);

QString nameOf(const XAudioMarker& m) {
  // A marker without a name string shows as an empty cell.
  return m.markerName() ? QString::fromStdString(m.markerName()->toUTF8()) : QString();
}

}  // namespace

const char* XAudioFilePlayerGenericMarkersTableModel::columnIdentifier(int column) {
  switch (column) {
    case kSelectedColumn: return "selected";
    case kNameColumn: return "name";
    // The lock shares the identifier of the position, so "time" does not tell the two columns
    // apart.
    case kLockColumn:
    case kPositionColumn: return "time";
    default: return "";
  }
}

XAudioFilePlayerGenericMarkersTableModel::XAudioFilePlayerGenericMarkersTableModel(XAudioFilePlayerGUI* gui,
                                                                                   QObject* parent)
    : QAbstractTableModel(parent), gui_(gui) {}

void XAudioFilePlayerGenericMarkersTableModel::reload() {
  // A detached GUI counts as zero rows, so a reload after detachGUI() empties the table.
  const int rows = gui_ ? int(gui_->numberOfRowsInTableView()) : 0;
  // A reset costs the view its selection and any open editor, so it is kept for a changed count.
  // With the same count, even a new sort order needs only a redraw.
  if (rows != rows_) {
    beginResetModel();
    // The count changes between the two reset calls because views ask rowCount() again when the
    // reset ends.
    rows_ = rows;
    endResetModel();
  } else if (rows_ > 0) {
    emit dataChanged(index(0, 0), index(rows_ - 1, kNumOfColumns - 1));
  }
}

int XAudioFilePlayerGenericMarkersTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : rows_;
}

int XAudioFilePlayerGenericMarkersTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kNumOfColumns;
}

QVariant XAudioFilePlayerGenericMarkersTableModel::data(const QModelIndex& index, int role) const {
  if (!gui_ || !index.isValid()) return {};
  Ref<XAudioMarker> m = gui_->sortedGenericMarkerByIndex(index.row());
  // A row for which the GUI returns no marker draws as empty.
  if (!m) return {};
  switch (index.column()) {
    case kSelectedColumn:
      if (role == Qt::CheckStateRole) return m->selected() ? Qt::Checked : Qt::Unchecked;
      break;
    case kLockColumn:
      if (role == Qt::CheckStateRole) return m->isPositionLocked() ? Qt::Checked : Qt::Unchecked;
      break;
    case kNameColumn:
      // Both roles give the same text, so the editor opens with what the cell shows.
      if (role == Qt::DisplayRole || role == Qt::EditRole) return nameOf(*m);
      if (role == Qt::ForegroundRole) return kNameColor;
      break;
    case kPositionColumn:
      if (role == Qt::DisplayRole || role == Qt::EditRole) {
        XAudioFilePlayer* p = gui_->audioFilePlayer();
        return p ? QString::fromStdString(p->framesToTime(int64_t(m->position()))) : QString();
      }
      if (role == Qt::ForegroundRole) return kPositionColor;
      break;
    default: break;
  }
  // Roles a column did not answer end up here, so the marker's ID can be read from a cell in any
  // of the four columns.
  if (role == Qt::UserRole) return QVariant::fromValue<qulonglong>(m->markerID());
  return {};
}

QVariant XAudioFilePlayerGenericMarkersTableModel::headerData(int section, Qt::Orientation orientation,
                                                              int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* titles[kNumOfColumns] = {"Sel", "Name", "Lock", "Position"};
  return section >= 0 && section < kNumOfColumns ? QString::fromLatin1(titles[section]) : QString();
}

Qt::ItemFlags XAudioFilePlayerGenericMarkersTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The check columns are not editable, so a double-click there opens no text editor.
  if (index.column() == kSelectedColumn || index.column() == kLockColumn)
    f |= Qt::ItemIsUserCheckable;
  else
    f |= Qt::ItemIsEditable;
  return f;
}

bool XAudioFilePlayerGenericMarkersTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!gui_ || !index.isValid()) return false;
  Ref<XAudioMarker> m = gui_->sortedGenericMarkerByIndex(index.row());
  if (!m) return false;
  // The calls below name the marker by ID, which stays right even if the sorted order changes
  // between two of them.
  const uint64_t id = m->markerID();
  // The GUI reloads the table from the player's announcement.
  switch (index.column()) {
    case kSelectedColumn:
      if (role != Qt::CheckStateRole) return false;
      // The new check value is not passed on: a click sends the same request whether it sets or
      // clears the box.
      gui_->selectGenericMarker(id);
      return true;
    case kLockColumn:
      if (role != Qt::CheckStateRole) return false;
      // Locking leaves out the selection request that name and position edits make first.
      gui_->lockGenericMarker(int64_t(id), value.toInt() == Qt::Checked);
      return true;
    case kNameColumn:
      if (role != Qt::EditRole) return false;
      gui_->selectGenericMarker(id);
      gui_->renameGenericMarker(id, value.toString());
      return true;
    case kPositionColumn:
      if (role != Qt::EditRole) return false;
      gui_->selectGenericMarker(id);
      // The text goes on as typed; turning it into a position is left to the GUI.
      gui_->setGenericMarkerPosition(id, value.toString());
      return true;
    default: return false;
  }
}
