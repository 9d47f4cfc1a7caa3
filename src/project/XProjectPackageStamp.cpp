/*
 * Takes one lstat per archive, so two stamps of a package compare equal until one of its archives
 * is replaced or changed.
 */
#include "project/XProjectPackageStamp.h"

#include <sys/stat.h>

XProjectPackageStamp XProjectPackageStamp::of(const std::string& package) {
  XProjectPackageStamp stamp;
  const char* names[] = {"MetaData.plist", "projectDocumentData.plist"};
  for (size_t i = 0; i < stamp.members_.size(); ++i) {
    struct stat st {};
    // An archive that lstat can't find keeps the default member, so two stamps without it still
    // compare equal.
    if (::lstat((package + "/" + names[i]).c_str(), &st) != 0) continue;
    Member& m = stamp.members_[i];
    m.present = true;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtimeSec = st.st_mtim.tv_sec;
    m.mtimeNsec = st.st_mtim.tv_nsec;
    m.ctimeSec = st.st_ctim.tv_sec;
    m.ctimeNsec = st.st_ctim.tv_nsec;
  }
  return stamp;
}
