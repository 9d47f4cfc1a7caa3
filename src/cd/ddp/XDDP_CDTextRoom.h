#pragma once
// Whether a disc's CD-Text fits the one block it is written in (256 packs
// of 12 bytes, the three SIZE_INFO packs among them), measured as the DDP
// export writes it; when it does not, by how much and in which fields.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/XError.h"

class XAudioCDTextRecord;
class XAudioCDTrack;

class XDDP_CDTextRoom {
public:
  // One text field of the disc and its tracks: its pack type, packs and
  // bytes (terminating zeros included).
  struct Field {
    int32_t packType;
    int64_t packs;
    int64_t bytes;
  };

  // Nothing is measured without CD-Text or for a disc of more than 99
  // tracks (which no CD-Text describes).
  XDDP_CDTextRoom(const XAudioCDTextRecord* disc, const std::vector<Ref<XAudioCDTrack>>& tracks, bool writeCDTexts);

  bool fits() const noexcept { return packs_ <= kPacksPerBlock; }
  int64_t packs() const noexcept { return packs_; }
  // The text to take out: 12 bytes for each pack past the block.
  int64_t excessBytes() const noexcept { return fits() ? 0 : (packs_ - kPacksPerBlock) * 12; }
  // The text fields that take packs, the largest first.
  const std::vector<Field>& textFields() const noexcept { return fields_; }
  // The alert of a text too long for a CD; null when it fits.
  Ref<XError> refusal() const;
  // "titles", "performers", ...
  static const char* fieldName(int32_t packType) noexcept;

  static constexpr int64_t kPacksPerBlock = 256;

private:
  int64_t packs_ = 0;
  std::vector<Field> fields_;
};
