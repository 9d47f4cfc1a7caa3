#pragma once
// Shared helpers of the audio-file model tests: archive round trips and a
// python3 plistlib reader of the archives we write.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/TempDir.h"

namespace aftest {

inline Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }
inline std::string U(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string("<null>"); }

template <class T>
Ref<T> roundTrip(const CfRef& root, const std::set<std::string>& allowed) {
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(root, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  CfRef back = KeyedUnarchiver::unarchive(bytes, allowed, &error);
  EXPECT_TRUE(back) << error;
  return refCast<T>(back);
}

// Runs `body` (python, with `a` the loaded archive, `objs` its objects and
// `root` the root object, `R(v)` resolving a reference) on the archive of root.
inline std::string inspectArchive(const CfRef& root, const std::string& body) {
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(root, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  brevtest::TempDir dir;
  std::string path = dir.file("a.archive");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string script = dir.file("read.py");
  std::ofstream(script) << "import plistlib, sys\n"
                           "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "objs = a['$objects']\n"
                           "def R(v):\n"
                           "    return objs[v.data] if isinstance(v, plistlib.UID) else v\n"
                           "def C(o):\n"
                           "    return R(o['$class'])['$classname']\n"
                           "root = R(a['$top']['root'])\n"
                        << body;
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("python3 " + script + " " + path + " 2>&1", &out), 0) << out;
  return out;
}

}  // namespace aftest
