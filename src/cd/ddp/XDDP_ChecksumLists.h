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
};
