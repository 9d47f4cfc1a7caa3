/*
 * Makes and removes the folder through mkdtemp and std::filesystem, and runs commands through
 * popen.
 */
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>

namespace brevtest {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable string.
  std::string tmpl = (std::filesystem::temp_directory_path() / "brevtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

int RunCommand(const std::string& command, std::string* out) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  // Read to the end even without `out`, so the command never blocks on a full pipe.
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
    if (out) out->append(buf.data(), n);
  }
  int st = pclose(p);
  // A command ended by a signal has no exit status and gives -1.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace brevtest
