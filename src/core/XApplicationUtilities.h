#pragma once
// The application's display name.

#include <string>

class XApplicationUtilities {
public:
  XApplicationUtilities() = delete;
  // The bundle name; without one, the running executable's file name.
  static std::string appName();
};
