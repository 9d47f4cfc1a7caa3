/*
 * Holds text as UTF-16 units and converts it at its edges. Bytes come in through fromBytes, which
 * picks a decoder by encoding and gives a null reference when they are malformed, and go out
 * through toBytes, with iconv serving the single-byte encodings. Comparison, search and
 * replacement work on units, optionally through a one-to-one case folding, so positions and
 * lengths count units and not characters. Formatting builds UTF-8 with the C library and then
 * takes the usual path into UTF-16.
 */
#include "platform/corefoundation/CfString.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is spelled out because plain UTF-16 would let iconv write a byte order mark or
// expect one.
constexpr const char kHostUTF16[] = "UTF-16LE";
#else
constexpr const char kHostUTF16[] = "UTF-16BE";
#endif

// Null means no converter is offered. fromBytes and toBytes handle UTF8, UTF16 and NonLossyASCII
// before they come here.
const char* iconvName(CfStringEncoding enc) {
  switch (enc) {
    case CfStringEncoding::MacRoman: return "MACINTOSH";
    case CfStringEncoding::ISOLatin1: return "ISO-8859-1";
    case CfStringEncoding::ISOLatin2: return "ISO-8859-2";
    case CfStringEncoding::ASCII: return "ASCII";
    default: return nullptr;
  }
}

// Owns one iconv descriptor. iconv_open reports failure as -1 and not as null, so ok() must be
// checked before use, and a failed descriptor is not closed.
struct Iconv {
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd;
};

// Single-byte encodings to UTF-16: every byte is one character, so the
// output never needs more units than input bytes.
bool decodeSingleByte(const char* name, const uint8_t* in, size_t n, std::u16string& out) {
  Iconv cv(kHostUTF16, name);
  if (!cv.ok()) return false;
  // The spare unit gives iconv a real output buffer even for empty input.
  std::vector<char16_t> buf(n + 1);
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
  size_t srcLeft = n;
  char* dst = reinterpret_cast<char*>(buf.data());
  size_t dstLeft = buf.size() * sizeof(char16_t);
  // One byte without a mapping fails the whole conversion, and out is then left as it was.
  if (iconv(cv.cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  size_t units = (buf.size() * sizeof(char16_t) - dstLeft) / sizeof(char16_t);
  out.assign(buf.data(), units);
  return true;
}

// A loss of 0 makes the first unmappable character fail the call, with out holding what was
// converted up to there. Any other value is written in place of each such character.
bool encodeSingleByte(const char* name, std::u16string_view in, std::string& out, uint8_t loss) {
  Iconv cv(name, kHostUTF16);
  if (!cv.ok()) return false;
  out.clear();
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    // One character at a time, so an unmappable one can be replaced.
    size_t n = (in[i] >= 0xD800 && in[i] < 0xDC00 && i + 1 < in.size()) ? 2 : 1;
    // A high surrogate travels with the unit after it, so a character outside the basic plane
    // costs one loss byte: D83D DE00 with a loss of '?' becomes a single '?'.
    char16_t unit[2] = {in[i], n == 2 ? in[i + 1] : char16_t(0)};
    char* src = reinterpret_cast<char*>(unit);
    size_t srcLeft = n * sizeof(char16_t);
    char outBuf[8];
    char* dst = outBuf;
    size_t dstLeft = sizeof outBuf;
    size_t r = iconv(cv.cd, &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<size_t>(-1) || r > 0) {
      // r > 0 means a non-reversible (approximated) conversion.
      iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
      if (loss == 0) return false;
      out.push_back(static_cast<char>(loss));
    } else {
      out.append(outBuf, sizeof outBuf - dstLeft);
    }
    i += n;
  }
  return true;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses encodeNonLossyASCII: a doubled backslash gives one, and a backslash, u and four hex
// digits give one UTF-16 unit. Bytes from 0x80 up, or a backslash followed by something else, make
// it fail.
bool decodeNonLossyASCII(const uint8_t* in, size_t n, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    if (in[i] >= 0x80) return false;
    if (in[i] != '\\') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 1 < n && in[i + 1] == '\\') {
      out.push_back(u'\\');
      ++i;
      continue;
    }
    // An escape starting at i ends at i + 5. With n = 6 and i = 0 the test is 5 >= 6 and passes;
    // with n = 5 the escape is cut short and refused.
    if (i + 5 >= n || in[i + 1] != 'u') return false;
    uint32_t unit = 0;
    for (size_t k = 2; k < 6; ++k) {
      int h = hexValue(in[i + k]);
      if (h < 0) return false;
      unit = unit * 16 + uint32_t(h);
    }
    out.push_back(static_cast<char16_t>(unit));
    // Skips five of the six bytes; the loop's own increment takes the last.
    i += 5;
  }
  return true;
}

