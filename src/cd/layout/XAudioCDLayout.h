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
  // Without regions the layout never plays, so there is nothing to pause.
  // Virtual so that the project's tests can stand a playing layout in.
  virtual bool isPlaying() const { return false; }
  virtual void doPause() {}
  void cleanUndoRedoHistory();
  // Counts of the undo history cleared so far (what removals rely on).
  uint64_t undoHistoryClears() const noexcept { return undoHistoryClears_; }

  // What the documents list asks of the layout. Virtual so that the
  // project's tests can stand a recording layout in its place.
  virtual int64_t numOfAudioCDRegions() const { return 0; }
  // The insertion index of new regions.
  virtual int64_t currentAudioCDRegionIndex() const { return -1; }
  // The rate of the first region's file; 44100 for an empty layout.
  virtual double audioCDSampleRate() const { return 44100.0; }
  virtual bool isLoadedOnAudioCDLayout(const CfURL* url) const;
  // The layout holds no regions yet: both answer NO with 'iErr' and the
  // text "The AudioCD Layout cannot hold audio regions yet" in the error.
  virtual bool insertAudioCDRegionByURL(const CfURL* url, int64_t index, int32_t preGap,
                                        const XAudioSelection* selection, const Ref<CfString>& preferredRegionTitle,
                                        bool insertCDTrack, const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  virtual bool appendAudioCDRegionByURL(const CfURL* url, int32_t preGap, const XAudioSelection* selection,
                                        const Ref<CfString>& preferredRegionTitle, bool insertCDTrack,
                                        const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // NO when the new file is shorter than the end of a region over the
  // first one (logged with 'Locv'); YES otherwise.
  virtual bool checkAudioCDRegionLengthForReplacingURL(const CfURL* url, const CfURL* byURL) const;
  // Opens the replace-by-file dialog of the region with the file.
  virtual OSStatus replaceAudioCDRegion(int64_t index, const CfURL* url);
  // One region and CD track per region, or per marker-delimited range, of
  // the project file; 0 or the failure (reported here).
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);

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
