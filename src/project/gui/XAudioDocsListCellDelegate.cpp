/*
 * Paints each cell as a standard item with small push buttons at its right end, and turns clicks
 * on them into calls on the documents list. The buttons are not widgets: buttonRect works out
 * their frames from the index's roles, and paint and editorEvent both ask it, so what is drawn
 * matches what reacts to a click. A click runs from editorEvent to pressed, which calls the list
 * or, for the virtual instruments' add button, pops up a menu whose entries call it later.
 */
#include "project/gui/XAudioDocsListCellDelegate.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "core/ReportError.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"
#include "project/gui/XAudioDocsListOutlineModel.h"

namespace {

constexpr int kButtonSide = 16;
constexpr int kButtonGap = 2;

const char* buttonTitle(XAudioDocsListCellDelegate::Button b) {
  switch (b) {
    case XAudioDocsListCellDelegate::kInfoButton: return "i";
    case XAudioDocsListCellDelegate::kAddButton: return "+";
    case XAudioDocsListCellDelegate::kRemoveButton: return "-";
    case XAudioDocsListCellDelegate::kSaveButton: return "S";
    default: return "";
  }
}

}  // namespace

XAudioDocsListCellDelegate::XAudioDocsListCellDelegate(XAudioDocsListOutlineModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

XAudioDocsListCellDelegate::~XAudioDocsListCellDelegate() = default;

QRect XAudioDocsListCellDelegate::buttonRect(const QModelIndex& index, const QRect& cell, Button button) {
  // Buttons sit at the right end of the cell, the first of the order
  // outermost: info or add, then remove, then save.
  int slot = -1;
  if (button == kInfoButton) {
    if (index.data(XAudioDocsListOutlineModel::kInfoButtonShownRole).toBool()) slot = 0;
  } else {
    const int shown = index.data(XAudioDocsListOutlineModel::kRootButtonsRole).toInt();
    const int order[] = {XAudioDocsListOutlineModel::kAddButton, XAudioDocsListOutlineModel::kRemoveButton,
                         XAudioDocsListOutlineModel::kSaveButton};
    // The order array follows the enum from kAddButton on, so add, remove and save give 0, 1 and
    // 2. A change to the enum must be matched there, and kNoButton must not be passed.
    const int wanted = order[button - kAddButton];
    int n = 0;
    for (int bit : order) {
      // Hidden buttons take no slot: a root that shows add and save but not remove has add in slot
      // 0 and save in slot 1.
      if (!(shown & bit)) continue;
      if (bit == wanted) slot = n;
      ++n;
    }
  }
  if (slot < 0) return {};
  // With cell.right() at 199, slot 0 covers x 182 to 197 and slot 1 covers 164 to 179.
  // QRect::right() is the last column inside the frame, hence the + 1 for the left edge.
  const int right = cell.right() - kButtonGap - slot * (kButtonSide + kButtonGap);
  return QRect(right - kButtonSide + 1, cell.center().y() - kButtonSide / 2, kButtonSide, kButtonSide);
}

QSize XAudioDocsListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // At least 20 pixels, so a button keeps its gap above and below.
  s.setHeight(std::max(s.height(), kButtonSide + 2 * kButtonGap));
  return s;
}

void XAudioDocsListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  int reserved = 0;
  for (Button b : {kInfoButton, kAddButton, kRemoveButton, kSaveButton})
    if (QRect r = buttonRect(index, option.rect, b); !r.isEmpty())
      reserved = std::max(reserved, option.rect.right() - r.left());
  // The item gets what the buttons leave of the cell. The buttons below still use option.rect;
  // with this shortened frame they would be drawn away from where editorEvent looks for them.
  opt.rect.setRight(opt.rect.right() - reserved);
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  for (Button b : {kInfoButton, kAddButton, kRemoveButton, kSaveButton}) {
    const QRect r = buttonRect(index, option.rect, b);
    if (r.isEmpty()) continue;
    QStyleOptionButton bo;
    bo.rect = r;
    bo.text = QString::fromLatin1(buttonTitle(b));
    bo.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &bo, painter, w);
  }
}

bool XAudioDocsListCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
      event->type() != QEvent::MouseButtonDblClick)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  auto* me = static_cast<QMouseEvent*>(event);
  if (me->button() != Qt::LeftButton) return QStyledItemDelegate::editorEvent(event, model, option, index);
  for (Button b : {kInfoButton, kAddButton, kRemoveButton, kSaveButton}) {
    const QRect r = buttonRect(index, option.rect, b);
    if (r.isEmpty() || !r.contains(me->position().toPoint())) continue;
    // A press on a button neither selects nor opens the row.
    if (event->type() == QEvent::MouseButtonRelease) pressed(index, b, me->globalPosition().toPoint());
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void XAudioDocsListCellDelegate::pressed(const QModelIndex& index, Button button, const QPoint& globalPos) {
  XAudioDocsListController* list = model_ ? model_->docsListController() : nullptr;
  if (!list) return;
  // Qt does not support exceptions that leave an event handler, so a CXException ends here as a
  // report.
  try {
    if (button == kInfoButton) {
      list->audioFileItemTableCellViewInfoButton(
          index.data(XAudioDocsListOutlineModel::kInfoButtonTagRole).toLongLong());
      return;
    }
    const int32_t type = index.data(XAudioDocsListOutlineModel::kRootTypeRole).toInt();
    if (button == kRemoveButton) return list->audioDocsListItemTableCellViewRemoveItem(type);
    if (button == kSaveButton) return list->audioDocsListItemTableCellViewSaveItem(type);
    if (type != kXAudioDocsListVirtualInstrumentsType) return list->audioDocsListItemTableCellViewAddItem(type);
    // The installed instruments, by manufacturer.
    instrumentsMenu_ = std::make_unique<QMenu>();
    QFont font = instrumentsMenu_->font();
    font.setPointSizeF(11.0);
    instrumentsMenu_->setFont(font);
    Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(list);
    for (const XAudioDocsListMenu& m : list->virtualInstrumentsMenu()) {
      const std::string title = m.title;
      QMenu* sub = XAudioDocsListMenuBuilder::build(
          m, [keep, title](const XAudioDocsListMenuEntry& e) { keep->addVirtualInstruments(e, title); });
      // addMenu() does not take ownership, so the parent set here is what frees the submenu.
      // Passing the window flags keeps it a popup window, as setParent() with the parent alone
      // resets them.
      sub->setParent(instrumentsMenu_.get(), sub->windowFlags());
      sub->setFont(font);
      instrumentsMenu_->addMenu(sub);
    }
    instrumentsMenu_->popup(globalPos);
  } catch (const CXException& e) {
    ReportError("XAudioDocsListCellDelegate pressed", e.status());
  }
}
