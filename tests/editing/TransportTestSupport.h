#pragma once
// A transport with a length and a loop of its own (the base has neither), a
// fake auto-zero hook, a fake loop tool window and a log of receiver messages.

#include <string>
#include <vector>

#include "audiofile/XAudioLoop.h"
#include "core/XReceiver.h"
#include "editing/XAudioTransportUser.h"
#include "editing/XLoopWindowTool.h"

namespace brevtest {

class TestTransport : public XAudioTransportUser {
public:
  explicit TestTransport(uint64_t frames = 100000) : XAudioTransportUser(2), frames_(frames) {
    setSampleRate(1000.0);
    updateCycleMode();
  }
  uint64_t numOfFrames() const override { return frames_; }
  void setFrames(uint64_t n) { frames_ = n; }

  Ref<XAudioLoop> audioLoop() const override {
    return makeRef<XAudioLoop>(audioLoopStart(), audioLoopLength(), loopMode_);
  }
  bool isAudioLoopOn() const override { return loopMode_ != kXAudioLoopTypeOff; }
  void setAudioLoopOn(bool on) override { setAudioLoopMode(on ? kXAudioLoopTypeForward : kXAudioLoopTypeOff); }
  int32_t audioLoopMode() const override { return loopMode_; }
  void setAudioLoopMode(int32_t mode) override {
    loopMode_ = mode;
    updateCycleMode();
  }

  // The fake hook snaps down to a multiple of `snap` (0: no snapping).
  uint64_t checkAutoZero(uint64_t p, int32_t channel) const override {
    hookCalls.push_back({p, channel});
    return snap ? p - p % snap : p;
  }

  uint64_t snap = 0;
  mutable std::vector<std::pair<uint64_t, int32_t>> hookCalls;

private:
  uint64_t frames_;
  int32_t loopMode_ = kXAudioLoopTypeOff;
};

class MessageLog : public XReceiver {
public:
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override {
    messages.emplace_back(message);
    params.push_back(prms);
    return 0;
  }
  size_t count(std::string_view m) const {
    size_t n = 0;
    for (const auto& s : messages) n += s == m;
    return n;
  }
  void clear() {
    messages.clear();
    params.clear();
  }
  std::vector<std::string> messages;
  std::vector<CfRef> params;
};

class FakeLoopTool : public XLoopWindowTool {
public:
  void setAudioTransportUser(XAudioTransportUser* t) override { transport = t; }
  void showWindow() override {
    visible = true;
    ++shows;
  }
  void orderOut() override { visible = false; }
  bool isVisible() const override { return visible; }
  XAudioTransportUser* transport = nullptr;
  bool visible = false;
  int shows = 0;
};

}  // namespace brevtest
