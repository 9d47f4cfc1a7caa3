#include "cd/ddp/XDDP_ChecksumLists.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_MD5Encoder.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// A set's list holds a line per file: far below this.
constexpr uint64_t kMaxListSize = 64 * 1024;

bool isHexDigest(const std::string& s) {
  if (s.size() != 2 * XDDP_MD5Encoder::kDigestSize) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string XDDP_ChecksumLists::build(const std::string& folder, const std::vector<std::string>& names,
                                      CfData* md5Lines, std::string* textLines) {
  for (const std::string& name : names) {
    const std::string digest =
        md5Lines ? XDDP_MD5Encoder().appendEncodedData(CfURL::fromFilePath(folder + "/" + name).get(), md5Lines)
                 : std::string();
    if (digest.empty()) return name;
    if (textLines) *textLines += name + "=" + digest + "\n";
  }
  return {};
}

bool XDDP_ChecksumLists::verify(const std::string& folder, std::vector<std::string>* failing) {
  const std::string listName = XDDP_DDPFileManager::defaultMD5FileName();
  const std::string listPath = folder + "/" + listName;
  struct stat st {};
  if (::lstat(listPath.c_str(), &st) != 0 && errno == ENOENT) return false;
  std::vector<std::string> bad;
  std::string text;
  bool whole = ::lstat(listPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxListSize;
  if (whole) {
    std::ifstream in(listPath, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    whole = !in.bad() && !text.empty() && text.back() == '\n';
  }
  // Lines "<digest> *<name>" or "<digest>  <name>", a plain name of the folder.
  for (size_t at = 0; whole && at < text.size();) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // A list written on another system may end its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string digest = line.substr(0, 2 * XDDP_MD5Encoder::kDigestSize);
    const std::string name = line.size() > digest.size() + 2 ? line.substr(digest.size() + 2) : std::string();
    if (!isHexDigest(digest) || name.empty() || line[digest.size()] != ' ' ||
        (line[digest.size() + 1] != '*' && line[digest.size() + 1] != ' ') || name.empty() ||
        name.find('/') != std::string::npos || name == "." || name == "..") {
      whole = false;
      break;
    }
    uint8_t bytes[XDDP_MD5Encoder::kDigestSize];
    uint32_t count = 0;
    const std::string path = folder + "/" + name;
    const bool plain = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string actual =
        plain ? XDDP_MD5Encoder().encodeFile(CfURL::fromFilePath(path).get(), bytes, sizeof bytes, &count)
              : std::string();
    if (actual.empty() || lower(actual) != lower(digest)) bad.push_back(name);
  }
  if (!whole) bad.insert(bad.begin(), listName);
  if (failing) *failing = std::move(bad);
  return true;
}

std::string XDDP_ChecksumLists::namesText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

std::string XDDP_ChecksumLists::damagedSetText(const std::string& folder, const std::vector<std::string>& failing) {
  return "The DDP set in \"" + folder + "\" is damaged: " + namesText(failing) +
         (failing.size() == 1 ? " does" : " do") + " not match its MD5 checksum list.";
}
