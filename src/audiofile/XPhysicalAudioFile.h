#pragma once
// The abstract audio file on disk: owns a file's samples, format and
// parameter record. The base answers everything it can through the record
// and gives fixed answers for the primitives the subclasses supply.
// Saving, reverting and exporting live in XPhysicalAudioFileSaving.cpp.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XAudioFilePrms.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "core/XController.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfURL.h"

class XTemporaryFileLease;

inline constexpr uint32_t kXPhysicalAudioFileAnyType = 0x2A2A2A2Au;  // '****'
inline constexpr uint32_t kXPhysicalAudioFileCAFType = 0x63616666u;  // 'caff'

inline constexpr const char kXPhysicalAudioFileChangedNumOfChannels[] = "kXPhysicalAudioFileChangedNumOfChannels";
inline constexpr const char kXPhysicalAudioFileChangedSampleRate[] = "kXPhysicalAudioFileChangedSampleRate";

class CfArray;
class XAudioCDTextRecord;
class XAudioFileBuffers;
class XAudioLoop;
class XAudioMarker;
class XAudioMIDIPrms;
class XAudioSelection;
class XAudioFileFactory;

class XPhysicalAudioFile : public XController, public XUndoer {
public:
  XPhysicalAudioFile();

  // Releases what the subclass holds open; nothing in the base.
  virtual void dispose();
  // dispose, answering whether the close wrote everything still pending
  // (a written file's end, its chunk edits); 0 in the base.
  virtual OSStatus closeAndDispose() {
    dispose();
    return 0;
  }

