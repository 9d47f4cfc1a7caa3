#pragma once
// The item model of one of the CD layout's tables: one row per region or CD
// track, one column per identifier, the texts asked of the tables'
// controller. A reload resets it when the number of rows changed and
// otherwise announces every cell changed; it holds no copy of the layout.

#include <QAbstractTableModel>
#include <QPointer>
#include <string>
#include <vector>

class XAudioCDLayoutGUI;

class XAudioCDLayoutTableModel : public QAbstractTableModel {
public:
  enum class Kind { regions, cdTracks };
  // The identifier of each column, in table order.
  static const std::vector<std::string>& columnIdentifiers(Kind kind);

  XAudioCDLayoutTableModel(Kind kind, XAudioCDLayoutGUI* controller, QObject* parent);

  Kind kind() const noexcept { return kind_; }
  // The column of an identifier, or -1.
  int columnOf(const std::string& identifier) const;
  const std::string& identifier(int column) const;
  // Whether the reload reset the model.
  bool reload();
  void detach() { controller_ = nullptr; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  Kind kind_;
  XAudioCDLayoutGUI* controller_;
  int shownRows_ = -1;  // the rows at the last reset
};
