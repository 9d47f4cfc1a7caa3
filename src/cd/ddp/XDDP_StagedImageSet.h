#pragma once
// A DDP image set assembled in a hidden folder inside its destination and
// put in place only when complete: the old set's files are kept under
// hidden links until every new file has been renamed over them, and are put
// back when one rename fails. Until the commit, dropping the staged set
// removes its folder and gives the data file back to where it was.
//
// Errors are errno values (0 for success). Main thread only.

#include <string>
#include <vector>

class XDDP_StagedImageSet {
public:
  static constexpr const char kFolderPrefix[] = ".brev-ddp-";

  explicit XDDP_StagedImageSet(std::string destination);
  // Removes the staging folder and moves the data file back unless committed.
  ~XDDP_StagedImageSet();
  XDDP_StagedImageSet(const XDDP_StagedImageSet&) = delete;
  XDDP_StagedImageSet& operator=(const XDDP_StagedImageSet&) = delete;

  int create();
  const std::string& folder() const noexcept { return folder_; }
  // The path of a file of the new set while it is staged.
  std::string stagedPath(const std::string& name) const { return folder_ + "/" + name; }
  // The data file becomes the staged file `name`: renamed on the same file
  // system, else copied and flushed, the original removed after the commit.
  int moveInData(const std::string& dataPath, const std::string& name);
  // Renames the staged files `names` over the destination's and removes the
  // destination's `stale` files; on failure the destination is as before.
  int commit(const std::vector<std::string>& names, const std::vector<std::string>& stale);

private:
  void discard();

  std::string destination_;
  std::string folder_;
  std::string dataPath_;
  std::string dataName_;
  bool dataCopied_ = false;
  bool committed_ = false;
};
