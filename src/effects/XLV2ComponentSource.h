#pragma once
// The installed LV2 plug-ins as plug-in components: effects, music effects
// (those taking MIDI) and instruments, named "author: name".

#include "effects/XAUPluginsManager.h"

class XLV2ComponentSource : public XAUComponentSource {
public:
  std::vector<CAComponent> components(uint32_t type) override;

private:
  bool scanned_ = false;
  std::vector<CAComponent> all_;
};
