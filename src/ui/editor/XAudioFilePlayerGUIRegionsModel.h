#pragma once
// The item model of the region outline: one root row per region (its name,
// shown/hidden as a check, a remove cell) with three child rows, the start,
// the end and the length, whose times read the region anew each time a row
// is shown. The items are the GUI's; edits go to the GUI.

#include <QAbstractItemModel>
#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "ui/editor/XAudioFilePlayerGUIRegionRootItem.h"

class XAudioFilePlayerGUI;

class XAudioFilePlayerGUIRegionsModel : public QAbstractItemModel {
public:
  enum Column { kNameColumn = 0, kTimeColumn = 1, kRemoveColumn = 2, kNumOfColumns = 3 };
  // The child rows of a root, in order.
  enum ChildRow { kStartRow = 0, kEndRow = 1, kLengthRow = 2 };

  XAudioFilePlayerGUIRegionsModel(XAudioFilePlayerGUI* gui, QObject* parent);
  void detachGUI() noexcept { gui_ = nullptr; }

  // The GUI's audioRegionTableItems.
  std::vector<Ref<XAudioFilePlayerGUIRegionRootItem>>& audioRegionTableItems() { return items_; }
  void resetItems(std::vector<Ref<XAudioFilePlayerGUIRegionRootItem>> items);
  void appendItem(const Ref<XAudioFilePlayerGUIRegionRootItem>& item);
  // The first root of the region; false when there is none.
  bool removeItem(uint64_t regionID);
  // Refreshes every row from the regions.
  void reloadRows();
  uint64_t regionIDOf(const QModelIndex& index) const;
  // The root or child item of a row; nil for none.
  const CfObject* itemAt(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  XAudioFilePlayerGUI* gui_;
  std::vector<Ref<XAudioFilePlayerGUIRegionRootItem>> items_;
};
