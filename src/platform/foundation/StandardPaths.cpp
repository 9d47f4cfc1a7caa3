/*
 * Works out where the program's folders lie, without creating them. Each public lookup asks
 * homeOverride() first, then Qt or a fixed system path, and ends in a fallback of its own. The
 * environment is read again on every call, so nothing is cached between lookups.
 */
#include "platform/foundation/StandardPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char kAppFolder[] = "Brevane";

// Empty in, empty out: callers read an empty path as "no answer" and move on to their fallback.
fs::path absoluteOrEmpty(const fs::path& p) {
  if (p.empty()) return p;
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? fs::path() : a.lexically_normal();
}

fs::path qtLocation(QStandardPaths::StandardLocation loc) {
  return absoluteOrEmpty(fs::path(QStandardPaths::writableLocation(loc).toStdString()));
}

// Without a home folder Qt may answer nothing; never fall back to the
// working directory.
fs::path userFallback() {
  // The user id keeps accounts apart in a shared temporary folder: user 1000 gets a name ending in
  // "-1000".
  return fs::temp_directory_path() / (std::string(kAppFolder) + "-" + std::to_string(getuid()));
}

fs::path userDataFolder() {
  fs::path p = qtLocation(QStandardPaths::GenericDataLocation);
  return p.empty() ? userFallback() : p / kAppFolder;
}

}  // namespace

fs::path StandardPaths::homeOverride() {
  const char* root = std::getenv("BREV_HOME");
  // A variable set to nothing counts as unset.
  if (!root || !*root) return {};
  return absoluteOrEmpty(fs::path(root));
}

fs::path StandardPaths::configFolder() {
  fs::path home = homeOverride();
  if (!home.empty()) return home / ".config" / kAppFolder;
  fs::path p = qtLocation(QStandardPaths::GenericConfigLocation);
  return p.empty() ? userFallback() / "config" : p / kAppFolder;
}

fs::path StandardPaths::applicationSupportFolder() {
  fs::path home = homeOverride();
  if (!home.empty()) return home / ".local" / "share" / kAppFolder;
  // AppDataLocation names the folder after the application; before the
  // application object names itself it would be the bare data folder.
  if (!QCoreApplication::applicationName().isEmpty()) {
    fs::path p = qtLocation(QStandardPaths::AppDataLocation);
    if (!p.empty()) return p;
  }
  return userDataFolder();
}

fs::path StandardPaths::musicFolder() {
  fs::path home = homeOverride();
  if (!home.empty()) return home / "Music";
  fs::path p = qtLocation(QStandardPaths::MusicLocation);
  return p.empty() ? userFallback() / "Music" : p;
}

fs::path StandardPaths::temporaryFolder() {
  fs::path home = homeOverride();
  if (!home.empty()) return home / "tmp";
  fs::path p = qtLocation(QStandardPaths::TempLocation);
  if (p.empty()) {
    std::error_code ec;
    // The error_code form reports failure instead of throwing, so the last resort below is
    // reached.
    p = fs::temp_directory_path(ec);
    if (ec || p.empty()) p = "/tmp";
  }
  return p;
}

fs::path StandardPaths::sharedSupportFolder() {
  fs::path home = homeOverride();
  if (!home.empty()) return home / "SharedSupport";
  const fs::path system = "/var/lib/brevane";
  std::error_code ec;
  // An existing folder must be writable and searchable for this user; a missing one is chosen only
  // if its parent would let it be created. An account without write access to /var/lib therefore
  // gets the per-user folder when the shared one is absent.
  if (fs::exists(system, ec)) {
    if (access(system.c_str(), W_OK | X_OK) == 0) return system;
  } else if (access(system.parent_path().c_str(), W_OK | X_OK) == 0) {
    return system;
  }
  return userDataFolder() / "SharedSupport";
}
