/*
 * Connects one effect slot to its widgets: the effect chooser, the on/off and edit buttons, the
 * preset controls and the MIDI button. User actions go to the slot or its current effect, and
 * messages from both come back through listenToMessageFromController, which refreshes the widgets.
 * joinedEffect_ records the effect this object receives messages from and has to change along with
 * the slot's effect. Outlets are bound before awakeFromNib and the first sync, as makeSlotView
 * does it. Menu items carry an integer tag that tells their handlers what to load.
 */
#include "ui/effects/XAudioEffectControlGUI.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XCAAUPresetFile.h"
#include "midi/XMIDIInPort.h"
#include "midi/gui/XMIDIPortController.h"
#include "platform/foundation/SystemLog.h"
#include "core/AlertFunctions.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XAUPluginsMenus.h"
#include "ui/effects/XAudioEffectControlMIDIOptions.h"

namespace {

// The same property name as in XAUPluginsMenus, so setTag replaces the index that the plug-in
// menus stored on their items.
constexpr const char kTagProperty[] = "tag";
const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
const QColor kPresetNameOn = Qt::white;
const QColor kPresetNameOff = Qt::darkGray;

int tagOf(const QAction* a) {
  const QVariant v = a ? a->property(kTagProperty) : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

void setTag(QAction* a, int tag) { a->setProperty(kTagProperty, tag); }

void setTextColour(QLabel* l, const QColor& c) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, c);
  l->setPalette(p);
}

}  // namespace

XAudioEffectControlGUI::XAudioEffectControlGUI() : midiPortController_(std::make_unique<XMIDIPortController>()) {}

// Lets go of the options sheet and the port first, then leaves the joined effect, which may
// outlive this object and would otherwise still have it as a receiver.
XAudioEffectControlGUI::~XAudioEffectControlGUI() {
  midiOptions_.reset();
  midiPortController_->setMidiPort({});
  if (Ref<XAudioEffect> e = joinedEffect_.lock()) e->removeReceiver(this);
}

bool XAudioEffectControlGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioEffectControl*>(object) != nullptr;
}

Ref<XAudioEffectControl> XAudioEffectControlGUI::audioEffectControl() const {
  return refCast<XAudioEffectControl>(audioGenerator());
}

// Null both when no slot is bound and when the slot holds no effect, so callers need one check for
// the two cases.
Ref<XAudioEffect> XAudioEffectControlGUI::currentEffect() const {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  return slot ? slot->audioEffect() : Ref<XAudioEffect>();
}

bool XAudioEffectControlGUI::allowRealTimeFXs() const {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  return slot && slot->allowRealTimeFXs();
}

void XAudioEffectControlGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  Ref<XAudioGenerator> before = audioGenerator();
  XAudioGeneratorGUI::setAudioGenerator(source);
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (source && audioGenerator() != source) return;  // refused: the previous binding stays
  // The old effect is left before the new one is joined, even when both are the same, so binding a
  // slot again does not register this object twice.
  if (Ref<XAudioEffect> old = joinedEffect_.lock()) old->removeReceiver(this);
  joinedEffect_ = {};
  if (slot) {
    if (Ref<XAudioEffect> e = slot->audioEffect()) {
      e->addReceiver(this);
      joinedEffect_ = WeakRef<XAudioEffect>(e.get());
    }
  }
  syncMIDIToAudioEffect();
  chooseEfxMenuFilled_ = false;  // filled again when next opened
  (void)before;
}

void XAudioEffectControlGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  for (XButton* b : {presetCopy_.data(), presetPaste_.data(), static_cast<XButton*>(presetCompare_.data())})
    if (b) b->setTitleTextColor(kTitleWhite);
  if (chooseInstButton_) chooseInstButton_->setTitleTextColor(kTitleWhite);
  if (presetCompare_) {
    // Its light title needs the dark face drawn in both states, not the panel behind.
    presetCompare_->setFlat(false);
    presetCompare_->awakeFromNib();
  }
  if (editEfxButton_) editEfxButton_->awakeFromNib();
  if (XToggleButton* onOff = onOffButton()) onOff->awakeFromNib();
}

// ---------------------------------------------------------------------------
// Synchronisation

void XAudioEffectControlGUI::syncGUIsToAudioGenerator() {
  XAudioGeneratorGUI::syncGUIsToAudioGenerator();
  syncGUIsToAudioEffectControl();
  populatePresetMenus();
  syncGUIsToAudioEffect();
}

