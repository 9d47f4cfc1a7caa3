#pragma once
// Draws the documents outline's cells: the item's text and image with its
// info button, a root's name with its add, remove and save buttons; a click
// on a button goes to the documents list.
//
// Main thread only.

#include <QPointer>
#include <QStyledItemDelegate>
#include <memory>

class QMenu;
class XAudioDocsListOutlineModel;

class XAudioDocsListCellDelegate : public QStyledItemDelegate {
public:
  enum Button { kNoButton = 0, kInfoButton, kAddButton, kRemoveButton, kSaveButton };

  explicit XAudioDocsListCellDelegate(XAudioDocsListOutlineModel* model, QObject* parent = nullptr);
  ~XAudioDocsListCellDelegate() override;

  // The button's frame inside a cell's frame; empty when the row does not
  // show it.
  static QRect buttonRect(const QModelIndex& index, const QRect& cell, Button button);
  // The instruments' menu the add button of the virtual instruments showed last.
  QMenu* instrumentsMenu() const { return instrumentsMenu_.get(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  void pressed(const QModelIndex& index, Button button, const QPoint& globalPos);

  XAudioDocsListOutlineModel* model_;
  std::unique_ptr<QMenu> instrumentsMenu_;
};