void encodeNonLossyASCII(std::u16string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (char16_t c : in) {
    if (c == u'\\') {
      out += "\\\\";
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
      out += esc;
    }
  }
}

// Compares two runs of digits by value.
int compareDigitRuns(std::u16string_view a, size_t& i, std::u16string_view b, size_t& j) {
  // Leading zeros are skipped, after which the longer run is the larger number and equal lengths
  // are settled by the first differing digit. "007" against "12" leaves one digit against two,
  // giving -1. No integer is built, so runs of any length are compared without overflow.
  size_t ai = i, bj = j;
  while (ai < a.size() && a[ai] == u'0') ++ai;
  while (bj < b.size() && b[bj] == u'0') ++bj;
  size_t ae = ai, be = bj;
  while (ae < a.size() && isDigit(a[ae])) ++ae;
  while (be < b.size() && isDigit(b[be])) ++be;
  int r = 0;
  if (ae - ai != be - bj) {
    r = (ae - ai) < (be - bj) ? -1 : 1;
  } else {
    for (size_t k = 0; k < ae - ai && r == 0; ++k)
      if (a[ai + k] != b[bj + k]) r = a[ai + k] < b[bj + k] ? -1 : 1;
  }
  // Both positions move past the whole run, so "007" and "7" count as equal and the caller goes on
  // with the text behind them.
  i = ae;
  j = be;
  return r;
}

bool unitsEqual(char16_t a, char16_t b, bool fold) {
  return fold ? CfString::foldCase(a) == CfString::foldCase(b) : a == b;
}

// Tests a single position; the length check keeps hay[pos + k] in range for every k.
bool matchesAt(std::u16string_view hay, size_t pos, std::u16string_view needle, bool fold) {
  if (pos + needle.size() > hay.size()) return false;
  for (size_t k = 0; k < needle.size(); ++k)
    if (!unitsEqual(hay[pos + k], needle[k], fold)) return false;
  return true;
}

}  // namespace

// Malformed input still gives a string, with U+FFFD for the bad bytes, whereas fromBytes with UTF8
// refuses it.
Ref<CfString> CfString::fromUTF8(std::string_view utf8, bool isMutable) {
  return makeRef<CfString>(utf8ToUtf16(utf8), isMutable);
}

Ref<CfString> CfString::fromUTF16(std::u16string_view utf16, bool isMutable) {
  return makeRef<CfString>(std::u16string(utf16), isMutable);
}

Ref<CfString> CfString::fromBytes(const void* bytes, size_t length, CfStringEncoding enc, bool isMutable) {
  // A null pointer is accepted with length 0 and gives an empty string.
  if (!bytes && length > 0) return {};
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::u16string text;
  switch (enc) {
    case CfStringEncoding::UTF8: {
      std::string_view v(reinterpret_cast<const char*>(p), length);
      if (!validUTF8(v)) return {};
      text = utf8ToUtf16(v);
      break;
    }
    case CfStringEncoding::UTF16: {
      if (length % 2 != 0) return {};
      bool swap = false;
      size_t start = 0;
      if (length >= 2) {
        uint16_t first;
        std::memcpy(&first, p, 2);
        // The mark is read in host order: 0xFEFF means the units already match this machine,
        // 0xFFFE that each needs its bytes swapped. On a little-endian host FE FF 00 41 reads as
        // 0xFFFE, and the next unit, 0x4100, is swapped to 0x0041. Without a mark host order is
        // assumed.
        if (first == 0xFEFF)
          start = 2;
        else if (first == 0xFFFE) {
          start = 2;
          swap = true;
        }
      }
      text.resize((length - start) / 2);
      if (!text.empty()) std::memcpy(text.data(), p + start, text.size() * 2);
      if (swap)
        for (auto& c : text) c = static_cast<char16_t>((c >> 8) | (c << 8));
      break;
    }
    case CfStringEncoding::NonLossyASCII:
      if (!decodeNonLossyASCII(p, length, text)) return {};
      break;
    default: {
      const char* name = iconvName(enc);
      if (!name || !decodeSingleByte(name, p, length, text)) return {};
      break;
    }
  }
  return makeRef<CfString>(std::move(text), isMutable);
}

