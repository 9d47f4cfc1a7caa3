#include "cd/ddp/XDDP_ChecksumListReader.h"

#include <optional>

namespace {

constexpr size_t kDigestDigits = 32;
// A digest, its blank and a name of one character.
constexpr size_t kShortestLine = kDigestDigits + 2;

bool isWhite(char c) { return c == ' ' || c == '\t'; }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The 32 digits lower-cased, or none when `s` is anything else.
std::optional<std::string> digestOf(std::string_view s) {
  if (s.size() != kDigestDigits) return std::nullopt;
  std::string out(s);
  for (char& c : out) {
    if (!isHex(c)) return std::nullopt;
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// "MD5 (" already taken: "name) = digest", the name ending at the last ')'.
std::optional<XDDP_ChecksumListReader::Entry> taggedLine(std::string_view s, bool escaped) {
  const size_t close = s.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::optional<std::string> name = escaped ? unescape(s.substr(0, close)) : std::string(s.substr(0, close));
  size_t i = close + 1;
  while (i < s.size() && isWhite(s[i])) ++i;
  if (i == s.size() || s[i] != '=') return std::nullopt;
  ++i;
  while (i < s.size() && isWhite(s[i])) ++i;
  std::optional<std::string> digest = digestOf(s.substr(i));
  if (!name || !digest) return std::nullopt;
  return XDDP_ChecksumListReader::Entry{*digest, *name};
}

// One line without its end. `reversed` is the list's form once its first
// plain line has set it: -1 not yet, 0 with a type marker, 1 without one.
std::optional<XDDP_ChecksumListReader::Entry> plainOrTaggedLine(std::string_view s, int& reversed) {
  size_t i = 0;
  while (i < s.size() && isWhite(s[i])) ++i;
  const bool escaped = i < s.size() && s[i] == '\\';
  if (escaped) ++i;
  if (s.substr(i, 3) == "MD5") {
    i += 3;
    if (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '(') return taggedLine(s.substr(i + 1), escaped);
    return std::nullopt;
  }
  if (s.size() - i < kShortestLine) return std::nullopt;
  std::optional<std::string> digest = digestOf(s.substr(i, kDigestDigits));
  i += kDigestDigits;
  if (!digest || !isWhite(s[i])) return std::nullopt;
  ++i;
  // Without a type marker (one name character left, or neither ' ' nor '*'
  // next) the list may not mix the two forms, as md5sum insists.
  if (s.size() - i == 1 || (s[i] != ' ' && s[i] != '*')) {
    if (reversed == 0) return std::nullopt;
    reversed = 1;
  } else if (reversed != 1) {
    reversed = 0;
    ++i;
  }
  // Every character after the marker is the name's, blanks included.
  std::optional<std::string> name = escaped ? unescape(s.substr(i)) : std::string(s.substr(i));
  if (!name) return std::nullopt;
  return XDDP_ChecksumListReader::Entry{*digest, *name};
}

}  // namespace

XDDP_ChecksumListReader::Lines XDDP_ChecksumListReader::read(std::string_view text) {
  Lines lines;
  int reversed = -1;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.front() == '#') continue;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // A NUL would cut the name md5sum reads short: no line of ours.
    std::optional<Entry> entry;
    if (line.find('\0') == std::string_view::npos) entry = plainOrTaggedLine(line, reversed);
    if (entry)
      lines.entries.push_back(std::move(*entry));
    else
      ++lines.misformatted;
  }
  return lines;
}
