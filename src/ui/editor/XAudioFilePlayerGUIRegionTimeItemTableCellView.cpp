/*
 * Supplies the editors of the region outline and handles clicks on its remove cells. The GUI
 * decides which editor a time cell gets and carries out the removal, so both depend on gui_, which
 * detachGUI clears. Without a GUI, time cells fall back to a text editor and clicks go to the base
 * delegate.
 */
#include "ui/editor/XAudioFilePlayerGUIRegionTimeItemTableCellView.h"

#include <QEvent>
#include <QMouseEvent>

#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XAudioFilePlayerGUIRegionsModel.h"
#include "ui/editor/XAudioFilePlayerGenericMarkersTableCellView.h"

XAudioFilePlayerGUIRegionTimeItemTableCellView::XAudioFilePlayerGUIRegionTimeItemTableCellView(XAudioFilePlayerGUI* gui,
                                                                                               QObject* parent)
    : QStyledItemDelegate(parent), gui_(gui) {}

QWidget* XAudioFilePlayerGUIRegionTimeItemTableCellView::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                                      const QModelIndex& index) const {
  // Columns other than the time column, such as the name, get a plain text editor.
  const bool time = index.column() == XAudioFilePlayerGUIRegionsModel::kTimeColumn;
  return XAudioFilePlayerGenericMarkersTableCellView::makeValueEditor(
      parent, time && gui_ ? gui_->positionEditorType() : XTextControl::kTextType);
}

bool XAudioFilePlayerGUIRegionTimeItemTableCellView::editorEvent(QEvent* event, QAbstractItemModel* model,
                                                                 const QStyleOptionViewItem& option,
                                                                 const QModelIndex& index) {
  // Acts on the release, and only on root rows, since a child row has a valid parent index.
  // Returning true marks the event as handled and keeps it from the base delegate.
  if (gui_ && event->type() == QEvent::MouseButtonRelease && !index.parent().isValid() &&
      index.column() == XAudioFilePlayerGUIRegionsModel::kRemoveColumn) {
    auto* regions = dynamic_cast<XAudioFilePlayerGUIRegionsModel*>(model);
    if (regions && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      gui_->removeAudioFileRegion(regions->regionIDOf(index));
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
