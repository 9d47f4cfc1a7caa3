#pragma once
// A new file's name, held by the empty file made for it in one step
// (XFileUtilities::createUnexistingFile) while an export fills it: another
// process choosing a name in the same folder passes over it. The writer
// renames its complete file over the empty one; when it does not (a failed
// or cancelled export), the destructor removes the empty file, and only
// that one: a file someone put there since is left alone.

#include <sys/types.h>

#include <functional>
#include <string_view>

#include "platform/corefoundation/CfURL.h"

class XReservedFile {
public:
  XReservedFile() = default;
  // Null url() when the folder refuses it; *error holds the errno.
  XReservedFile(const CfURL* folder, std::string_view fileName, std::string_view fileExtension, bool addExtFirstTime,
                const std::function<bool(const CfURL*)>& taken = {}, int* error = nullptr);
  // Holds the empty file the caller has just made (createFileExclusively).
  explicit XReservedFile(Ref<CfURL> madeHere);
  ~XReservedFile();
  XReservedFile(XReservedFile&& other) noexcept;
  XReservedFile& operator=(XReservedFile&& other) noexcept;
  XReservedFile(const XReservedFile&) = delete;
  XReservedFile& operator=(const XReservedFile&) = delete;

  const Ref<CfURL>& url() const noexcept { return url_; }
  // Removes the empty file now, if it is still the one made for the name.
  void release();

private:
  Ref<CfURL> url_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
