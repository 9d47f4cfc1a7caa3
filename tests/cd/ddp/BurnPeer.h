#pragma once
// libburn as the peer that reads and makes CD-Text packs, and the entries of
// the input sheets it and cdrskin write.

#include <libburn/libburn.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_CDTextCoder.h"

using namespace burn;

namespace brevtest {

// libburn with its messages kept off standard error.
struct Burn {
  Burn() {
    ok = burn_initialize() == 1;
    burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"), const_cast<char*>("test"));
  }
  ~Burn() { burn_finish(); }
  bool ok;
};

inline std::string inputSheet(const std::vector<CdTextPack>& packs, int tracks) {
  char* sheet = nullptr;
  int charCode = -1;
  int n = burn_make_input_sheet_v07t(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(packs.data())),
                                     int(packs.size()), 0, tracks, &sheet, &charCode, 0);
  std::string s = n > 0 && sheet ? std::string(sheet, size_t(n)) : std::string();
  std::free(sheet);
  return s;
}

// The "key = value" lines of an input sheet, blanks around both trimmed.
inline std::map<std::string, std::string> sheetEntries(const std::string& sheet) {
  std::map<std::string, std::string> entries;
  std::istringstream in(sheet);
  std::string line;
  auto trim = [](std::string t) {
    const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos) entries[trim(line.substr(0, eq))] = trim(line.substr(eq + 3));
  }
  return entries;
}

}  // namespace brevtest
