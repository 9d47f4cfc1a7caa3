/*
 * Converts between seconds, hour-minute-second-frame fields, packed 32-bit timecodes and plain
 * frame counts. The frame count is the common middle form: FieldsToCount() and CountToFields() are
 * inverses for valid fields within a day, and the public functions are built on them. Both
 * conversions with seconds use the nominal whole frame rate, so they agree with each other.
 * Results wrap at 24 hours.
 */
#include "core/TimecodeFunctions.h"

#include <cmath>

namespace {

const SMPTEFormat kFormats[kSMPTEFormatCount] = {
    {0, false, 0, 24.0, 24},  {1, false, 1, 25.0, 25},    {2, true, 2, 29.97, 30},  {3, false, 3, 30.0, 30},
    {4, false, 3, 29.97, 30}, {5, true, 2, 29.94003, 30}, {6, false, -1, 60.0, 60}, {7, false, -1, 59.94, 60},
};

int64_t Nominal(const SMPTEFormat& f) { return f.fps > 0 ? f.fps : 30; }
// Frame numbers skipped a minute: 2 at 30 frames a second.
int64_t DropPerMinute(const SMPTEFormat& f) { return f.dropFrame ? Nominal(f) / 15 : 0; }

// The % operator keeps the sign of a, so a negative remainder is moved up: -1 mod 10 gives 9.
int64_t PositiveMod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

int64_t FieldsToCount(const SMPTEFormat& f, int64_t h, int64_t m, int64_t s, int64_t fr) {
  const int64_t n = Nominal(f);
  const int64_t drop = DropPerMinute(f);
  const int64_t totalMinutes = h * 60 + m;
  // Numbers are skipped in every minute except each tenth. At 30 drop-frame, 00:10:00:00 is 18000
  // - 2 * 9 = 17982.
  return (totalMinutes * 60 + s) * n + fr - drop * (totalMinutes - totalMinutes / 10);
}

// Frame count within a day to the numbers shown.
void CountToFields(const SMPTEFormat& f, int64_t count, int64_t& h, int64_t& m, int64_t& s, int64_t& fr) {
  const int64_t n = Nominal(f);
  const int64_t drop = DropPerMinute(f);
  if (drop > 0) {
    // At 30 drop-frame a shortened minute has 1798 frames and ten minutes have 17982.
    const int64_t perMinute = 60 * n - drop;
    const int64_t perTen = 600 * n - 9 * drop;
    const int64_t tens = count / perTen;
    const int64_t rest = count % perTen;
    count += 9 * drop * tens;
    // Puts the skipped numbers back so that plain division works. The first minute of ten is full,
    // hence rest - drop: count 1800 gives 1798 / 1798 = 1, becomes 1802 and reads 00:01:00:02.
    if (rest >= drop) count += drop * ((rest - drop) / perMinute);
  }
  fr = count % n;
  s = (count / n) % 60;
  m = (count / (n * 60)) % 60;
  h = count / (n * 3600);
}

}  // namespace

bool SMPTESetupFormat(SMPTEFormat* format, int index) {
  if (!format || index < 0 || index >= kSMPTEFormatCount) return false;
  *format = kFormats[index];
  return true;
}

// Hour 24 is the end of the day: 2589408 frames at 30 drop-frame, 2592000 without dropping.
int64_t SMPTEFramesPerDay(const SMPTEFormat& format) { return FieldsToCount(format, 24, 0, 0, 0); }

bool SecondsToSMPTE(const SMPTEFormat& format, int subframesPerFrame, SMPTETime* out, double seconds) {
  // The subframe values are stored as int16_t, hence the upper limit; NaN and infinity would break
  // the rounding below.
  if (!out || format.fps <= 0 || subframesPerFrame < 1 || subframesPerFrame > INT16_MAX || !std::isfinite(seconds))
    return false;
  const int64_t sub = subframesPerFrame;
  const int64_t daySubframes = SMPTEFramesPerDay(format) * sub;
  // Wrap before rounding to integers so that no time can overflow.
  const double daySeconds = static_cast<double>(daySubframes) / static_cast<double>(Nominal(format) * sub);
  double wrapped = std::fmod(seconds, daySeconds);
  // fmod keeps the sign, so -1 second becomes one second before the end of the day.
  if (wrapped < 0) wrapped += daySeconds;
  // Rounding can land exactly on daySubframes; the modulo turns that into 0 instead of hour 24.
  const int64_t total = PositiveMod(
      std::llround(wrapped * static_cast<double>(Nominal(format)) * static_cast<double>(sub)), daySubframes);
  int64_t h, m, s, fr;
  CountToFields(format, total / sub, h, m, s, fr);
  out->hours = static_cast<int16_t>(h);
  out->minutes = static_cast<int16_t>(m);
  out->seconds = static_cast<int16_t>(s);
  out->frames = static_cast<int16_t>(fr);
  out->subframes = static_cast<int16_t>(total % sub);
  out->subframeCount = static_cast<int16_t>(sub);
  out->formatIndex = format.formatIndex;
  return true;
}

bool SMPTEToSeconds(const SMPTEFormat& format, const SMPTETime& t, double* seconds) {
  if (!seconds || format.fps <= 0) return false;
  const int64_t n = Nominal(format);
  if (t.hours < 0 || t.hours > 23 || t.minutes < 0 || t.minutes >= 60 || t.seconds < 0 || t.seconds >= 60 ||
      t.frames < 0 || t.frames >= n || t.subframeCount < 1 || t.subframes < 0 || t.subframes >= t.subframeCount)
    return false;
  // Refuses numbers that drop-frame never shows: at 30 frames 00:01:00:00 fails, while 00:01:00:02
  // and 00:10:00:00 pass.
  if (format.dropFrame && t.seconds == 0 && t.minutes % 10 != 0 && t.frames < DropPerMinute(format)) return false;
  const int64_t count = FieldsToCount(format, t.hours, t.minutes, t.seconds, t.frames);
  *seconds = static_cast<double>(t.subframes + t.subframeCount * count) / static_cast<double>(n * t.subframeCount);
  return true;
}

uint32_t SMPTEPack(int hours, int minutes, int seconds, int frames) {
  // One byte a field, hours on top: 1, 2, 3, 4 gives 0x01020304. Values are masked, not checked,
  // so hour 32 becomes 0.
  return (static_cast<uint32_t>(hours & 0x1F) << 24) | (static_cast<uint32_t>(minutes & 0xFF) << 16) |
         (static_cast<uint32_t>(seconds & 0xFF) << 8) | static_cast<uint32_t>(frames & 0xFF);
}

int64_t SMPTEPackedToFrameCount(const SMPTEFormat& format, uint32_t packed) {
  // Does not validate the fields; a skipped number still yields a count.
  return FieldsToCount(format, (packed >> 24) & 0x1F, (packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

uint32_t SMPTEPackedIncrement(const SMPTEFormat& format, uint32_t packed, int64_t frames) {
  const int64_t day = SMPTEFramesPerDay(format);
  // Reducing both terms first keeps the sum below two days, so huge steps cannot overflow and
  // negative ones go back. At 30 drop-frame, 00:00:59:29 is 1799, and one more frame gives
  // 00:01:00:02.
  const int64_t count =
      PositiveMod(PositiveMod(SMPTEPackedToFrameCount(format, packed), day) + PositiveMod(frames, day), day);
  int64_t h, m, s, fr;
  CountToFields(format, count, h, m, s, fr);
  return SMPTEPack(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(fr));
}
