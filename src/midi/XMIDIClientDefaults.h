#pragma once
// The registered defaults of the MIDI client, chained into the settings manager's
// table at start-up.

class CfDictionary;

inline constexpr const char kGDefaultMIDIInChannel[] = "gDefaultMIDIInChannel";
inline constexpr const char kGDefaultMIDIOutChannel[] = "gDefaultMIDIOutChannel";
inline constexpr const char kGDefaultMIDIInPortID[] = "gDefaultMIDIInPortID";
inline constexpr const char kGDefaultMIDIOutPortID[] = "gDefaultMIDIOutPortID";

struct XMIDIClientDefaults {
  static void registerDefaultSettings(CfDictionary& defaults);
  static void install();
};