Ref<CfString> CfString::fromExternalRepresentation(const void* bytes, size_t length, CfStringEncoding enc,
                                                   bool isMutable) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Drops the UTF-8 byte order mark, which fromBytes would keep as a character. The UTF-16 marks
  // are left for fromBytes, which needs them to learn the byte order.
  if (enc == CfStringEncoding::UTF8 && length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    p += 3;
    length -= 3;
  }
  return fromBytes(p, length, enc, isMutable);
}

// lossByte matters only to the encodings that go through iconv; the other three cases ignore it
// and return true.
bool CfString::toBytes(CfStringEncoding enc, std::string& out, uint8_t lossByte) const {
  switch (enc) {
    case CfStringEncoding::UTF8: out = toUTF8(); return true;
    case CfStringEncoding::UTF16:
      // Units are copied in host order without a byte order mark.
      out.assign(reinterpret_cast<const char*>(text_.data()), text_.size() * 2);
      return true;
    case CfStringEncoding::NonLossyASCII: encodeNonLossyASCII(text_, out); return true;
    default: {
      const char* name = iconvName(enc);
      if (!name) return false;
      return encodeSingleByte(name, text_, out, lossByte);
    }
  }
}

bool CfString::isEqual(const CfObject* other) const noexcept {
  auto* s = dynamic_cast<const CfString*>(other);
  return s && s->text_ == text_;
}

// Follows the current text, so a mutable string must not be edited while a hashed collection
// relies on its value.
size_t CfString::hash() const noexcept { return std::hash<std::u16string>()(text_); }

std::string CfString::toUTF8() const { return utf16ToUtf8(text_); }

Ref<CfString> CfString::copy() const { return makeRef<CfString>(text_, false); }
Ref<CfString> CfString::mutableCopy() const { return makeRef<CfString>(text_, true); }

Ref<CfString> CfString::substring(size_t location, size_t length) const {
  // substr throws when the start lies past the end, so the start is clamped; an excessive length
  // is cut by substr itself.
  if (location > text_.size()) location = text_.size();
  return makeRef<CfString>(text_.substr(location, length), false);
}

// Folds one unit to one lower-case unit, which keeps positions the same in folded and unfolded
// text. Covers ASCII, Latin-1, Latin Extended-A and the basic Greek and Cyrillic capitals; other
// units come back unchanged.
char16_t CfString::foldCase(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  // The letters left out here have no case partner one code point away, so the pairing below would
  // turn them into unrelated letters.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A alternates upper/lower, with a shift in 0x139..0x148 and 0x179..0x17E.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // In the shifted ranges the capital is odd, so 0x139 becomes 0x13A; elsewhere it is even, so
    // 0x100 becomes 0x101. 0x178 stands apart, as its lower case lies in Latin-1.
    if (oddUpper) return (c & 1) ? char16_t(c + 1) : c;
    if (c == 0x178) return 0xFF;
    return (c & 1) ? c : char16_t(c + 1);
  }
  // 0x3A2 is an unassigned gap between the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

