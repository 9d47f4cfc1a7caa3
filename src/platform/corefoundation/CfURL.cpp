/*
 * Builds addresses from text, file paths or raw bytes and takes them apart again. The factories
 * end in parse, which checks the characters and splits the text into scheme, authority, path and
 * tail, so fromString and fromFilePath first assemble a complete address and then hand it over.
 * The parts stay percent-encoded; path and host decode on request, and lastPathComponent and
 * pathExtension build on path. Failure shows as a null Ref from the factories and as an empty
 * string from path and host.
 */
#include "platform/corefoundation/CfURL.h"

#include <unistd.h>

#include <cctype>
#include <functional>
#include <vector>

#include "platform/corefoundation/CfString.h"

namespace {

// Leaves '%', '?' and '#' out, so in a file name they are escaped and cannot be taken for an
// escape or the start of the tail.
bool unreservedOrPathChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

bool validURLChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' &&
         c != '|' && c != '}';
}

// Answers -1 for anything but a hexadecimal digit; callers test for a negative value.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Removes "." and ".." segments of an absolute path.
std::string removeDotSegments(const std::string& path) {
  // Empty inner segments are dropped as well: "/a//b/../c" gives "/a/c".
  std::vector<std::string> segs;
  size_t i = 0;
  bool trailing = false;
  // The bound is inclusive so that a path ending in '/' yields one last empty segment. That sets
  // trailing and keeps the slash: "/a/" stays "/a/", and "/a/b/.." becomes "/a/".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    trailing = false;
    if (seg == ".") {
      trailing = true;
    } else if (seg == "..") {
      // A ".." at the root has nothing to remove and is ignored.
      if (!segs.empty()) segs.pop_back();
      trailing = true;
    } else if (!seg.empty() || j == path.size()) {
      if (!(seg.empty() && j == path.size()))
        segs.push_back(seg);
      else
        trailing = true;
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& s : segs) out += "/" + s;
  if (out.empty() || trailing) out += "/";
  return out;
}

}  // namespace

std::string CfURL::percentEncodePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (unreservedOrPathChar(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      // The high four bits come first: a blank, 0x20, becomes "%20".
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool CfURL::percentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    // Both digits must exist before they are read; "%4" at the end of the text fails here. On
    // failure, out holds what was decoded so far.
    if (i + 2 >= in.size()) return false;
    int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return false;
    out.push_back(c);
    i += 2;
  }
  return true;
}

Ref<CfURL> CfURL::parse(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!validURLChar(c) && c != '#') return {};
    if (c == '%' && (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)) return {};
  }
  Ref<CfURL> u = Ref<CfURL>::adopt(new CfURL());
  size_t colon = text.find(':');
  size_t firstDelim = text.find_first_of("/?#");
  // A colon behind '/', '?' or '#' does not end a scheme, so "a/b:c" is refused here and
  // fromString can treat it as relative.
  if (colon == std::string::npos || colon == 0 || (firstDelim != std::string::npos && firstDelim < colon)) return {};
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') ||
        (i == 0 && !std::isalpha(static_cast<unsigned char>(c))))
      return {};
    u->scheme_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  std::string rest = text.substr(colon + 1);
  // The tail is cut off before the authority is sought, so a '/' inside a query is not mistaken
  // for the start of the path.
  size_t tailPos = rest.find_first_of("?#");
  if (tailPos != std::string::npos) {
    u->tail_ = rest.substr(tailPos);
    rest.resize(tailPos);
  }
  if (rest.rfind("//", 0) == 0) {
    size_t slash = rest.find('/', 2);
    u->authority_ = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    rest = slash == std::string::npos ? "" : rest.substr(slash);
  }
  u->rawPath_ = rest;
  u->text_ = u->scheme_ + ":" + text.substr(colon + 1);
  return u;
}

Ref<CfURL> CfURL::fromString(std::string_view textIn, const CfURL* base) {
  std::string text(textIn);
  if (Ref<CfURL> u = parse(text)) return u;
  if (!base) return {};
  for (unsigned char c : text)
    if (!validURLChar(c) && c != '#') return {};
  // A relative reference.
  std::string ref = text, tail;
  size_t tailPos = ref.find_first_of("?#");
  if (tailPos != std::string::npos) {
    tail = ref.substr(tailPos);
    ref.resize(tailPos);
  }
  std::string prefix = base->scheme_ + ":" + (base->authority_.empty() && !base->isFileURL() ? "" : "//");
  std::string path;
  if (ref.rfind("//", 0) == 0) {
    // A reference starting with "//" brings its own authority and takes just the scheme from the
    // base.
    return parse(base->scheme_ + ":" + text);
  } else if (ref.empty()) {
    path = base->rawPath_;
    if (tail.empty()) tail = base->tail_;
  } else if (ref[0] == '/') {
    path = removeDotSegments(ref);
  } else {
    // Drops what follows the last slash of the base path: "../c" against "/a/b" becomes "/a/../c"
    // and then "/c". Without a slash, rfind answers npos, the addition wraps to 0 and dir is
    // empty.
    std::string dir = base->rawPath_.substr(0, base->rawPath_.rfind('/') + 1);
    if (dir.empty()) dir = "/";
    path = removeDotSegments(dir + ref);
  }
  return parse(prefix + base->authority_ + path + tail);
}

Ref<CfURL> CfURL::fromFilePath(std::string_view pathIn, bool isDirectory) {
  std::string path(pathIn);
  // A zero byte would end the path early in system calls that take C strings.
  if (path.find('\0') != std::string::npos) return {};
  if (path.empty() || path[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return {};
    std::string dir = cwd.data();
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    path = dir + path;
  }
  // The trailing slash is what hasDirectoryPath looks at, so it is added or stripped to match
  // isDirectory. The path is not empty here, since an empty one has become the current folder.
  if (isDirectory && path.back() != '/') path.push_back('/');
  if (!isDirectory) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  }
  return parse("file://" + percentEncodePath(path));
}

Ref<CfURL> CfURL::fromFileSystemRepresentation(const void* bytes, size_t length, bool isDirectory) {
  if (!bytes) return {};
  return fromFilePath(std::string_view(static_cast<const char*>(bytes), length), isDirectory);
}

std::string CfURL::path() const {
  // Slashes are stripped before decoding, so an encoded one at the end survives: "/a%2F" gives
  // "/a/".
  std::string p = rawPath_;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string out;
  if (!percentDecode(p, out) || !CfString::validUTF8(out)) return {};
  return out;
}

std::string CfURL::host() const {
  std::string a = authority_;
  // User information ends at the last '@'.
  size_t at = a.rfind('@');
  if (at != std::string::npos) a = a.substr(at + 1);
  size_t colon = a.rfind(':');
  // A colon with ']' behind it belongs to a bracketed IPv6 address, not to a port: "[::1]" is kept
  // whole and "[::1]:80" loses ":80".
  if (colon != std::string::npos && a.find(']', colon) == std::string::npos) a.resize(colon);
  std::string out;
  return percentDecode(a, out) ? out : std::string();
}

std::string CfURL::lastPathComponent() const {
  std::string p = path();
  if (p == "/") return p;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string CfURL::pathExtension() const {
  std::string last = lastPathComponent();
  size_t dot = last.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".profile" has none, while "a.tar.gz"
  // gives "gz".
  if (dot == std::string::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

bool CfURL::isEqual(const CfObject* other) const noexcept {
  // The cast gives null for a null pointer or another type, so both compare unequal.
  auto* u = dynamic_cast<const CfURL*>(other);
  return u && u->text_ == text_;
}

size_t CfURL::hash() const noexcept { return std::hash<std::string>()(text_); }
