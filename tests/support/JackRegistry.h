#pragma once
// The JACK server's shared registry in /dev/shm and the files its servers
// leave there. A server that was killed keeps its slot (eight per user), its
// segments, its semaphores and its sockets: the next server of another name
// does not reclaim them, and once the slots are taken no server starts.
// `sweepDeadJackServers` removes what belongs to servers whose process is
// gone, under the registry's own lock, and leaves live servers' entries alone.
//
// Layout (POSIX shared memory): a header {u32 magic, u16 protocol, i32 type,
// u32 size, u32 hdr_len, u32 entry_len} and eight server slots {pid_t pid;
// char name[257]} (hdr_len in all), then 256 segment entries {i16 index;
// pid_t allocator; u32 size; char id[]} of entry_len bytes each.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace brevtest::jackshm {

inline constexpr uint32_t kMagic = 0x4a41434b;
inline constexpr int kServers = 8;
inline constexpr int kSegments = 256;
inline constexpr size_t kHeaderFields = 24;
inline constexpr key_t kLockKey = 0x282929;

// The registry's lock: the System V semaphore every JACK process takes
// (undone by the kernel when its holder dies).
class RegistryLock {
public:
  RegistryLock() {
    id_ = semget(kLockKey, 0, 0);
    if (id_ == -1) {
      id_ = semget(kLockKey, 1, IPC_CREAT | IPC_EXCL | 0666);
      if (id_ != -1) {
        sembuf one{0, 1, 0};
        semop(id_, &one, 1);
      } else if (errno == EEXIST) {
        id_ = semget(kLockKey, 0, 0);
      }
    }
    if (id_ == -1) return;
    // Bounded: a holder that never lets go leaves the registry unswept.
    sembuf take{0, -1, SEM_UNDO};
    const timespec wait{10, 0};
    int rc = 0;
    while ((rc = semtimedop(id_, &take, 1, &wait)) == -1 && errno == EINTR) {}
    held_ = rc == 0;
  }
  ~RegistryLock() {
    if (!held_) return;
    sembuf give{0, 1, SEM_UNDO};
    semop(id_, &give, 1);
  }
  bool held() const { return held_; }
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

private:
  int id_ = -1;
  bool held_ = false;
};

inline bool processExists(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// A server slot's process is a live server when it exists and is a jackd
// (a reused process id is not).
inline bool serverAlive(pid_t pid) {
  if (!processExists(pid)) return false;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name)) return true;
  return name.rfind("jackd", 0) == 0;
}

// The test servers are named "brev-<what>-<pid of the process that owns it>".
inline bool ownerGone(const std::string& server) {
  if (server.rfind("brev-", 0) != 0) return false;
  const size_t dash = server.find_last_of('-');
  const std::string digits = server.substr(dash + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  return !processExists(static_cast<pid_t>(std::atol(digits.c_str())));
}

// The server a /dev/shm file belongs to ("jack_sem.<uid>_<server>_<client>"
// or the socket "jack_<server>_<uid>_<n>"), or empty.
inline std::string serverOfFile(const std::string& file, const std::string& uid) {
  const std::string sem = "jack_sem." + uid + "_";
  if (file.rfind(sem, 0) == 0) {
    const std::string rest = file.substr(sem.size());
    return rest.substr(0, rest.find('_'));
  }
  if (file.rfind("jack_", 0) != 0) return {};
  const std::string tail = "_" + uid + "_";
  const size_t at = file.rfind(tail);
  if (at == std::string::npos || at <= 5) return {};
  const std::string n = file.substr(at + tail.size());
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return {};
  return file.substr(5, at - 5);
}

struct SweepResult {
  int slotsFreed = 0;
  int segmentsRemoved = 0;
  int filesRemoved = 0;
  int liveServers = 0;
  bool registryRemoved = false;
};

// The working folder of a process, empty when it cannot be read.
inline std::string workingFolder(pid_t pid) {
  char buf[4096] = {};
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/cwd").c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The live test servers ("brev-<what>-<pid>") whose owning process is gone:
// servers that outlived their test, by name and process id. With `under`,
// only those whose working folder lies in that folder (a build's tests run
// in its folders; other builds on the machine are not this run's).
inline std::map<std::string, pid_t> orphanedTestServers(const std::string& under = {}) {
  std::map<std::string, pid_t> out;
  RegistryLock lock;
  const int fd = ::open("/dev/shm/jack-shm-registry", O_RDONLY);
  if (fd < 0) return out;
  unsigned char header[kHeaderFields + kServers * 512] = {};
  const ssize_t got = ::read(fd, header, sizeof header);
  ::close(fd);
  uint32_t magic = 0, hdrLen = 0;
  std::memcpy(&magic, header, 4);
  std::memcpy(&hdrLen, header + 16, 4);
  const size_t slotLen = hdrLen > kHeaderFields ? (hdrLen - kHeaderFields) / kServers : 0;
  if (magic != kMagic || slotLen <= sizeof(pid_t) || got < ssize_t(hdrLen) || hdrLen > sizeof header) return out;
  const std::string prefix = "jack-" + std::to_string(geteuid()) + ":brev-";
  for (int i = 0; i < kServers; ++i) {
    const unsigned char* slot = header + kHeaderFields + size_t(i) * slotLen;
    pid_t pid = 0;
    std::memcpy(&pid, slot, sizeof pid);
    const char* name = reinterpret_cast<const char*>(slot + sizeof(pid_t));
    const std::string n(name, strnlen(name, slotLen - sizeof(pid_t)));
    if (pid == 0 || n.rfind(prefix, 0) != 0 || !serverAlive(pid)) continue;
    std::string server = n.substr(prefix.size() - 5);
    if (!server.empty() && server.back() == ':') server.pop_back();
    if (!ownerGone(server)) continue;
    if (!under.empty() && workingFolder(pid).rfind(under, 0) != 0) continue;
    out[server] = pid;
  }
  return out;
}

inline void removeTree(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") ::unlink((path + "/" + n).c_str());
    }
    closedir(d);
  }
  ::rmdir(path.c_str());
}

