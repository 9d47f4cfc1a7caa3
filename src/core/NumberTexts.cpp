/*
 * Converts numbers and times to and from text, either length-prefixed or held in a CfString. Most
 * length-prefixed output is formatted into a local zero-terminated buffer and then stored by
 * TextToPStr, while reading goes the other way through PStrText. Conversions of doubles hold a
 * CLocaleScope so that the decimal separator stays a point.
 */
#include "core/NumberTexts.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/corefoundation/CfString.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Number texts never follow the user's locale (the GUI sets one): the
// decimal separator is always a point.
class CLocaleScope {
public:
  // uselocale switches the calling thread only and returns the locale it replaces. The "C" locale
  // is created once and kept for later scopes. If creating it fails, old_ stays null and neither
  // constructor nor destructor switches anything.
  CLocaleScope() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    old_ = c ? uselocale(c) : static_cast<locale_t>(nullptr);
  }
  ~CLocaleScope() {
    if (old_) uselocale(old_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
  locale_t old_;
};

// Leading zeros are kept. For 0x12AB with 4 digits, the first shift is 12 and picks "1", the last
// is 0 and picks "B".
void HexToPStr(uint32_t value, int digits, unsigned char* destination) {
  for (int i = 0; i < digits; ++i)
    destination[1 + i] = static_cast<unsigned char>(kHexDigits[(value >> (4 * (digits - 1 - i))) & 0xF]);
  destination[0] = static_cast<unsigned char>(digits);
}

// Only the digits inside the text's length are read.
uint32_t PStrHexValue(const unsigned char* source, int digits) {
  const int n = source[0] < digits ? source[0] : digits;
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = source[1 + i];
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    // Shifts even for a character that is no hex digit, so it holds its place as 0: "2g" gives
    // 0x20. A shorter text gives a smaller number, "1F" being 31.
    v = (v << 4) | d;
  }
  return v;
}

void TextToPStr(const char* text, unsigned char* destination) {
  // The length has to fit in one byte, so longer text is cut at 255. No terminating zero is
  // stored.
  const size_t n = strnlen(text, 255);
  std::memcpy(destination + 1, text, n);
  destination[0] = static_cast<unsigned char>(n);
}

// The copy supplies the terminating zero that strtol and strtod need and the source lacks.
std::string PStrText(const unsigned char* source) {
  return std::string(reinterpret_cast<const char*>(source + 1), source[0]);
}

}  // namespace

void UInt32ToHexPStr(uint32_t value, unsigned char* destination) { HexToPStr(value, 8, destination); }
void UInt16ToHexPStr(uint16_t value, unsigned char* destination) { HexToPStr(value, 4, destination); }
uint32_t HexPStrToUInt32(const unsigned char* source) { return PStrHexValue(source, 8); }
uint16_t HexPStrToUInt16(const unsigned char* source) { return static_cast<uint16_t>(PStrHexValue(source, 4)); }

long PStrToLong(const unsigned char* source) { return std::strtol(PStrText(source).c_str(), nullptr, 10); }
double PStrToDouble(const unsigned char* source) {
  CLocaleScope c;
  return std::strtod(PStrText(source).c_str(), nullptr);
}

void FloatToPStr(double value, unsigned char* destination) {
  // The largest double takes 309 whole digits plus sign, point and two decimals, so the buffer
  // holds it; TextToPStr then cuts to 255.
  char text[512];
  CLocaleScope c;
  std::snprintf(text, sizeof text, "%1.2f", value);
  TextToPStr(text, destination);
}

void MSecsToTimePStr(int64_t milliseconds, unsigned char* destination) {
  char text[96];
  const long long ms = milliseconds;
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                ms % 1000);
  TextToPStr(text, destination);
}

// Frames count within the current second. For 61500 ms, 61500 * 75 / 1000 is 4612, and 4612 % 75
// is 37, giving "001:01:037".
void MSecsToCDTimePStr(int64_t milliseconds, unsigned char* destination) {
  char text[96];
  const long long ms = milliseconds;
  // Frames from the milliseconds themselves: dividing by 1000 first would
  // leave whole seconds and always 0 frames.
  std::snprintf(text, sizeof text, "%03lld:%02lld:%03lld", ms / 60000, (ms / 1000) % 60, (ms * 75 / 1000) % 75);
  TextToPStr(text, destination);
}

Ref<CfString> IntToCfString(int value) { return CfString::fromFormat("%d", value); }
Ref<CfString> DoubleToCfString(double value) {
  CLocaleScope c;
  return CfString::fromFormat("%f", value);
}

Ref<CfString> FixedToCfString(int32_t value) {
  // Sign and magnitude, so that -0.5 keeps its sign and -1.5 does not read -2.5.
  const int64_t v = value;
  // Negated in 64 bits because the lowest int32_t has no positive counterpart. The decimal digit
  // is cut, not rounded: -98304 gives 1 and 32768 * 10 / 65536 = 5, so "-1.5".
  const int64_t mag = v < 0 ? -v : v;
  return CfString::fromFormat("%s%lld.%lld", v < 0 ? "-" : "", static_cast<long long>(mag >> 16),
                              static_cast<long long>(((mag & 0xFFFF) * 10) / 65536));
}

int CfStringToInt(const CfString* string) {
  if (!string) return 0;
  // Parsed wider than int so that numbers out of range can be pinned to the nearest limit instead
  // of wrapping.
  const long long v = std::strtoll(string->toUTF8().c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

double CfStringToDouble(const CfString* string) {
  if (!string) return 0.0;
  CLocaleScope c;
  return std::strtod(string->toUTF8().c_str(), nullptr);
}

OSStatus UnsupportedChannelCountStatus() { return kCXErrUnimplemented; }
