/*
 * Presents items_ to a Qt view as a two-level tree in which the internal id of an index tells the
 * level and, for a child, its root. index() and parent() write and read that id; itemAt(),
 * regionIDOf(), data() and setData() use it to get from a row to its region. Names come from the
 * items, while check states and times are looked up through the GUI's player at each data() call,
 * so reloadRows() only announces changes. setData() stores nothing here and passes the typed value
 * to the GUI under the region's ID.
 */
#include "ui/editor/XAudioFilePlayerGUIRegionsModel.h"

#include <QColor>
#include <QFont>
#include <QSize>

#include "audiofile/XAudioRegion.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

namespace {

const QColor kPositionColor = QColor::fromRgbF(75 / 255.0f, 166 / 255.0f, 251 / 255.0f, 1.0f);

// Child rows carry their root's row + 1; roots carry 0.
constexpr quintptr kRootID = 0;

}  // namespace

XAudioFilePlayerGUIRegionsModel::XAudioFilePlayerGUIRegionsModel(XAudioFilePlayerGUI* gui, QObject* parent)
    : QAbstractItemModel(parent), gui_(gui) {}

void XAudioFilePlayerGUIRegionsModel::resetItems(std::vector<Ref<XAudioFilePlayerGUIRegionRootItem>> items) {
  // A reset makes views drop the indexes they hold. Child ids contain root rows, which could point
  // at other regions in the new list.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

void XAudioFilePlayerGUIRegionsModel::appendItem(const Ref<XAudioFilePlayerGUIRegionRootItem>& item) {
  // The new row number is the size before the insertion: with three roots it is row 3. Qt wants it
  // announced before the list grows.
  const int row = int(items_.size());
  beginInsertRows({}, row, row);
  items_.push_back(item);
  endInsertRows();
}

bool XAudioFilePlayerGUIRegionsModel::removeItem(uint64_t regionID) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->regionID() == regionID) {
      // Qt needs the announcement while the row still exists, and endRemoveRows() only once the
      // list is shorter. An unknown ID never gets here, so it sends no signals.
      beginRemoveRows({}, int(i), int(i));
      items_.erase(items_.begin() + ptrdiff_t(i));
      endRemoveRows();
      return true;
    }
  return false;
}

void XAudioFilePlayerGUIRegionsModel::reloadRows() {
  const int n = int(items_.size());
  // With no rows, n - 1 would be -1 and index() would return an invalid index for the signal.
  if (n == 0) return;
  emit dataChanged(index(0, 0), index(n - 1, kNumOfColumns - 1));
  for (int r = 0; r < n; ++r) {
    const QModelIndex root = index(r, 0);
    // One dataChanged covers only rows under the same parent, so the three children of each root
    // need a signal of their own.
    emit dataChanged(index(0, 0, root), index(2, kNumOfColumns - 1, root));
  }
}

const CfObject* XAudioFilePlayerGUIRegionsModel::itemAt(const QModelIndex& i) const {
  if (!i.isValid()) return nullptr;
  // For a root the row itself is the position in items_. The bounds check covers an index that
  // outlived a shorter list.
  if (i.internalId() == kRootID) return size_t(i.row()) < items_.size() ? items_[size_t(i.row())].get() : nullptr;
  // Undoes the offset set in index(): id 3 means the root at position 2.
  const size_t root = size_t(i.internalId() - 1);
  if (root >= items_.size()) return nullptr;
  const auto& children = items_[root]->children();
  return size_t(i.row()) < children.size() ? children[size_t(i.row())].get() : nullptr;
}

uint64_t XAudioFilePlayerGUIRegionsModel::regionIDOf(const QModelIndex& i) const {
  if (!i.isValid()) return 0;
  // Works for both levels: the root in row 1 and each of its children, which carry id 2, give
  // position 1. An invalid index or a position past the end yields ID 0.
  const size_t root = i.internalId() == kRootID ? size_t(i.row()) : size_t(i.internalId() - 1);
  return root < items_.size() ? items_[root]->regionID() : 0;
}

