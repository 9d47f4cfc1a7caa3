/*
 * Holds the version as separate numbers plus a build string, each with a getter and a setter. The
 * string accessors go through textLock_ and answer a copy, because reading a std::string while
 * another thread replaces it is a data race.
 */
#pragma once
// The application's version record: the parts of the version number and the
// build identifier.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/corefoundation/CfRef.h"

class XAppNumVersion : public CfObject {
public:
  // Version 0.1 with build "0".
  XAppNumVersion();
  XAppNumVersion(int64_t majorRev, int64_t minorAndBugRev, int64_t subVersion, std::string nonRelRev, int64_t stage);

  int64_t majorRev() const { return majorRev_; }
  void setMajorRev(int64_t v) { majorRev_ = v; }
  int64_t minorAndBugRev() const { return minorAndBugRev_; }
  void setMinorAndBugRev(int64_t v) { minorAndBugRev_ = v; }
  int64_t subVersion() const { return subVersion_; }
  void setSubVersion(int64_t v) { subVersion_ = v; }
  std::string nonRelRev() const;
  void setNonRelRev(std::string v);
  int64_t stage() const { return stage_; }
  void setStage(int64_t v) { stage_ = v; }

private:
  int64_t majorRev_ = 0;
  int64_t minorAndBugRev_ = 1;
  int64_t subVersion_ = 0;
  // Mutable so that the const getter can lock it.
  mutable std::mutex textLock_;
  std::string nonRelRev_ = "0";
  int64_t stage_ = 0;
};
