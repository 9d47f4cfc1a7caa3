#pragma once
// Base of the MIDI ports: one endpoint of the platform, chosen by 1-based
// device index and remembered by unique ID, a channel (0..15, 16 = all) and
// the packet queues. The subclasses connect and disconnect.
//
// Threads: made, changed and observed on the main thread; the queues guard
// themselves.

#include <atomic>
#include <memory>

#include "core/XController.h"
#include "midi/CXMIDIQueue.h"
#include "midi/XMIDIClient.h"

struct Notification;

inline constexpr const char kXMIDIEventMsg[] = "kXMIDIEventMsg";
inline constexpr int32_t kXMIDIAllChannels = 16;

class XMIDIPort : public XController {
public:
  XMIDIPort(const Ref<XMIDIClient>& client, bool useSysex);

  // A new port on the same client with the same system-exclusive use,
  // channel and device index.
  virtual Ref<XMIDIPort> copy() const;

  Ref<XMIDIClient> midiClient() const { return midiClient_; }
  MIDIPortRef portRef() const noexcept { return portRef_; }
  int32_t portRefNum() const noexcept { return 0; }
  int32_t portUniqueID() const noexcept { return portUniqueID_; }
  int32_t midiChannel() const noexcept { return midiChannel_.load(std::memory_order_relaxed); }
  // Values above 16, and negative ones, become 16.
  virtual void setMidiChannel(int32_t channel);
  int32_t midiPortType() const noexcept { return midiPortType_; }

  bool useSysex() const noexcept { return sysexQueue_ != nullptr; }
  void setUseSysex(bool use);

  uint32_t numOfDevices() const;
  // Follows the endpoint by unique ID when its position changes.
  int32_t midiDeviceIndex() const;
  OSStatus setMidiDeviceIndex(int32_t deviceIndex);

  virtual OSStatus midiPortUpdate(const MIDIEndpointRef* endpoint) {
    (void)endpoint;
    return 0;
  }
  virtual OSStatus openCloseConnection(bool open) {
    (void)open;
    return 0;
  }
  virtual void midiPanic() {}
  virtual void midiClientMIDIObjectAddRemove() {}
  void midiClientMIDIObjectAddRemove(const Notification& notification);
  virtual void midiFlush();

  CXMIDIQueue* packetQueue() noexcept { return queue_.get(); }
  CXMIDIQueue* sysexPacketQueue() noexcept { return sysexQueue_.get(); }

protected:
  ~XMIDIPort() override;
  // Releases what the base holds; the subclass destructors call it after
  // disconnecting.
  void stopObserving();
  // A new endpoint (null: none) in the subclass's own slot: the connection
  // is closed, the endpoint and its unique ID taken, and opened again.
  OSStatus updateEndpoint(const MIDIEndpointRef* endpoint, MIDIEndpointRef& slot);
  // The end of a subclass's construction, given what adding its port
  // answered: the device (1 to the count, else none) and the channel are set;
  // a failure is reported under `where`.
  void finishInit(OSStatus added, int32_t deviceIndex, int32_t channel, const char* where);

  int32_t midiPortType_ = 0;
  std::atomic<int32_t> midiChannel_{kXMIDIAllChannels};
  int32_t portUniqueID_ = 0;
  std::unique_ptr<CXMIDIQueue> queue_;
  std::unique_ptr<CXMIDIQueue> sysexQueue_;
  Ref<XMIDIClient> midiClient_;
  MIDIPortRef portRef_ = 0;

private:
  uint64_t observer_ = 0;
};
