/*
 * Remembers the device and inode of a freshly made empty file so that cleanup unlinks that very
 * file and nothing else. A null url_ means nothing is held, and release() then does nothing.
 */
#include "core/XReservedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/XFileUtilities.h"

XReservedFile::XReservedFile(const CfURL* folder, std::string_view fileName, std::string_view fileExtension,
                             bool addExtFirstTime, const std::function<bool(const CfURL*)>& taken, int* error)
    : XReservedFile(
          XFileUtilities::createUnexistingFile(folder, fileName, fileExtension, addExtFirstTime, taken, error)) {}

XReservedFile::XReservedFile(Ref<CfURL> madeHere) : url_(std::move(madeHere)) {
  struct stat st {};
  // Without an identity to compare later, release() could not recognise the file, so a failed
  // lstat leaves the object empty.
  if (url_ && ::lstat(url_->path().c_str(), &st) == 0) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  } else {
    url_ = {};
  }
}

XReservedFile::~XReservedFile() { release(); }

XReservedFile::XReservedFile(XReservedFile&& other) noexcept
    : url_(std::move(other.url_)), device_(other.device_), inode_(other.inode_) {
  // Emptied so that the source's destructor does not unlink the file now owned here.
  other.url_ = {};
}

XReservedFile& XReservedFile::operator=(XReservedFile&& other) noexcept {
  if (this != &other) {
    release();
    url_ = std::move(other.url_);
    device_ = other.device_;
    inode_ = other.inode_;
    other.url_ = {};
  }
  return *this;
}

void XReservedFile::release() {
  if (!url_) return;
  const std::string path = url_->path();
  url_ = {};
  struct stat st {};
  // The same empty file: nothing was renamed over it or written into it.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_ &&
      st.st_size == 0)
    (void)::unlink(path.c_str());
}
