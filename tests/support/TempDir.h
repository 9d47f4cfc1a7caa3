#pragma once
// A fresh temporary folder, removed with everything in it at destruction.

#include <filesystem>
#include <string>

namespace brevtest {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Runs a shell command and answers its exit status; the output goes to `out`.
int RunCommand(const std::string& command, std::string* out = nullptr);

}  // namespace brevtest
