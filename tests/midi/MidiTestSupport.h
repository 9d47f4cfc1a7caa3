#pragma once
// Packet lists built by hand, and a listener that keeps what a port
// broadcasts as "kXMIDIEventMsg".

#include <cstring>
#include <mutex>
#include <vector>

#include "core/XReceiver.h"
#include "core/XReceiverDelegate.h"
#include "midi/XMIDIPacket.h"
#include "midi/XMIDIPort.h"

namespace brevtest {

using Bytes = std::vector<uint8_t>;

// A packet list in a buffer of exactly its own size.
class PacketListBuilder {
public:
  PacketListBuilder() : bytes_(4, 0) {}
  PacketListBuilder& add(const Bytes& data, uint64_t timeStamp = 0) { return addRaw(data, timeStamp, data.size()); }
  // The length field may differ from the bytes that follow.
  PacketListBuilder& addRaw(const Bytes& data, uint64_t timeStamp, size_t lengthField) {
    const size_t at = bytes_.size();
    bytes_.resize(at + kMIDIPacketHeaderSize + data.size());
    const auto len = static_cast<uint16_t>(lengthField);
    std::memcpy(&bytes_[at], &timeStamp, 8);
    std::memcpy(&bytes_[at + 8], &len, 2);
    if (!data.empty()) std::memcpy(&bytes_[at + 10], data.data(), data.size());
    setCount(count() + 1);
    return *this;
  }
  // Cuts bytes off the end (a list whose last packet is incomplete).
  PacketListBuilder& truncate(size_t n) {
    bytes_.resize(bytes_.size() - n);
    return *this;
  }
  PacketListBuilder& setCount(uint32_t n) {
    std::memcpy(bytes_.data(), &n, 4);
    return *this;
  }
  uint32_t count() const {
    uint32_t n;
    std::memcpy(&n, bytes_.data(), 4);
    return n;
  }
  // A copy in a heap block of exactly its size, so that the sanitizers see
  // any read past the end.
  std::unique_ptr<uint8_t[]> block() const {
    auto b = std::make_unique<uint8_t[]>(bytes_.size());
    std::memcpy(b.get(), bytes_.data(), bytes_.size());
    return b;
  }
  size_t size() const { return bytes_.size(); }

private:
  Bytes bytes_;
};

template <class Port>
void feed(Port& port, const PacketListBuilder& list) {
  auto block = list.block();
  port.midiReadHook(reinterpret_cast<const MIDIPacketList*>(block.get()), list.size(), nullptr);
}

class Heard : public CfObject, public XReceiverDelegate {
public:
  struct Message {
    Bytes bytes;
    uint64_t timeStamp;
  };
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override {
    auto* p = dynamic_cast<XMIDIPacket*>(prms.get());
    if (message != kXMIDIEventMsg || !p) return 0;
    const MIDIPacket* m = p->midiPacket();
    std::lock_guard<std::mutex> g(mutex_);
    messages_.push_back({Bytes(m->data, m->data + m->length), m->timeStamp});
    return 0;
  }
  std::vector<Message> messages() const {
    std::lock_guard<std::mutex> g(mutex_);
    return messages_;
  }
  std::vector<Bytes> bytes() const {
    std::vector<Bytes> out;
    for (const Message& m : messages()) out.push_back(m.bytes);
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> g(mutex_);
    messages_.clear();
  }

private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
};

// A listener registered on the port for its lifetime.
struct Listening {
  explicit Listening(XController& port) : port_(port) {
    receiver->setDelegate(heard);
    port_.addReceiver(receiver);
  }
  ~Listening() { port_.removeReceiver(receiver); }
  XController& port_;
  Ref<Heard> heard = makeRef<Heard>();
  Ref<XReceiver> receiver = makeRef<XReceiver>();
};

inline Bytes sysex(size_t total, uint8_t fill = 0x11) {
  Bytes b(total, fill);
  b.front() = 0xF0;
  b.back() = 0xF7;
  return b;
}

}  // namespace brevtest
