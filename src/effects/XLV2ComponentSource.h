#pragma once
// The installed LV2 plug-ins as plug-in components: effects, music effects
// (those taking MIDI) and instruments, named "author: name".

#include <future>
#include <thread>

#include "effects/XAUPluginsManager.h"
#include "platform/audiounit/LV2PluginScanner.h"

class XLV2ComponentSource : public XAUComponentSource {
public:
  ~XLV2ComponentSource() override;
  // Reads the installed plug-ins on a thread of its own from now on, so the
  // first components() call finds them ready (the thread then tears lilv's
  // world down on its own).
  void prefetch();
  // Whether components() can answer without waiting for the reading.
  bool ready() const;
  std::vector<CAComponent> components(uint32_t type) override;

private:
  bool scanned_ = false;
  std::future<std::vector<LV2PluginInfo>> pending_;
  std::thread reader_;
  std::vector<CAComponent> all_;
};
