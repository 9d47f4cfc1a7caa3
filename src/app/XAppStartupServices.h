#pragma once
// The services the start-up creates and the shut-down releases, over the
// real subsystems: folders, clipboards, MIDI, the time poller and clock,
// the MP3 codec, the audio driver, the plug-ins scan and the document
// controller's instruments menu. Installed by the application; main thread.

#include <memory>
#include <thread>

#include "core/XFrameworkManagerServices.h"

class XDocumentController;
class XLV2ComponentSource;

class XAppStartupServices : public XFrameworkManagerServices {
public:
  XAppStartupServices();
  ~XAppStartupServices() override;

  // Starts reading the installed plug-ins now, beside the start-up; the scan
  // in its turn takes what was read. `reading`: a source already reading.
  void prefetchPlugIns(std::shared_ptr<XLV2ComponentSource> reading = nullptr);
  // Starts listing the sound devices now, on a thread of its own (the sound
  // libraries probe every card and server); the driver step waits for it.
  void prefetchAudioHardware();
  // Loads the image-format plug-ins now, on a thread of its own: the first
  // image the windows read (the menu bar's icons) would load them all.
  void prefetchImageFormats();
  OSStatus start(Service service) override;
  OSStatus release(Release release) override;

private:
  OSStatus scanPlugIns();

  void finishAudioHardwarePrefetch();

  std::shared_ptr<XLV2ComponentSource> plugInSource_;
  std::thread hardwarePrefetch_;
  std::thread imageFormatsPrefetch_;
  // Made by the start-up unless a controller is installed already (tests
  // install their own); it lives until the services go.
  std::unique_ptr<XDocumentController> documentController_;
};
