#pragma once
// What the application knows about itself: the information the main bundle's
// dictionary holds on the other platform ("CFBundleName",
// "CFBundleShortVersionString", "CFBundleVersion", "CFBundleSignature" and the
// executable's name). The application shell fills it once at start-up; tests
// set their own.

#include <string>

struct XBundleInfo {
  std::string name;            // "CFBundleName"
  std::string shortVersion;    // "CFBundleShortVersionString", e.g. "3.5.2"
  std::string version;         // "CFBundleVersion", the build identifier
  std::string signature;       // "CFBundleSignature"; empty when missing
  std::string executableName;  // empty: the running executable's file name

  // A copy of the current record, with the executable's name filled in.
  static XBundleInfo main();
  static void setMain(const XBundleInfo& info);
  // Back to the built-in record.
  static void resetMain();
};
