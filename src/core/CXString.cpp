/*
 * Builds and edits one UTF-16 text held through the base class, turning numbers, times, bytes and
 * legacy strings into characters. Reads and writes go through Text(), which creates an empty text
 * when none is held. A typical setter calls Clear and then appends, so input it rejects, such as a
 * null pointer, leaves an empty text rather than the old one. Number and time setters funnel into
 * AppendFormat, which formats to UTF-8 and appends the result; Mac OS Roman input is converted by
 * CfString first.
 */
#include "core/CXString.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/CXException.h"

CXString::CXString(const char* utf8) : TMutableString(size_t(0)) {
  if (utf8) Text().appendUTF8(utf8);
}

CXString::CXString(const CXString& other) : TMutableString(other) {}

CXString& CXString::operator=(const CXString& other) {
  TMutableString::operator=(other);
  return *this;
}

CXString::CXString(CXString&& other) noexcept : TMutableString(std::move(other)) {}

CXString& CXString::operator=(CXString&& other) noexcept {
  TMutableString::operator=(std::move(other));
  return *this;
}

// Const methods call this too, hence the const_cast: creating the missing text changes ref_. The
// detached reference is handed over with kAdopt, so this object becomes its owner.
CfString& CXString::Text() const {
  // A moved-from or failed-to-create text becomes an empty one, so every
  // operation has a text to work on.
  if (!ref_) const_cast<CXString*>(this)->SetObject(makeRef<CfString>(std::u16string(), true).detach(), kAdopt);
  return *static_cast<CfString*>(ref_);
}

// Adds to the end and never clears, so a setter must call Clear first. It can be const because it
// changes the text object behind ref_, not the wrapper's own members.
void CXString::AppendFormat(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  std::string s = CfString::formatV(format, args);
  va_end(args);
  Text().appendUTF8(s);
}

int32_t CXString::AdoptString(CfString* text) {
  if (!text) return kCXErrParam;
  SetString(text);
  // Released only after SetString has read the content, as this may be the last reference.
  text->release();
  return 0;
}

void CXString::SetString(const CfString* text) { Text().setText(text ? text->utf16() : std::u16string()); }

void CXString::SetPascalString(const uint8_t* pascal) {
  Clear();
  if (!pascal) return;
  // The first byte is the length and the characters follow it, so no terminating zero is needed. A
  // failed conversion leaves the text empty.
  if (Ref<CfString> s = CfString::fromBytes(pascal + 1, pascal[0], CfStringEncoding::MacRoman))
    Text().append(s->utf16());
}

void CXString::SetCString(const char* cstring) {
  Clear();
  if (!cstring) return;
  if (Ref<CfString> s = CfString::fromBytes(cstring, std::strlen(cstring), CfStringEncoding::MacRoman))
    Text().append(s->utf16());
}

void CXString::SetCharacters(const char16_t* chars, size_t count) {
  Clear();
  if (chars) Text().append(std::u16string_view(chars, count));
}

// The digit count is a minimum width that includes the sign: with 4 digits, 42 gives "0042" and
// -42 gives "-042". Longer numbers are not cut.
void CXString::SetInteger(int32_t value, int32_t digits) {
  Clear();
  if (digits == 1) {
    AppendFormat("%ld", static_cast<long>(value));
    return;
  }
  std::string format = "%0" + std::to_string(digits) + "ld";
  AppendFormat(format.c_str(), static_cast<long>(value));
}

void CXString::SetLong(int32_t value, int32_t digits) { SetInteger(value, digits); }

namespace {
// Truncation toward zero that stays defined for every double.
long TruncToLong(double v) {
  // Tested first because comparisons with NaN are false, so it would fall through to the cast,
  // which is undefined for it.
  if (std::isnan(v)) return 0;
  // As a double this constant rounds up to 2^63, one more than a 64-bit long can hold, so equality
  // must saturate too.
  if (v >= 9223372036854775807.0) return LONG_MAX;
  if (v <= -9223372036854775808.0) return LONG_MIN;
  return static_cast<long>(v);
}
}  // namespace

void CXString::SetFloat(int32_t decimals, double value) {
  Clear();
  // No decimals means truncation, while the format below rounds: 2.96 gives "2" with 0 decimals
  // but "3.0" with 1.
  if (decimals == 0) {
    AppendFormat("%ld", TruncToLong(value));
    return;
  }
  std::string format = "%0." + std::to_string(decimals) + "lf";
  AppendFormat(format.c_str(), value);
}

// Whole numbers beyond the 32-bit range are written in full rather than
// wrapped.
void CXString::AppendWhole(double truncated) {
  // The range test keeps the cast to int32_t defined. Everything outside it, infinity included, is
  // printed as a double.
  if (truncated <= 2147483647.0 && truncated >= -2147483648.0)
    AppendInteger(static_cast<int32_t>(truncated));
  else
    AppendFormat("%.0f", truncated);
}

