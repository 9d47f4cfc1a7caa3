#pragma once
// The item model of the generic-marker table: one row per marker of the
// GUI's sorted list, the columns "selected" (check), "name", the lock (check)
// and the position in the x-axis unit. Edits and check clicks go to the GUI,
// which carries them out on the player; the table follows the player's
// messages through reload().

#include <QAbstractTableModel>
#include <cstdint>

class XAudioFilePlayerGUI;

class XAudioFilePlayerGenericMarkersTableModel : public QAbstractTableModel {
public:
  enum Column { kSelectedColumn = 0, kNameColumn = 1, kLockColumn = 2, kPositionColumn = 3, kNumOfColumns = 4 };
  // The column's identifier: "selected", "name" or "time".
  static const char* columnIdentifier(int column);

  XAudioFilePlayerGenericMarkersTableModel(XAudioFilePlayerGUI* gui, QObject* parent);
  void detachGUI() noexcept { gui_ = nullptr; }

  // Takes the GUI's current row count: a new count resets the model, the
  // same count only refreshes every cell.
  void reload();
  // Draws one cell again.
  void refreshCell(int row, int column) { emit dataChanged(index(row, column), index(row, column)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  XAudioFilePlayerGUI* gui_;
  int rows_ = 0;
};
