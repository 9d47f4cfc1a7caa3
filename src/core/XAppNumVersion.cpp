/*
 * Builds the version record and guards its string: textLock_ is held while the build identifier is
 * copied out or replaced, so a reader gets a whole string.
 */
#include "core/XAppNumVersion.h"

XAppNumVersion::XAppNumVersion() = default;

XAppNumVersion::XAppNumVersion(int64_t majorRev, int64_t minorAndBugRev, int64_t subVersion, std::string nonRelRev,
                               int64_t stage)
    : majorRev_(majorRev),
      minorAndBugRev_(minorAndBugRev),
      subVersion_(subVersion),
      nonRelRev_(std::move(nonRelRev)),
      stage_(stage) {}

std::string XAppNumVersion::nonRelRev() const {
  std::lock_guard<std::mutex> g(textLock_);
  return nonRelRev_;
}

void XAppNumVersion::setNonRelRev(std::string v) {
  std::lock_guard<std::mutex> g(textLock_);
  nonRelRev_ = std::move(v);
}
