// Refusing a list whose shared references expand far past its size (twenty
// arrays, each holding the next twice, over one 30,000-byte text or over one
// integer), through the readers that take such a list: a plain list (the
// presets), the settings read entry by entry, a project's archive and an
// audio file's application chunk. The peer is our parse of a legitimate list
// of the same size (distinct texts), alternated in pairs; the peak memory
// each adds (in a child process of its own) is printed beside. Goal: each
// refusal <= 1.0 of the peer in time, and under 2 MB added (a reader's
// first call also registers its classes). `[pairs] [calls]`: 9 pairs of 20
// calls unless told.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XAudioFileAppChunk.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListController.h"
#include "support/HostilePlists.h"
#include "support/PeakMemory.h"

namespace {

// A list of distinct texts of at least `bytes` bytes.
std::vector<uint8_t> legitimateList(size_t bytes) {
  Ref<CfArray> a = CfArray::make(true);
  std::vector<uint8_t> out;
  for (int i = 0; out.size() < bytes; ++i) {
    for (int k = 0; k < 16; ++k)
      a->appendObject(CfString::fromUTF8("take " + std::to_string(i * 16 + k) + " of the session, left channel"));
    out = PropertyList::serialize(a.get(), PropertyList::Format::Binary);
  }
  return out;
}

// In a child of its own, so that what an earlier row left in the heap
// hides nothing; -1 when the child failed.
double megabytesAdded(const std::function<void()>& f) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    brevtest::PeakMemory memory;
    f();
    const uint64_t rise = memory.riseBytes();
    const bool sent = ::write(fds[1], &rise, sizeof rise) == ssize_t(sizeof rise);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  uint64_t rise = 0;
  const bool got = child > 0 && ::read(fds[0], &rise, sizeof rise) == ssize_t(sizeof rise);
  ::close(fds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return got ? double(rise) / (1 << 20) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
  const int calls = argc > 2 ? std::atoi(argv[2]) : 20;
  SystemLogCapture quiet;
  struct Row {
    const char* name;
    std::function<bool(const std::vector<uint8_t>&)> refuses;
  };
  const Row readers[] = {
      {"plain list", [](const std::vector<uint8_t>& b) { return !PropertyList::parse(b); }},
      {"settings",
       [](const std::vector<uint8_t>& b) {
         std::string error;
         std::vector<std::string> dropped;
         return !PropertyList::parseDictionaryEntries(b.data(), b.size(), &error, &dropped);
       }},
      {"project archive",
       [](const std::vector<uint8_t>& b) { return !XAudioDocsListController::unarchive(b, nullptr); }},
      {"application chunk",
       [](const std::vector<uint8_t>& b) { return !XAudioFileAppChunk::unarchive(b.data(), b.size()); }},
  };
  const struct {
    const char* leaf;
    const char* row;
  } lists[] = {
      {"30,000-byte text", "shared references expanding to 2^20 copies of a 30,000-byte text"},
      {"integer", "shared references expanding to 2^20 copies of an integer"},
  };
  // The memory first, each in a child of a parent that has parsed nothing
  // large yet: a child whose parent's heap already holds the pages would
  // show no rise.
  std::vector<std::string> memory;
  for (int timed = 0; timed < 2; ++timed) {
    if (timed) printPairHeader("our parse of a legitimate list of the same size");
    size_t k = 0;
    for (const auto& l : lists) {
      const std::vector<uint8_t> bomb = brevtest::HostilePlistBytes(l.row);
      if (bomb.empty()) return 1;
      const std::vector<uint8_t> peerList = legitimateList(bomb.size());
      auto peer = [&] {
        if (!PropertyList::parse(peerList)) std::abort();
      };
      for (const Row& r : readers) {
        bool read = false;
        auto ours = [&] { read |= !r.refuses(bomb); };
        if (!timed) {
          char line[200];
          std::snprintf(line, sizeof line, "  %zu bytes (peer %zu): %.2f MB added (peer %.2f MB)", bomb.size(),
                        peerList.size(), megabytesAdded(ours), megabytesAdded(peer));
          memory.push_back(line);
          continue;
        }
        const std::string name = std::string(r.name) + ", " + l.leaf;
        printPair(name.c_str(), timePairs(ours, peer, pairs, calls), 1.0);
        std::printf("%s%s\n", memory[k++].c_str(), read ? "; READ, NOT REFUSED" : "");
      }
    }
  }
  return 0;
}
