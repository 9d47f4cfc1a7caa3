#pragma once
// Status, error and property names shared by the byte streams.

#include <cstdint>

enum class CfStreamStatus : int {
  NotOpen = 0,
  Opening = 1,
  Open = 2,
  Reading = 3,
  Writing = 4,
  AtEnd = 5,
  Closed = 6,
  Error = 7,
};

inline constexpr long kCfStreamErrorDomainCustom = -1;
inline constexpr long kCfStreamErrorDomainPOSIX = 1;

struct CfStreamError {
  long domain = 0;  // 0: no error
  int32_t error = 0;
  bool operator==(const CfStreamError&) const = default;
};

// A CfNumber: the byte offset of a file or memory stream; settable.
inline constexpr const char kCfStreamPropertyFileCurrentOffset[] = "kCfStreamPropertyFileCurrentOffset";
// A CfBoolean, set before opening: a file write stream appends.
inline constexpr const char kCfStreamPropertyAppendToFile[] = "kCfStreamPropertyAppendToFile";
// A CfData copy of what a memory write stream has taken so far.
inline constexpr const char kCfStreamPropertyDataWritten[] = "kCfStreamPropertyDataWritten";
