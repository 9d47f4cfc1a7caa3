/*
 * Builds the widgets of one effect slot row and routes their clicks through a selection check
 * before they reach the slot control. The view is made on first request; buildRow then creates the
 * buttons, hands them to the slot control and installs the row's own actions. Power and edit come
 * in as button actions, while the choose button is guarded by an event filter; these paths ask
 * sendAction, which may select the row instead. The callbacks hold the row weakly, because the
 * widgets can outlive it.
 */
#include "ui/effects/XAudioEffectSlotRow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <functional>

#include "effects/XAudioEffectControl.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XAudioEffectControlGUI.h"

namespace {

// A press on the choose button of a row that is not selected only selects it.
class ChooseGate : public QObject {
public:
  ChooseGate(QObject* parent, WeakRef<XAudioEffectSlotRow> row) : QObject(parent), row_(std::move(row)) {}
  // Returning true swallows the press, so the button never sees it. Double clicks are tested too,
  // since Qt delivers the second of two quick presses as MouseButtonDblClick. Once the row is gone
  // the lock fails and the event passes through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      if (Ref<XAudioEffectSlotRow> row = row_.lock(); row && !row->sendAction()) return true;
    return QObject::eventFilter(watched, event);
  }

private:
  WeakRef<XAudioEffectSlotRow> row_;
};

const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

// The chosen effect's name from its start, cut with an ellipsis where the
// button is narrower (a compact row): a centred name clipped at both ends
// shows no word of it. Assistive technology still reads the whole name.
class EffectNameButton : public QPushButton {
public:
  // name answers what the button shows; the menu's title where it is empty.
  EffectNameButton(QWidget* parent, std::function<QString()> name) : QPushButton(parent), name_(std::move(name)) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text gets the style's contents width, less the menu indicator if there is a menu, less 6
    // pixels. With contents of 100 and an indicator of 12, the name is cut to 82; max keeps a very
    // narrow button from giving a negative width.
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (menu()) room -= style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    QString shown = name_ ? name_() : QString();
    if (shown.isEmpty()) shown = text();
    option.text = fontMetrics().elidedText(shown, Qt::ElideRight, std::max(0, room - 6));
    painter.drawControl(QStyle::CE_PushButton, option);
  }

private:
  std::function<QString()> name_;
};

}  // namespace

XAudioEffectSlotRow::XAudioEffectSlotRow(const QString& nibName, bool compact)
    : nibName_(nibName), compact_(compact), audioEffectControlGUI_(makeRef<XAudioEffectControlGUI>()) {}

// The slot control is unbound and the button actions are cleared first, because deleteLater leaves
// the widgets alive until the event loop runs again. The QPointers are null if the view was never
// built or its parent has already deleted it.
XAudioEffectSlotRow::~XAudioEffectSlotRow() {
  audioEffectControlGUI_->setAudioGenerator({});
  if (onOff_) onOff_->setAction({});
  if (edit_) edit_->setAction({});
  // A row may go inside one of its own clicks; its widgets go afterwards.
  if (view_) {
    view_->hide();
    view_->deleteLater();
  }
}

// The parent counts only on the call that creates the view. view_ must be set before viewDidLoad,
// since buildRow uses it and an override may call view() again, which would otherwise recurse.
QWidget* XAudioEffectSlotRow::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(nibName_);
    viewDidLoad();
  }
  return view_;
}

