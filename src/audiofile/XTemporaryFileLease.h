#pragma once
// A scratch file that goes from disk as soon as nothing can reach it: every
// holder (an open file object on it, an undo step that names it, the
// clipboard) keeps its lease, and the last holder's release deletes the
// file. One lease per path, process-wide; files nobody adopted stay until
// their folder is emptied at start-up or quit.

#include <cstddef>
#include <string>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XTemporaryFileLease : public CfObject {
public:
  // Makes the file at the path one that goes with its last holder; the
  // path's lease when it has one already. Nil for an empty path.
  static Ref<XTemporaryFileLease> adopt(const std::string& path);
  // The path's lease, nil when the file was not adopted.
  static Ref<XTemporaryFileLease> of(const std::string& path);
  static Ref<XTemporaryFileLease> of(const CfURL* url);
  // Paths that have a lease now.
  static size_t numOfLeases();

  const std::string& path() const noexcept { return path_; }

  explicit XTemporaryFileLease(std::string path) : path_(std::move(path)) {}

protected:
  ~XTemporaryFileLease() override;

private:
  std::string path_;
};
