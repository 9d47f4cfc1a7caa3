#pragma once
// A control client on the JACK server: tells whether a server answers, its
// sample rate and period, and changes the period (which the device streams
// on that server cannot do themselves).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/coreaudio/AudioHardwareTypes.h"

class JackServerMonitor {
public:
  JackServerMonitor();
  ~JackServerMonitor();
  JackServerMonitor(const JackServerMonitor&) = delete;
  JackServerMonitor& operator=(const JackServerMonitor&) = delete;

  // Connects when a server answers, drops a client whose server went away.
  // Never starts a server.
  void poll();
  // False when no server can answer: no socket of a JACK server of the name
  // in use (JACK_DEFAULT_SERVER, else "default") and none of PipeWire's
  // exists. A refused connection costs milliseconds; this costs a lookup.
  static bool serverMayBeRunning();
  bool connected() const noexcept { return connected_.load(std::memory_order_acquire); }
  // Connected, and the server's socket is still the one this client opened
  // on: false as soon as that server is gone, also before its shutdown
  // notice arrives, and when another server came up under the same name.
  // A JACK session of that server must then not be closed (libjack's calls
  // on a dead server abort the process in PortAudio).
  bool serverStillThere() const;
  // The inode of the named server's socket in /dev/shm (jackd 2), 0 without
  // one: a server that ends removes it, a new one makes another.
  static uint64_t socketInode();
  // Still there, and the server whose socket was `inode` when a session or
  // stream was made on it.
  bool serverIs(uint64_t inode) const { return serverStillThere() && socketInode() == inode; }
  uint32_t sampleRate() const noexcept { return sampleRate_.load(std::memory_order_acquire); }
  uint32_t bufferSize() const noexcept { return bufferSize_.load(std::memory_order_acquire); }
  OSStatus setBufferSize(uint32_t frames);
  // Xruns the server reported since this client connected.
  uint64_t xrunCount() const noexcept { return xruns_.load(std::memory_order_acquire); }
  void close();

  // The audio ports of one client (a device of the JACK host API is a
  // client): its output ports carry what a device captures, its input ports
  // what it plays. In the server's order; empty without a server.
  std::vector<std::string> clientPortNames(const std::string& clientName, bool outputPorts);
  // The ports a port is connected to; false when the port does not exist.
  bool portConnections(const std::string& portName, std::vector<std::string>& connected);

private:
  static int onSampleRate(uint32_t rate, void* arg);
  static int onBufferSize(uint32_t frames, void* arg);
  static void onShutdown(void* arg);
  static int onXRun(void* arg);

  std::mutex guard_;
  void* client_ = nullptr;  // jack_client_t*
  std::atomic<bool> connected_{false};
  std::atomic<bool> shutDown_{false};
  std::atomic<uint64_t> openedOn_{0};
  std::atomic<uint32_t> sampleRate_{0};
  std::atomic<uint32_t> bufferSize_{0};
  std::atomic<uint64_t> xruns_{0};
};