void XAudioEffectControlGUI::syncGUIsToAudioEffectControl() {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  const std::string current = slot ? slot->currentPluginName() : std::string();
  const bool none = current.empty() || current == "No Effect";
  // Sets the chooser to No Effect first. The call at the end changes that if the slot's ID has a
  // title; if it has none, the chooser does not keep the previous effect's name.
  if (none) selectChooseEfxTag(XAudioEffectControl::kNoEffectID);
  const std::string name = none ? std::string(1, '-') : current;
  efxName_ = name;
  if (efxTitle_) efxTitle_->setText(QString::fromStdString(name));
  if (dynamicEditFxButtonTitle_ && editEfxButton_) {
    editEfxButton_->setTitle(QString::fromStdString(name));
    editEfxButton_->setTrackingAreaEnabled(slot && slot->canShowPlugInEditor());
  }
  setState(editEfxButton_, slot && slot->isPlugInEditorVisible());
  // On requires a loaded plug-in as well: a slot with nothing loaded shows off even if its own
  // flag is on.
  setState(onOffButton(), slot && slot->isPluginLoaded() && slot->isON());
  setState(presetCompare_, slot && slot->canComparePreset());
  selectChooseEfxTag(slot ? slot->currentAudioEffectID() : XAudioEffectControl::kNoEffectID);
}

QString XAudioEffectControlGUI::chosenPlugInName() const {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (!slot || slot->currentAudioEffectID() != XAudioEffectControl::kAudioUnitID) return {};
  return QString::fromStdString(slot->currentPluginName());
}

// With no effect an empty port is set, so the controller does not stay on the previous effect's
// port.
void XAudioEffectControlGUI::syncMIDIToAudioEffect() {
  Ref<XAudioEffect> e = currentEffect();
  midiPortController_->setMidiPort(e ? Ref<XMIDIPort>(e->midiInPort()) : Ref<XMIDIPort>());
}

// ---------------------------------------------------------------------------
// The choose-effect menu

void XAudioEffectControlGUI::selectChooseEfxTag(int32_t tag) {
  if (!chooseEfxMenu_) return;
  const QString title = chooseEfxItemTitle(tag);
  // A null title means the tag is not offered, such as 12 while real-time effects are not allowed;
  // selection and button text then stay as they were.
  if (title.isNull()) return;
  selectedTag_ = tag;
  // Before the first fill there are no items to check; populateChooseEfxMenu applies selectedTag_
  // itself once they exist.
  if (chooseEfxMenuFilled_) checkChosenEfxItem();
  if (chooseEfxButton_) chooseEfxButton_->setText(title);
}

QString XAudioEffectControlGUI::chooseEfxItemTitle(int32_t tag) const {
  if (tag == XAudioEffectControl::kNoEffectID) return QStringLiteral("No Effect");
  if (tag == XAudioEffectControl::kAudioUnitID) return QStringLiteral("AudioUnit Plugins");
  // Tags 1 to 11 are listed for every slot and 12 depends on the slot's permission; another number
  // such as 13 gives the null string that selectChooseEfxTag tests for.
  const bool listed = (tag >= 1 && tag <= 11) || (tag == 12 && allowRealTimeFXs());
  return listed ? QString::fromStdString(XAudioEffectControl::builtInEffectName(tag)) : QString();
}

// Finds the first item with the selected tag, then sets every checkable item on or off against it.
// The plug-ins entry carries a tag but is not checkable, so choosing a plug-in clears the other
// marks and shows none.
void XAudioEffectControlGUI::checkChosenEfxItem() {
  QAction* chosen = nullptr;
  for (QAction* a : chooseEfxMenu_->actions())
    if (!a->isSeparator() && tagOf(a) == selectedTag_ && !chosen) chosen = a;
  for (QAction* a : chooseEfxMenu_->actions())
    if (a->isCheckable()) a->setChecked(a == chosen);
}

void XAudioEffectControlGUI::addChooseEfxMenuItem(int32_t tag, const QString& title) {
  if (!chooseEfxMenu_) return;
  QAction* item = chooseEfxMenu_->addAction(title);
  setTag(item, tag);
  item->setCheckable(true);
  item->setEnabled(true);
  // The menu belongs to the button and may outlive this object, so the handler holds a weak
  // reference and does nothing once the object is gone.
  WeakRef<XAudioEffectControlGUI> self(this);
  QObject::connect(item, &QAction::triggered, item, [self, item] {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->chooseEfxButton(item);
  });
}

QMenu* XAudioEffectControlGUI::chooseEfxMenu() {
  // Filling waits for the first request and happens again after chooseEfxMenuFilled_ has been
  // reset, so the plug-in list is not walked for slots whose menu stays closed.
  if (chooseEfxMenu_ && !chooseEfxMenuFilled_) populateChooseEfxMenu();
  return chooseEfxMenu_;
}

