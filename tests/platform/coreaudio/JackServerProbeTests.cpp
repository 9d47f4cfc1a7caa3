// Whether a JACK server can be there, told without connecting: its socket
// for the server name in use, or PipeWire's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/coreaudio/JackServerMonitor.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"

namespace {

// Sets a variable for the scope and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(JackServerProbe, SaysWhetherAServerOfTheNameOrPipeWireCanAnswer) {
  brevtest::TempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  ScopedEnv remote("PIPEWIRE_REMOTE", nullptr);
  ScopedEnv pipewireDir("PIPEWIRE_RUNTIME_DIR", nullptr);
  {
    ScopedEnv none("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str());
    EXPECT_FALSE(JackServerMonitor::serverMayBeRunning());
    // PipeWire's socket makes a JACK client worth trying.
    std::ofstream(runtime.path() / "pipewire-0") << "";
    EXPECT_TRUE(JackServerMonitor::serverMayBeRunning());
    std::filesystem::remove(runtime.path() / "pipewire-0");
  }
  ScopedEnv keep("JACK_DEFAULT_SERVER", JackTestServer::nameForThisProcess().c_str());
  {
    JackTestServer server(48000, 256);
    if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
    EXPECT_TRUE(JackServerMonitor::serverMayBeRunning());
  }
  // A server that quit takes its socket along.
  EXPECT_FALSE(JackServerMonitor::serverMayBeRunning());
}
