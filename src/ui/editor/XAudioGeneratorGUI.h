#pragma once
// A receiver of one source's messages, optionally of its time-poll
// broadcaster's refresh ticks too, that passes every message to its delegate.
// The broadcaster relays ticks with the source as sender; they reach the
// delegate with the broadcaster as controller, so a delegate can tell a
// refresh tick from the source's own message of the same name.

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
  virtual void setAudioGenerator(const Ref<XAudioGenerator>& source);

  bool timePollingEnabled() const { return timePollingEnabled_; }
  void setTimePollingEnabled(bool enabled);
  // The broadcaster the ticks come from, or null.
  Ref<XController> timePollBroadcaster() const;

  // Registers one undo step of the source's state under the name; call it
  // before changing the source. Nothing without a source.
  void setupUndo(std::string_view actionName, const CfDictionary* userData);

protected:
  ~XAudioGeneratorGUI() override;

private:
  class TickRelay;
  void attachBroadcaster(bool attach);

  WeakRef<XAudioGenerator> audioGenerator_;
  WeakRef<XController> broadcaster_;
  Ref<XReceiver> tickRelay_;
  bool timePollingEnabled_ = false;
};
