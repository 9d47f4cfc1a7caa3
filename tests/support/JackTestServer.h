#pragma once
// A JACK server on its dummy backend for one test process: started under a
// unique name, waited for (bounded), stopped by its process id. It goes with
// its test on every path: the destructor stops it, and the kernel sends it
// SIGTERM when the thread that started it dies (a crash, an abort, ctest's
// kill after a time-out); it stays in the test's process group. Before it
// starts, what dead servers left in the registry is removed; after it stops,
// what it left itself.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "JackRegistry.h"

class JackTestServer {
public:
  // A test that names the server before any audio thread runs keeps the
  // constructor from changing the environment under those threads.
  static std::string nameForThisProcess() { return "brev-test-" + std::to_string(getpid()); }

  // `capturePorts` and `playbackPorts` above 0 give the dummy backend that
  // many capture and playback ports (it has two of each by default).
  // `messagesPath` names a file for the server's messages (its xrun reports
  // say whose they are); they are dropped without one.
  JackTestServer(int rate = 48000, int period = 256, int capturePorts = 0, int playbackPorts = 0,
                 const std::string& messagesPath = {}) {
    name_ = nameForThisProcess();
    const char* current = std::getenv("JACK_DEFAULT_SERVER");
    if (!current || name_ != current) setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    brevtest::jackshm::sweepDeadJackServers();
    const std::string r = std::to_string(rate), p = std::to_string(period);
    const std::string c = std::to_string(capturePorts > 0 ? capturePorts : 2);
    const std::string pb = std::to_string(playbackPorts > 0 ? playbackPorts : 2);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      freopen("/dev/null", "w", stdout);
      freopen(messagesPath.empty() ? "/dev/null" : messagesPath.c_str(), "w", stderr);
      // A generous client time-out: a client that a loaded machine keeps
      // from answering a notice in time is dropped by the server for good.
      execlp("jackd", "jackd", "-n", name_.c_str(), "-t", "10000", "-d", "dummy", "-r", r.c_str(), "-p", p.c_str(),
             "-C", c.c_str(), "-P", pb.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return;
    // A loaded machine can take seconds to bring a server up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      // jack_lsp must never start a server of its own behind the test's back,
      // and one that hangs (libjack now and then never returns from closing
      // its client) is killed and asked again.
      if (std::system("JACK_NO_START_SERVER=1 timeout --foreground -k 2 10 jack_lsp >/dev/null 2>&1") == 0) {
        up_ = true;
        return;
      }
    }
  }
  ~JackTestServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    brevtest::jackshm::sweepDeadJackServers({name_});
  }
  bool up() const { return up_; }
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

private:
  std::string name_;
  pid_t pid_ = -1;
  bool up_ = false;
};
