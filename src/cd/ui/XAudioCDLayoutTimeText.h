#pragma once
// Times of the CD layout's panels as the user reads and types them: the
// text-control type that edits a time in the layout's x-axis unit, and the
// frame count a typed text stands for in that unit (0 time, 1 frames,
// 2 milliseconds, 3 seconds, 4 CD time).

#include <QString>
#include <cstdint>

class XAudioCDLayoutTimeText {
public:
  // 3 time, 1 integer (frames, ms), 2 decimal (seconds), 4 CD time; 0 else.
  static int64_t textControlTypeForUnit(int64_t xAxisUnit);
  // Negative, unreadable or unknown-unit input gives 0.
  static uint64_t framesFromText(const QString& text, double sampleRate, int64_t xAxisUnit);
};
