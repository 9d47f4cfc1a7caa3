#pragma once
// SMPTE timecode: the table of formats and conversions between timecode,
// frame counts and seconds. Seconds count nominal frames (30 a second for
// 29.97); drop-frame formats skip the frame numbers 0 and 1 at the start of
// every minute except every tenth.

#include <cstdint>

struct SMPTEFormat {
  int16_t formatIndex = 0;
  bool dropFrame = false;
  int16_t midiType = 0;
  double frameRate = 0.0;
  int16_t fps = 0;  // nominal frames per second
};

struct SMPTETime {
  int16_t hours = 0;
  int16_t minutes = 0;
  int16_t seconds = 0;
  int16_t frames = 0;
  int16_t subframes = 0;
  int16_t subframeCount = 1;  // subframes per frame
  int16_t formatIndex = 0;
};

inline constexpr int kSMPTEFormatCount = 8;

// Fills the record from the table; an index outside 0 ... 7 changes nothing
// and answers false.
bool SMPTESetupFormat(SMPTEFormat* format, int index);
// The time, to the nearest subframe and wrapped into one day. False (and
// nothing stored) for a missing record, a subframe count below 1 or a time
// that is not finite.
bool SecondsToSMPTE(const SMPTEFormat& format, int subframesPerFrame, SMPTETime* out, double seconds);
// False for a field out of range, a dropped frame number or a format
// without a frame rate.
bool SMPTEToSeconds(const SMPTEFormat& format, const SMPTETime& time, double* seconds);

// Packed timecode: hours in bits 24-28, minutes 16-23, seconds 8-15,
// frames 0-7.
uint32_t SMPTEPack(int hours, int minutes, int seconds, int frames);
// Adds n frames (n may be negative) with carries, the drop-frame skip and
// the hours wrapping after 23.
uint32_t SMPTEPackedIncrement(const SMPTEFormat& format, uint32_t packed, int64_t frames);
// Frames since 00:00:00:00, with the drop-frame correction.
int64_t SMPTEPackedToFrameCount(const SMPTEFormat& format, uint32_t packed);
// Frames in one day of the format.
int64_t SMPTEFramesPerDay(const SMPTEFormat& format);
