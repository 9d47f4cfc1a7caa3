#pragma once
// Values of the disc recording service: block counts, media and burn states,
// the speed unit and the keys of track, burn and CD-Text properties.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One CD-speed unit in the service's speed unit (kB/s): 75 blocks of 2352 bytes.
inline constexpr float kDRDeviceBurnSpeedCD1x = 176.4f;
inline constexpr uint32_t kDRAudioBlockSize = 2352;

// A length or address in CD blocks (75 a second).
struct DRMSF {
  uint32_t blocks = 0;
  static DRMSF msfWithFrames(uint32_t frames) { return DRMSF{frames}; }
  uint32_t frames() const noexcept { return blocks; }
  bool operator==(const DRMSF&) const = default;
};

enum class DRMediaState { None, InTransition, MediaPresent, Other };

inline constexpr const char DRDeviceMediaTypeCDR[] = "DRDeviceMediaTypeCDR";
inline constexpr const char DRDeviceMediaTypeCDRW[] = "DRDeviceMediaTypeCDRW";

struct DRMediaInfo {
  bool isBlank = false;
  std::optional<std::vector<float>> burnSpeeds;  // service units
  std::optional<float> maximumWriteSpeed;        // service units
  std::string mediaType;
};

// A writer's status: both entries may be missing.
struct DRDeviceStatus {
  std::optional<DRMediaState> mediaState;
  std::optional<DRMediaInfo> mediaInfo;
};

struct DRDeviceWriteCapabilities {
  std::optional<bool> canWriteISRC;
  std::optional<bool> canWriteCDText;
};

enum class DRStatusState { None, Preparing, TrackWrite, Finishing, SessionClose, Done, Failed };
const char* DRStatusStateName(DRStatusState s) noexcept;

struct DRBurnStatus {
  DRStatusState state = DRStatusState::None;
  float percentComplete = 0.0f;
  int64_t currentTrack = 0;
  int64_t totalTracks = 0;
  std::string errorString;  // with Failed
  int32_t errorCode = 0;    // with Failed: the service's code, 0 when it gave none
  bool operator==(const DRBurnStatus&) const = default;
};

inline constexpr const char DRSCMSCopyrightFree[] = "DRSCMSCopyrightFree";

// What a platform track hands the service.
struct DRTrackProperties {
  DRMSF trackLength;
  uint16_t blockSize = kDRAudioBlockSize;
  int dataForm = 0;
  int blockType = 0;
  int trackMode = 0;
  int sessionFormat = 0;
  DRMSF preGapLength;
  std::optional<std::string> isrc;  // 12 ASCII bytes
  bool audioPreEmphasis = false;
  std::optional<std::string> serialCopyManagementState;
};

// CD-Text entry keys.
inline constexpr const char DRCDTextTitleKey[] = "DRCDTextTitleKey";
inline constexpr const char DRCDTextPerformerKey[] = "DRCDTextPerformerKey";
inline constexpr const char DRCDTextSongwriterKey[] = "DRCDTextSongwriterKey";
inline constexpr const char DRCDTextComposerKey[] = "DRCDTextComposerKey";
inline constexpr const char DRCDTextArrangerKey[] = "DRCDTextArrangerKey";
inline constexpr const char DRCDTextSpecialMessageKey[] = "DRCDTextSpecialMessageKey";
inline constexpr const char DRCDTextGenreCodeKey[] = "DRCDTextGenreCodeKey";
inline constexpr const char DRCDTextMCNISRCKey[] = "DRCDTextMCNISRCKey";

// The CD-Text of one language: entries per track, 0 for the disc.
class DRCDTextBlock {
public:
  using Value = std::variant<std::string, int64_t>;
  // Encoding 5 is ISO Latin 1.
  static DRCDTextBlock cdTextBlockWithLanguage(std::string language, uint32_t encoding) {
    DRCDTextBlock b;
    b.language_ = std::move(language);
    b.encoding_ = encoding;
    return b;
  }
  void setObject(Value value, const std::string& key, uint32_t track) { tracks_[track][key] = std::move(value); }
  const Value* objectForKey(const std::string& key, uint32_t track) const {
    auto t = tracks_.find(track);
    if (t == tracks_.end()) return nullptr;
    auto v = t->second.find(key);
    return v == t->second.end() ? nullptr : &v->second;
  }
  const std::map<uint32_t, std::map<std::string, Value>>& tracks() const noexcept { return tracks_; }
  const std::string& language() const noexcept { return language_; }
  uint32_t encoding() const noexcept { return encoding_; }

private:
  std::string language_;
  uint32_t encoding_ = 5;
  std::map<uint32_t, std::map<std::string, Value>> tracks_;
};

// What a burn object hands the service besides its tracks.
struct DRBurnProperties {
  std::optional<std::string> mediaCatalogNumber;  // 13 ASCII bytes
  std::vector<DRCDTextBlock> cdText;              // at most one block
};
