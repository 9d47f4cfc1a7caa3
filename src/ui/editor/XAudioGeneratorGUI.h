#pragma once
// A receiver of one source's messages, optionally of its time-poll
// broadcaster's refresh ticks too, that passes every message to its delegate.

#include "core/XReceiver.h"
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class CfDictionary;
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

  // Registers one undo step of the source's state under the name; call it
  // before changing the source. Nothing without a source.
  void setupUndo(std::string_view actionName, const CfDictionary* userData);

protected:
  ~XAudioGeneratorGUI() override;

private:
  void attachBroadcaster(bool attach);

  WeakRef<XAudioGenerator> audioGenerator_;
  WeakRef<XController> broadcaster_;
  bool timePollingEnabled_ = false;
};
