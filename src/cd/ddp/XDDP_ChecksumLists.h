#pragma once
// The two checksum lists of a DDP image set: the md5sum lines of every file
// named and the "name=digest" lines. Both must name every file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfData.h"

class XDDP_ChecksumLists {
public:
  // What a check of a set against its md5sum list found.
  struct Verdict {
    bool listed = false;        // the folder holds a list
    bool listReadable = false;  // it was read, has a checksum line and names files of the folder only
    // The listed names whose file differs or cannot be read, each once, in
    // the list's order.
    std::vector<std::string> failing;
    bool sound() const { return !listed || (listReadable && failing.empty()); }
  };
  // Told the bytes hashed so far of all to hash; false stops the check.
  using Watch = std::function<bool(uint64_t done, uint64_t total)>;

  // Appends one line per file of `folder` to each list; answers the first
  // name that got no line (its digest or its name failed), "" when every
  // file is listed.
  static std::string build(const std::string& folder, const std::vector<std::string>& names, CfData* md5Lines,
                           std::string* textLines);
  // Checks the files of `folder` against its md5sum list, read as md5sum -c
  // reads it; each file is hashed once however often the list names it.
  // -128 when the watch stopped it, else 0.
  static OSStatus check(const std::string& folder, Verdict* verdict, const Watch& watch = {});
  // The check without a watch: false (nothing checked) when the folder holds
  // no list, else true with the failing names in `failing`, the list's own
  // name first when it cannot be read.
  static bool verify(const std::string& folder, std::vector<std::string>* failing);
  // The names, comma-separated.
  static std::string namesText(const std::vector<std::string>& names);
  // What a person is told of a set that fails its list: the list that
  // cannot be read, or the files that differ.
  static std::string damagedSetText(const std::string& folder, const Verdict& verdict);
};
