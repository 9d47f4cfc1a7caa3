#pragma once
// Lists the installed LV2 plug-ins (LV2_PATH, else lilv's default folders)
// that take and give audio, or that are instruments, in lilv's order.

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
};
