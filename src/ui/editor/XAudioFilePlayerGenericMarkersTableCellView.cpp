/*
 * Opens a line editor on a marker cell and shapes it by the type of the value. createEditor() asks
 * the GUI for that type in the position column and uses plain text elsewhere or once the GUI is
 * detached.
 */
#include "ui/editor/XAudioFilePlayerGenericMarkersTableCellView.h"

#include <QLineEdit>

#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XAudioFilePlayerGenericMarkersTableModel.h"

QWidget* XAudioFilePlayerGenericMarkersTableCellView::makeValueEditor(QWidget* parent, int64_t editorType) {
  auto* e = new QLineEdit(parent);
  e->setFrame(false);
  // The cast fixes the QVariant type, as int64_t is a different built-in type on different
  // platforms. In the masks below, 9 admits a digit, the colons stay in place and unfilled
  // positions show 0.
  e->setProperty("textControlType", qlonglong(editorType));
  // Numbers are typed freely: the GUI's conversion limits what they mean.
  if (editorType == XTextControl::kTimeType)
    e->setInputMask(QStringLiteral("99:99:99:999;0"));
  else if (editorType == XTextControl::kCDTimeType)
    e->setInputMask(QStringLiteral("99:99:99;0"));
  return e;
}

XAudioFilePlayerGenericMarkersTableCellView::XAudioFilePlayerGenericMarkersTableCellView(XAudioFilePlayerGUI* gui,
                                                                                         QObject* parent)
    : QStyledItemDelegate(parent), gui_(gui) {}

QWidget* XAudioFilePlayerGenericMarkersTableCellView::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                                   const QModelIndex& index) const {
  const bool position = index.column() == XAudioFilePlayerGenericMarkersTableModel::kPositionColumn;
  return makeValueEditor(parent, position && gui_ ? gui_->positionEditorType() : XTextControl::kTextType);
}
