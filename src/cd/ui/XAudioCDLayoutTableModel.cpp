/*
 * Presents either the regions or the CD tracks of a layout to a table view, the choice being fixed
 * at construction. Row counts, cell texts and the playing mark are asked of the controller on
 * demand, so a view learns of a change through reload(). The static column lists tie a column
 * number to the identifier the controller is asked with. After detach() the model has no rows and
 * its cells are empty.
 */
#include "cd/ui/XAudioCDLayoutTableModel.h"

#include <QBrush>
#include <QColor>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"

namespace {

struct Column {
  const char* identifier;
  const char* title;
};

// The order here is the column order. XAudioCDLayoutTablesView::sizeColumns() sets widths by
// number, so a column inserted here shifts the widths of those after it: region column 4 is the
// name, track column 4 the pause.
const std::vector<Column>& columns(XAudioCDLayoutTableModel::Kind kind) {
  static const std::vector<Column> regions = {{"speaker", ""},         {"regionID", "ID"},     {"start", "Start"},
                                              {"end", "End"},          {"name", "Name"},       {"length", "Length"},
                                              {"gain", "Gain"},        {"fadeIn", "Fade In"},  {"fadeInMode", "In"},
                                              {"fadeOut", "Fade Out"}, {"fadeOutMode", "Out"}, {"comment", "Comment"}};
  static const std::vector<Column> tracks = {
      {"speaker", ""},      {"ID", "ID"}, {"start", "Start"}, {"end", "End"},   {"pause", "Pause"},    {"name", "Name"},
      {"length", "Length"}, {"CP", "CP"}, {"PE", "PE"},       {"isrc", "ISRC"}, {"comment", "Comment"}};
  return kind == XAudioCDLayoutTableModel::Kind::regions ? regions : tracks;
}

}  // namespace

const std::vector<std::string>& XAudioCDLayoutTableModel::columnIdentifiers(Kind kind) {
  static const auto make = [](Kind k) {
    std::vector<std::string> ids;
    for (const Column& c : columns(k)) ids.emplace_back(c.identifier);
    return ids;
  };
  // Built once and kept for the program's life, so the returned references stay valid.
  static const std::vector<std::string> regions = make(Kind::regions), tracks = make(Kind::cdTracks);
  return kind == Kind::regions ? regions : tracks;
}

XAudioCDLayoutTableModel::XAudioCDLayoutTableModel(Kind kind, XAudioCDLayoutGUI* controller, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), controller_(controller) {}

int XAudioCDLayoutTableModel::columnOf(const std::string& identifier) const {
  const auto& ids = columnIdentifiers(kind_);
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == identifier) return static_cast<int>(i);
  return -1;
}

const std::string& XAudioCDLayoutTableModel::identifier(int column) const {
  // An out-of-range column yields a reference to this static empty string, not to a temporary.
  static const std::string none;
  const auto& ids = columnIdentifiers(kind_);
  return column >= 0 && size_t(column) < ids.size() ? ids[size_t(column)] : none;
}

bool XAudioCDLayoutTableModel::reload() {
  const int rows = rowCount();
  // shownRows_ starts at -1, so the first reload resets even with no rows. A reset makes views
  // drop their selection; with an equal count the indexes stay and the cells are just read again.
  if (rows != shownRows_) {
    beginResetModel();
    shownRows_ = rows;
    endResetModel();
    return true;
  }
  if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
  return false;
}

int XAudioCDLayoutTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  if (parent.isValid() || !controller_) return 0;
  Ref<XAudioCDLayout> layout = controller_->audioCDLayout();
  if (!layout) return 0;
  const int64_t n = kind_ == Kind::regions ? layout->numOfAudioCDRegions() : layout->numOfCDTracks();
  return static_cast<int>(n < 0 ? 0 : n);
}

int XAudioCDLayoutTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns(kind_).size());
}

QVariant XAudioCDLayoutTableModel::data(const QModelIndex& index, int role) const {
  if (!controller_ || !index.isValid()) return {};
  const std::string& id = identifier(index.column());
  if (role == Qt::DisplayRole) {
    return kind_ == Kind::regions ? controller_->regionCellText(id, index.row())
                                  : controller_->cdTrackCellText(id, index.row());
  }
  if (role == Qt::UserRole && id == "speaker") {
    // The playing indicator: only while the layout plays, on the playing row.
    Ref<XAudioCDLayout> layout = controller_->audioCDLayout();
    const int64_t playing =
        kind_ == Kind::regions ? controller_->audioCDRegionPlayingIndex() : controller_->cdTrackPlayingIndex();
    // With row 3 playing, row 3 answers true and the other rows false; when the layout is stopped
    // they are all false.
    return bool(layout && layout->isPlaying() && playing == index.row());
  }
  return {};
}

QVariant XAudioCDLayoutTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const auto& cs = columns(kind_);
  return section >= 0 && size_t(section) < cs.size() ? QString::fromLatin1(cs[size_t(section)].title) : QString();
}

Qt::ItemFlags XAudioCDLayoutTableModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the table itself. It accepts drops while the rows do not, so a
  // drop lands between or after rows and not on one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (kind_ == Kind::regions) f |= Qt::ItemIsDragEnabled;
  return f;
}
