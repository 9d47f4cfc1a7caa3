// Removes what dead JACK servers left in /dev/shm. `--final <folder>`, once
// no test server of the build in that folder may run any more, also drops a
// registry left empty, and stops and reports (failing) the build's test
// servers that outlived their test.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "support/JackRegistry.h"

int main(int argc, char** argv) {
  std::string final;
  std::set<std::string> gone;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--final") == 0 && i + 1 < argc)
      final = argv[++i];
    else
      gone.insert(argv[i]);
  }
  int failed = 0;
  if (!final.empty()) {
    for (const auto& [name, pid] : brevtest::jackshm::orphanedTestServers(final)) {
      std::printf("a test server outlived its test: %s (process %d), stopped now\n", name.c_str(), int(pid));
      kill(pid, SIGTERM);
      for (int i = 0; i < 100 && brevtest::jackshm::processExists(pid); ++i) usleep(100000);
      if (brevtest::jackshm::processExists(pid)) kill(pid, SIGKILL);
      for (int i = 0; i < 50 && brevtest::jackshm::serverAlive(pid); ++i) usleep(100000);
      gone.insert(name);
      failed = 1;
    }
  }
  const auto r = brevtest::jackshm::sweepDeadJackServers(gone, !final.empty());
  std::printf("freed %d server slots, %d segments, %d files; %d servers alive%s\n", r.slotsFreed, r.segmentsRemoved,
              r.filesRemoved, r.liveServers, r.registryRemoved ? "; registry removed" : "");
  return failed;
}