// Frees the slots and segments of servers and clients whose process is gone
// and removes the files of servers that are gone (those named in a freed
// slot, `alsoGone`, and test servers whose owning process ended). With
// `dropEmptyRegistry`, a registry left without any server or segment goes
// too, with the metadata folder: only for when no server can be starting.
inline SweepResult sweepDeadJackServers(const std::set<std::string>& alsoGone = {}, bool dropEmptyRegistry = false) {
  SweepResult result;
  RegistryLock lock;
  if (!lock.held()) return result;
  const std::string uid = std::to_string(geteuid());
  const std::string prefix = "jack-" + uid + ":";
  std::set<std::string> gone = alsoGone, live;
  bool empty = true;
  const int fd = ::open("/dev/shm/jack-shm-registry", O_RDWR);
  bool registryFound = fd >= 0;
  if (fd >= 0) {
    struct stat st {};
    void* at = MAP_FAILED;
    if (fstat(fd, &st) == 0 && size_t(st.st_size) > kHeaderFields)
      at = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (at != MAP_FAILED) {
      auto* base = static_cast<unsigned char*>(at);
      uint32_t magic = 0, hdrLen = 0, entryLen = 0;
      std::memcpy(&magic, base, 4);
      std::memcpy(&hdrLen, base + 16, 4);
      std::memcpy(&entryLen, base + 20, 4);
      const size_t slotLen = hdrLen > kHeaderFields ? (hdrLen - kHeaderFields) / kServers : 0;
      const bool valid = magic == kMagic && slotLen > sizeof(pid_t) && entryLen > 12 &&
                         size_t(hdrLen) + size_t(entryLen) * kSegments <= size_t(st.st_size);
      if (!valid) registryFound = false;
      for (int i = 0; valid && i < kServers; ++i) {
        unsigned char* slot = base + kHeaderFields + size_t(i) * slotLen;
        pid_t pid = 0;
        std::memcpy(&pid, slot, sizeof pid);
        if (pid == 0) continue;
        std::string name(reinterpret_cast<char*>(slot + sizeof(pid_t)),
                         strnlen(reinterpret_cast<char*>(slot + sizeof(pid_t)), slotLen - sizeof(pid_t)));
        if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
        if (!name.empty() && name.back() == ':') name.pop_back();
        if (serverAlive(pid)) {
          live.insert(name);
          empty = false;
          continue;
        }
        gone.insert(name);
        std::memset(slot, 0, slotLen);
        ++result.slotsFreed;
      }
      for (int i = 0; valid && i < kSegments; ++i) {
        unsigned char* entry = base + hdrLen + size_t(i) * entryLen;
        pid_t allocator = 0;
        uint32_t size = 0;
        std::memcpy(&allocator, entry + 4, sizeof allocator);
        std::memcpy(&size, entry + 8, sizeof size);
        if (allocator == 0 && size == 0) continue;
        if (processExists(allocator)) {
          empty = false;
          continue;
        }
        char id[256] = {};
        std::memcpy(id, entry + 12, std::min<size_t>(entryLen - 12, sizeof id - 1));
        if (id[0]) shm_unlink(id);
        std::memset(entry + 4, 0, entryLen - 4);
        ++result.segmentsRemoved;
      }
      munmap(at, size_t(st.st_size));
    }
  }
  result.liveServers = int(live.size());
  if (DIR* d = opendir("/dev/shm")) {
    while (dirent* e = readdir(d)) {
      const std::string file = e->d_name;
      const std::string server = serverOfFile(file, uid);
      if (server.empty() || live.count(server)) continue;
      if (gone.count(server) || ownerGone(server) || (dropEmptyRegistry && empty)) {
        if (::unlink(("/dev/shm/" + file).c_str()) == 0) ++result.filesRemoved;
      }
    }
    closedir(d);
  }
  if (dropEmptyRegistry && empty && registryFound) {
    result.registryRemoved = shm_unlink("/jack-shm-registry") == 0;
    removeTree("/dev/shm/jack_db-" + uid);
  }
  return result;
}

}  // namespace brevtest::jackshm
