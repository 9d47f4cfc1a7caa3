/*
 * Fills a combo box and converts between its rows and device channels, both ways by the offset of
 * 2 that the rows ahead of the names create.
 */
#include "ui/editor/XDeviceChannelMenus.h"

#include <QComboBox>
#include <QLabel>

#include "platform/foundation/LocalizedStrings.h"

void XDeviceChannelMenus::fill(QComboBox* menu, const std::vector<std::string>& names) {
  if (!menu) return;
  menu->clear();
  menu->addItem(QString::fromStdString(LocalizedString({}, "None", "")));
  if (names.empty()) return;
  menu->insertSeparator(1);
  for (const std::string& n : names) menu->addItem(QString::fromStdString(n));
}

void XDeviceChannelMenus::select(QComboBox* menu, QLabel* name, int32_t channel, int indexBeyondList) {
  if (menu) {
    // With two names the count is 4, so channel 1 takes row 3 and channel 2 falls to
    // indexBeyondList.
    const int index = channel < 0 ? 0 : channel + 2;
    menu->setCurrentIndex(index < menu->count() ? index : indexBeyondList);
  }
  if (name) name->setText(selectedTitle(menu));
}

int32_t XDeviceChannelMenus::selectedChannel(const QComboBox* menu) {
  const int k = menu ? menu->currentIndex() : -1;
  // A null menu, no selection and the separator row also give -1.
  return k >= 2 ? k - 2 : -1;
}

QString XDeviceChannelMenus::selectedTitle(const QComboBox* menu) {
  return menu && menu->currentIndex() >= 0 ? menu->currentText() : QStringLiteral("-");
}
