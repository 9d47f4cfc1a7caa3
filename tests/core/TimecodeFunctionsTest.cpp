/*
 * Checks conversions between seconds, time codes and packed time codes for eight frame formats.
 * Drop-frame formats skip frame numbers 0 and 1 at the start of every minute that is not a
 * multiple of ten, and most of the edge cases circle around that rule. Seconds are a frame count
 * divided by the whole-number fps, so expected values appear as fractions such as 1800 / 30 even
 * for 29.97. Fixed tables cover the boundaries, and a sweep over a whole day checks that both
 * directions agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/TimecodeFunctions.h"

namespace {

SMPTEFormat Format(int index) {
  SMPTEFormat f;
  EXPECT_TRUE(SMPTESetupFormat(&f, index));
  return f;
}

// The defaults, subframe 0 of 1, mean a whole frame. The subframe must stay below its count, so a
// count of 0 is not valid.
SMPTETime Time(int h, int m, int s, int fr, int sub = 0, int count = 1) {
  SMPTETime t;
  t.hours = static_cast<int16_t>(h);
  t.minutes = static_cast<int16_t>(m);
  t.seconds = static_cast<int16_t>(s);
  t.frames = static_cast<int16_t>(fr);
  t.subframes = static_cast<int16_t>(sub);
  t.subframeCount = static_cast<int16_t>(count);
  return t;
}

}  // namespace

TEST(Timecode, FormatTable) {
  // 60 and 59.94 have no MIDI time code type, which the table marks with -1.
  struct Row {
    double rate;
    int fps;
    bool drop;
    int midi;
  } rows[] = {{24, 24, false, 0},    {25, 25, false, 1},      {29.97, 30, true, 2}, {30, 30, false, 3},
              {29.97, 30, false, 3}, {29.94003, 30, true, 2}, {60, 60, false, -1},  {59.94, 60, false, -1}};
  for (int i = 0; i < 8; ++i) {
    const SMPTEFormat f = Format(i);
    EXPECT_EQ(f.formatIndex, i);
    EXPECT_EQ(f.frameRate, rows[i].rate) << i;
    EXPECT_EQ(f.fps, rows[i].fps) << i;
    EXPECT_EQ(f.dropFrame, rows[i].drop) << i;
    EXPECT_EQ(f.midiType, rows[i].midi) << i;
  }
  // Starts from a valid format so that a rejected index which still wrote to f would be noticed.
  SMPTEFormat f = Format(1);
  EXPECT_FALSE(SMPTESetupFormat(&f, 8));
  EXPECT_FALSE(SMPTESetupFormat(&f, -1));
  EXPECT_EQ(f.fps, 25);  // unchanged
}

TEST(Timecode, TimecodeToSeconds) {
  // One drop-frame hour has 108000 - 54 * 2 = 107892 frames, and 107892 / 30 = 3596.4 seconds.
  // With subframes, 12 frames and 40 of 80 make 12.5 frames.
  struct Case {
    int format;
    SMPTETime t;
    bool ok;
    double seconds;
  } cases[] = {
      {3, Time(1, 0, 0, 0), true, 3600},
      {2, Time(1, 0, 0, 0), true, 3596.4},
      {2, Time(0, 1, 0, 0), false, 0},  // dropped frame number
      {2, Time(0, 1, 0, 1), false, 0},
      {2, Time(0, 1, 0, 2), true, 1800.0 / 30},
      {2, Time(0, 10, 0, 0), true, 17982.0 / 30},  // every tenth minute keeps 0
      {2, Time(0, 0, 59, 29), true, 1799.0 / 30},
      {4, Time(0, 1, 0, 0), true, 60},  // 29.97 without drop-frame
      {0, Time(0, 0, 1, 12, 40, 80), true, 1.0 + 12.5 / 24},
      {3, Time(24, 0, 0, 0), false, 0},
      {3, Time(0, 60, 0, 0), false, 0},
      {3, Time(0, 0, 60, 0), false, 0},
      {1, Time(0, 0, 0, 25), false, 0},
      {6, Time(0, 0, 0, 59), true, 59.0 / 60},
      {3, Time(0, 0, 0, 0, 4, 4), false, 0},
      {3, Time(0, 0, 0, 0, 0, 0), false, 0},
      {3, Time(0, 0, 0, -1), false, 0},
  };
  for (const Case& c : cases) {
    double s = -1;
    EXPECT_EQ(SMPTEToSeconds(Format(c.format), c.t, &s), c.ok)
        << c.format << " " << c.t.hours << ":" << c.t.minutes << ":" << c.t.seconds << ":" << c.t.frames;
    if (c.ok) {
      EXPECT_NEAR(s, c.seconds, 1e-9);
    }
  }
}

TEST(Timecode, SecondsToTimecodeUsesTheDropFrameRule) {
  // Frame 1799 is 00:00:59:29 and frame 1800 is 00:01:00:02, because numbers 0 and 1 are skipped.
  // Negative times wrap backwards, so one frame before zero is the last frame of the day.
  struct Case {
    int format;
    double seconds;
    int h, m, s, fr;
  } cases[] = {
      {2, 1800.0 / 30, 0, 1, 0, 2},   {2, 1799.0 / 30, 0, 0, 59, 29},
      {2, 17982.0 / 30, 0, 10, 0, 0}, {2, 3596.4, 1, 0, 0, 0},
      {3, 3600, 1, 0, 0, 0},          {3, 86400 + 1, 0, 0, 1, 0},  // wrapped into one day
      {3, -1.0 / 30, 23, 59, 59, 29}, {2, -1.0 / 30, 23, 59, 59, 29},
  };
  for (const Case& c : cases) {
    SMPTETime t;
    ASSERT_TRUE(SecondsToSMPTE(Format(c.format), 1, &t, c.seconds));
    EXPECT_EQ(t.hours, c.h) << c.seconds;
    EXPECT_EQ(t.minutes, c.m) << c.seconds;
    EXPECT_EQ(t.seconds, c.s) << c.seconds;
    EXPECT_EQ(t.frames, c.fr) << c.seconds;
    EXPECT_EQ(t.formatIndex, c.format);
  }
  SMPTETime t;
  // A subframe count of 0, a time that is not a number, a null result pointer and an empty format
  // are each refused.
  EXPECT_FALSE(SecondsToSMPTE(Format(3), 0, &t, 1.0));
  EXPECT_FALSE(SecondsToSMPTE(Format(3), 1, &t, NAN));
  EXPECT_FALSE(SecondsToSMPTE(Format(3), 1, nullptr, 1.0));
  EXPECT_FALSE(SecondsToSMPTE(SMPTEFormat{}, 1, &t, 1.0));
}

TEST(Timecode, SecondsRoundTripInEveryFormat) {
  for (int index = 0; index < kSMPTEFormatCount; ++index) {
    const SMPTEFormat f = Format(index);
    for (int sub : {1, 80}) {
      const int64_t day = SMPTEFramesPerDay(f) * sub;
      // A prime step visits every kind of minute and second boundary.
      for (int64_t k = 0; k < day; k += 7919 * sub + 1) {
        // k counts subframes. With 80 per frame the step is 633521, one more than a multiple of
        // 80, so the subframe position also moves on each time.
        const double seconds = static_cast<double>(k) / (f.fps * sub);
        SMPTETime t;
        ASSERT_TRUE(SecondsToSMPTE(f, sub, &t, seconds));
        double back = -1;
        ASSERT_TRUE(SMPTEToSeconds(f, t, &back)) << index << " k=" << k;
        // The tolerance is far below the shortest subframe, 1 / (60 * 80) or about 0.0002 seconds,
        // so landing on a neighbouring subframe would fail.
        ASSERT_NEAR(back, seconds, 1e-7) << index << " k=" << k;
      }
    }
  }
}

TEST(Timecode, PackedIncrementAndFrameCount) {
  const SMPTEFormat df = Format(2);
  const SMPTEFormat nd = Format(3);
  // Steps work on frame counts and wrap at midnight in both directions. Adding 30 * 86400 frames,
  // one full day without dropping, returns to the start.
  struct Case {
    const SMPTEFormat* f;
    uint32_t from;
    int64_t n;
    uint32_t to;
  } cases[] = {
      {&nd, SMPTEPack(0, 0, 0, 29), 1, SMPTEPack(0, 0, 1, 0)},
      {&nd, SMPTEPack(0, 59, 59, 29), 1, SMPTEPack(1, 0, 0, 0)},
      {&nd, SMPTEPack(23, 59, 59, 29), 1, SMPTEPack(0, 0, 0, 0)},
      {&df, SMPTEPack(0, 0, 59, 29), 1, SMPTEPack(0, 1, 0, 2)},
      {&df, SMPTEPack(0, 9, 59, 29), 1, SMPTEPack(0, 10, 0, 0)},
      {&df, SMPTEPack(0, 1, 0, 2), -1, SMPTEPack(0, 0, 59, 29)},
      {&nd, SMPTEPack(0, 0, 0, 0), -1, SMPTEPack(23, 59, 59, 29)},
      {&nd, SMPTEPack(1, 2, 3, 4), 30 * 86400, SMPTEPack(1, 2, 3, 4)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SMPTEPackedIncrement(*c.f, c.from, c.n), c.to) << std::hex << c.from << " + " << std::dec << c.n;

  EXPECT_EQ(SMPTEPackedToFrameCount(nd, SMPTEPack(1, 0, 0, 0)), 108000);
  EXPECT_EQ(SMPTEPackedToFrameCount(df, SMPTEPack(1, 0, 0, 0)), 107892);
  // Nine of the ten minutes drop two numbers: 18000 - 18 = 17982.
  EXPECT_EQ(SMPTEPackedToFrameCount(df, SMPTEPack(0, 10, 0, 0)), 17982);
  EXPECT_EQ(SMPTEPackedToFrameCount(df, SMPTEPack(0, 1, 0, 2)), 1800);
  EXPECT_EQ(SMPTEFramesPerDay(df), 24 * 107892);
}
