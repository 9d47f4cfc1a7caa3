#pragma once
// The item delegate of the region outline: a double-click edits a region's
// name or one of its times (the editor follows the player's x-axis unit),
// the check of a root row shows or hides the region, and a click on a root
// row's remove cell removes it. No widget per row.

#include <QStyledItemDelegate>

class XAudioFilePlayerGUI;

class XAudioFilePlayerGUIRegionTimeItemTableCellView : public QStyledItemDelegate {
public:
  XAudioFilePlayerGUIRegionTimeItemTableCellView(XAudioFilePlayerGUI* gui, QObject* parent);
  void detachGUI() noexcept { gui_ = nullptr; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  XAudioFilePlayerGUI* gui_;
};
