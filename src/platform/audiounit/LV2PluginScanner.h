#pragma once
// Lists the installed LV2 plug-ins (LV2_PATH, else lilv's default folders)
// that take and give audio, or that are instruments, in lilv's order.

#include <functional>
#include <string>
#include <vector>

enum class LV2PluginKind { Effect, MusicEffect, Instrument };

struct LV2PluginInfo {
  std::string uri;
  std::string name;
  std::string author;  // may be empty
  LV2PluginKind kind = LV2PluginKind::Effect;
};

struct LV2PluginScanner {
  static std::vector<LV2PluginInfo> installedPlugins();
  // The same list handed to `found` as soon as it is read, before lilv's
  // world is torn down (which takes a while); returns after the teardown.
  static void installedPlugins(const std::function<void(std::vector<LV2PluginInfo>)>& found);
};