// Writes sign, padding, whole part and decimals in that order, cutting surplus decimals instead of
// rounding. The width covers the whole digits only, not the sign or decimals. For 12.25 with width
// 4 and 2 decimals, two digits are counted, "00" is filled in, and "12", "." and "25" follow,
// giving "0012.25".
void CXString::SetFormattedNumber(uint32_t width, uint32_t decimals, bool showPlus, bool padWithSpaces, double value) {
  Clear();
  if (!(value >= 0)) {
    AppendFormat("-");
    value = -value;
  } else if (showPlus) {
    AppendFormat("+");
  }
  uint32_t count = 0;
  // An infinite value would never drop below 1.
  for (double v = value; v >= 1 && std::isfinite(v); v /= 10) ++count;
  if (count < width) {
    std::u16string fill(width - count, padWithSpaces ? u' ' : u'0');
    Text().append(fill);
  }
  // A whole part of 0 is not written, so 0.5 with width 0 starts at the point; with width 1 and
  // zero padding the fill supplies the "0".
  double integer = std::trunc(value);
  if (integer > 0) AppendWhole(integer);
  if (decimals == 0) return;
  AppendFormat(".");
  double fraction = value - integer;
  // Written as a negation so that NaN lands here too: an infinite value minus its infinite whole
  // part is NaN.
  if (!(fraction > 0)) {
    Text().append(std::u16string(decimals, u'0'));
    return;
  }
  // The decimals are printed as a whole number, which would lose leading zeros, so those go out
  // first. With 3 decimals, 0.0625 writes "0", becomes 0.625, then is scaled by 100 and cut to 62,
  // giving ".062".
  uint32_t zeros = 0;
  while (fraction < 0.1 && zeros < decimals) {
    AppendFormat("0");
    fraction *= 10;
    ++zeros;
  }
  uint32_t remaining = decimals - zeros;
  if (remaining > 0) {
    for (uint32_t i = 0; i < remaining; ++i) fraction *= 10;
    AppendWhole(std::trunc(fraction));
  }
}

void CXString::SetTimeWithMilliseconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
  Clear();
  if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0) {
    AppendFormat("00:00:00:000");
    return;
  }
  AppendFormat("%02ld:%02ld:%02ld:%03ld", static_cast<long>(hours), static_cast<long>(minutes),
               static_cast<long>(seconds), static_cast<long>(milliseconds));
}

// One negative part zeroes the whole text. Parts are not carried over, so 75 minutes stay "75".
void CXString::SetTime(int32_t hours, int32_t minutes, int32_t seconds) {
  Clear();
  if (hours < 0 || minutes < 0 || seconds < 0) {
    AppendFormat("00:00:00");
    return;
  }
  AppendFormat("%02ld:%02ld:%02ld", static_cast<long>(hours), static_cast<long>(minutes), static_cast<long>(seconds));
}

void CXString::SetTimeFromMilliseconds(int32_t ms) {
  if (ms < 0) {
    Clear();
    AppendFormat("00:00:00:000");
    return;
  }
  // Hours are not wrapped at 24. For example, 3723004 ms splits into 1, 2, 3 and 4, giving
  // "01:02:03:004".
  SetTimeWithMilliseconds(ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
}

void CXString::SetHexBytes(const uint8_t* bytes, uint32_t count) {
  Clear();
  if (!bytes) return;
  static const char16_t kHex[] = u"0123456789abcdef";
  // At most the first 256 bytes are shown, which is 512 digits; the rest is dropped without a
  // mark.
  uint32_t n = count < 256 ? count : 256;
  std::u16string out;
  out.reserve(n * 2);
  for (uint32_t i = 0; i < n; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  Text().append(out);
}

bool CXString::SetOSType(uint32_t code) {
  Clear();
  // The highest byte comes first whatever the machine's byte order: 0x41424344 gives "ABCD".
  const uint8_t chars[4] = {static_cast<uint8_t>(code >> 24), static_cast<uint8_t>(code >> 16),
                            static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  Ref<CfString> s = CfString::fromBytes(chars, 4, CfStringEncoding::MacRoman);
  if (!s) return false;
  Text().append(s->utf16());
  return true;
}

// The cast matters: "%ld" reads a long from the variable arguments, and an int32_t may be
// narrower.
void CXString::AppendInteger(int32_t value) { AppendFormat("%ld", static_cast<long>(value)); }

size_t CXString::FindAndReplace(const CfString* find, const CfString* replace, size_t location, size_t length,
                                uint32_t options) {
  if (!find || !replace) return 0;
  CfString& t = Text();
  if (location > t.length()) return 0;
  // Cuts the range to what is left of the text: location 3 and length 100 in 10 units give 7.
  // Subtracting avoids the overflow that location + length could have.
  size_t len = std::min(length, t.length() - location);
  return t.findAndReplace(*find, *replace, CfRange{static_cast<ptrdiff_t>(location), static_cast<ptrdiff_t>(len)},
                          options);
}

bool CXString::StartsWith(const CfString* text) const {
  if (!text) return false;
  const std::u16string& mine = Text().utf16();
  const std::u16string& prefix = text->utf16();
  // An empty text starts with nothing, not even an empty prefix, whereas a non-empty text does
  // start with an empty one.
  return !mine.empty() && mine.size() >= prefix.size() && mine.compare(0, prefix.size(), prefix) == 0;
}

bool CXString::IsEmpty() const { return Text().length() == 0; }

std::string CXString::ToUTF8() const { return Text().toUTF8(); }
