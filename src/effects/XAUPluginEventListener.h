#pragma once
// The plug-in's event listener: every 0.5 s on the thread that made it (the
// main thread's event loop), compares the plug-in's control values and
// latency with the last look and announces each change to the plug-in's
// receivers and on the notification centre, with the plug-in as object.
// LV2 control ports carry no gesture or preset events of their own.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class QTimer;
class XAUPlugin;

inline constexpr const char kXAudioEffectLatencyChanged[] = "kXAudioEffectLatencyChanged";

class XAUPluginEventListener {
public:
  static constexpr int kIntervalMs = 500;

  explicit XAUPluginEventListener(XAUPlugin& plugin);
  ~XAUPluginEventListener();
  XAUPluginEventListener(const XAUPluginEventListener&) = delete;
  XAUPluginEventListener& operator=(const XAUPluginEventListener&) = delete;

  // One look, as the timer takes it; answers the number of changes announced.
  uint32_t poll();

private:
  XAUPlugin& plugin_;
  std::unique_ptr<QTimer> timer_;
  std::vector<float> values_;
  uint32_t latency_ = 0;
};
