/*
 * Builds a column of containers, puts a slot row in each and binds the rows to the slots of the
 * effect's own insert chain. makePanelView creates the containers and then has awakeFromNib
 * allocate the rows; setAudioGenerator has to follow, as it can only bind rows that already exist.
 * Row, container and chain slot are matched by index throughout.
 */
#include "ui/effects/XBREVEffectAudioSendsManagerGUI.h"

#include <QLabel>
#include <QVBoxLayout>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "mixer/gui/XAudioMixerStripFxTableItemViewController.h"
#include "ui/effects/XAudioEffectControlGUI.h"

// The rows are released first, while the containers that hold their views still exist. The panel
// is deleted here only if it has no parent; otherwise the Qt parent owns it. view_ is null if the
// panel was already destroyed.
XBREVEffectAudioSendsManagerGUI::~XBREVEffectAudioSendsManagerGUI() {
  fxGUIs_.clear();
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XBREVEffectAudioSendsManagerGUI::makePanelView(QWidget* parent) {
  view_ = new QWidget(parent);
  view_->setObjectName("XBREVEffectAudioSendsManagerGUI");
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  for (size_t i = 0; i < kNumOfPositions; ++i) {
    fxContainers_[i] = new QWidget(view_);
    fxContainers_[i]->setObjectName(QString::asprintf("fx%zuContainer", i + 1));
    new QVBoxLayout(fxContainers_[i]);
    fxContainers_[i]->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fxContainers_[i]);
  }
  awakeFromNib();
  return view_;
}

// Old rows are dropped before new ones are made, so a row's place in fxGUIs_ stays equal to its
// position. The new rows are unbound until setAudioGenerator or setFxGUIGenerator runs again.
void XBREVEffectAudioSendsManagerGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  fxGUIs_.clear();
  for (size_t i = 0; i < kNumOfPositions; ++i) allocFxGUI(static_cast<int64_t>(i), fxContainers_[i]);
}

// Appends the row whatever the index, so calls must come in ascending order from 0 for
// setFxGUIGenerator to find the right one. A given container must already have a QVBoxLayout,
// because the cast is unchecked.
Ref<XAudioMixerStripFxTableItemViewController> XBREVEffectAudioSendsManagerGUI::allocFxGUI(int64_t index,
                                                                                           QWidget* viewContainer) {
  Ref<XAudioMixerStripFxTableItemViewController> row = XAudioMixerStripFxTableItemViewController::initWithNibName(
      QString::fromLatin1(XAudioMixerStripFxTableItemViewController::kSlimNibName));
  row->view();
  row->setRowID(index);
  row->fxSlotTitle()->setText(QString::asprintf("Fx-%ld", static_cast<long>(index + 1)));
  fxGUIs_.push_back(row);
  if (viewContainer) {
    row->view()->setParent(viewContainer);
    static_cast<QVBoxLayout*>(viewContainer->layout())->addWidget(row->view(), 0, Qt::AlignCenter);
    // setParent hides a widget, so the view has to be shown again explicitly.
    row->view()->show();
  }
  return row;
}

bool XBREVEffectAudioSendsManagerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectAudioSendsManager*>(object) != nullptr;
}

Ref<XBREVEffectAudioSendsManager> XBREVEffectAudioSendsManagerGUI::dspEffect() const {
  return refCast<XBREVEffectAudioSendsManager>(audioGenerator());
}

// The base class binds first, since dspEffect reads the generator it holds. If that is not a sends
// manager, the positions are left untouched.
void XBREVEffectAudioSendsManagerGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XBREVEffectGUI::setAudioGenerator(source);
  Ref<XBREVEffectAudioSendsManager> effect = dspEffect();
  if (!effect) return;
  for (size_t i = 0; i < kNumOfPositions; ++i) setFxGUIGenerator(static_cast<int64_t>(i), effect, fxContainers_[i]);
}

void XBREVEffectAudioSendsManagerGUI::setFxGUIGenerator(int64_t index, const Ref<XBREVEffectAudioSendsManager>& effect,
                                                        QWidget* viewContainer) {
  XAudioSendsManager* chain = effect ? effect->ownInsertChain() : nullptr;
  // The sign is tested before the cast, which would turn a negative index into a huge one. With a
  // chain of five slots, indices 0 to 4 are bound and titled from "Fx Send - 1" to "Fx Send - 5",
  // while 5 to 7 have their containers hidden.
  if (chain && index >= 0 && static_cast<uint64_t>(index) < chain->numOfInsertEffects() &&
      static_cast<size_t>(index) < fxGUIs_.size()) {
    XAudioEffectControlGUI* gui = fxGUIs_[static_cast<size_t>(index)]->audioEffectControlGUI();
    gui->setAudioGenerator(chain->slot(static_cast<uint32_t>(index)));
    gui->setAudioEffectControlGUITitle("Fx Send - " + std::to_string(static_cast<long>(index + 1)));
  } else if (viewContainer) {
    viewContainer->hide();
  }
}
