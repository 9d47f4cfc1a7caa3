/*
 * Turns C++ numbers into number objects: integers are widened to 64 bits and floats to double,
 * while the type tag records the width given. An int8_t of -1 is passed as 64-bit -1 tagged SInt8.
 */
#include "core/TNumber.h"

TNumber::TNumber(CfNumber* number, int mode) { Hold(number, mode); }
TNumber::TNumber(int8_t v) { Adopt(CfNumber::fromInt64(v, CfNumberType::SInt8)); }
TNumber::TNumber(int16_t v) { Adopt(CfNumber::fromInt64(v, CfNumberType::SInt16)); }
TNumber::TNumber(int32_t v) { Adopt(CfNumber::fromInt64(v, CfNumberType::SInt32)); }
TNumber::TNumber(int64_t v) { Adopt(CfNumber::fromInt64(v, CfNumberType::SInt64)); }
TNumber::TNumber(float v) { Adopt(CfNumber::fromDouble(v, CfNumberType::Float32)); }
TNumber::TNumber(double v) { Adopt(CfNumber::fromDouble(v, CfNumberType::Float64)); }