// Orders by unit value, not by the rules of a language. With the numeric flag "file10" against
// "file9" meets the runs 10 and 9, two digits against one, and gives GreaterThan; without it '1' <
// '9' gives LessThan.
CfComparisonResult CfString::compare(const CfString& other, uint32_t flags) const {
  const bool fold = flags & kCfCompareCaseInsensitive;
  const bool numeric = flags & kCfCompareNumerically;
  std::u16string_view a = text_, b = other.text_;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (numeric && isDigit(a[i]) && isDigit(b[j])) {
      int r = compareDigitRuns(a, i, b, j);
      if (r != 0) return r < 0 ? CfComparisonResult::LessThan : CfComparisonResult::GreaterThan;
      continue;
    }
    char16_t x = fold ? foldCase(a[i]) : a[i];
    char16_t y = fold ? foldCase(b[j]) : b[j];
    if (x != y) return x < y ? CfComparisonResult::LessThan : CfComparisonResult::GreaterThan;
    ++i;
    ++j;
  }
  // One text is used up, so the one with units left is the greater.
  if (i < a.size()) return CfComparisonResult::GreaterThan;
  if (j < b.size()) return CfComparisonResult::LessThan;
  return CfComparisonResult::EqualTo;
}

CfRange CfString::find(const CfString& what, uint32_t flags) const {
  return find(what, CfRange{0, static_cast<ptrdiff_t>(text_.size())}, flags);
}

// Positions in the result count from the start of the whole text, not of the range. A range that
// starts outside the text, or an empty needle, gives the default range, and one that runs past the
// end is cut to the text.
CfRange CfString::find(const CfString& what, CfRange within, uint32_t flags) const {
  const std::u16string_view needle = what.text_;
  if (within.location < 0 || within.length < 0) return {};
  size_t begin = static_cast<size_t>(within.location);
  if (begin > text_.size()) return {};
  size_t end = std::min(text_.size(), begin + static_cast<size_t>(within.length));
  // Also guards the subtraction for last below, which would wrap if the needle were longer than
  // the range.
  if (needle.empty() || end - begin < needle.size()) return {};
  const bool fold = flags & kCfCompareCaseInsensitive;
  const bool anchored = flags & kCfCompareAnchored;
  std::u16string_view hay(text_.data(), end);
  size_t last = end - needle.size();
  if (flags & kCfCompareBackwards) {
    // Comparing before the decrement lets the unsigned pos reach 0 safely. With last = 0 and begin
    // = 0, pos starts at 1, passes the test, is tried as 0, and the next comparison ends the loop.
    for (size_t pos = last + 1; pos-- > begin;) {
      if (matchesAt(hay, pos, needle, fold))
        return {static_cast<ptrdiff_t>(pos), static_cast<ptrdiff_t>(needle.size())};
      // An anchored search tries one position only: the last possible one here, the first in the
      // forward loop.
      if (anchored) break;
    }
  } else {
    for (size_t pos = begin; pos <= last; ++pos) {
      if (matchesAt(hay, pos, needle, fold))
        return {static_cast<ptrdiff_t>(pos), static_cast<ptrdiff_t>(needle.size())};
      if (anchored) break;
    }
  }
  return {};
}

// Here and in hasSuffix units are compared exactly, without case folding, and an empty argument
// matches.
bool CfString::hasPrefix(const CfString& prefix) const {
  return text_.size() >= prefix.text_.size() &&
         std::u16string_view(text_).substr(0, prefix.text_.size()) == prefix.text_;
}

bool CfString::hasSuffix(const CfString& suffix) const {
  return text_.size() >= suffix.text_.size() &&
         std::u16string_view(text_).substr(text_.size() - suffix.text_.size()) == suffix.text_;
}

