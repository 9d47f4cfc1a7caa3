#pragma once
// The audio driver on its null device for one test: made and opened, its
// output rate set and waited for (bounded) until the driver has announced
// it, so that no late announcement reaches the sources under test.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "platform/foundation/NotificationCenter.h"

namespace fxtest {

class NullDriver {
public:
  NullDriver() {
    // No JACK server by this name: the driver runs on the null device.
    const std::string name = "brev-none-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    if (XAudioDriver::createXAudioDriverStaticInstance() != 0) return;
    driver_ = XAudioDriver::currentAudioDriver();
    if (driver_ && driver_->doOpenDriver() != 0) driver_ = {};
  }
  ~NullDriver() {
    driver_ = {};
    XAudioDriver::disposeXAudioDriverStaticInstance();
  }
  NullDriver(const NullDriver&) = delete;
  NullDriver& operator=(const NullDriver&) = delete;

  const Ref<XAudioDriver>& driver() const { return driver_; }
  // The driver's announcement may come from its device listener's thread.
  bool setOutputRate(double rate) {
    if (!driver_) return false;
    if (XAudioDriver::currentOutputSampleRate() == rate) return true;
    std::atomic<int> announced{0};
    NotificationCenter::defaultCenter().addObserver(this, kXAudioDriverSampleRateDidChange, nullptr,
                                                    [&](const Notification&) { ++announced; });
    driver_->setIOSampleRate(float(rate));
    for (int i = 0; i < 150 && announced.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    NotificationCenter::defaultCenter().removeObserversOf(this);
    return XAudioDriver::currentOutputSampleRate() == rate && announced.load() == 1;
  }

private:
  Ref<XAudioDriver> driver_;
};

}  // namespace fxtest
