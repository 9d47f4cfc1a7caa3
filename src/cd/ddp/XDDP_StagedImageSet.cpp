#include "cd/ddp/XDDP_StagedImageSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

bool present(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

int syncFolder(const std::string& folder) {
  const int fd = SafeFileReplace::calls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int e = SafeFileReplace::calls().fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

}  // namespace

XDDP_StagedImageSet::XDDP_StagedImageSet(std::string destination) : destination_(std::move(destination)) {}

XDDP_StagedImageSet::~XDDP_StagedImageSet() {
  if (!committed_) discard();
}

int XDDP_StagedImageSet::create() {
  std::string pattern = destination_ + "/" + kFolderPrefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) return errno;
  folder_ = pattern;
  return 0;
}

int XDDP_StagedImageSet::moveInData(const std::string& dataPath, const std::string& name) {
  if (folder_.empty() || !dataPath_.empty()) return EINVAL;
  const std::string to = stagedPath(name);
  if (SafeFileReplace::calls().rename(dataPath.c_str(), to.c_str()) == 0) {
    dataPath_ = dataPath;
    dataName_ = name;
    return 0;
  }
  if (errno != EXDEV) return errno;
  const int e = SafeFileReplace::copyFile(dataPath, to);
  if (e != 0) return e;
  dataPath_ = dataPath;
  dataName_ = name;
  dataCopied_ = true;
  return 0;
}

int XDDP_StagedImageSet::commit(const std::vector<std::string>& names, const std::vector<std::string>& stale) {
  if (folder_.empty() || committed_) return EINVAL;
  struct Kept {
    std::string name, path, link;
  };
  std::vector<Kept> kept;
  std::vector<std::string> placed;
  // A file not yet replaced is still in place: its link only goes (a rename
  // between two links of one file would do nothing).
  auto restore = [&kept, &placed] {
    for (const Kept& k : kept) {
      if (std::find(placed.begin(), placed.end(), k.name) != placed.end())
        (void)SafeFileReplace::restoreKept(k.link, k.path);
      else
        (void)SafeFileReplace::dropKept(k.link);
    }
  };
  std::vector<std::string> all = names;
  all.insert(all.end(), stale.begin(), stale.end());
  for (const std::string& name : all) {
    const std::string path = destination_ + "/" + name;
    if (!present(path)) continue;
    std::string link;
    if (const int e = SafeFileReplace::keepOld(path, &link)) {
      for (const Kept& k : kept) (void)SafeFileReplace::dropKept(k.link);
      return e;
    }
    kept.push_back({name, path, link});
  }
  for (const std::string& name : names) {
    const std::string path = destination_ + "/" + name;
    if (SafeFileReplace::calls().rename(stagedPath(name).c_str(), path.c_str()) != 0) {
      const int e = errno;
      // The new files go back to the staging folder (the data file with
      // them), the old ones back to their names.
      for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        (void)SafeFileReplace::calls().rename((destination_ + "/" + *it).c_str(), stagedPath(*it).c_str());
      restore();
      return e;
    }
    placed.push_back(name);
  }
  committed_ = true;
  (void)syncFolder(destination_);
  for (const std::string& name : stale) (void)::unlink((destination_ + "/" + name).c_str());
  for (const Kept& k : kept) (void)SafeFileReplace::dropKept(k.link);
  if (dataCopied_) (void)::unlink(dataPath_.c_str());
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  return 0;
}

void XDDP_StagedImageSet::discard() {
  if (folder_.empty()) return;
  if (!dataPath_.empty() && !dataCopied_ &&
      SafeFileReplace::calls().rename(stagedPath(dataName_).c_str(), dataPath_.c_str()) != 0) {
    // The user's data stays where it can be found rather than be removed.
    SystemLogf("WARNING: the audio data file was left in %s", folder_.c_str());
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  folder_.clear();
}
