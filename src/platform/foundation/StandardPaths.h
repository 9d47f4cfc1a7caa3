#pragma once
// The folders the system uses. With $BREV_HOME set, every folder lies under
// that root (tests always set it); otherwise the XDG locations apply.
// Nothing is created here.

#include <filesystem>

class StandardPaths {
public:
  // Settings: ~/.config/Brevane.
  static std::filesystem::path configFolder();
  // Per-user application data.
  static std::filesystem::path applicationSupportFolder();
  static std::filesystem::path musicFolder();
  static std::filesystem::path temporaryFolder();
  // Data shared by every user: /var/lib/brevane when writable, else a
  // folder under the user's data folder. Always absolute.
  static std::filesystem::path sharedSupportFolder();

  // The $BREV_HOME root made absolute, or empty when it is not set.
  static std::filesystem::path homeOverride();
};
