#pragma once
// The process-wide services the start-up creates and the shut-down releases
// live in later subsystems; the settings manager reaches them only through
// this interface, which the application shell installs. A service whose
// subsystem is missing is simply not done (its status 0). Main thread only.

#include <cstdint>

#include "platform/foundation/StatusException.h"

// Posted by the plug-ins scan once per plug-in added, the last name
// compared as the object (a text), or none.
inline constexpr const char kXAUPluginsManagerScanningAUPlugin[] = "kXAUPluginsManagerScanningAUPlugin";

class XFrameworkManagerServices {
public:
  virtual ~XFrameworkManagerServices() = default;

  // What the start-up makes, in the order it makes them.
  enum class Service : uint8_t {
    audioFileMasterFactory,  // with the application folders
    documentController,      // the application's document controller
    keyCmdsManager,          // the transport keys
    audioFileClipboards,     // audio-file and generic-marker clipboards
    sendsManagerClipboard,   // the effect-chain clipboard
    midiClient,              // load the MIDI defaults, make and sign in the shared client
    timePollerAndMIDIClock,
    mp3Codec,
    audioDriver,       // make the driver and open it
    plugInsManagers,   // the plug-ins list with its scan, then the built-in effects
    instrumentsMenu,   // the document controller's instruments menu
    audioDriverStart,  // "kXAudioDriverStart" to the current driver
  };

  // What the shut-down releases, in its order.
  enum class Release : uint8_t {
    timePoller,
    midiSignOut,
    sysexPortManager,
    sharedMIDIClient,
    midiClockGenerator,
    audioFileClipboard,
    genericMarkerClipboard,
    sendsManagerClipboard,
    audioDriver,
    plugInsManager,
    audioFileMasterFactory,
    keyboardManager,
  };

  // Either may throw CXException; the caller reports it.
  virtual OSStatus start(Service service) = 0;
  virtual OSStatus release(Release release) = 0;

  static const char* name(Service service) noexcept;
  static const char* name(Release release) noexcept;

  // The installed services, or null. The caller keeps them alive.
  static XFrameworkManagerServices* installed() noexcept;
  // Answers the previous services; null removes them.
  static XFrameworkManagerServices* install(XFrameworkManagerServices* services) noexcept;
};
