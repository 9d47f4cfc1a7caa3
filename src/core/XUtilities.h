#pragma once
// Position, time and CD-time texts and conversions, tempo, unique
// identifiers and names, ISRC and EAN/UPC checks, and a few text and system
// functions. Class operations only; texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XUtilities {
public:
  XUtilities() = delete;

  // Time texts and conversions.
  static void msecToHHMMSecMsec(uint64_t ms, uint32_t& hours, uint32_t& minutes, uint32_t& secs, uint32_t& msecs);
  static int64_t hhMMSecMsecToMsec(uint32_t hours, uint32_t minutes, uint32_t secs, int64_t msecs);
  static std::string msecsToTime(int64_t ms, bool useDotForMSecs = false);
  static int64_t timeToMSecs(std::string_view text);
  static double msecToFrames(double ms, double sampleRate);
  static double framesToMSecs(double frames, double sampleRate);
  static std::string framesToTime(int64_t frames, double sampleRate);
  // Units: 0 time, 1 frames, 2 milliseconds, 3 seconds, 4 CD time.
  static std::string framesToTime(int64_t frames, float sampleRate, int64_t xAxisUnit, bool useDotForMSecs = false);

  // CD time: 75 CD frames a second.
  static void msecToCDTime(uint64_t ms, uint32_t& minutes, uint32_t& secs, uint32_t& cdFrames);
  static std::string msecToCDTime(uint64_t ms);
  static void framesToCDTime(uint64_t frames, uint32_t sampleRate, uint32_t& minutes, uint32_t& secs,
                             uint32_t& cdFrames);
  static std::string framesToCDTime(uint64_t frames, double sampleRate);
  static uint32_t cdTimeToMSecs(uint32_t minutes, uint32_t seconds, uint32_t cdFrames);
  static int64_t cdTimeToMSecs(std::string_view text);
  static uint32_t cdTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames, double sampleRate);
  static uint32_t cdTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames);
  static int64_t cdTimeToFrames(std::string_view text, double sampleRate);
  static uint64_t cdSectorsToFrames(uint32_t sectors);
  static double framesToCDSectors(uint64_t frames);

  // Tempo.
  static double bpmToFrames(double sampleRate, uint32_t totNumOfBeats, double bpm);
  static double framesToBpm(double sampleRate, uint32_t totNumOfBeats, uint64_t frames);
  static double bpmToMSecs(uint32_t totNumOfBeats, double bpm);
  static double msecsToBpm(uint32_t totNumOfBeats, uint64_t msecs);

  // Identifiers and names.
  static uint64_t requestUniqueID();
  static std::string itemUniqueName(const std::vector<std::string>& names, std::string_view nameSeed, int64_t offset);
  static std::vector<std::string> checkForDuplicateNames(const std::vector<std::string>& names);

  // Codes.
  static bool checkIsrcCode(std::string_view text);
  // 12 or 13 ASCII digits (an empty text fails; callers decide on blanks).
  static bool checkCDEanUpcCode(std::string_view text);

  // Texts and numbers.
  static bool numToCString(int32_t num, char* cString, size_t maxLength);
  static int32_t cStringToNum(const char* cString);
  // buffer holds at least 7 bytes.
  static char* formatError(char* buffer, int32_t error);
  static std::string hexBufferToString(const void* bytes, uint32_t len);
  static std::string stringByDeletingLR(std::string_view name);

  // Leading blanks, an optional sign and the leading digits; 0 without
  // digits; saturates at the 64-bit limits.
  static int64_t integerValue(std::string_view text);
  // The same, saturated to 32 bits.
  static int32_t intValue(std::string_view text);

  // System.
  static void launchURL(std::string_view text);
  // Runs the program (no shell) with the arguments, logs its combined output
  // and answers its exit status; -1 when it could not be run.
  static int runTerminalCommand(std::string_view launchPath, const std::vector<std::string>& args);
  // Minor number of the running kernel's version.
  static int macOSVersion();
};
