#pragma once
// Writes a project package so that its path always names either the whole
// old package or the whole new one. The new package is built in a hidden
// folder beside the destination: the archives written, the files of the
// audio-files and overview folders hard-linked where the file system
// allows it (else streamed in blocks: audio is never held in memory), a
// file whose content changed written afresh by its writer, and the members
// the system does not know taken over from the package it came from. Then
// everything is flushed and the folder is exchanged with the destination in
// one rename; the old package is removed afterwards.
//
// Errors are errno values (0 for success). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class XAudioProjectPackageWriter {
public:
  // The hidden folders of a package being written start with this.
  static constexpr const char kAsidePrefix[] = ".brev-package-";

  // Writes the content of one file at the path given (a new file); answers
  // 0 or an errno / status.
  using ContentWriter = std::function<int(const std::string& path)>;

  explicit XAudioProjectPackageWriter(std::string destination);

  // A member file with these bytes.
  void setFile(const std::string& name, std::vector<uint8_t> bytes);
  // A member folder holding what `sourceFolder` holds (empty or missing:
  // an empty folder). A symbolic link stays a link and is never followed.
  void setFolder(const std::string& name, const std::string& sourceFolder);
  // The file of that folder is written by `writer` instead of linked.
  void rewriteFile(const std::string& folder, const std::string& fileName, ContentWriter writer);
  // The file of that folder stays out of the new package.
  void leaveOut(const std::string& folder, const std::string& fileName);
  // Members of this package that are none of the above are kept.
  void setSourcePackage(const std::string& package) { sourcePackage_ = package; }
  // Whether the package is flushed to the disk before it goes in place (by
  // default). One that need not outlive a crash is not: a new project's in
  // the temporary projects folder, which the next start empties.
  void setFlushed(bool flushed) noexcept { flushed_ = flushed; }

  int write();

  const std::string& destination() const noexcept { return destination_; }
  // A package's path as the writer names it: normalised, no trailing slash.
  static std::string packagePath(std::string path);

  // Steps a test may fail (the hook answers an errno) or stop the process in.
  enum class Step { files, folders, otherMembers, flush, exchange, removeOld };
  static void setStepHook(std::function<int(Step)> hook);
  // Makes every hard link fail as across file systems, so files stream.
  static void setLinksRefused(bool refused);
  // Removes the hidden folders beside `destination` whose writer is gone.
  static size_t sweepBeside(const std::string& destination);

private:
  int build(const std::string& aside);
  int fillFolder(const std::string& aside, const std::string& name, const std::string& source);
  int copyTree(const std::string& from, const std::string& to);
  int exchangeIntoPlace(const std::string& aside);

  std::string destination_;
  std::string sourcePackage_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
  std::vector<std::pair<std::string, std::string>> folders_;
  std::map<std::pair<std::string, std::string>, ContentWriter> rewritten_;
  std::set<std::pair<std::string, std::string>> leftOut_;
  bool flushed_ = true;
};
