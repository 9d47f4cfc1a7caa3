#pragma once
// Hexadecimal, number and time texts as length-prefixed strings (buffers of
// 256 bytes) or string objects.

#include <cstdint>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

class CfString;

// Upper-case digits, most significant first: 8 and 4 of them.
void UInt32ToHexPStr(uint32_t value, unsigned char* destination);
void UInt16ToHexPStr(uint16_t value, unsigned char* destination);
// The first 8 (4) digits of the text, most significant first; either case;
// any other character counts as 0.
uint32_t HexPStrToUInt32(const unsigned char* source);
uint16_t HexPStrToUInt16(const unsigned char* source);

long PStrToLong(const unsigned char* source);
double PStrToDouble(const unsigned char* source);
// "%1.2f"
void FloatToPStr(double value, unsigned char* destination);
// hh:mm:ss:mmm, the hours not wrapped.
void MSecsToTimePStr(int64_t milliseconds, unsigned char* destination);
// mmm:ss:fff with the total minutes and CD frames (75 a second).
void MSecsToCDTimePStr(int64_t milliseconds, unsigned char* destination);

Ref<CfString> IntToCfString(int value);
Ref<CfString> DoubleToCfString(double value);
// A 16.16 fixed-point value with one decimal digit.
Ref<CfString> FixedToCfString(int32_t value);
// Leading blanks, a sign and digits; 0 for a missing string or no number.
int CfStringToInt(const CfString* string);
double CfStringToDouble(const CfString* string);

// The status of a sample reader asked for a channel count it cannot handle.
OSStatus UnsupportedChannelCountStatus();
