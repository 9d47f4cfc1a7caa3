/*
 * Adds a choice between device inputs and outputs, and a channel menu each for left and right, to
 * the recorder panel. The recorder's recordFromInputs state drives both the buttons and the menus:
 * clicks write it, and the update methods read it back. In input mode the menus list the driver's
 * channels and show the input manager's redirections; in output mode they hold one fixed entry
 * each. Messages from the controller refresh the controls when the device or the mode changes.
 */
#include "mixer/gui/XAudioInputOutputRecorderGUI.h"

#include <QBoxLayout>
#include <QHBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "ui/editor/XDeviceChannelMenus.h"

void XAudioInputOutputRecorderGUI::buildExtraControls(QBoxLayout* rows) {
  auto* source = new QHBoxLayout;
  rows->addLayout(source);
  auto button = [&](const char* title, const char* name) {
    auto* b = new XToggleButton;
    b->setTitle(QString::fromLatin1(title));
    b->setObjectName(QString::fromLatin1(name));
    source->addWidget(b);
    return b;
  };
  useInputButton_ = button("Inputs", "useInputButton");
  useOutputButton_ = button("Outputs", "useOutputButton");
  auto* menus = new QHBoxLayout;
  rows->addLayout(menus);
  auto menu = [&](const char* name) {
    auto* m = new QComboBox;
    m->setObjectName(QString::fromLatin1(name));
    menus->addWidget(m);
    return m;
  };
  auto label = [&](const char* name) {
    auto* l = new QLabel(QStringLiteral("-"));
    l->setObjectName(QString::fromLatin1(name));
    menus->addWidget(l);
    return l;
  };
  leftInMenu_ = menu("leftInMenu");
  leftInName_ = label("leftInName");
  rightInMenu_ = menu("rightInMenu");
  rightInName_ = label("rightInName");
  leftInMenu_->setAccessibleName(QObject::tr("Left Input Channel"));
  rightInMenu_->setAccessibleName(QObject::tr("Right Input Channel"));

  // The callbacks hold the panel weakly, so a widget that outlives it does nothing and no
  // reference cycle arises. The weak reference is of the base type, hence the cast in each
  // callback.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  useInputButton_->setAction([weak](XButton* b) {
    if (auto me = refCast<XAudioInputOutputRecorderGUI>(weak.lock())) me->useInputButton(b);
  });
  useOutputButton_->setAction([weak](XButton* b) {
    if (auto me = refCast<XAudioInputOutputRecorderGUI>(weak.lock())) me->useOutputButton(b);
  });
  for (QComboBox* m : {leftInMenu_.data(), rightInMenu_.data()}) {
    const bool left = m == leftInMenu_;
    // The activated signal reports a user's choice, not a setCurrentIndex call, so filling or
    // selecting in code does not redirect an input. The menu is also the context object, which
    // ends the connection with it.
    QObject::connect(m, QOverload<int>::of(&QComboBox::activated), m, [weak, m, left](int) {
      auto me = refCast<XAudioInputOutputRecorderGUI>(weak.lock());
      if (!me) return;
      if (left)
        me->leftInMenu(m);
      else
        me->rightInMenu(m);
    });
  }
}

void XAudioInputOutputRecorderGUI::awakeFromNib() {
  XAudioRecorderGUI::awakeFromNib();
  const QColor white = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
  for (XToggleButton* b : {useInputButton_.data(), useOutputButton_.data()})
    if (b) b->setTitleTextColor(white);
  updateUseIOButtons();
}

bool XAudioInputOutputRecorderGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioInputOutputRecorder*>(object) != nullptr;
}

Ref<XAudioInputOutputRecorder> XAudioInputOutputRecorderGUI::audioInputOutputRecorder() const {
  return refCast<XAudioInputOutputRecorder>(audioGenerator());
}

void XAudioInputOutputRecorderGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The base call comes first because both updates look up the recorder through audioGenerator().
  XAudioRecorderGUI::setAudioGenerator(source);
  updateInputOutputPopupMenus();
  updateUseIOButtons();
}

void XAudioInputOutputRecorderGUI::useInputButton(QObject*) {
  if (Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder()) r->setRecordFromInputs(true);
  // Runs even without a recorder, so a click cannot leave the pair of buttons out of step with the
  // actual mode.
  updateUseIOButtons();
}

void XAudioInputOutputRecorderGUI::useOutputButton(QObject*) {
  if (Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder()) r->setRecordFromInputs(false);
  updateUseIOButtons();
}

void XAudioInputOutputRecorderGUI::updateUseIOButtons() {
  Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder();
  // With no recorder attached the panel shows input mode, matching the choice of menus in
  // updateInputOutputPopupMenus.
  const bool inputs = !r || r->recordFromInputs();
  if (useInputButton_) useInputButton_->setState(inputs ? 1 : 0);
  if (useOutputButton_) useOutputButton_->setState(inputs ? 0 : 1);
}

