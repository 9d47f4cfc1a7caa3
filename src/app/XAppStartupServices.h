#pragma once
// The services the start-up creates and the shut-down releases, over the
// real subsystems: folders, clipboards, MIDI, the time poller and clock,
// the MP3 codec, the audio driver, the plug-ins scan and the document
// controller's instruments menu. Installed by the application; main thread.

#include "core/XFrameworkManagerServices.h"

class XAppStartupServices : public XFrameworkManagerServices {
public:
  OSStatus start(Service service) override;
  OSStatus release(Release release) override;
};
