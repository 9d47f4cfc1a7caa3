#pragma once
// A driver without devices, sized by hand, and small helpers for the bus,
// input-manager and live-input suites.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SourceTestSupport.h"
#include "engine/XAudioDriver.h"
#include "platform/foundation/NotificationCenter.h"

namespace iotest {

// A fresh current driver with the given channel counts (no device is opened),
// and the driver's class settings put back afterwards.
class DriverFixture : public ::testing::Test {
protected:
  void SetUp() override {
    outs_ = XAudioDriver::useDefaultAssignedOutputs();
    ins_ = XAudioDriver::useDefaultAssignedInputs();
    outL_ = XAudioDriver::defaultAssignedOutputL();
    outR_ = XAudioDriver::defaultAssignedOutputR();
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    ASSERT_TRUE(driver);
    setChannels(2, 2);
  }
  void TearDown() override {
    XAudioDriver::setUseDefaultAssignedOutputs(outs_);
    XAudioDriver::setUseDefaultAssignedInputs(ins_);
    XAudioDriver::setDefaultAssignedOutputL(outL_);
    XAudioDriver::setDefaultAssignedOutputR(outR_);
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
  }
  void setChannels(uint32_t in, uint32_t out) { ASSERT_EQ(driver->allocateAudioBuffers(in, out, 4096, 4096), 0); }

  Ref<XAudioDriver> driver;

private:
  bool outs_ = true, ins_ = true;
  int32_t outL_ = 0, outR_ = 1;
};

// Counts the posts of one notification from one sender.
class PostCounter {
public:
  PostCounter(std::string_view name, const CfObject* sender) {
    id_ = NotificationCenter::defaultCenter().addObserver(this, name, sender, [this](const Notification&) { ++count; });
  }
  ~PostCounter() { NotificationCenter::defaultCenter().removeObserver(id_); }
  PostCounter(const PostCounter&) = delete;
  PostCounter& operator=(const PostCounter&) = delete;
  int count = 0;

private:
  uint64_t id_ = 0;
};

// Device-style channel buffers, each filled with one value.
struct Buffers {
  Buffers(uint32_t channels, uint32_t frames, float fill = 0.0f) : data(channels, std::vector<float>(frames, fill)) {
    for (auto& d : data) ptrs.push_back(d.data());
  }
  float* const* array() { return ptrs.data(); }
  std::vector<std::vector<float>> data;
  std::vector<float*> ptrs;
};

// Every sample of `v` from `from` up to `to` equals `value` (to within 1e-6).
inline ::testing::AssertionResult allEqual(const std::vector<float>& v, float value, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (std::abs(v[i] - value) > 1e-6f)
      return ::testing::AssertionFailure() << "sample " << i << " is " << v[i] << ", expected " << value;
  return ::testing::AssertionSuccess();
}

}  // namespace iotest