void XAudioInputOutputRecorderGUI::updateInputOutputPopupMenus() {
  Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder();
  if (!r || r->recordFromInputs())
    populateInputPopupMenu();
  else
    populateOutputPopupMenu();
}

void XAudioInputOutputRecorderGUI::populateInputPopupMenu() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  // Remembered so that updateInputPopupMenus can tell a changed device from an unchanged one; 0
  // stands for no driver.
  currentInputAudioDeviceID_ = driver ? driver->inputAudioDeviceID() : 0;
  Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder();
  const std::vector<std::string> names = r && driver ? driver->inputChannelsList() : std::vector<std::string>{};
  for (QComboBox* menu : {leftInMenu_.data(), rightInMenu_.data()}) XDeviceChannelMenus::fill(menu, names);
  Ref<XAudioInput> input = r ? r->audioInput() : Ref<XAudioInput>();
  Ref<XAudioInputManager> manager = input ? input->audioInputManager() : Ref<XAudioInputManager>();
  // Channels 0 and 1 are the recorder's left and right; -1 is passed when there is no manager to
  // ask.
  XDeviceChannelMenus::select(leftInMenu_, leftInName_, manager ? manager->inputRedirection(0) : -1, 0);
  XDeviceChannelMenus::select(rightInMenu_, rightInName_, manager ? manager->inputRedirection(1) : -1, 0);
}

// Replaces the channel list with one label entry per side; clearing first drops the device names
// left from input mode.
void XAudioInputOutputRecorderGUI::populateOutputPopupMenu() {
  const QString names[2] = {QStringLiteral("Out - L"), QStringLiteral("Out - R")};
  QComboBox* menus[2] = {leftInMenu_, rightInMenu_};
  QLabel* labels[2] = {leftInName_, rightInName_};
  for (int i = 0; i < 2; ++i) {
    if (menus[i]) {
      menus[i]->clear();
      menus[i]->addItem(names[i]);
      menus[i]->setCurrentIndex(0);
    }
    if (labels[i]) labels[i]->setText(names[i]);
  }
}

void XAudioInputOutputRecorderGUI::updateInputPopupMenus() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if ((driver ? driver->inputAudioDeviceID() : 0) != currentInputAudioDeviceID_) populateInputPopupMenu();
}

// The label is set last, so a CXException from the redirect is reported and leaves the old name in
// place. With no input manager the redirect is skipped, but the label still follows the menu.
void XAudioInputOutputRecorderGUI::choose(QComboBox* menu, QLabel* name, uint32_t recorderChannel) {
  if (!menu) return;
  try {
    Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder();
    Ref<XAudioInput> input = r ? r->audioInput() : Ref<XAudioInput>();
    if (Ref<XAudioInputManager> m = input ? input->audioInputManager() : Ref<XAudioInputManager>())
      m->redirectInputTo(recorderChannel, XDeviceChannelMenus::selectedChannel(menu));
    if (name) name->setText(XDeviceChannelMenus::selectedTitle(menu));
  } catch (const CXException& e) {
    ReportError("XAudioInputOutputRecorderGUI inMenu", e.GetCode());
  }
}

void XAudioInputOutputRecorderGUI::leftInMenu(QComboBox* sender) { choose(sender, leftInName_, 0); }
void XAudioInputOutputRecorderGUI::rightInMenu(QComboBox* sender) { choose(sender, rightInName_, 1); }

void XAudioInputOutputRecorderGUI::playForwardButton(QObject* sender) {
  Ref<XAudioInputOutputRecorder> r = audioInputOutputRecorder();
  // The alert informs and does not decide: the call goes on to the base class whether or not it
  // appeared.
  if (r && !r->onRecording()) r->showAlert(kXAudioInputOutputRecorderStandbyAlert, 0, "", &standbyAlertSuppressed_);
  XAudioRecorderGUI::playForwardButton(sender);
}

OSStatus XAudioInputOutputRecorderGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                     const CfRef& prms) {
  // A device switch refreshes the menus here and is then passed to the base class as well.
  if (message == kXAudioInputAudioDriverSwitchedToDevice) {
    updateInputOutputPopupMenus();
    return XAudioRecorderGUI::listenToMessageFromController(controller, message, prms);
  }
  // A mode change goes straight to the delegate, bypassing the base handling. The mode may be set
  // without a click on this panel, so the buttons are refreshed along with the menus.
  if (message == kXAudioInputOutputRecorderRecFromInputsChanged) {
    updateInputOutputPopupMenus();
    updateUseIOButtons();
    return broadcastMessageToDelegate(controller, message, prms);
  }
  return XAudioRecorderGUI::listenToMessageFromController(controller, message, prms);
}
