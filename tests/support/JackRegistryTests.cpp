// The registry sweep against real servers: a killed server's slot and files
// go while a live server beside it keeps running and taking clients; a test
// server goes with a test process that dies without running its destructors.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/JackRegistry.h"
#include "support/JackTestServer.h"

namespace {

using namespace brevtest::jackshm;

// The /dev/shm files of the server `name` (its semaphores and sockets).
std::vector<std::string> filesOf(const std::string& name) {
  // Stays empty when /dev/shm can't be opened, which a caller can't tell from a server without
  // files.
  std::vector<std::string> out;
  const std::string uid = std::to_string(geteuid());
  if (DIR* d = opendir("/dev/shm")) {
    while (dirent* e = readdir(d))
      if (serverOfFile(e->d_name, uid) == name) out.emplace_back(e->d_name);
    closedir(d);
  }
  return out;
}

bool inRegistry(const std::string& name) {
  // liveTestServers lists only live ones: read the slot names directly.
  const int fd = ::open("/dev/shm/jack-shm-registry", O_RDONLY);
  // A missing registry counts as not listed, so the checks after a sweep also hold when the
  // registry itself is gone.
  if (fd < 0) return false;
  std::string all(kHeaderFields + kServers * 264, '\0');
  const ssize_t got = ::read(fd, all.data(), all.size());
  ::close(fd);
  // The colons on both sides make the match exact: looking for "a-x12" does not find the slot of
  // "a-x123".
  return got > 0 && all.find("jack-" + std::to_string(geteuid()) + ":" + name + ":") != std::string::npos;
}

// Asks as a client would. JACK_NO_START_SERVER keeps the question from starting the very server it
// asks about. The name stands in single quotes in a shell command, so it must hold none itself.
bool answers(const std::string& name) {
  return std::system(("JACK_NO_START_SERVER=1 jack_lsp -s '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

bool waitFor(const std::function<bool()>& done, int seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last look after the deadline, since `done` may have turned true during the final sleep;
  // with `seconds` 0 this is the only call.
  return done();
}

pid_t startServer(const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The setting outlasts the exec, so jackd gets SIGTERM if the thread that forked it dies
    // before the test stops it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("jackd", "jackd", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "1024",
           static_cast<char*>(nullptr));
    // Reached only when the exec fails; _exit keeps the child from running the test program's exit
    // handlers.
    _exit(127);
  }
  return pid;
}

// True once the process has ended, reaped or not. A zombie still has its /proc entry, so the state
// letter is read too.
bool gone(pid_t pid) {
  std::string state;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    char buf[512] = {};
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    state = buf;
  }
  // The command name stands in parentheses and may hold some itself, so the last one counts: in
  // "812 (jackd) Z 1" it is at index 10 and the state at 12.
  const size_t paren = state.rfind(')');
  return state.empty() || (paren != std::string::npos && paren + 2 < state.size() && state[paren + 2] == 'Z');
}

}  // namespace

TEST(JackRegistry, AKilledServersEntriesGoWhileALiveServerBesideItKeepsRunning) {
  const std::string tag = std::to_string(getpid());
  const std::string killed = "brev-sweepkilled-x" + tag, live = "brev-sweeplive-x" + tag;
  const pid_t k = startServer(killed), l = startServer(live);
  ASSERT_TRUE(waitFor([&] { return answers(killed) && answers(live); })) << "jackd did not start";
  // Without files here, finding none after the sweep would prove nothing.
  ASSERT_FALSE(filesOf(killed).empty());
  kill(k, SIGKILL);
  // Until it is reaped, the killed child keeps its process id as a zombie.
  waitpid(k, nullptr, 0);
  // Killed outright, the server leaves its slot and files behind.
  EXPECT_TRUE(inRegistry(killed));
  EXPECT_FALSE(filesOf(killed).empty());
  // Taken before the sweep, so that a file it wrongly removes is missed below.
  const std::vector<std::string> liveFiles = filesOf(live);

  const SweepResult r = sweepDeadJackServers();
  // At least one: the sweep may also free slots of other dead servers on this machine.
  EXPECT_GE(r.slotsFreed, 1);
  EXPECT_FALSE(inRegistry(killed));
  EXPECT_TRUE(filesOf(killed).empty());
  EXPECT_TRUE(inRegistry(live));
  for (const auto& f : liveFiles) EXPECT_EQ(::access(("/dev/shm/" + f).c_str(), F_OK), 0) << f;
  EXPECT_TRUE(answers(live)) << "the live server no longer takes clients";
  EXPECT_GE(r.liveServers, 1);
  EXPECT_EQ(orphanedTestServers().count(live), 0u) << "its owner, this test, is alive";

  kill(l, SIGTERM);
  waitpid(l, nullptr, 0);
  sweepDeadJackServers({live});
  EXPECT_FALSE(inRegistry(live));
  EXPECT_TRUE(filesOf(live).empty());
}

TEST(JackRegistry, ATestServerGoesWithATestProcessKilledOutright) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t test = fork();
  if (test == 0) {
    close(fds[0]);
    JackTestServer server(48000, 1024);
    const pid_t jackd = server.up() ? server.pid() : -1;
    (void)!write(fds[1], &jackd, sizeof jackd);
    // A crash: no destructor runs.
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  // While this end stays open, the read below could not see end of file if the child died before
  // writing.
  close(fds[1]);
  pid_t jackd = -1;
  ASSERT_EQ(read(fds[0], &jackd, sizeof jackd), ssize_t(sizeof jackd));
  close(fds[0]);
  waitpid(test, nullptr, 0);
  // A server that failed to start arrives as -1, a complete read, and is caught here.
  ASSERT_GT(jackd, 0) << "jackd did not start";
  // jackd is the child's child, so waitpid can't be used on it from here.
  EXPECT_TRUE(waitFor([&] { return gone(jackd); })) << "the server outlived its test process";
  // The name the child gave its server: fork's result here is the child's own getpid().
  const std::string name = "brev-test-" + std::to_string(test);
  sweepDeadJackServers();
  EXPECT_FALSE(inRegistry(name));
  EXPECT_TRUE(filesOf(name).empty());
}
