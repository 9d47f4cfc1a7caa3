/*
 * Holds one JACK client, opened and dropped by repeated calls to poll(), and mirrors the server's
 * state into atomics. guard_ serializes the methods that use the client pointer. The libjack
 * callbacks take no lock and touch nothing but atomics, which the getters read without waiting. A
 * shutdown notice just sets flags; the next poll() closes the client and may connect again in the
 * same call.
 */
#include "platform/coreaudio/JackServerMonitor.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <jack/jack.h>

#include <string_view>

namespace {
// libjack prints every failed connection attempt; polling would flood the log.
void quiet(const char*) {}
}  // namespace

// These handlers belong to the process, not to one client, so they are set before the first
// connection attempt and affect other users of libjack in the process too.
JackServerMonitor::JackServerMonitor() {
  jack_set_error_function(quiet);
  jack_set_info_function(quiet);
}

JackServerMonitor::~JackServerMonitor() { close(); }

int JackServerMonitor::onSampleRate(uint32_t rate, void* arg) {
  static_cast<JackServerMonitor*>(arg)->sampleRate_.store(rate, std::memory_order_release);
  return 0;
}

int JackServerMonitor::onBufferSize(uint32_t frames, void* arg) {
  static_cast<JackServerMonitor*>(arg)->bufferSize_.store(frames, std::memory_order_release);
  return 0;
}

// libjack calls this on a thread of its own, where the client must not be closed, so it just
// leaves flags for poll(). shutDown_ is stored first: a reader that sees the false stored here in
// connected_ also sees the shutdown.
void JackServerMonitor::onShutdown(void* arg) {
  auto* self = static_cast<JackServerMonitor*>(arg);
  self->shutDown_.store(true, std::memory_order_release);
  self->connected_.store(false, std::memory_order_release);
}

int JackServerMonitor::onXRun(void* arg) {
  static_cast<JackServerMonitor*>(arg)->xruns_.fetch_add(1, std::memory_order_acq_rel);
  return 0;
}

namespace {
// An empty variable counts as unset.
std::string serverName() {
  const char* named = std::getenv("JACK_DEFAULT_SERVER");
  return named && *named ? named : "default";
}
}  // namespace

