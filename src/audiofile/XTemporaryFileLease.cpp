/*
 * Keeps one process-wide table from normalised path to lease, so that callers asking for the same
 * scratch file share one object. The table refers to leases only weakly; the last outside
 * reference runs the destructor, which removes the entry and deletes the file. One mutex covers
 * lookup, insertion and that removal.
 */
#include "audiofile/XTemporaryFileLease.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
  // Compared with `this` in the destructor to tell whose entry it is; not used to reach the lease.
  const XTemporaryFileLease* lease;
  WeakRef<XTemporaryFileLease> weak;
};

std::mutex& guard() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::string, Entry>& leases() {
  // Allocated and not freed, so a lease released during static destruction still finds the map.
  static auto* map = new std::unordered_map<std::string, Entry>();
  return *map;
}

// Normalises the text only: "/tmp/a/../b.wav" and "/tmp/b.wav" share a key, while symbolic links
// are not resolved.
std::string key(const std::string& path) {
  return path.empty() ? path : std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

Ref<XTemporaryFileLease> XTemporaryFileLease::adopt(const std::string& path) {
  const std::string k = key(path);
  if (k.empty()) return {};
  std::lock_guard<std::mutex> g(guard());
  auto it = leases().find(k);
  if (it != leases().end())
    if (Ref<XTemporaryFileLease> held = it->second.weak.lock()) return held;
  Ref<XTemporaryFileLease> made = makeRef<XTemporaryFileLease>(k);
  // Overwrites an entry whose lease is already dying; that lease's destructor then sees another
  // pointer and leaves the file alone.
  leases()[k] = Entry{made.get(), WeakRef<XTemporaryFileLease>(made)};
  return made;
}

Ref<XTemporaryFileLease> XTemporaryFileLease::of(const std::string& path) {
  const std::string k = key(path);
  if (k.empty()) return {};
  std::lock_guard<std::mutex> g(guard());
  auto it = leases().find(k);
  return it == leases().end() ? Ref<XTemporaryFileLease>() : it->second.weak.lock();
}

Ref<XTemporaryFileLease> XTemporaryFileLease::of(const CfURL* url) {
  return url ? of(url->path()) : Ref<XTemporaryFileLease>();
}

size_t XTemporaryFileLease::numOfLeases() {
  std::lock_guard<std::mutex> g(guard());
  return leases().size();
}

XTemporaryFileLease::~XTemporaryFileLease() {
  std::lock_guard<std::mutex> g(guard());
  auto it = leases().find(path_);
  // A path adopted again after this lease began to go belongs to the new one.
  if (it == leases().end() || it->second.lease != this) return;
  leases().erase(it);
  ::unlink(path_.c_str());
}
