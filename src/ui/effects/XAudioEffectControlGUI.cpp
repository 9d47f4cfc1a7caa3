#include "ui/effects/XAudioEffectControlGUI.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"

bool XAudioEffectControlGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioEffectControl*>(object) != nullptr;
}

void XAudioEffectControlGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  syncChooseEfxMenu();
}

Ref<XAudioEffectControl> XAudioEffectControlGUI::audioEffectControl() const {
  return refCast<XAudioEffectControl>(audioGenerator());
}

void XAudioEffectControlGUI::populateChooseEfxMenu() {
  if (!chooseEfxMenu_) return;
  const QSignalBlocker quiet(chooseEfxMenu_.data());
  chooseEfxMenu_->clear();
  chooseEfxMenu_->addItem(QStringLiteral("None"), XAudioEffectControl::kNoEffectID);
  for (int32_t id = 1; id <= XAudioEffectControl::kMaxBuiltInEffectID; ++id) {
    const std::string name = XAudioEffectControl::builtInEffectName(id);
    if (!name.empty()) chooseEfxMenu_->addItem(QString::fromStdString(name), id);
  }
  syncChooseEfxMenu();
}

void XAudioEffectControlGUI::syncChooseEfxMenu() {
  if (!chooseEfxMenu_ || chooseEfxMenu_->count() == 0) return;
  Ref<XAudioEffectControl> slot = audioEffectControl();
  const int at = chooseEfxMenu_->findData(slot ? slot->currentAudioEffectID() : XAudioEffectControl::kNoEffectID);
  const QSignalBlocker quiet(chooseEfxMenu_.data());
  chooseEfxMenu_->setCurrentIndex(at < 0 ? 0 : at);
}

void XAudioEffectControlGUI::setAudioEffectControlGUITitle(const std::string& title) {
  title_ = title;
  if (titleField_) titleField_->setText(QString::fromStdString(title));
}

void XAudioEffectControlGUI::chooseEfxMenu(QComboBox* sender) {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (!sender || !slot) return;
  const int32_t id = sender->currentData().toInt();
  OSStatus status = 0;
  if (id == XAudioEffectControl::kNoEffectID) slot->disposeAudioEffect();
  else status = slot->loadInternalEfx(id, false);
  if (status) {
    ReportError("[XAudioEffectControlGUI chooseEfxMenu]", status);
    showAlert("Sorry, it was not possible to load the effect.", status);
  }
  syncChooseEfxMenu();
}

void XAudioEffectControlGUI::setChooseEfxMenu(QComboBox* menu) {
  chooseEfxMenu_ = menu;
  if (!menu) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu](int) {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->chooseEfxMenu(menu);
  });
}

void XAudioEffectControlGUI::setTitleField(QLabel* field) {
  titleField_ = field;
  if (field) field->setText(QString::fromStdString(title_));
}

QWidget* XAudioEffectControlGUI::makeSlotView(QWidget* parent) {
  auto* view = new QWidget(parent);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* title = new QLabel(view);
  title->setObjectName("slotTitle");
  auto* menu = new QComboBox(view);
  menu->setObjectName("chooseEfxMenu");
  layout->addWidget(title);
  layout->addWidget(menu);
  setTitleField(title);
  setChooseEfxMenu(menu);
  return view;
}
