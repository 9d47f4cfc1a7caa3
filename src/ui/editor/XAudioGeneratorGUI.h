#pragma once
// A receiver of one source's messages, optionally of its time-poll
// broadcaster's refresh ticks too, that passes every message to its delegate.

#include "core/XReceiver.h"
#include "platform/corefoundation/CfRef.h"

class XAudioGenerator;
class XController;

class XAudioGeneratorGUI : public XReceiver {
public:
  XAudioGeneratorGUI() = default;

  Ref<XAudioGenerator> audioGenerator() const;
  // Leaves the previous source (and its broadcaster) and joins the new one.
  void setAudioGenerator(const Ref<XAudioGenerator>& source);

  bool timePollingEnabled() const { return timePollingEnabled_; }
  void setTimePollingEnabled(bool enabled);

protected:
  ~XAudioGeneratorGUI() override;

private:
  void attachBroadcaster(bool attach);

  WeakRef<XAudioGenerator> audioGenerator_;
  WeakRef<XController> broadcaster_;
  bool timePollingEnabled_ = false;
};