int32_t CfString::intValue() const {
  size_t i = 0;
  while (i < text_.size() && (text_[i] == u' ' || text_[i] == u'\t' || text_[i] == u'\n')) ++i;
  bool neg = false;
  if (i < text_.size() && (text_[i] == u'-' || text_[i] == u'+')) neg = text_[i++] == u'-';
  int64_t v = 0;
  while (i < text_.size() && isDigit(text_[i])) {
    v = v * 10 + (text_[i++] - u'0');
    // Capping the magnitude at 2^31 on each digit keeps the next multiplication within 64 bits
    // however long the run is. The cap still tells the limits apart: -2147483648 comes out exact,
    // while +2147483648 becomes INT32_MAX below.
    if (v > INT64_C(0x80000000)) v = INT64_C(0x80000000);
  }
  if (neg) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

double CfString::doubleValue() const {
  // Only ASCII matters for a number; anything else ends it.
  std::string ascii;
  for (char16_t c : text_) {
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  const char* s = ascii.c_str();
  char* endp = nullptr;
  // strtod also accepts leading blanks, exponents, hex, infinity and NaN, and takes its decimal
  // point from the C locale.
  double v = std::strtod(s, &endp);
  if (endp == s) return 0.0;
  return v;
}

size_t CfString::findAndReplace(const CfString& what, const CfString& with, CfRange within, uint32_t flags) {
  if (what.text_.empty() || within.location < 0 || within.length < 0) return 0;
  // Collect matches first so the replacement text is never searched.
  std::vector<size_t> hits;
  CfRange r = within;
  // The hits must be in ascending order for the replacement loop, so the search runs forward even
  // when the backwards flag is given.
  uint32_t forward = flags & ~static_cast<uint32_t>(kCfCompareBackwards);
  const ptrdiff_t end = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(text_.size()), within.location + within.length);
  while (r.length > 0) {
    CfRange f = find(what, r, forward);
    if (!f.found()) break;
    hits.push_back(static_cast<size_t>(f.location));
    // The search resumes behind the match, so hits never overlap: "aa" in "aaa" is found at 0, and
    // the single unit left is too short for another.
    r.location = f.location + f.length;
    r.length = end - r.location;
    if (flags & kCfCompareAnchored) break;
  }
  const std::u16string replacement = with.text_;  // `with` may be this text
  // Working from the last hit to the first keeps the earlier offsets valid. For "-" in "a-b-" the
  // hits are 1 and 3; changing 3 first leaves 1 where it was, whatever the length of the
  // replacement.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) text_.replace(*it, what.text_.size(), replacement);
  return hits.size();
}

// ---- printf-style formatting ------------------------------------------------

std::string CfString::formatV(const char* format, va_list argsIn) {
  // Each conversion is rebuilt as a small format string of its own and handed to snprintf with the
  // argument taken for it, which leaves room for %@ beside the standard ones. As with printf, the
  // arguments must match the format in number and type.
  std::string out;
  if (!format) return out;
  va_list args;
  // Reading from a copy leaves the caller's list where it was.
  va_copy(args, argsIn);
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const char* specStart = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    std::string fieldFormat = "%";
    // Holds a starred width, then a starred precision. They are taken from the list in that order
    // and before the value, as printf expects them.
    int star[2];
    int stars = 0;
    while (*p && std::strchr("-+ #0'", *p)) fieldFormat.push_back(*p++);
    if (*p == '*') {
      star[stars++] = va_arg(args, int);
      fieldFormat.push_back(*p++);
    }
    while (*p >= '0' && *p <= '9') fieldFormat.push_back(*p++);
    if (*p == '.') {
      fieldFormat.push_back(*p++);
      if (*p == '*') {
        star[stars++] = va_arg(args, int);
        fieldFormat.push_back(*p++);
      }
      while (*p >= '0' && *p <= '9') fieldFormat.push_back(*p++);
    }
    std::string len;
    while (*p && std::strchr("hlLqjzt", *p)) len.push_back(*p++);
    const char conv = *p;
    // The format ended inside a conversion, so the unfinished piece is written as it stands.
    if (!conv) {
      out.append(specStart);
      break;
    }
    ++p;
    // q is another spelling of ll, so one branch below serves both.
    if (len == "q") len = "ll";
    fieldFormat += len;
    fieldFormat.push_back(conv);
    char small[128];
    // Formats into the small buffer first. snprintf returns the full length even when it cuts the
    // text, so a result of 127 fits with its terminator, while 128 or more is formatted again into
    // a string of the exact size.
    auto emit = [&](auto value) {
      int n = stars == 2   ? std::snprintf(small, sizeof small, fieldFormat.c_str(), star[0], star[1], value)
              : stars == 1 ? std::snprintf(small, sizeof small, fieldFormat.c_str(), star[0], value)
                           : std::snprintf(small, sizeof small, fieldFormat.c_str(), value);
      if (n < 0) return;
      if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
      }
      std::string big(static_cast<size_t>(n) + 1, '\0');
      if (stars == 2)
        std::snprintf(big.data(), big.size(), fieldFormat.c_str(), star[0], star[1], value);
      else if (stars == 1)
        std::snprintf(big.data(), big.size(), fieldFormat.c_str(), star[0], value);
      else
        std::snprintf(big.data(), big.size(), fieldFormat.c_str(), value);
      out.append(big.data(), static_cast<size_t>(n));
    };
    switch (conv) {
      case '@': {
        auto* obj = va_arg(args, const CfObject*);
        std::string d = obj ? obj->description() : std::string("(null)");
        // Turning @ into s makes width, precision and alignment apply to the description text.
        fieldFormat.back() = 's';
        emit(d.c_str());
        break;
      }
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
      case 'c':
        // char and short arguments are promoted to int when passed, so h and hh fall to the last
        // branch; the length stays in fieldFormat and lets snprintf narrow the value.
        if (len == "ll")
          emit(va_arg(args, long long));
        else if (len == "l")
          emit(va_arg(args, long));
        else if (len == "j")
          emit(va_arg(args, intmax_t));
        else if (len == "z")
          emit(va_arg(args, size_t));
        else if (len == "t")
          emit(va_arg(args, ptrdiff_t));
        else
          emit(va_arg(args, int));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (len == "L")
          emit(va_arg(args, long double));
        else
          emit(va_arg(args, double));
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        // A null pointer for %s is undefined in C, so a fixed text takes its place.
        emit(s ? s : "(null)");
        break;
      }
      case 'p': emit(va_arg(args, void*)); break;
      // No argument is taken from the list here, since its type is not known.
      default:
        // Unknown conversions (and %n) are written as they stand.
        out.append(specStart, static_cast<size_t>(p - specStart));
        break;
    }
  }
  va_end(args);
  return out;
}

