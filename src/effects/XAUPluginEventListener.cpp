/*
 * Finds changes that a plug-in makes to its controls and latency by itself and announces them. The
 * constructor takes a first snapshot, so values already in place at opening are not announced.
 * Each timer tick then runs poll, which compares the live values with the snapshot and updates it.
 */
#include "effects/XAUPluginEventListener.h"

#include <QCoreApplication>
#include <QTimer>

#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectParameterValue.h"
#include "platform/foundation/NotificationCenter.h"

XAUPluginEventListener::XAUPluginEventListener(XAUPlugin& plugin)
    : plugin_(plugin), timer_(std::make_unique<QTimer>()) {
  const uint32_t n = plugin_.numOfParameters();
  values_.resize(n);
  for (uint32_t i = 0; i < n; ++i) values_[i] = plugin_.parameterValue(i);
  latency_ = plugin_.IOLatency();
  timer_->setInterval(kIntervalMs);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
  // Without an event loop (a command-line render) nobody looks at events.
  if (QCoreApplication::instance()) timer_->start();
}

XAUPluginEventListener::~XAUPluginEventListener() { timer_->stop(); }

uint32_t XAUPluginEventListener::poll() {
  uint32_t changes = 0;
  const CfRef object = CfRef::retain(&plugin_);
  // The number of controls stays the one read at construction.
  for (uint32_t i = 0; i < values_.size(); ++i) {
    const float v = plugin_.parameterValue(i);
    if (v == values_[i]) continue;
    // Stored before the announcement, so a receiver that calls poll again does not get the same
    // change twice.
    values_[i] = v;
    ++changes;
    plugin_.broadcastMessageToReceivers(kXAudioEffectParameterChange, makeRef<XAudioEffectParameterValue>(i, v));
    NotificationCenter::defaultCenter().post(kXAudioEffectParameterChange, object);
  }
  const uint32_t latency = plugin_.IOLatency();
  if (latency != latency_) {
    latency_ = latency;
    ++changes;
    plugin_.broadcastMessageToReceivers(kXAudioEffectLatencyChanged);
    NotificationCenter::defaultCenter().post(kXAudioEffectLatencyChanged, object);
  }
  return changes;
}
