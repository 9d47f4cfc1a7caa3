#pragma once
// What the tests that run the driver on a JACK test server share: a Qt
// application for the main thread's events, a spin of its loop, and opening
// the driver on the server's device.

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "support/JackTestServer.h"
#include "support/SpinUntil.h"

namespace brevtest {

inline QCoreApplication& jackTestApp() {
  static int argc = 1;
  static char name[] = "brev-jack-test";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

// Turns the main loop for `ms` milliseconds.
inline void spinEvents(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Names this process's JACK test server (before the hardware system's
// threads run: they read the environment) and makes the driver, keeping the
// server's period (the driver applies the stored size on opening) on the
// default devices. Null when the driver could not be made.
inline Ref<XAudioDriver> createDriverForJackServer(uint32_t period) {
  const std::string server = JackTestServer::nameForThisProcess();
  const char* current = std::getenv("JACK_DEFAULT_SERVER");
  if (!current || server != current) setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  if (XAudioDriver::createXAudioDriverStaticInstance() != 0) return {};
  XAudioDriver::setDefaultAudioBufferSize(period);
  XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
  return XAudioDriver::currentAudioDriver();
}

// Opens the driver on the JACK server's device (re-scanning until the new
// server accepts clients) and answers whether it got there.
inline bool openDriverOnJack(const Ref<XAudioDriver>& driver) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    AudioHardwareSystem::shared().rescan();
    spinEvents(50);
    driver->doOpenDriver();
    Ref<XAudioDevice> out = driver->outputAudioDevice();
    if (out && out->deviceUID().rfind("JACK:", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

}  // namespace brevtest
