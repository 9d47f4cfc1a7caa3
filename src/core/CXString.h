#pragma once
// The system's text class: a mutable text with the formatting the system
// needs (fixed-digit integers, fixed-point numbers, time texts, hex dumps,
// four-character codes). Always holds a text.

#include <cstdint>
#include <string>

#include "core/TMutableString.h"

class CXString : public TMutableString {
public:
  using TMutableString::TMutableString;
  CXString() : TMutableString(size_t(0)) {}
  // UTF-8 text.
  CXString(const char* utf8);
  CXString(const CXString& other);
  CXString& operator=(const CXString& other);
  CXString(CXString&&) noexcept;
  CXString& operator=(CXString&&) noexcept;
  ~CXString() override = default;

  // Null gives -50; otherwise takes the text's content and releases the
  // caller's reference to it.
  virtual int32_t AdoptString(CfString* text);
  virtual void SetString(const CfString* text);
  virtual void SetPascalString(const uint8_t* pascal);
  virtual void SetCString(const char* cstring);
  virtual void SetCharacters(const char16_t* chars, size_t count);
  virtual void SetInteger(int32_t value, int32_t digits);
  virtual void SetLong(int32_t value, int32_t digits);
  virtual void SetFloat(int32_t decimals, double value);
  virtual void SetFormattedNumber(uint32_t width, uint32_t decimals, bool showPlus, bool padWithSpaces, double value);
  virtual void SetTimeWithMilliseconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
  virtual void SetTime(int32_t hours, int32_t minutes, int32_t seconds);
  virtual void SetTimeFromMilliseconds(int32_t milliseconds);
  virtual void SetHexBytes(const uint8_t* bytes, uint32_t count);
  virtual bool SetOSType(uint32_t code);
  virtual void AppendInteger(int32_t value);
  virtual size_t FindAndReplace(const CfString* find, const CfString* replace, size_t location, size_t length,
                                uint32_t options);
  virtual bool StartsWith(const CfString* text) const;
  virtual bool IsEmpty() const;

  const CfString* Get() const noexcept { return TMutableString::Get(); }
  std::string ToUTF8() const;

private:
  CfString& Text() const;
  void Clear() const { Text().setText(std::u16string()); }
  void AppendFormat(const char* format, ...) const;
  void AppendWhole(double truncated);
};
