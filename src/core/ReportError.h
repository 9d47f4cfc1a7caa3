#pragma once
// The error reporter: logs a failed operation in the one fixed form.

#include <string>
#include <string_view>

#include "core/CXException.h"

// Logs "[where] failed - err:'cccc' - code" and an empty line; silent for 0
// and -128 (user cancel). Never throws.
void ReportError(std::string_view where, OSStatus code) noexcept;
