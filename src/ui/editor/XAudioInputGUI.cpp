/*
 * Fills two channel menus from the current driver's input device and sends each choice to the
 * input manager of the attached source. The device ID seen at the last fill is remembered, so a
 * device-switch message leads to a refill only when the ID differs. The driver is looked up on
 * each fill, while the manager is reached through the source, so the menus can list channels with
 * no source attached.
 */
#include "ui/editor/XAudioInputGUI.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "ui/editor/XDeviceChannelMenus.h"

bool XAudioInputGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioInput*>(object) != nullptr;
}

void XAudioInputGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  // Has to follow the base call, because the selection is read from audioGenerator(), which must
  // already be the new source.
  populateInputPopupMenu();
}

OSStatus XAudioInputGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                       const CfRef& prms) {
  if (isReceiving() && message == kXAudioInputAudioDriverSwitchedToDevice) {
    updateInputPopupMenus();
    // This message goes to the delegate from here and skips the base class handler; while not
    // receiving, it takes the base path like the others.
    return broadcastMessageToDelegate(controller, message, prms);
  }
  return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
}

void XAudioInputGUI::populateInputPopupMenu() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  // No driver counts as device 0, here and in updateInputPopupMenus(), so losing the driver after
  // a real device also triggers a refill, with an empty channel list.
  currentInputAudioDeviceID_ = driver ? driver->inputAudioDeviceID() : 0;
  const std::vector<std::string> names = driver ? driver->inputChannelsList() : std::vector<std::string>{};
  for (QComboBox* menu : {leftInMenu_.data(), rightInMenu_.data()}) XDeviceChannelMenus::fill(menu, names);
  auto input = refCast<XAudioInput>(audioGenerator());
  Ref<XAudioInputManager> manager = input ? input->audioInputManager() : Ref<XAudioInputManager>();
  // The menus are already filled at this point; only the selection and the name labels need a
  // manager.
  if (!manager) return;
  XDeviceChannelMenus::select(leftInMenu_, leftInName_, manager->inputRedirection(0), 0);
  XDeviceChannelMenus::select(rightInMenu_, rightInName_, manager->inputRedirection(1), 0);
}

void XAudioInputGUI::updateInputPopupMenus() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if ((driver ? driver->inputAudioDeviceID() : 0) != currentInputAudioDeviceID_) populateInputPopupMenu();
}

void XAudioInputGUI::choose(QComboBox* menu, QLabel* name, uint32_t sourceChannel) {
  if (!menu) return;
  const int32_t channel = XDeviceChannelMenus::selectedChannel(menu);
  auto input = refCast<XAudioInput>(audioGenerator());
  if (Ref<XAudioInputManager> m = input ? input->audioInputManager() : Ref<XAudioInputManager>())
    m->redirectInputTo(sourceChannel, channel);
  if (name) name->setText(menu->currentText());
}

void XAudioInputGUI::leftInMenu(QComboBox* sender) { choose(sender, leftInName_, 0); }
void XAudioInputGUI::rightInMenu(QComboBox* sender) { choose(sender, rightInName_, 1); }

void XAudioInputGUI::setLeftInMenu(QComboBox* menu) {
  leftInMenu_ = menu;
  if (!menu) return;
  // The connection belongs to the menu and may outlive this object, so it holds a weak reference
  // and locks it on each choice. QComboBox emits activated only for a user's choice, so filling or
  // selecting in code does not write a redirection back.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu](int) {
    if (auto me = refCast<XAudioInputGUI>(self.lock())) me->leftInMenu(menu);
  });
}

void XAudioInputGUI::setRightInMenu(QComboBox* menu) {
  rightInMenu_ = menu;
  if (!menu) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu](int) {
    if (auto me = refCast<XAudioInputGUI>(self.lock())) me->rightInMenu(menu);
  });
}

void XAudioInputGUI::buildInputMenus(QWidget* container) {
  auto* column = new QVBoxLayout(container);
  const char* names[][2] = {{"leftInMenu", "leftInName"}, {"rightInMenu", "rightInName"}};
  for (int side = 0; side < 2; ++side) {
    auto* menu = new QComboBox(container);
    menu->setObjectName(QString::fromLatin1(names[side][0]));
    auto* name = new QLabel(QStringLiteral("-"), container);
    name->setObjectName(QString::fromLatin1(names[side][1]));
    column->addWidget(menu);
    column->addWidget(name);
    if (side == 0) {
      setLeftInMenu(menu);
      setLeftInName(name);
    } else {
      setRightInMenu(menu);
      setRightInName(name);
    }
  }
  column->addStretch(1);
  // Runs last, when both menus and both labels are already stored in their members.
  awakeFromNib();
}