void XAudioEffectControlGUI::populateChooseEfxMenu() {
  if (!chooseEfxMenu_) return;
  chooseEfxMenu_->clear();
  // clear() removes the entries but leaves submenus that are child widgets, so without this the
  // plug-in menus of earlier fills would pile up.
  for (QMenu* old : chooseEfxMenu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  // Must differ from the tags in the list, since the loop tells separators from effects by this
  // value. The list fixes the display order, which is not the numeric one: 0, then 4, then 1 and
  // 2.
  constexpr int32_t kSeparator = -2;
  constexpr int32_t kBuiltIns[] = {0, kSeparator, 4,          kSeparator, 1, 2, kSeparator, 3,  kSeparator,
                                   5, 6,          kSeparator, 7,          8, 9, kSeparator, 10, 11};
  for (int32_t tag : kBuiltIns)
    if (tag == kSeparator)
      chooseEfxMenu_->addSeparator();
    else
      addChooseEfxMenuItem(tag, chooseEfxItemTitle(tag));
  if (allowRealTimeFXs()) {
    chooseEfxMenu_->addSeparator();
    addChooseEfxMenuItem(12, chooseEfxItemTitle(12));
  }
  chooseEfxMenu_->addSeparator();
  QAction* plugins = chooseEfxMenu_->addAction(chooseEfxItemTitle(XAudioEffectControl::kAudioUnitID));
  setTag(plugins, XAudioEffectControl::kAudioUnitID);
  populateAUEfxMenu(plugins);
  chooseEfxMenuFilled_ = true;
  checkChosenEfxItem();
}

void XAudioEffectControlGUI::populateAUEfxMenu(QAction* item) {
  if (!item) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  QMenu* menu = XAUPluginsMenus::setupAUEffectsPluginsMenu(XAUPluginsManager::defaultAUPluginsManager(), nullptr,
                                                           [self](QAction* chosen) {
                                                             if (Ref<XAudioEffectControlGUI> me = self.lock())
                                                               me->chooseEfxButton(chosen);
                                                           });
  // The flags are passed on because setParent without them would turn the popup into a plain child
  // widget. The parent gives the menu an owner, and populateChooseEfxMenu finds it there at the
  // next fill.
  menu->setParent(chooseEfxMenu_ ? static_cast<QWidget*>(chooseEfxMenu_.data()) : nullptr, menu->windowFlags());
  // Undoes the disabled state that the builder gives an empty list, so the entry can be opened in
  // that case too.
  menu->setEnabled(true);
  // The builder's index is overwritten with the plug-in ID, because chooseEfxButton decides by tag
  // and names the plug-in by maker and item text.
  for (QMenu* maker : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    for (QAction* a : maker->actions()) setTag(a, XAudioEffectControl::kAudioUnitID);
  item->setMenu(menu);
}

void XAudioEffectControlGUI::chooseEfxButton(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (!item || !slot) return;
  SystemLog("chooseEfxButton:");
  const int tag = tagOf(item);
  if (tag == XAudioEffectControl::kAudioUnitID) {
    // The item's parent is the maker's submenu, so its title is the maker and the item's text the
    // plug-in. Changing either text for display would change what the slot is asked to load.
    auto* menu = qobject_cast<QMenu*>(item->parent());
    const std::string maker = menu ? menu->title().toStdString() : std::string();
    const std::string name = item->text().toStdString();
    slot->loadEffectAUPlugIn(&maker, &name, true);
  } else {
    slot->loadInternalEfx(tag, true);
  }
  // The slot's messages have set the buttons; the window ends as the edit
  // button says.
  editEfxButton(editEfxButton_);
}

// ---------------------------------------------------------------------------
// Instruments

void XAudioEffectControlGUI::chooseInstButton(QObject* sender) {
  auto* button = dynamic_cast<XButton*>(sender);
  if (!button) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  QMenu* menu = XAUPluginsMenus::setupAUInstrumentsPluginsMenu(XAUPluginsManager::defaultAUPluginsManager(), nullptr,
                                                               [self](QAction* chosen) {
                                                                 if (Ref<XAudioEffectControlGUI> me = self.lock())
                                                                   me->loadInstrument(chosen);
                                                               });
  menu->setObjectName("instrumentsMenu");
  QFont font = QApplication::font("QMenu");
  font.setPointSize(11);
  menu->setFont(font);
  // popup() returns at once and the menu has no parent, so closing it has to delete it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(menu, &QMenu::aboutToHide, menu, [] { SystemLog("chooseInstButton:"); });
  // Opens at the button's lower left corner: for a button 20 high whose top left is at (100, 200)
  // on screen, at (100, 220).
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void XAudioEffectControlGUI::loadInstrument(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (!item || !slot) return;
  SystemLog("newAUInstrument:");
  auto* menu = qobject_cast<QMenu*>(item->parent());
  const std::string maker = menu ? menu->title().toStdString() : std::string();
  const std::string name = item->text().toStdString();
  // Everything to be carried over is read before the load, and the reference keeps the old
  // instrument alive until the method ends.
  Ref<XAudioEffect> old = slot->audioEffect();
  const bool visible = slot->isPlugInEditorVisible();
  // Only an instrument that had a MIDI input hands its settings on; a slot
  // that held none keeps the new instrument's own.
  const bool hadMidi = old && old->midiInPort();
  const int32_t channel = hadMidi ? old->midiInChannel() : 0;
  const int32_t device = hadMidi ? old->midiDeviceIndex() : 0;
  slot->loadSynthAUPlugIn(&maker, &name, false);
  Ref<XAudioEffect> now = slot->audioEffect();
  // Both sides need a MIDI port. If the new instrument has none, or the load left the slot empty,
  // nothing is copied.
  if (now && hadMidi && now->midiInPort()) {
    now->setMidiInChannel(channel);
    now->setMidiDeviceIndex(device);
  }
  syncMIDIToAudioEffect();
  slot->showPlugInEditorWindow(visible);
}

// ---------------------------------------------------------------------------
// Buttons

void XAudioEffectControlGUI::onOffButton(XButton* sender) {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  // With nothing loaded there is nothing to switch, so a click on the button is taken back.
  if (slot && slot->isPluginLoaded())
    slot->setIsON(isOn(sender));
  else
    setState(dynamic_cast<XToggleButton*>(sender), false);
}

// Brings the editor window in line with the edit button's state. The argument is not used, the
// outlet is read instead, so chooseEfxButton can call this after a load. No slot or no effect
// turns the button off; an effect whose editor cannot be shown leaves button and window alone.
void XAudioEffectControlGUI::editEfxButton(XButton*) {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  if (!slot) {
    setState(editEfxButton_, false);
    return;
  }
  if (slot->currentAudioEffectID() == XAudioEffectControl::kNoEffectID) {
    setState(editEfxButton_, false);
    slot->setShouldShowAudioEffectWindow(false);
  } else if (slot->canShowPlugInEditor()) {
    slot->showPlugInEditorWindow(isOn(editEfxButton_));
  }
}

void XAudioEffectControlGUI::prevPreset() {
  Ref<XAudioEffect> e = currentEffect();
  if (!e) return;
  const int64_t index = e->currentPresetIndex();
  // Steps back with wrap-around. With 5 presets, index 3 loads 2, while 0 loads 4, and so would a
  // negative index; with no presets the wrap does nothing.
  if (index > 0)
    e->loadInternalPreset(index - 1);
  else if (const uint32_t n = e->numOfInternalPresets())
    e->loadInternalPreset(n - 1);
}

void XAudioEffectControlGUI::nextPreset() {
  Ref<XAudioEffect> e = currentEffect();
  if (!e) return;
  const uint32_t n = e->numOfInternalPresets();
  if (n == 0) return;
  const int64_t index = e->currentPresetIndex();
  // With 5 presets, 3 goes to 4, 4 wraps to 0, and an index of -1 goes to 0 as well.
  e->loadInternalPreset(index < int64_t(n) - 1 ? index + 1 : 0);
}

void XAudioEffectControlGUI::copyPreset() {
  if (Ref<XAudioEffect> e = currentEffect()) e->copyCurrentPresetToClipboard();
}

void XAudioEffectControlGUI::pastePreset() {
  if (Ref<XAudioEffect> e = currentEffect()) e->pasteClipboardToCurrentPreset();
}

void XAudioEffectControlGUI::comparePreset() {
  if (Ref<XAudioEffectControl> slot = audioEffectControl()) slot->toggleComparePreset();
}

void XAudioEffectControlGUI::loadPreset() {
  if (Ref<XAudioEffectControl> slot = audioEffectControl()) slot->loadPreset();
}

void XAudioEffectControlGUI::saveAsPreset() {
  if (Ref<XAudioEffectControl> slot = audioEffectControl()) slot->savePreset();
}

// ---------------------------------------------------------------------------
// Preset menus

void XAudioEffectControlGUI::showGroup(QAction* group, bool show) {
  // Hidden rather than removed, so that a later effect's presets show again.
  if (group) group->setVisible(show);
}

void XAudioEffectControlGUI::populatePresetMenus() {
  Ref<XAudioEffect> effect = currentEffect();
  // Tags of preset file items are positions in this list, so it is emptied whenever the submenus
  // are refilled. System and user presets share it: after three system files the first user file
  // gets tag 3.
  presetFiles_.clear();
  bool any = false;
  if (factoryPresets_) {
    QMenu* sub = factoryPresets_->menu();
    sub->clear();
    const uint32_t n = effect ? effect->numOfInternalPresets() : 0;
    WeakRef<XAudioEffectControlGUI> self(this);
    for (uint32_t i = 0; i < n; ++i) {
      const std::string name = effect->presetName(i);
      // Unnamed presets are left out but still counted: with names A, empty and C the items carry
      // tags 0 and 2, the effect's own indices.
      if (name.empty()) continue;
      QAction* item = sub->addAction(QString::fromStdString(name));
      setTag(item, static_cast<int>(i));
      QObject::connect(item, &QAction::triggered, item, [self, item] {
        if (Ref<XAudioEffectControlGUI> me = self.lock()) me->chooseInternalPresetMenu(item);
      });
    }
    showGroup(factoryPresets_, !sub->actions().isEmpty());
    any = any || !sub->actions().isEmpty();
  }
  // Preset trees come from plug-ins; for a built-in effect the pointer is null and both file
  // groups end up hidden.
  auto* plugin = dynamic_cast<XAUPlugin*>(effect.get());
  for (auto [group, domain] : {std::pair{systemPresets_.data(), XCAAUPresetFile::kLocalDomain},
                               std::pair{userPresets_.data(), XCAAUPresetFile::kUserDomain}}) {
    if (!group) continue;
    QMenu* sub = group->menu();
    std::shared_ptr<const XAUPresetNode> tree = plugin ? plugin->presetTree(domain) : nullptr;
    sub->clear();
    for (QMenu* old : sub->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    // An absent or empty tree is not passed on, so the submenu stays empty and its group is
    // hidden.
    const bool filled = tree && !tree->children.empty() && populatePresetMenu(sub, tree.get());
    showGroup(group, filled);
    any = any || filled;
  }
  // The separator and the two step buttons follow whether any group has entries. With none, the
  // name reads Manual and is disabled, which the preset-changed message checks before it writes a
  // name.
  showGroup(lastSeparatorItem_, any);
  if (any) {
    if (currentPresetName_) {
      currentPresetName_->setText(QString::fromStdString(effect ? effect->currentPresetName() : std::string()));
      setTextColour(currentPresetName_, kPresetNameOn);
      currentPresetName_->setEnabled(true);
    }
  } else {
    if (currentPresetName_) {
      currentPresetName_->setText(QStringLiteral("Manual"));
      setTextColour(currentPresetName_, kPresetNameOff);
      currentPresetName_->setEnabled(false);
    }
  }
  if (prevPreset_) prevPreset_->setEnabled(any);
  if (nextPreset_) nextPreset_->setEnabled(any);
}

// Fills the menu from one level of the preset tree and calls itself for nodes with children. The
// result says whether a preset file was added at this level or below, which decides if the group
// is shown.
bool XAudioEffectControlGUI::populatePresetMenu(QMenu* menu, const XAUPresetNode* tree) {
  auto* plugin = dynamic_cast<XAUPlugin*>(currentEffect().get());
  const XCAAUPresetFile* file = plugin ? plugin->presetFile() : nullptr;
  if (!tree || tree->children.empty() || !file) {
    menu->addAction(QStringLiteral("None"))->setEnabled(false);
    return false;
  }
  bool result = false;
  try {
    WeakRef<XAudioEffectControlGUI> self(this);
    for (const XAUPresetNode& child : tree->children) {
      const std::string name = file->name(child);
      if (!child.children.empty()) {
        auto* sub = new QMenu(QString::fromStdString(name.empty() ? std::string("subMenu") : name), menu);
        // The recursive call stands left of the or, so it runs even when an earlier entry has
        // already made the result true.
        result = populatePresetMenu(sub, &child) || result;
        // A folder whose nodes were all left out yields a submenu with no entries, which is
        // deleted instead of shown.
        const bool usable = !sub->actions().isEmpty() && sub->actions().front()->isEnabled();
        if (usable) {
          QAction* item = menu->addMenu(sub);
          item->setText(QString::fromStdString(name));
        } else {
          delete sub;
        }
      } else if (!child.isFolder && !name.empty()) {
        Ref<CfURL> url = CfURL::fromFilePath(child.path.string());
        ThrowIf(!url, kCXErrNilP);
        presetFiles_.push_back(url);
        QAction* item = menu->addAction(QString::fromStdString(name));
        setTag(item, static_cast<int>(presetFiles_.size() - 1));
        QObject::connect(item, &QAction::triggered, item, [self, item] {
          if (Ref<XAudioEffectControlGUI> me = self.lock()) me->choosePresetMenu(item);
        });
        result = true;
      }
    }
  } catch (const CXException& e) {
    ReportError("XAudioEffectControlGUI populatePresetMenu", e.GetCode());
    return false;
  }
  return result;
}

void XAudioEffectControlGUI::choosePresetMenu(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  auto* plugin = dynamic_cast<XAUPlugin*>(currentEffect().get());
  if (!item || !plugin) return;
  const int tag = tagOf(item);
  // The list is rebuilt on an effect change, so an index is checked against its present size
  // before use.
  if (tag < 0 || static_cast<size_t>(tag) >= presetFiles_.size()) return;
  // The file may have been written by any program: the plug-in's loader
  // checks size, structure and kind before anything is applied.
  plugin->loadPreset(presetFiles_[static_cast<size_t>(tag)].get());
}

void XAudioEffectControlGUI::chooseInternalPresetMenu(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  Ref<XAudioEffect> e = currentEffect();
  if (!item || !e || !factoryPresets_) return;
  // The position serves to confirm that the item is in the current factory menu. What is loaded is
  // the tag, since skipped unnamed presets make the two differ: with names A, empty and C, C sits
  // at position 1 with tag 2.
  const int index = static_cast<int>(factoryPresets_->menu()->actions().indexOf(item));
  if (index >= 0) e->loadInternalPreset(tagOf(item));
}

// ---------------------------------------------------------------------------
// MIDI

void XAudioEffectControlGUI::midiButton() {
  if (!midiOptionsHostWindow_) return;
  Ref<XAudioEffect> e = currentEffect();
  if (e && e->wantsMidi()) {
    if (!midiOptions_) midiOptions_ = std::make_unique<XAudioEffectControlMIDIOptions>();
    midiOptions_->beginSheet(midiOptionsHostWindow_);
    midiOptions_->setMidiPort(Ref<XMIDIPort>(e->midiInPort()));
  } else {
    ShowAlert("Sorry, this plugin does not support MIDI.", nullptr, kCXErrIErr, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Messages

OSStatus XAudioEffectControlGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                               const CfRef& prms) {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  auto* fromSlot = dynamic_cast<XAudioEffectControl*>(controller.get());
  auto* fromEffect = dynamic_cast<XAudioEffect*>(controller.get());
  // Handled messages go on to the delegate at the end as well; slot messages not known here go to
  // the base class instead, whose result is returned directly.
  if (fromSlot) {
    if (message == kXAudioEffectControlEffxChanged || message == kXAudioEffectControlToggleComparePreset) {
      syncGUIsToAudioEffectControl();
      // Toggling the comparison leaves the effect in place, so the steps below are for a changed
      // effect. The preset menus have to follow it, as their tags refer to the effect's own
      // presets.
      if (message == kXAudioEffectControlEffxChanged) {
        // The new effect: join it, bind its MIDI port, list its presets.
        if (Ref<XAudioEffect> old = joinedEffect_.lock()) old->removeReceiver(this);
        joinedEffect_ = {};
        if (Ref<XAudioEffect> e = slot ? slot->audioEffect() : Ref<XAudioEffect>()) {
          e->addReceiver(this);
          joinedEffect_ = WeakRef<XAudioEffect>(e.get());
        }
        syncMIDIToAudioEffect();
        populatePresetMenus();
      }
    } else if (message == kXAudioEffectControlDisposeEffxWindow || message == kXAudioEffectControlHideEffxWindow) {
      setState(editEfxButton_, false);
    } else if (message == kXAudioEffectControlShowEffxWindow) {
      setState(editEfxButton_, true);
    } else if (message == kXAudioEffectControlAllowRealTimeFXs) {
      // The permission decides whether item 12 is listed, so the menu is marked for a refill at
      // its next opening, while the button text is updated at once.
      chooseEfxMenuFilled_ = false;
      syncGUIsToAudioEffectControl();
    } else {
      return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
    }
  } else if (fromEffect && slot && slot->audioEffect().get() == fromEffect) {
    // Reached for the slot's current effect; a message from a replaced one changes no widget here
    // but is still forwarded to the delegate.
    if (message == kXAudioEffectCurrentPresetChanged) {
      if (currentPresetName_ && currentPresetName_->isEnabled())
        currentPresetName_->setText(QString::fromStdString(fromEffect->currentPresetName()));
      syncGUIsToAudioEffectControl();
    } else if (message == kXAudioEffectControlDisposeEffxWindow) {
      setState(editEfxButton_, false);
    } else if (message == "kXAudioEffectEndParameterChangeGesture") {
      setState(presetCompare_, slot->canComparePreset());
    }
  }
  return broadcastMessageToDelegate(controller, message, prms);
}

// ---------------------------------------------------------------------------
// Outlets

void XAudioEffectControlGUI::setAudioEffectControlGUITitle(const std::string& title) {
  title_ = title;
  if (titleField_) titleField_->setText(QString::fromStdString(title));
}

void XAudioEffectControlGUI::setTitleField(QLabel* field) {
  titleField_ = field;
  // Title and field can arrive in either order: a title set earlier is kept in title_ and shown
  // here.
  if (field) field->setText(QString::fromStdString(title_));
}

void XAudioEffectControlGUI::setEditEfxButton(XToggleButton* b) {
  editEfxButton_ = b;
  if (!b) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  b->setAction([self](XButton* sender) {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->editEfxButton(sender);
  });
}

void XAudioEffectControlGUI::setChooseEfxButton(QPushButton* b) {
  chooseEfxButton_ = b;
  if (!b) return;
  // A menu the button already has is reused; otherwise the new one is the button's child and goes
  // with it.
  if (!b->menu()) b->setMenu(new QMenu(b));
  chooseEfxMenu_ = b->menu();
  chooseEfxMenu_->setObjectName("chooseEfxMenu");
  // Filled when first opened, not when the slot is built or bound; the
  // button places the menu by its size after this.
  WeakRef<XAudioEffectControlGUI> self(this);
  QObject::connect(chooseEfxMenu_, &QMenu::aboutToShow, chooseEfxMenu_, [self] {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->chooseEfxMenu();
  });
}

void XAudioEffectControlGUI::setChooseInstButton(XButton* b) {
  chooseInstButton_ = b;
  if (!b) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  b->setAction([self](XButton* sender) {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->chooseInstButton(sender);
  });
}

void XAudioEffectControlGUI::setPresetButtons(XButton* prev, XButton* next, XButton* copy, XButton* paste,
                                              XToggleButton* compare) {
  prevPreset_ = prev;
  nextPreset_ = next;
  presetCopy_ = copy;
  presetPaste_ = paste;
  presetCompare_ = compare;
  WeakRef<XAudioEffectControlGUI> self(this);
  // One wiring for all five buttons: the method pointer is captured beside the weak reference, and
  // a button that is null is skipped.
  auto wire = [self](XButton* b, void (XAudioEffectControlGUI::*action)()) {
    if (!b) return;
    b->setAction([self, action](XButton*) {
      if (Ref<XAudioEffectControlGUI> me = self.lock()) ((*me).*action)();
    });
  };
  wire(prev, &XAudioEffectControlGUI::prevPreset);
  wire(next, &XAudioEffectControlGUI::nextPreset);
  wire(copy, &XAudioEffectControlGUI::copyPreset);
  wire(paste, &XAudioEffectControlGUI::pastePreset);
  wire(compare, &XAudioEffectControlGUI::comparePreset);
}

void XAudioEffectControlGUI::setMidiButton(XButton* b) {
  midiButton_ = b;
  if (!b) return;
  WeakRef<XAudioEffectControlGUI> self(this);
  b->setAction([self](XButton*) {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->midiButton();
  });
}

void XAudioEffectControlGUI::setPresetsButton(QPushButton* b) {
  presetsButton_ = b;
  if (!b) return;
  presetsMenu_ = new QMenu(b);
  presetsMenu_->setObjectName("presetsMenu");
  WeakRef<XAudioEffectControlGUI> self(this);
  // The button is the context of both connections, so they end with it.
  QObject::connect(presetsMenu_->addAction(QStringLiteral("Load Preset...")), &QAction::triggered, b, [self] {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->loadPreset();
  });
  QObject::connect(presetsMenu_->addAction(QStringLiteral("Save Preset As...")), &QAction::triggered, b, [self] {
    if (Ref<XAudioEffectControlGUI> me = self.lock()) me->saveAsPreset();
  });
  // The separator and the groups are kept as actions, because hiding a group's action hides its
  // whole submenu entry. populatePresetMenus decides their visibility at each fill.
  lastSeparatorItem_ = presetsMenu_->addSeparator();
  factoryPresets_ = presetsMenu_->addMenu(new QMenu(QStringLiteral("Factory Presets"), presetsMenu_));
  systemPresets_ = presetsMenu_->addMenu(new QMenu(QStringLiteral("System Presets"), presetsMenu_));
  userPresets_ = presetsMenu_->addMenu(new QMenu(QStringLiteral("User Presets"), presetsMenu_));
  b->setMenu(presetsMenu_);
}

// Builds the slot's widgets on a four-column grid, binds them through the outlet setters and
// returns the view, which the parent, if given, owns.
QWidget* XAudioEffectControlGUI::makeSlotView(QWidget* parent, bool withInstrumentButton) {
  auto* view = new QWidget(parent);
  view->setObjectName("audioEffectControlGUI");
  auto* grid = new QGridLayout(view);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(3);

  auto* title = new QLabel(view);
  title->setObjectName("slotTitle");
  auto* name = new QLabel(view);
  name->setObjectName("efxTitle");
  name->setAccessibleName(QStringLiteral("Effect Name"));
  auto* onOff = new XToggleButton(view);
  onOff->setObjectName("onOffButton");
  onOff->setTitle(QStringLiteral("On"));
  onOff->setAccessibleName(QStringLiteral("On/Off"));
  auto* edit = new XToggleButton(view);
  edit->setObjectName("editEfxButton");
  edit->setTitle(QStringLiteral("Edit"));
  edit->setAccessibleName(QStringLiteral("Edit"));
  auto* choose = new QPushButton(view);
  choose->setObjectName("chooseEfxButton");
  choose->setAccessibleName(QStringLiteral("Choose Effect"));
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(onOff, 1, 0);
  grid->addWidget(name, 1, 1, 1, 2);
  grid->addWidget(edit, 1, 3);
  grid->addWidget(choose, 2, 0, 1, 4);

  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  auto makeButton = [view, row](const char* object, const QString& text, const QString& accessible, bool toggle) {
    XButton* b = toggle ? new XToggleButton(view) : new XButton(view);
    b->setObjectName(object);
    b->setTitle(text);
    b->setAccessibleName(accessible);
    b->setMaximumWidth(44);
    row->addWidget(b);
    return b;
  };
  XButton* prev = makeButton("prevPreset", QStringLiteral("<"), QStringLiteral("Previous Preset"), false);
  XButton* next = makeButton("nextPreset", QStringLiteral(">"), QStringLiteral("Next Preset"), false);
  XButton* copy = makeButton("presetCopy", QStringLiteral("Copy"), QStringLiteral("Copy"), false);
  XButton* paste = makeButton("presetPaste", QStringLiteral("Paste"), QStringLiteral("Paste"), false);
  // The cast holds because the last argument is true, for which makeButton creates an
  // XToggleButton.
  auto* compare =
      static_cast<XToggleButton*>(makeButton("presetCompare", QStringLiteral("A/B"), QStringLiteral("Compare"), true));
  XButton* midi = makeButton("midiButton", QStringLiteral("MIDI"), QStringLiteral("MIDI"), false);
  grid->addLayout(row, 3, 0, 1, 4);
  auto* presets = new QPushButton(QStringLiteral("Presets"), view);
  presets->setObjectName("presetsButton");
  presets->setAccessibleName(QStringLiteral("Presets"));
  auto* presetName = new QLabel(view);
  presetName->setObjectName("currentPresetName");
  presetName->setAccessibleName(QStringLiteral("Preset Name"));
  grid->addWidget(presets, 0, 2);
  grid->addWidget(presetName, 0, 3);
  if (withInstrumentButton) {
    auto* inst = new XButton(QStringLiteral("Instrument"), view);
    inst->setObjectName("chooseInstButton");
    inst->setAccessibleName(QStringLiteral("Choose Instrument"));
    grid->addWidget(inst, 4, 0, 1, 4);
    setChooseInstButton(inst);
  }

  setTitleField(title);
  setEfxTitle(name);
  setOnOffButton(onOff);
  setEditEfxButton(edit);
  setChooseEfxButton(choose);
  setPresetButtons(prev, next, copy, paste, compare);
  setMidiButton(midi);
  setPresetsButton(presets);
  setCurrentPresetName(presetName);
  // Styling reaches just the outlets bound above, so the setters have to come first. The sync then
  // shows the slot's state but does not fill the preset menus; that happens in
  // syncGUIsToAudioGenerator or when the effect changes.
  awakeFromNib();
  syncGUIsToAudioEffectControl();
  return view;
}
