#pragma once
// Classes of later subsystems that keep preferences of their own register
// their defaults (and, for some, their load and save) here at start-up, so
// the settings manager can chain them without including those subsystems.

#include <optional>
#include <string_view>

class CfDictionary;

struct XDefaultSettingsProvider {
  void (*registerDefaultSettings)(CfDictionary& defaults) = nullptr;
  // Optional: read and write the class's own values from the user defaults.
  void (*loadDefaultSettings)() = nullptr;
  void (*saveDefaultSettings)() = nullptr;
};

// Owner names under which the chained classes register.
inline constexpr const char kXDefaultSettingsOwnerAudioDriver[] = "XAudioDriver";
inline constexpr const char kXDefaultSettingsOwnerAudioFile[] = "XAudioFile";
inline constexpr const char kXDefaultSettingsOwnerAudioCDLayout[] = "XAudioCDLayout";
inline constexpr const char kXDefaultSettingsOwnerAudioEffectControl[] = "XAudioEffectControl";
inline constexpr const char kXDefaultSettingsOwnerMIDIClient[] = "XMIDIClient";

class XDefaultSettingsRegistry {
public:
  // Replaces any provider already registered under the owner's name.
  static void setProvider(std::string_view owner, const XDefaultSettingsProvider& provider);
  static void removeProvider(std::string_view owner);
  static std::optional<XDefaultSettingsProvider> provider(std::string_view owner);
};