QModelIndex XAudioFilePlayerGUIRegionsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kNumOfColumns) return {};
  if (!parent.isValid()) return row < int(items_.size()) ? createIndex(row, column, kRootID) : QModelIndex();
  // Children are leaves, so a child as parent has no rows below it.
  if (parent.internalId() != kRootID || row > kLengthRow) return {};
  // Without the added 1, the children of root row 0 would carry kRootID and pass for roots.
  return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex XAudioFilePlayerGUIRegionsModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kRootID) return {};
  // The parent is given in column 0, the one column for which rowCount() reports children.
  return createIndex(int(child.internalId() - 1), 0, kRootID);
}

int XAudioFilePlayerGUIRegionsModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return int(items_.size());
  if (parent.internalId() != kRootID || parent.column() != 0) return 0;
  return parent.row() < int(items_.size()) ? int(items_[size_t(parent.row())]->children().size()) : 0;
}

int XAudioFilePlayerGUIRegionsModel::columnCount(const QModelIndex&) const { return kNumOfColumns; }

QVariant XAudioFilePlayerGUIRegionsModel::data(const QModelIndex& i, int role) const {
  // After detachGUI() every cell reads as empty.
  if (!gui_ || !i.isValid()) return {};
  // Answered before the region lookup, so a row keeps its height when its region cannot be found.
  if (role == Qt::SizeHintRole) return QSize(-1, gui_->outlineViewHeightOfRowByItem(itemAt(i)));
  XAudioFilePlayer* p = gui_->audioFilePlayer();
  Ref<XAudioRegion> region = p ? p->audioFileRegionByID(regionIDOf(i)) : Ref<XAudioRegion>();
  // A region the player does not return leaves the whole row blank, its name included.
  if (!region) return {};
  if (i.internalId() == kRootID) {
    const size_t row = size_t(i.row());
    if (i.column() == kNameColumn) {
      if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(items_[row]->name());
      // The check means shown, the reverse of the region's hidden flag; setData() turns it back.
      if (role == Qt::CheckStateRole) return region->audioFileRegionHidden() ? Qt::Unchecked : Qt::Checked;
      if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
      }
    } else if (i.column() == kRemoveColumn && role == Qt::DisplayRole) {
      // The cell only draws the cross: setData() refuses this column.
      return QStringLiteral("\u2715");
    }
    return {};
  }
  const auto& children = items_[size_t(i.internalId() - 1)]->children();
  if (size_t(i.row()) >= children.size()) return {};
  if (i.column() == kNameColumn && role == Qt::DisplayRole)
    return QString::fromStdString(children[size_t(i.row())]->name());
  if (i.column() != kTimeColumn) return {};
  if (role == Qt::ForegroundRole) return kPositionColor;
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // A child row that is neither start nor end is read as the length.
  const uint64_t frames = i.row() == kStartRow ? region->start()
                          : i.row() == kEndRow ? region->end()
                                               : region->length();
  // p cannot be null here, since the region was found through it.
  return QString::fromStdString(p->framesToTime(int64_t(frames)));
}

QVariant XAudioFilePlayerGUIRegionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* titles[kNumOfColumns] = {"Region", "Position", ""};
  return section >= 0 && section < kNumOfColumns ? QString::fromLatin1(titles[section]) : QString();
}

Qt::ItemFlags XAudioFilePlayerGUIRegionsModel::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  // The editable cells added below match those setData() accepts: the name of a root and the time
  // of a child.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (i.internalId() == kRootID) {
    if (i.column() == kNameColumn) f |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
  } else if (i.column() == kTimeColumn) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

bool XAudioFilePlayerGUIRegionsModel::setData(const QModelIndex& i, const QVariant& value, int role) {
  if (!gui_ || !i.isValid()) return false;
  const uint64_t id = regionIDOf(i);
  if (i.internalId() == kRootID) {
    if (i.column() != kNameColumn) return false;
    // Any state other than Checked hides the region.
    if (role == Qt::CheckStateRole)
      gui_->audioFileRegionHide(id, value.toInt() != Qt::Checked);
    else if (role == Qt::EditRole)
      gui_->audioFileRegionRename(id, value.toString());
    else
      return false;
    return true;
  }
  if (i.column() != kTimeColumn || role != Qt::EditRole) return false;
  const QString text = value.toString();
  if (i.row() == kStartRow)
    gui_->audioFileRegionSetStart(id, text);
  else if (i.row() == kEndRow)
    gui_->audioFileRegionSetEnd(id, text);
  else
    gui_->audioFileRegionSetLength(id, text);
  // True means the text was handed to the GUI, not that the GUI accepted it.
  return true;
}
