#pragma once
// The two checksum lists of a DDP image set: the md5sum lines of every file
// named and the "name=digest" lines. Both must name every file.

#include <string>
#include <vector>

#include "platform/corefoundation/CfData.h"

class XDDP_ChecksumLists {
public:
  // Appends one line per file of `folder` to each list; answers the first
  // name that got no line (its digest or its name failed), "" when every
  // file is listed.
  static std::string build(const std::string& folder, const std::vector<std::string>& names, CfData* md5Lines,
                           std::string* textLines);
  // Checks the files of `folder` against its md5sum list: answers false
  // (nothing checked) when the folder holds no list, else true with the
  // names whose digest differs or that cannot be read in `failing` (the
  // list's own name when it cannot be read whole).
  static bool verify(const std::string& folder, std::vector<std::string>* failing);
  // The names, comma-separated.
  static std::string namesText(const std::vector<std::string>& names);
  // What a person is told of a set whose files fail its list.
  static std::string damagedSetText(const std::string& folder, const std::vector<std::string>& failing);
};
