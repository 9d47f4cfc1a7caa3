#pragma once
// What sound sources need of the audio driver: its output rate and its
// output buses. The driver registers itself here when it starts; until then
// the rate is 0 and there are no buses.

#include <vector>

#include "platform/corefoundation/CfRef.h"

class XAudioDriverLink {
public:
  virtual ~XAudioDriverLink() = default;
  virtual double currentOutputSampleRate() = 0;
  // The output buses from bus 0 up.
  virtual std::vector<CfRef> audioOutputManagers() = 0;

  // Main thread only; the caller keeps the link alive while installed.
  static XAudioDriverLink* current() noexcept;
  static XAudioDriverLink* install(XAudioDriverLink* link) noexcept;
};
