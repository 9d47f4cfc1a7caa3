#pragma once
// The installed plug-ins' list carried from a process that read it to the one
// that uses it: the program's launcher reads the list in a child process of
// its own while the program loads, and hands the reading end of a pipe over.

#include <sys/types.h>

#include <optional>
#include <vector>

#include "platform/audiounit/LV2PluginScanner.h"

namespace LV2PluginListPipe {

// Writes the whole list; false on a write error.
bool write(int fd, const std::vector<LV2PluginInfo>& plugins);
// Reads a list up to the end of the stream; nothing for a stream that is
// short, malformed, oversized or followed by more bytes.
std::optional<std::vector<LV2PluginInfo>> read(int fd);

// The environment that names a handover to the program the launcher runs:
// the pipe's reading end and the process that writes it.
inline constexpr char kFdVariable[] = "BREV_LV2_LIST_FD";
inline constexpr char kWriterVariable[] = "BREV_LV2_LIST_WRITER";

struct Handover {
  int fd = -1;
  pid_t writer = -1;
};
// The handover the launcher named, taken out of the environment (so the
// program's own children see none); nothing without one or when the named
// descriptor is not a pipe. Before any other thread runs.
std::optional<Handover> take();

}  // namespace LV2PluginListPipe
