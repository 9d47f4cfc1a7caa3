#pragma once
// A JACK server on its dummy backend for one test process: started under a
// unique name, waited for (bounded), stopped by its process id.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

class JackTestServer {
public:
  // A test that names the server before any audio thread runs keeps the
  // constructor from changing the environment under those threads.
  static std::string nameForThisProcess() { return "brev-test-" + std::to_string(getpid()); }

  // `capturePorts` and `playbackPorts` above 0 give the dummy backend that
  // many capture and playback ports (it has two of each by default).
  JackTestServer(int rate = 48000, int period = 256, int capturePorts = 0, int playbackPorts = 0) {
    name_ = nameForThisProcess();
    const char* current = std::getenv("JACK_DEFAULT_SERVER");
    if (!current || name_ != current) setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    const std::string r = std::to_string(rate), p = std::to_string(period);
    const std::string c = std::to_string(capturePorts > 0 ? capturePorts : 2);
    const std::string pb = std::to_string(playbackPorts > 0 ? playbackPorts : 2);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("jackd", "jackd", "-n", name_.c_str(), "-d", "dummy", "-r", r.c_str(), "-p", p.c_str(), "-C",
             c.c_str(), "-P", pb.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return;
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      if (std::system("jack_lsp >/dev/null 2>&1") == 0) {
        up_ = true;
        return;
      }
    }
  }
  ~JackTestServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
  }
  bool up() const { return up_; }
  const std::string& name() const { return name_; }

private:
  std::string name_;
  pid_t pid_ = -1;
  bool up_ = false;
};