uint64_t JackServerMonitor::socketInode() {
  struct stat st {};
  // For the server "default" and user 1000 this is /dev/shm/jack_default_1000_0. A failing stat,
  // whatever its cause, gives 0.
  const std::string path = "/dev/shm/jack_" + serverName() + "_" + std::to_string(getuid()) + "_0";
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

bool JackServerMonitor::serverStillThere() const {
  if (!connected()) return false;
  const uint64_t opened = openedOn_.load(std::memory_order_acquire);
  // A server without a socket of its own in /dev/shm (PipeWire's) is judged by its notices alone.
  return opened == 0 || socketInode() == opened;
}

// True is a hint, not a proof: a leftover entry counts too, and poll() finds out by trying to
// connect.
bool JackServerMonitor::serverMayBeRunning() {
  namespace fs = std::filesystem;
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  const std::string server = serverName();
  const std::string uid = std::to_string(getuid());
  // jackd 2: /dev/shm/jack_<server>_<uid>_0; jackd 1: a folder per user.
  for (const char* folder : {"/dev/shm", "/tmp"}) {
    if (fs::exists(std::string(folder) + "/jack_" + server + "_" + uid + "_0", ec)) return true;
    if (fs::exists(std::string(folder) + "/jack-" + uid, ec)) return true;
  }
  // PipeWire's JACK library talks to PipeWire's own socket.
  if (std::getenv("PIPEWIRE_REMOTE")) return true;
  for (const char* var : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"})
    if (const char* dir = std::getenv(var); dir && *dir && fs::exists(std::string(dir) + "/pipewire-0", ec))
      return true;
  return false;
}

void JackServerMonitor::poll() {
  std::lock_guard<std::mutex> g(guard_);
  // A client whose server's socket went or changed is not connected, but it
  // is closed only once its shutdown notice came: closing it earlier waits
  // on a server that may never answer.
  if (client_ && !shutDown_.load(std::memory_order_acquire) && !serverStillThere()) {
    connected_.store(false, std::memory_order_release);
    return;
  }
  // No return after this cleanup: the same poll() goes on to look for a new server.
  if (client_ && shutDown_.load(std::memory_order_acquire)) {
    connected_.store(false, std::memory_order_release);
    jack_client_close(static_cast<jack_client_t*>(client_));
    client_ = nullptr;
    // Zero means unknown. PortAudioDevice then uses its description's default rate and leaves its
    // period alone.
    sampleRate_.store(0, std::memory_order_release);
    bufferSize_.store(0, std::memory_order_release);
  }
  if (client_ || !serverMayBeRunning()) return;
  jack_status_t status{};
  // Read before connecting, so a socket that replaces this one afterwards is not mistaken for the
  // one the client opened on.
  const uint64_t inode = socketInode();
  jack_client_t* c = jack_client_open("brevane-control", static_cast<jack_options_t>(JackNoStartServer), &status);
  if (!c) return;
  // Cleared before onShutdown is registered, so a notice that arrives during the rest of the setup
  // is not wiped out and the next poll() acts on it.
  shutDown_.store(false, std::memory_order_release);
  // libjack wants callbacks registered before jack_activate().
  jack_set_sample_rate_callback(c, &JackServerMonitor::onSampleRate, this);
  jack_set_buffer_size_callback(c, &JackServerMonitor::onBufferSize, this);
  jack_on_shutdown(c, &JackServerMonitor::onShutdown, this);
  jack_set_xrun_callback(c, &JackServerMonitor::onXRun, this);
  xruns_.store(0, std::memory_order_release);
  sampleRate_.store(jack_get_sample_rate(c), std::memory_order_release);
  bufferSize_.store(jack_get_buffer_size(c), std::memory_order_release);
  // On failure client_ is still null, so a later poll() tries again from the start.
  if (jack_activate(c) != 0) {
    jack_client_close(c);
    sampleRate_.store(0, std::memory_order_release);
    bufferSize_.store(0, std::memory_order_release);
    return;
  }
  client_ = c;
  openedOn_.store(inode, std::memory_order_release);
  // Stored last: a reader that sees true here also sees the rate, period and inode stored above.
  connected_.store(true, std::memory_order_release);
}

OSStatus JackServerMonitor::setBufferSize(uint32_t frames) {
  std::lock_guard<std::mutex> g(guard_);
  if (!client_ || shutDown_.load(std::memory_order_acquire)) return kAudioHardwareBadDeviceError;
  if (jack_set_buffer_size(static_cast<jack_client_t*>(client_), frames) != 0) return kAudioHardwareUnspecifiedError;
  // The period is read back because the server has the last word. If 256 was asked for and the
  // server stays at 512, bufferSize() becomes 512 and the caller gets an error.
  bufferSize_.store(jack_get_buffer_size(static_cast<jack_client_t*>(client_)), std::memory_order_release);
  return bufferSize() == frames ? 0 : kAudioHardwareUnspecifiedError;
}

void JackServerMonitor::close() {
  std::lock_guard<std::mutex> g(guard_);
  if (client_) jack_client_close(static_cast<jack_client_t*>(client_));
  client_ = nullptr;
  connected_.store(false, std::memory_order_release);
  sampleRate_.store(0, std::memory_order_release);
  bufferSize_.store(0, std::memory_order_release);
}

std::vector<std::string> JackServerMonitor::clientPortNames(const std::string& clientName, bool outputPorts) {
  std::lock_guard<std::mutex> g(guard_);
  std::vector<std::string> names;
  if (!client_ || shutDown_.load(std::memory_order_acquire) || clientName.empty()) return names;
  const unsigned long flags = outputPorts ? JackPortIsOutput : JackPortIsInput;
  // The client name is not passed as the name pattern, since libjack takes that as a regular
  // expression and a name with parentheses would not match itself.
  const char** ports = jack_get_ports(static_cast<jack_client_t*>(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
  if (!ports) return names;
  // The colon ends the client name: "system:" matches "system:capture_1" but not
  // "system2:capture_1".
  const std::string prefix = clientName + ":";
  for (const char** p = ports; *p; ++p)
    if (std::string_view(*p).substr(0, prefix.size()) == prefix) names.emplace_back(*p);
  jack_free(ports);
  return names;
}

bool JackServerMonitor::portConnections(const std::string& portName, std::vector<std::string>& connected) {
  std::lock_guard<std::mutex> g(guard_);
  connected.clear();
  if (!client_ || shutDown_.load(std::memory_order_acquire)) return false;
  auto* c = static_cast<jack_client_t*>(client_);
  const jack_port_t* port = jack_port_by_name(c, portName.c_str());
  if (!port) return false;
  // Null here means the port has no connections, so the result is true with an empty list; false
  // is kept for a missing server or port.
  if (const char** ports = jack_port_get_all_connections(c, port)) {
    for (const char** p = ports; *p; ++p) connected.emplace_back(*p);
    jack_free(ports);
  }
  return true;
}
