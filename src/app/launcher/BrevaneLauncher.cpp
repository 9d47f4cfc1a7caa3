// The program a person starts. It has the installed plug-ins read by a
// child process (the lister, which needs only the plug-in library) and at
// once runs the application in its place: the reading goes on while the
// application's libraries load and its window comes up, and the application
// takes the list over the pipe the launcher hands it. Plain C library calls
// only: nothing else is loaded before the application starts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "platform/audiounit/LV2PluginListPipe.h"

#ifndef BREV_APP_INSTALLED_DIR
#define BREV_APP_INSTALLED_DIR "../lib/brevane"
#endif

namespace {

constexpr char kProgramName[] = "brevane-app";
constexpr char kListerName[] = "brevane-lv2-list";

char gFolder[PATH_MAX];

bool findOwnFolder() {
  const ssize_t n = readlink("/proc/self/exe", gFolder, sizeof gFolder - 1);
  if (n <= 0) return false;
  gFolder[n] = '\0';
  char* slash = std::strrchr(gFolder, '/');
  if (!slash) return false;
  *slash = '\0';
  return true;
}

// Beside the launcher (the build tree), else in the installed library folder.
bool find(const char* name, char* path) {
  if (std::snprintf(path, PATH_MAX, "%s/%s", gFolder, name) < PATH_MAX && access(path, X_OK) == 0) return true;
  return std::snprintf(path, PATH_MAX, "%s/%s/%s", gFolder, BREV_APP_INSTALLED_DIR, name) < PATH_MAX &&
         access(path, X_OK) == 0;
}

// Without a lister the application reads the plug-ins itself.
void startLister() {
  char lister[PATH_MAX];
  if (!find(kListerName, lister)) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    char fd[16];
    std::snprintf(fd, sizeof fd, "%d", ends[1]);
    if (fcntl(ends[1], F_SETFD, 0) == 0) {
      char* const args[] = {const_cast<char*>(kListerName), fd, nullptr};
      execv(lister, args);
    }
    _exit(127);
  }
  close(ends[1]);
  if (child < 0 || fcntl(ends[0], F_SETFD, 0) != 0) {
    close(ends[0]);
    return;
  }
  char fd[16], writer[16];
  std::snprintf(fd, sizeof fd, "%d", ends[0]);
  std::snprintf(writer, sizeof writer, "%d", static_cast<int>(child));
  setenv(LV2PluginListPipe::kFdVariable, fd, 1);
  setenv(LV2PluginListPipe::kWriterVariable, writer, 1);
}

}  // namespace

int main(int, char** argv) {
  char program[PATH_MAX];
  if (!findOwnFolder() || !find(kProgramName, program)) {
    std::fprintf(stderr, "brevane: %s is missing beside this program and in %s\n", kProgramName,
                 BREV_APP_INSTALLED_DIR);
    return 127;
  }
  startLister();
  execv(program, argv);
  std::fprintf(stderr, "brevane: cannot run %s: %s\n", program, std::strerror(errno));
  return 127;
}