  // Primitives of the subclasses; the status ones answer 2394 here.
  virtual OSStatus prepare(const CfURL* url, int32_t* sourceFilePerms);
  virtual Ref<XAudioFilePrms> audioFilePrms() const;
  virtual OSStatus loadAudioFilePrms();
  virtual OSStatus saveAudioFilePrms();
  virtual OSStatus saveAppChunk(const CfRef& chunk);
  // The application chunk's root dictionary, nil in the base.
  virtual CfRef loadAppChunk();
  // The older application chunk, nil in the base.
  virtual CfRef loadBREVv4AppSpecificChunk();
  virtual OSStatus exportSelectionAs(const CfURL* url, const XAudioSelection* audioSelection);
  virtual OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                            uint32_t* numOfFramesOut, bool accumulate);
  virtual OSStatus readASync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                             uint32_t* numOfFramesOut, bool accumulate);
  virtual OSStatus writeSync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                             uint32_t* numOfFramesOut);
  virtual OSStatus writeASync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                              uint32_t* numOfFramesOut);
  virtual OSStatus startWriting() { return 0; }
  // Set the record's frame count; 0.
  virtual OSStatus endWriting(uint64_t numOfFrames);
  virtual OSStatus endWritingASync(uint64_t numOfFrames);
  virtual void resetRead() {}
  virtual void saveAudioLoop() {}

  // Request-object adapters: read/write ioReqCount frames at ioMarker, store
  // the frames moved in ioActCount. A completed read clears ioBusy, so the
  // buffered reader sees its request delivered.
  virtual OSStatus readSync(XAudioFileBuffers* buffers);
  virtual OSStatus readASync(XAudioFileBuffers* buffers);
  OSStatus writeSync(XAudioFileBuffers* buffers);
  OSStatus writeASync(XAudioFileBuffers* buffers);
  virtual uint32_t audioFileType() const { return kXPhysicalAudioFileAnyType; }
  virtual std::string audioFileFormat() const { return "-"; }
  virtual uint64_t sourceFileSampleStartMarker() const { return 0; }
  virtual int32_t fileDataPrivileges() const { return -1; }
  virtual int32_t fileResourcePrivileges() const { return -1; }
  // NO without a source; else whether the file's path is writable.
  virtual bool canSave() const;
  virtual bool canSaveIntoSourceFile() const { return canSave(); }

  // Saving, reverting and exporting. A save writes the new file beside the
  // source and replaces the source only once the new file is complete.
  bool saveChanges(Ref<XError>* error);
  OSStatus revert();
  bool revertToURL(const CfURL* url);
  // `export:` of the whole file into the existing file at the URL.
  OSStatus exportFile(const CfURL* url);
  // The whole file into a new file of the same rate and channel count, as
  // one pass: each block of frames is shown to the watch as reading the new
  // file will give it, then written (sample bytes as they are where the two
  // codings allow it). The watch answering false stops the copy with -128.
  // Runs on any one thread: it reports no progress.
  using SampleWatch = std::function<bool(const float* const* channels, uint32_t frames)>;
  OSStatus copyIntoAudioFile(XPhysicalAudioFile* destination, const SampleWatch& watch);
  // The markers, regions, loop, CD-Text and MIDI parameters, as a whole
  // copy takes them, into the destination's record, saved there; throws
  // CXException. For a copy whose samples are written apart from this file.
  void copyParametersInto(XPhysicalAudioFile& destination) const;
  OSStatus exportToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* audioSelection);
  OSStatus exportToAudioFile(XPhysicalAudioFile* destination, int32_t audioExportMixMode, int64_t scrQuality);
  OSStatus exportToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* audioSelection,
                             int32_t audioExportMixMode, float multiToMonoChGain, int64_t scrQuality);
  OSStatus exportMarkersToAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* audioSelection);
  virtual bool supportsLongFile() const { return audioFileType() == kXPhysicalAudioFileCAFType; }

  virtual Ref<CfURL> sourceFileURL() const;
  virtual void setSourceFileURL(const Ref<CfURL>& url);
  // The file on disk goes when the last object or undo step holding it
  // lets go (XTemporaryFileLease): for the scratch files of edits.
  void adoptAsTemporaryFile();
  virtual uint64_t sourceFileMarker() const { return sourceFileMarker_; }
  virtual void setSourceFileMarker(uint64_t frames) { sourceFileMarker_ = frames; }

  // Format getters through the record; 0 without one.
  uint32_t numOfChannels() const;
  uint64_t numOfFrames() const;
  // Negative for floats (-32, -4 for 32-bit floats): the signed depth
  // fillASBD and the export settings take as they stand.
  int32_t numOfBitsPerSample() const;
  int32_t numOfBytesPerSample() const;
  int32_t byteOrder() const;
  bool wordsAreFloats() const;
  bool are32BitsFloats() const { return wordsAreFloats(); }
  float sampleRate() const;
  float bpmTempo() const;
  bool checkIfNeedsLongFile() const { return numOfFrames() > 2147483647u; }
  uint64_t framesToBytes(uint64_t frames) const;
  uint64_t bytesToFrames(uint64_t bytes) const;
  std::string audioFileTimeLength() const;
  // The record's description, not copied; nil without a record.
  const AudioStreamBasicDescription* audioFileAudioStreamBasicDescription() const;
  Ref<XAudioFilePrms> copyAudioFilePrms() const;
  Ref<XAudioCDTextRecord> audioCDTextRecord() const;
  Ref<XAudioMIDIPrms> audioMIDIPrms() const;
  Ref<XAudioLoop> audioLoop() const;

  // Parameter setters; the first two post their notification.
  void setNumOfChannels(uint32_t numOfChannels);
  void setSampleRate(float sampleRate);
  void setBpmTempo(float tempo);
  void setAudioLoop(const Ref<XAudioLoop>& loop);

  // Loop operations on the record's loop.
  bool isAudioLoopOn() const;
  uint64_t audioLoopStart() const;
  uint64_t audioLoopEnd() const;
  uint64_t audioLoopLength() const;
  void setAudioLoopMode(int32_t type);
  void setAudioLoopOn(bool on);
  void setAudioLoopStart(uint64_t start);
  void setAudioLoopEnd(uint64_t end);
  void setAudioLoopLength(uint64_t length);
  void setAudioLoop(bool on, uint64_t start, uint64_t length);

  // Markers and regions through the record.
  Ref<CfArray> genericMarkersList() const;
  uint32_t numOfGenericMarkers() const;
  Ref<CfArray> sortedGenericMarkersArray() const;
  bool addGenericMarker(const Ref<XAudioMarker>& marker);
  bool removeGenericMarker(const Ref<XAudioMarker>& marker);
  Ref<CfArray> audioFileRegionsList() const;
  uint32_t numOfRegions() const;
  Ref<CfArray> markersListInRange(uint64_t from, uint64_t to) const;
  Ref<CfArray> regionsListInRange(uint64_t from, uint64_t to) const;
  Ref<XAudioMarker> nextGenericMarker(uint64_t from, uint64_t to, bool fromInclusive) const;
  Ref<XAudioMarker> nextGenericMarker(uint64_t from, bool fromInclusive) const;

  // Waveform overview (XPhysicalAudioFileOverviews.cpp); the status ones
  // answer 'iErr' without an overview.
  Ref<XAudioFileOverview> audioFileOverview() const;
  void setAudioFileOverview(const Ref<XAudioFileOverview>& overview);
  Ref<XAudioFileOverview> graphicOverview() const { return audioFileOverview(); }
  bool hasGraphicOverview() const;
  // Takes the factory's overview of this file or builds one, registers it
  // and saves it into the project.
  void initGraphicOverview(XAudioFileFactory* audioFileFactory);
  OSStatus getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix);
  OSStatus rebuildGraphicOverview();
  OSStatus rebuildGraphicOverview(uint64_t from, uint64_t to);
  OSStatus cutGraphicOverview(uint64_t from, uint64_t to);
  OSStatus replaceGraphicOverview(uint64_t from, uint64_t to, uint64_t numOfNewFrames);
  OSStatus saveAudioFileOverviews();

  // Undo state under "XPhysicalAudioFile".
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  std::string sourceFileFullPathName() const;
  std::string sourceFileName() const;

  int32_t currentState() const noexcept { return currentState_; }
  void setCurrentState(int32_t v) noexcept { currentState_ = v; }
  int8_t filePrms() const noexcept { return filePrms_; }
  void setFilePrms(int8_t v) noexcept { filePrms_ = v; }
  bool saveExtendedAudioFilePrms() const noexcept { return saveExtendedAudioFilePrms_; }
  void setSaveExtendedAudioFilePrms(bool v) noexcept { saveExtendedAudioFilePrms_ = v; }
  bool isDirty() const noexcept { return audioFilePrmsDirty_; }
  void setDirty(bool v) noexcept { audioFilePrmsDirty_ = v; }
  void setAudioFilePrmsDirty(bool v) noexcept { audioFilePrmsDirty_ = v; }
  // Hook that may add its own entries to the application chunk.
  WeakRef<CfObject> appChunkDelegate() const { return appChunkDelegate_; }
  void setAppChunkDelegate(const Ref<CfObject>& d) { appChunkDelegate_ = d; }

protected:
  ~XPhysicalAudioFile() override;
  // Holds the lease of an adopted scratch file at the URL while this
  // object lives or until it opens another file.
  void holdTemporaryFileOf(const CfURL* url);

private:
  int32_t currentState_ = 0;
  int8_t filePrms_ = 0;
  bool saveExtendedAudioFilePrms_ = true;
  bool audioFilePrmsDirty_ = false;
  mutable std::mutex urlGuard_;
  Ref<CfURL> sourceFileURL_;
  Ref<XTemporaryFileLease> temporaryFileLease_;
  uint64_t sourceFileMarker_ = 0;
  WeakRef<CfObject> appChunkDelegate_;
  mutable std::mutex overviewGuard_;
  Ref<XAudioFileOverview> audioFileOverview_;
};
