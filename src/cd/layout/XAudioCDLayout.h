#pragma once
// The project's audio-CD layout, as yet without regions or tracks: it takes
// part in the project as a sound source, keeps its restore entry and refuses
// every file with a clear error until the layout model lands.

#include <cstdint>
#include <string_view>

#include "engine/XAudioGenerator.h"

class CfURL;
class XAudioCDTextRecord;
class XAudioSelection;
class XError;

class XAudioCDLayout : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XAudioCDLayout";

  // init:numOfSendEfx:
  XAudioCDLayout(uint32_t numOfChannels, uint32_t numOfSendEfx);

  // The ISRC's form CCXXXYYNNNNN: the empty text and one blank (no ISRC)
  // pass; else 12 characters (UTF-16 units), two letters, three ASCII
  // letters or digits, and no ASCII letter in the last seven.
  static bool checkIsrcCode(std::string_view text);

  void doStop() {}
  bool isPlaying() const { return false; }
  void cleanUndoRedoHistory();
  // Counts of the undo history cleared so far (what removals rely on).
  uint64_t undoHistoryClears() const noexcept { return undoHistoryClears_; }

  int64_t numOfAudioCDRegions() const { return 0; }
  int64_t currentAudioCDRegionIndex() const { return -1; }
  double audioCDSampleRate() const { return 44100.0; }
  bool isLoadedOnAudioCDLayout(const CfURL* url) const;
  // The layout holds no regions yet: both answer NO with 'iErr' and the
  // text "The AudioCD Layout cannot hold audio regions yet" in the error.
  bool insertAudioCDRegionByURL(const CfURL* url, int64_t index, int32_t preGap, const XAudioSelection* selection,
                                const Ref<CfString>& preferredRegionTitle, bool insertCDTrack,
                                const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  bool appendAudioCDRegionByURL(const CfURL* url, int32_t preGap, const XAudioSelection* selection,
                                const Ref<CfString>& preferredRegionTitle, bool insertCDTrack,
                                const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);

  // The restore entry "XAudioCDLayout": "cursorMode", "editMode",
  // "listOfItemNames", "audioCDRegionProjectRestores", "cdTracksProjectRestores",
  // "currentAudioCDRegionIndex", with the sound-source base's entry inside.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }

protected:
  ~XAudioCDLayout() override;

private:
  int32_t cursorMode_ = 0;
  int32_t editMode_ = 0;
  uint64_t undoHistoryClears_ = 0;
};
