#pragma once
// MIDI on a JACK dummy server with mido as the peer: the server, a Qt
// application for the main-thread notifications, a signed-in shared client.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "midi/MidiTestSupport.h"
#include "midi/MidoPeer.h"
#include "midi/XMIDIClient.h"
#include "support/JackTestServer.h"
#include "support/SpinUntil.h"

namespace brevtest {

inline QCoreApplication& midiApp() {
  static int argc = 1;
  static char name[] = "brev_midi_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

// The 1-based device index whose display name is `name`, or 0.
inline int32_t deviceNamed(XMIDIClient& client, int32_t type, const std::string& name) {
  const uint32_t n = client.numOfDevices(type);
  for (uint32_t i = 1; i <= n; ++i)
    if (client.deviceNameByIndex(static_cast<int32_t>(i), type) == name) return static_cast<int32_t>(i);
  return 0;
}

// A packet holding exactly these bytes.
inline MIDIPacket packetOf(const Bytes& b) {
  MIDIPacket p{};
  p.length = static_cast<uint16_t>(b.size());
  std::copy(b.begin(), b.end(), p.data);
  return p;
}

// A receiver whose sending client ran late can be handed that client's last
// buffer again, so under load the peer may hear a cycle's final message twice
// in a row. The messages sent here never repeat back to back: a repeat is dropped.
class RepeatlessReceiver {
public:
  explicit RepeatlessReceiver(MidoPeer& peer) : peer_(peer) {}
  std::vector<Bytes> receive(size_t count, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<Bytes> got;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      const auto one = peer_.receive(1, static_cast<int>(left.count()));
      if (one.empty()) break;
      if (one.front() == last_) continue;
      last_ = one.front();
      got.push_back(last_);
    }
    return got;
  }

private:
  MidoPeer& peer_;
  Bytes last_;
};

class MidiJackTest : public ::testing::Test {
protected:
  void SetUp() override {
    midiApp();
    server_ = std::make_unique<JackTestServer>(48000, 2048);
    ASSERT_TRUE(server_->up()) << "jackd did not start";
    client_ = makeRef<XMIDIClient>("brev-midi-test");
    ASSERT_EQ(client_->signInToMIDI(), 0);
    XMIDIClient::setSharedMIDIClient(client_);
  }
  void TearDown() override {
    peer_.reset();
    XMIDIClient::setSharedMIDIClient({});
    if (client_) client_->signOutFromMIDI();
    client_ = Ref<XMIDIClient>();
    server_.reset();
  }
  // Starts mido with a source "peer-keys:keys" and a destination "peer-synth:synth".
  void startPeer() {
    peer_ = std::make_unique<MidoPeer>("peer-keys", "keys", "peer-synth", "synth");
    ASSERT_TRUE(peer_->ready()) << "mido did not start";
    ASSERT_TRUE(spinUntil([&] { return source() != 0 && destination() != 0; }));
  }
  int32_t source() { return deviceNamed(*client_, 1, "peer-keys - keys"); }
  int32_t destination() { return deviceNamed(*client_, 2, "peer-synth - synth"); }

  std::unique_ptr<JackTestServer> server_;
  Ref<XMIDIClient> client_;
  std::unique_ptr<MidoPeer> peer_;
};

}  // namespace brevtest
