/*
 * Routes a bus's two sides to device channels through a pair of menus, and keeps the menus in step
 * with the bus. A user's pick runs through choose to redirectOutputTo; a redirect or reset message
 * from the bus comes back through listenToMessageFromController. The items depend on the driver's
 * device and the selection on the bus, so listing and selecting are separate steps, and listing
 * ends by selecting. currentAudioDeviceID_ records the device last listed, with 0 standing for no
 * driver.
 */
#include "mixer/gui/XAudioOutputManagerGUI.h"

#include <QGridLayout>

#include "engine/XAudioDriver.h"
#include "engine/XAudioIOManager.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XElidedComboBox.h"
#include "ui/controls/XElidedLabel.h"
#include "ui/editor/XDeviceChannelMenus.h"

void XAudioOutputManagerGUI::buildControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  const char* sides[2][3] = {{"leftMenu", "leftName", "L"}, {"rightMenu", "rightName", "R"}};
  for (int c = 0; c < 2; ++c) {
    auto* caption = new QLabel(QString::fromLatin1(sides[c][2]), parent);
    auto* menu = new XElidedComboBox(parent);
    menu->setObjectName(QString::fromLatin1(sides[c][0]));
    // Gives the menu something to show until populatePopupMenu lists a device. With no driver,
    // rebuildPopupMenus compares 0 with the initial 0 and does not list.
    menu->addItem(QString::fromStdString(LocalizedString({}, "None", "")));
    // Under its menu, the whole width of a narrow strip: a long port name
    // gives way in the middle, where such names are alike.
    auto* name = new XElidedLabel(QStringLiteral("-"), parent);
    name->setElideMode(Qt::ElideMiddle);
    name->setObjectName(QString::fromLatin1(sides[c][1]));
    // A screen reader names the menu by its caption.
    caption->setBuddy(menu);
    // Each side takes two rows: the left uses 0 and 1, the right 2 and 3, with the name spanning
    // both columns of its second row.
    grid->addWidget(caption, 2 * c, 0);
    grid->addWidget(menu, 2 * c, 1);
    grid->addWidget(name, 2 * c + 1, 0, 1, 2);
    if (c == 0) {
      // The menu setters also connect the user's choice to its action, so storing the pointer
      // alone would leave the menu without effect.
      setLeftMenu(menu);
      setLeftName(name);
    } else {
      setRightMenu(menu);
      setRightName(name);
    }
  }
  grid->setColumnStretch(1, 1);
  awakeFromNib();
}

// Null fails the test as well, since a dynamic_cast of null gives null.
bool XAudioOutputManagerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioOutputManager*>(object) != nullptr;
}

Ref<XAudioOutputManager> XAudioOutputManagerGUI::audioOutputManager() const {
  return refCast<XAudioOutputManager>(audioGenerator());
}

void XAudioOutputManagerGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The binding comes first because updatePopupMenus reads the bus back through audioGenerator().
  XAudioGeneratorGUI::setAudioGenerator(source);
  rebuildPopupMenus();
  // Another bus on the same device: its own channels, not the last bus's.
  updatePopupMenus();
}

void XAudioOutputManagerGUI::rebuildPopupMenus() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  // Losing the driver counts as a change: after listing device 41, 0 differs from 41 and the menus
  // are filled again from an empty list.
  if ((driver ? driver->outputAudioDeviceID() : 0) != currentAudioDeviceID_) populatePopupMenu();
}

// Lists without comparing IDs, so a reset message refreshes the channels even when the device is
// still the same.
void XAudioOutputManagerGUI::populatePopupMenu() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  currentAudioDeviceID_ = driver ? driver->outputAudioDeviceID() : 0;
  const std::vector<std::string> names = driver ? driver->outputChannelsList() : std::vector<std::string>{};
  for (QComboBox* menu : {leftMenu_.data(), rightMenu_.data()}) XDeviceChannelMenus::fill(menu, names);
  updatePopupMenus();
}

void XAudioOutputManagerGUI::updatePopupMenus() {
  Ref<XAudioOutputManager> bus = audioOutputManager();
  // With no bus bound, the menus and names keep what they last showed.
  if (!bus) return;
  // A channel the menu does not list selects nothing.
  XDeviceChannelMenus::select(leftMenu_, leftName_, bus->outputRedirection(0), -1);
  XDeviceChannelMenus::select(rightMenu_, rightName_, bus->outputRedirection(1), -1);
}

// `side` is the index that updatePopupMenus reads with outputRedirection: 0 left, 1 right. The
// name is taken from the menu, not from the bus, so it follows the choice even when no bus is
// bound.
void XAudioOutputManagerGUI::choose(QComboBox* menu, QLabel* name, uint32_t side) {
  if (!menu) return;
  if (Ref<XAudioOutputManager> bus = audioOutputManager())
    bus->redirectOutputTo(side, XDeviceChannelMenus::selectedChannel(menu));
  if (name) name->setText(XDeviceChannelMenus::selectedTitle(menu));
}

void XAudioOutputManagerGUI::leftMenu(QComboBox* sender) { choose(sender, leftName_, 0); }

void XAudioOutputManagerGUI::rightMenu(QComboBox* sender) { choose(sender, rightName_, 1); }

OSStatus XAudioOutputManagerGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                               const CfRef& prms) {
  Ref<XAudioOutputManager> bus = audioOutputManager();
  // Handles messages of the bound bus only, compared by identity; the rest go to the inherited
  // handler. The two handled here bypass that handler and go straight on to the delegate. A
  // redirect changes just the selection, while a reset lists the channels anew.
  if (isReceiving() && bus && controller.get() == bus.get()) {
    if (message == kXRedirectIOCmd) {
      updatePopupMenus();
      return broadcastMessageToDelegate(controller, message, prms);
    }
    if (message == kXResetIOManagerCmd) {
      populatePopupMenu();
      return broadcastMessageToDelegate(controller, message, prms);
    }
  }
  return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
}

void XAudioOutputManagerGUI::connectMenu(QComboBox* menu, void (XAudioOutputManagerGUI::*action)(QComboBox*)) {
  if (!menu) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // Qt sends activated for a user's choice only, so the selecting done by updatePopupMenus does
  // not come back as a new redirect. The menu is also the connection's context: the connection
  // ends with it, which keeps the captured raw pointer valid whenever the action runs.
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu, action](int) {
    if (auto me = refCast<XAudioOutputManagerGUI>(self.lock())) ((*me).*action)(menu);
  });
}

void XAudioOutputManagerGUI::setLeftMenu(QComboBox* menu) {
  leftMenu_ = menu;
  connectMenu(menu, &XAudioOutputManagerGUI::leftMenu);
}

void XAudioOutputManagerGUI::setRightMenu(QComboBox* menu) {
  rightMenu_ = menu;
  connectMenu(menu, &XAudioOutputManagerGUI::rightMenu);
}
