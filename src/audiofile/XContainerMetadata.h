#pragma once
// The container metadata of a physical file over the audio-file services:
// markers, regions, the sampler loop, the instrument data and the gain,
// written into and read back from WAVE, AIFF/AIFC, CAF, Sound Designer II
// and other containers, and the flows that save and load all of it (calling
// the file's application chunk, CD-Text, ID3 and ISRC operations).
//
// The generic marker and region lists of the audio-file service are served
// here over the container's own chunks: WAVE 'cue ' (names from the "adtl"
// labels), AIFF 'MARK', CAF 'mark'/'strg' and 'regn'; other containers
// refuse them ('pty?'). Works on the file's open container; main thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "audiofile/XAudioFileMarkerList.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class XAppSpecificChunk;
class XAudioFilePrms;
class XExtAFPhysicalFile;

inline constexpr uint32_t kXCAFLoopRegionID = 6789;

class XContainerMetadata {
public:
  explicit XContainerMetadata(XExtAFPhysicalFile& file) : file_(file) {}

  // The flows of the physical file.
  OSStatus saveAudioFilePrms();
  OSStatus loadAudioFilePrms();

  void saveAudioLoopAndInstPrms();
  OSStatus saveMarkerAndRegionLists();
  OSStatus saveMarkersList(const CfArray* markers);
  void loadFilePrms();
  void loadMarkersList();
  void loadRegionsList();
  Ref<CfArray> loadAudioFileMarkersList();

  // WAVE.
  Ref<CfArray> setupWAVEMarkersList(const CfArray* markers);
  OSStatus saveWAVERegionsList();
  static void storeMarkerLabelWaveChunk(std::vector<uint8_t>& data, const XAudioMarker& marker);
  static void storeLabeledTextWaveChunk(std::vector<uint8_t>& data, const XAudioRegion& region);
  OSStatus saveWAVEAudioLoopAndInstPrms();
  void loadWAVEPrms();
  Ref<CfArray> loadWAVEMarkersList() { return loadAudioFileMarkersList(); }
  Ref<CfArray> loadWAVERegionList();

  // AIFF and AIFC.
  Ref<CfArray> setupAIFFMarkersList(const CfArray* markers);
  OSStatus saveAIFFAudioLoopAndInstPrms();
  OSStatus saveAIFFRegionsList(const CfArray*) { return 0; }
  void loadAIFFPrms();
  Ref<CfArray> loadAIFFMarkersList();
  Ref<CfArray> loadAIFFRegionList();
  // The older 'VeN+' application chunk of an AIFF or AIFC file, or nil.
  Ref<XAppSpecificChunk> loadBREVv4AppSpecificChunk();

  // CAF.
  OSStatus saveCAFAudioLoopAndInstPrms();
  OSStatus saveCAFRegionsList(const CfArray*) { return 0; }
  void loadCAFPrms();

  // Sound Designer II and other containers.
  OSStatus saveSDIIAudioLoopAndInstPrms();
  OSStatus saveSDIIRegionsList(const CfArray*) { return 0; }
  OSStatus saveAFRegionsList(const CfArray* regions);
  void loadSDIIPrms();
  void loadAFPrms();
  Ref<CfArray> loadSDIIRegionList();
  Ref<CfArray> loadAudioFileRegionList();

  // The service's generic lists over the container's chunks.
  OSStatus setMarkerList(const std::vector<XAudioFileMarkerEntry>& markers);
  OSStatus getMarkerList(std::vector<XAudioFileMarkerEntry>* markers);
  OSStatus setRegionList(const std::vector<XAudioFileRegionEntry>& regions);
  OSStatus getRegionList(std::vector<XAudioFileRegionEntry>* regions);

  // Whole payload of the index-th chunk of the ID; false when absent, empty
  // or unreadable.
  bool readChunk(uint32_t chunkID, uint32_t index, std::vector<uint8_t>* payload);
  // The first chunk of the ID the predicate accepts, wherever it stands.
  bool readFirstChunk(uint32_t chunkID, const std::function<bool(const std::vector<uint8_t>&)>& accept,
                      std::vector<uint8_t>* payload);

private:
  enum class Family { aiff, wave, caf, sdii, other };
  Family family() const;
  Ref<XAudioFilePrms> prms() const;
  void storeDefaultLoopAndMIDI(XAudioFilePrms& p);

  XExtAFPhysicalFile& file_;
};
