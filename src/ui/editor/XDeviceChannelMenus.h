#pragma once
// The device-channel menus of the routing views: "None", a separator when
// the device has channels, then the channel names; menu index k >= 2 stands
// for device channel k - 2 and index 0 for none (-1).

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

class XDeviceChannelMenus {
public:
  XDeviceChannelMenus() = delete;

  static void fill(QComboBox* menu, const std::vector<std::string>& channelNames);
  // Selects the channel's item (for a channel without one the index given,
  // -1 selecting nothing) and shows the selected title, or "-", in the name.
  static void select(QComboBox* menu, QLabel* name, int32_t channel, int indexBeyondList);
  // The channel of the selected item, -1 for "None".
  static int32_t selectedChannel(const QComboBox* menu);
  static QString selectedTitle(const QComboBox* menu);
};
