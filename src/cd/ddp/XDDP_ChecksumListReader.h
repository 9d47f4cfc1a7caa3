#pragma once
// The lines of an md5sum checksum list, read as "md5sum -c" reads them: a
// digest of 32 hexadecimal digits in either case, one blank or tab, an
// optional type marker (" " or "*"), then the name to the end of the line;
// or the tagged form "MD5 (name) = digest". Leading blanks, CR LF line ends,
// a last line without its end, blank lines and "#" comments are taken; a
// leading backslash marks a name with "\\", "\n" and "\r" escapes. As md5sum
// does, a line of no known form is counted and passed over, and a list
// without one good line has no entries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class XDDP_ChecksumListReader {
public:
  struct Entry {
    std::string digest;  // lower case
    std::string name;    // as listed, unescaped
  };
  struct Lines {
    std::vector<Entry> entries;
    size_t misformatted = 0;  // lines of no known form
  };

  static Lines read(std::string_view text);
};
