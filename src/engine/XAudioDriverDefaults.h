#pragma once
// The audio driver's preferences: its class-wide values, their registered
// defaults, and their load and save through the user defaults. Kept apart
// from the driver so the settings manager can chain them at start-up.

#include <cstdint>
#include <string>

class CfDictionary;

struct XAudioDriverDefaults {
  // Class-wide values of the driver.
  static inline bool usesDefaultIODevices = true;
  static inline std::string inputDeviceUID;
  static inline std::string outputDeviceUID;
  static inline int64_t assignedOutputL = 0;
  static inline int64_t assignedOutputR = 1;
  static inline int64_t assignedInputL = 0;
  static inline int64_t assignedInputR = 1;
  static inline int64_t audioBufferSize = 512;
  static inline int64_t sampleRate = 44100;

  static void registerDefaultSettings(CfDictionary& defaults);
  static void loadDefaultSettings();
  static void saveDefaultSettings();
  // Registers the three with the settings manager's chain.
  static void install();
};