Ref<CfString> CfString::fromFormatV(const char* format, va_list args) { return fromUTF8(formatV(format, args)); }

Ref<CfString> CfString::fromFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Ref<CfString> s = fromFormatV(format, args);
  va_end(args);
  return s;
}

// ---- UTF-8 / UTF-16 ---------------------------------------------------------

bool CfString::validUTF8(std::string_view in) {
  // Strict check that fromBytes runs before converting, so that malformed input is refused and not
  // patched with U+FFFD.
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The high bits of the lead byte give the sequence length: 110 for two bytes, 1110 for three,
    // 11110 for four. A stray continuation byte matches none of them and fails.
    if ((c >> 5) == 6) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      n = 4;
      cp = c & 0x07;
    } else
      return false;
    if (i + n > in.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by sequence length, this is the smallest code point that needs so many bytes. C0 80
    // decodes to 0 with n = 2, which is below 0x80, so the overlong form is refused; surrogates
    // and values past 0x10FFFF fail in the same test.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += n;
  }
  return true;
}

std::u16string CfString::utf8ToUtf16(std::string_view in) {
  // Malformed sequences become U+FFFD, one per bad byte, and never swallow
  // the bytes that follow them.
  std::u16string out;
  out.reserve(in.size());
  // Includes the bounds check, so a sequence cut off by the end of input fails its branch and
  // keeps the preset U+FFFD with n = 1.
  auto cont = [&](size_t k) { return k < in.size() && (static_cast<unsigned char>(in[k]) & 0xC0u) == 0x80u; };
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      // Lead bytes C0 and C1 are kept out of this branch, as they could only begin overlong forms.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((c >> 4) == 0xE && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(in[i + 2]) & 0x3Fu);
      n = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) {
        // Only the lead byte is used up, and each continuation byte then becomes a replacement of
        // its own: ED A0 80, an encoded surrogate, gives three U+FFFD.
        cp = 0xFFFD;
        n = 1;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(in[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(in[i + 3]) & 0x3Fu);
      n = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) {
        cp = 0xFFFD;
        n = 1;
      }
    }
    i += n;
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper ten bits
      // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string CfString::utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      // Joins a pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // increment skips the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Carries four, six and six bits: U+20AC gives E2, 82 and AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
