/*
 * Builds the header bar of an effect chain and turns its clicks and menu choices into calls on
 * that chain. makeHeaderView creates the buttons and menus and gives them callbacks that hold the
 * GUI weakly; the file, function and commands buttons open their menus through popUp. The fx
 * actions look the chain up afresh at each call and do nothing without one. The on/off switch
 * works both ways: fxOnOffButton writes its state to the chain and broadcasts, while
 * syncGUIsToAudioGenerator and listenToMessageFromController set the switch from the chain.
 */
#include "ui/effects/XAudioSendsManagerGUI.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QWidget>

#include "effects/XAudioSendsManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {
// One runner serves all instances. As a function-local static it is constructed on first use, so
// the order of static initialisation does not matter. An empty runner selects the real popup.
XAudioSendsManagerGUI::MenuRunner& menuRunner() {
  static XAudioSendsManagerGUI::MenuRunner runner;
  return runner;
}
const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
}  // namespace

// A view with a parent is deleted by that parent, so only a parentless one is deleted here. view_
// is a QPointer and reads null once the widget is gone, which rules out a second delete.
XAudioSendsManagerGUI::~XAudioSendsManagerGUI() {
  if (view_ && !view_->parentWidget()) delete view_.data();
}

void XAudioSendsManagerGUI::setMenuRunner(MenuRunner runner) { menuRunner() = std::move(runner); }

// The arguments come from QPointers and are null once the view has been destroyed. A runner that
// is set replaces the popup entirely.
void XAudioSendsManagerGUI::popUp(QMenu* menu, QWidget* button) {
  if (!menu || !button) return;
  if (menuRunner()) {
    menuRunner()(menu, button);
    return;
  }
  // popup returns at once; the choice arrives later through the action's triggered signal. The
  // point (0, height) is the button's lower left corner, so the menu opens just beneath it.
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// dynamic_cast turns a null object into null, so null is answered with false.
bool XAudioSendsManagerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioSendsManager*>(object) != nullptr;
}

Ref<XAudioSendsManager> XAudioSendsManagerGUI::audioSendsManager() const {
  return refCast<XAudioSendsManager>(audioGenerator());
}

