// Removes what dead JACK servers left in /dev/shm. `--final`, once no test
// server may run any more, also drops a registry left empty and fails when a
// test server is still alive (one that outlived its test).
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "support/JackRegistry.h"

int main(int argc, char** argv) {
  bool final = false;
  std::set<std::string> gone;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--final") == 0)
      final = true;
    else
      gone.insert(argv[i]);
  }
  const auto r = brevtest::jackshm::sweepDeadJackServers(gone, final);
  std::printf("freed %d server slots, %d segments, %d files; %d servers alive%s\n", r.slotsFreed, r.segmentsRemoved,
              r.filesRemoved, r.liveServers, r.registryRemoved ? "; registry removed" : "");
  const auto left = brevtest::jackshm::orphanedTestServers();
  for (const auto& s : left) std::printf("a test server outlived its test: %s\n", s.c_str());
  return final && !left.empty() ? 1 : 0;
}
