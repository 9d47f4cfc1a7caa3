#pragma once
// The mark that a project package is open in a process: a lock file inside
// the package, held with flock(2) for as long as the project is open. The
// kernel drops the lock with the process, so a copy that crashed leaves no
// stale lock behind. The file records the holder's process id and host for
// the question another copy asks. Main thread only.

#include <sys/types.h>

#include <string>

class XProjectPackageLock {
public:
  // Hidden, so the package shows no extra member; the package writer links
  // it into every new package, which keeps the held lock on it.
  static constexpr const char kFileName[] = ".brevane-lock";

  enum class Result { acquired, heldElsewhere, unavailable };

  // Who holds a package's lock, as its file records it (pid 0: not said).
  struct Holder {
    long pid = 0;
    std::string host;
  };

  XProjectPackageLock() = default;
  ~XProjectPackageLock();
  XProjectPackageLock(const XProjectPackageLock&) = delete;
  XProjectPackageLock& operator=(const XProjectPackageLock&) = delete;

  // Takes the lock of the package, releasing the one held before. A lock
  // another process holds answers heldElsewhere (with its holder); a
  // package where no lock file can be made (a read-only disk) answers
  // unavailable, and nothing is held.
  Result acquire(const std::string& package, Holder* holder = nullptr);
  // After the package was written anew at `package`: keeps the lock when
  // its lock file is still the one held, else takes the new one.
  Result follow(const std::string& package);
  void release();
  bool held() const noexcept { return fd_ >= 0; }
  const std::string& package() const noexcept { return package_; }

  // Whether a process other than this one holds the package's lock now.
  static bool heldElsewhere(const std::string& package, Holder* holder = nullptr);

private:
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string package_;
};