void XAudioEffectSlotRow::buildRow(QWidget* trailing) {
  view_->setFixedHeight(compact_ ? 32 : 50);
  auto* outer = new QHBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);
  backSquareContainer_ = new QWidget(view_);
  backSquareContainer_->setObjectName("backSquareContainer");
  outer->addWidget(backSquareContainer_);
  auto* row = new QHBoxLayout(backSquareContainer_);
  row->setContentsMargins(4, compact_ ? 2 : 6, 4, compact_ ? 2 : 6);
  row->setSpacing(3);

  fxSlotTitle_ = new QLabel(backSquareContainer_);
  fxSlotTitle_->setObjectName("fxSlotTitle");
  fxSlotTitle_->setMinimumWidth(34);
  QPalette pal = fxSlotTitle_->palette();
  pal.setColor(QPalette::WindowText, kTitleWhite);
  fxSlotTitle_->setPalette(pal);
  fxTitle_ = new QLabel(backSquareContainer_);
  fxTitle_->setObjectName("fxTitle");
  fxTitle_->hide();

  auto* onOff = new XToggleButton(backSquareContainer_);
  onOff->setObjectName("onOffButton");
  onOff->setAccessibleName(QStringLiteral("On/Off"));
  onOff->setFixedSize(32, 20);
  WeakRef<XAudioEffectSlotRow> shown(this);
  auto* choose = new EffectNameButton(backSquareContainer_, [shown] {
    Ref<XAudioEffectSlotRow> me = shown.lock();
    return me ? me->chosenEffectName() : QString();
  });
  choose->setObjectName("chooseEfxButton");
  // Read out as the chosen effect, like its title.
  choose->setAccessibleDescription(QStringLiteral("Choose Effect"));
  choose->setMinimumWidth(compact_ ? 90 : 110);
  auto* edit = new XToggleButton(backSquareContainer_);
  edit->setObjectName("editEfxButton");
  edit->setAccessibleName(QStringLiteral("Edit"));
  edit->setTitle(QStringLiteral("E"));
  edit->setFixedSize(32, 20);
  row->addWidget(fxSlotTitle_);
  row->addWidget(onOff);
  row->addWidget(choose, 1);
  row->addWidget(edit);
  if (trailing) row->addWidget(trailing);
  XBackSquareView::installBackSquareView(backSquareContainer_);

  XAudioEffectControlGUI& gui = *audioEffectControlGUI_;
  gui.setOnOffButton(onOff);
  gui.setEditEfxButton(edit);
  gui.setChooseEfxButton(choose);
  gui.awakeFromNib();
  XStripArtwork::setToggleImages(edit, "tastoBluDark01 32x20", "tastoBluDark02 32x20");
  edit->setToolTip(QStringLiteral("Edit"));
  edit->setTitleTextColor(kTitleWhite);
  XStripArtwork::setToggleImages(onOff, "tastoPower02 32x20", "tastoPower03 32x20");
  // The row's gate comes before the slot control's own actions.
  WeakRef<XAudioEffectSlotRow> self(this);
  onOff->setAction([self](XButton* sender) {
    if (Ref<XAudioEffectSlotRow> me = self.lock()) me->onOffEfxButton(sender);
  });
  edit->setAction([self](XButton* sender) {
    if (Ref<XAudioEffectSlotRow> me = self.lock()) me->editEfxButton(sender);
  });
  // The choose button is a plain QPushButton without the action hook of the other two, so its
  // presses are caught by a filter. The filter is a child of the button and is deleted with it.
  choose->installEventFilter(new ChooseGate(choose, self));
  onOff_ = onOff;
  edit_ = edit;
}

// A plug-in is chosen from a submenu whose title names no effect: its own name.
QString XAudioEffectSlotRow::chosenEffectName() const { return audioEffectControlGUI_->chosenPlugInName(); }

// Still returns false after the observer has selected the row, so that click is used up and only a
// later one acts. The order of the test means that a row without an observer never asks about
// selection.
bool XAudioEffectSlotRow::sendAction() {
  if (!hasObserver() || observerSaysSelected()) return true;
  observerSelectRow();
  return false;
}

// Undoes the flip a toggle made before its action ran. A power button that was off arrives here as
// on and is set back to off. Senders that are not toggles, null included, are ignored.
void XAudioEffectSlotRow::turnBack(XButton* sender) {
  auto* t = dynamic_cast<XToggleButton*>(sender);
  if (!t) return;
  t->setState(t->state() == XToggleButton::kOnState ? XToggleButton::kOffState : XToggleButton::kOnState);
}

void XAudioEffectSlotRow::chooseEfxButton(QObject* sender) {
  if (sendAction()) audioEffectControlGUI_->chooseEfxButton(sender);
}

void XAudioEffectSlotRow::editEfxButton(XButton* sender) {
  if (sendAction())
    audioEffectControlGUI_->editEfxButton(sender);
  else
    turnBack(sender);
}

void XAudioEffectSlotRow::onOffEfxButton(XButton* sender) {
  if (sendAction())
    audioEffectControlGUI_->onOffButton(sender);
  else
    turnBack(sender);
}
