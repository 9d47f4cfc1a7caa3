#pragma once
// What a project package's archives were on disk when this copy last read
// or wrote them: for each, whether it was there, its file's identity, size
// and change times to the nanosecond. Every save writes the archives as new
// files, so another copy's save, or any program that rewrites them, gives
// a different stamp.

#include <sys/types.h>

#include <array>
#include <string>

class XProjectPackageStamp {
public:
  // The stamp of the package as it is on disk now.
  static XProjectPackageStamp of(const std::string& package);

  bool operator==(const XProjectPackageStamp& other) const = default;

private:
  struct Member {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const Member& other) const = default;
  };
  std::array<Member, 2> members_{};
};
