#pragma once
// A layout sounding on the null device for one test: the driver opened at
// 44.1 kHz, an output bus signed in, the layout on it and the driver
// started; all undone in reverse when it goes.

#include <gtest/gtest.h>

#include "../../effects/NullDriverSupport.h"
#include "cd/layout/XAudioCDLayout.h"
#include "engine/XAudioOutputManager.h"

namespace cduitest {

class NullDevicePlayback {
public:
  explicit NullDevicePlayback(XAudioCDLayout& layout) : layout_(layout) {
    noDevice_ = !null_.driver() || !null_.setOutputRate(44100);
    if (noDevice_) return;
    bus_ = makeRef<XAudioOutputManager>(2, 8, 0);
    if (bus_->signInAudioDriver() != 0) return;
    layout_.addAudioOutputManager(bus_);
    layout_.setIsON(true);
    ready_ = null_.driver()->doStart() == 0;
  }
  ~NullDevicePlayback() {
    layout_.doStop();
    if (ready_) null_.driver()->doStop();
    if (bus_) {
      layout_.removeAudioOutputManager(bus_);
      bus_->dispose();
    }
  }
  NullDevicePlayback(const NullDevicePlayback&) = delete;
  NullDevicePlayback& operator=(const NullDevicePlayback&) = delete;
  // No null device here: a test skips.
  bool noDevice() const { return noDevice_; }
  // The bus signed in and the driver started.
  bool ready() const { return ready_; }

private:
  XAudioCDLayout& layout_;
  fxtest::NullDriver null_;
  Ref<XAudioOutputManager> bus_;
  bool noDevice_ = false;
  bool ready_ = false;
};

}  // namespace cduitest