QWidget* XAudioSendsManagerGUI::makeHeaderView(QWidget* parent) {
  view_ = new QWidget(parent);
  view_->setObjectName("audioGeneratorGUI");
  auto* row = new QHBoxLayout(view_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(3);
  // The callbacks stay with the widgets and may fire after the GUI has gone, so each one locks
  // this reference first and does nothing if that fails.
  WeakRef<XAudioSendsManagerGUI> self(this);
  // Capturing this and row directly is enough here, because the lambda runs only during this
  // method.
  auto button = [this, row](const char* name, const QString& title) {
    auto* b = new XButton(title, view_);
    b->setObjectName(name);
    b->setAccessibleName(title);
    b->setTitleTextColor(kTitleWhite);
    row->addWidget(b);
    return b;
  };
  auto onOff = new XToggleButton(view_);
  onOff->setObjectName("onOffFxButton");
  onOff->setAccessibleName(QStringLiteral("Fx On/Off"));
  onOff->setFixedSize(32, 20);
  row->addWidget(onOff);
  fxFileButton_ = button("fxFileButton", QStringLiteral("File"));
  fxFuncButton_ = button("fxFuncButton", QStringLiteral("Func"));
  row->addStretch(1);
  fxAddSlotButton_ = button("fxAddSlotButton", QStringLiteral("+ Slot"));
  fxCommandsButton_ = button("fxCommandsButton", QStringLiteral("\u2630"));
  fxCommandsButton_->setAccessibleName(QStringLiteral("Commands"));

  // The parameter type also picks the overload: fxCopyChainPreset is both an action and a const
  // getter for the QAction, and only the former fits. With the menu as context object, the
  // connection ends when the menu is destroyed.
  auto item = [self](QMenu* menu, const QString& title, void (XAudioSendsManagerGUI::*action)()) {
    QAction* a = menu->addAction(title);
    QObject::connect(a, &QAction::triggered, menu, [self, action] {
      if (Ref<XAudioSendsManagerGUI> me = self.lock()) ((*me).*action)();
    });
    return a;
  };
  QFont small = view_->font();
  small.setPointSize(11);
  fxFileMenu_ = new QMenu(view_);
  fxFileMenu_->setObjectName("fxFileMenu");
  fxFileMenu_->setFont(small);
  item(fxFileMenu_, QStringLiteral("Load Fx Chain Preset..."), &XAudioSendsManagerGUI::fxLoadChainPreset);
  item(fxFileMenu_, QStringLiteral("Save Fx Chain Preset..."), &XAudioSendsManagerGUI::fxSaveChainPreset);
  fxFuncMenu_ = new QMenu(view_);
  fxFuncMenu_->setObjectName("fxFuncMenu");
  fxFuncMenu_->setFont(small);
  fxCopyChainPreset_ = item(fxFuncMenu_, QStringLiteral("Copy Fx Chain"), &XAudioSendsManagerGUI::fxCopyChainPreset);
  fxPasteChainPreset_ = item(fxFuncMenu_, QStringLiteral("Paste Fx Chain"), &XAudioSendsManagerGUI::fxPasteChainPreset);
  fxFuncMenu_->addSeparator();
  item(fxFuncMenu_, QStringLiteral("Reset Fx Chain"), &XAudioSendsManagerGUI::fxResetChainPreset);
  fxCommandsMenu_ = new QMenu(view_);
  fxCommandsMenu_->setObjectName("fxCommandsMenu");
  // Connected by hand because fxAddSlotButton takes a sender, which the signature of item does not
  // allow. The sender is not used, so null will do.
  QObject::connect(fxCommandsMenu_->addAction(QStringLiteral("Add Fx Slot")), &QAction::triggered, fxCommandsMenu_,
                   [self] {
                     if (Ref<XAudioSendsManagerGUI> me = self.lock()) me->fxAddSlotButton(nullptr);
                   });
  item(fxCommandsMenu_, QStringLiteral("Reset Fx Chain"), &XAudioSendsManagerGUI::fxResetChainPreset);

  auto act = [self](void (XAudioSendsManagerGUI::*action)(XButton*)) {
    return [self, action](XButton* sender) {
      if (Ref<XAudioSendsManagerGUI> me = self.lock()) ((*me).*action)(sender);
    };
  };
  fxFileButton_->setAction(act(&XAudioSendsManagerGUI::fxFileButton));
  fxFuncButton_->setAction(act(&XAudioSendsManagerGUI::fxFuncButton));
  fxCommandsButton_->setAction(act(&XAudioSendsManagerGUI::fxCommandsButton));
  fxAddSlotButton_->setAction(act(&XAudioSendsManagerGUI::fxAddSlotButton));
  setOnOffFxButton(onOff);
  onOff->setAction([self](XButton* sender) {
    if (Ref<XAudioSendsManagerGUI> me = self.lock()) me->fxOnOffButton(sender);
  });
  XStripArtwork::setToggleImages(onOff, "tastoPower02 32x20", "tastoPower03 32x20");
  awakeFromNib();
  return view_;
}

void XAudioSendsManagerGUI::syncGUIsToAudioGenerator() {
  XAudioGeneratorGUI::syncGUIsToAudioGenerator();
  // Without a chain the switch shows off.
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (XToggleButton* b = onOffFxButton())
    b->setState(chain && chain->isON() ? XToggleButton::kOnState : XToggleButton::kOffState);
}

OSStatus XAudioSendsManagerGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                              const CfRef& prms) {
  OSStatus answer = XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
  // The chain's own switch is its on state.
  if (message == "kXAudioGeneratorTurnedFxON_OFF" || message == "kXAudioGeneratorTurnedON_OFF") {
    // The state is read back from the chain, not taken from the message. Without a chain the
    // switch keeps its last state, unlike in syncGUIsToAudioGenerator.
    Ref<XAudioSendsManager> chain = audioSendsManager();
    if (XToggleButton* b = onOffFxButton(); b && chain)
      b->setState(chain->isON() ? XToggleButton::kOnState : XToggleButton::kOffState);
  }
  return answer;
}

void XAudioSendsManagerGUI::fxLoadChainPreset() {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->loadPreset();
}
void XAudioSendsManagerGUI::fxSaveChainPreset() {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->savePreset();
}
void XAudioSendsManagerGUI::fxCopyChainPreset() {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->copyPreset();
}
void XAudioSendsManagerGUI::fxPasteChainPreset() {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->pastePreset();
}
void XAudioSendsManagerGUI::fxResetChainPreset() {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->resetAllEffects();
}
void XAudioSendsManagerGUI::fxAddSlotButton(XButton*) {
  if (Ref<XAudioSendsManager> c = audioSendsManager()) c->appendAudioEffectControl();
}

void XAudioSendsManagerGUI::fxOnOffButton(XButton* sender) {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (!chain) return;
  // The chain sets up the undo point with its owner.
  chain->setupUndo(LocalizedString({}, "Fx ON/OFF", ""), false, nullptr);
  auto* t = dynamic_cast<XToggleButton*>(sender);
  // The undo point has to come before this change, or it would be set up with the new state
  // already in place. A sender that is null or not a toggle button switches the chain off.
  chain->setIsON(t && t->state() == XToggleButton::kOnState);
  // listenToMessageFromController answers this same message by setting the switch from isON again.
  chain->broadcastMessageToReceivers("kXAudioGeneratorTurnedFxON_OFF");
}
