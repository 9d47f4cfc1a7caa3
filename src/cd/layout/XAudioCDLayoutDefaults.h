#pragma once
// The registered defaults of the CD layout, chained into the settings manager's
// table at start-up.

class CfDictionary;

inline constexpr const char kXAudioCDLayoutDefaultCdTrackPause[] = "kXAudioCDLayoutDefaultCdTrackPause";
inline constexpr const char kXAudioCDLayoutDefaultCdTrackPreGapIsLocked[] =
    "XAudioCDLayoutDefaultCdTrackPreGapIsLocked";

struct XAudioCDLayoutDefaults {
  static void registerDefaultSettings(CfDictionary& defaults);
  static void install();
};
