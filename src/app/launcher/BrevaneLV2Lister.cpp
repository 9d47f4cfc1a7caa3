// The launcher's child: lists the installed plug-ins into the pipe it is
// given (its one argument, a descriptor) and ends without tearing the plug-in
// world down, the process going with it.
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "platform/audiounit/LV2PluginListPipe.h"
#include "platform/audiounit/LV2PluginScanner.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(argv[1], &end, 10);
  if (errno != 0 || !end || *end != '\0' || fd < 0 || fd > 65535) return 2;
  LV2PluginScanner::installedPlugins([fd](std::vector<LV2PluginInfo> found) {
    const bool written = LV2PluginListPipe::write(static_cast<int>(fd), found);
    // The reader sees the end now, not once this process is torn down.
    close(static_cast<int>(fd));
    _exit(written ? 0 : 1);
  });
  return 1;
}
