#pragma once
// The registered defaults of the effect control, chained into the settings manager's
// table at start-up.

class CfDictionary;

inline constexpr const char kXAudioEffectControlShowOpeningAUPluginWarning[] =
    "kXAudioEffectControlShowOpeningAUPluginWarning";

struct XAudioEffectControlDefaults {
  static void registerDefaultSettings(CfDictionary& defaults);
  static void install();
};
