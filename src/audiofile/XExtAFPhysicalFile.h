#pragma once
// The working physical audio file: reads and writes a real file through the
// audio-file services stand-in (libsndfile for samples, our container chunk
// code for metadata). Samples travel as 32-bit floats, one buffer per channel.
//
// Chunk edits (setAudioFileChunk, removeAudioFileChunk) are kept with the open
// file and written into the container when it is closed (dispose), as the
// platform service does; reads of chunks see the edits at once.
// The container metadata flow (loadAudioFilePrms, saveAudioFilePrms and the
// application chunk) is defined with the metadata code, over the chunk and
// property operations below.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/XAxmlParser.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"

class SndAudioFile;
class XAudioSelection;
class XAudioCDTextRecord;

// Type codes the system treats specially.
inline constexpr uint32_t kXAudioFileTypeWAVE = 0x57415645u;  // 'WAVE'
inline constexpr uint32_t kXAudioFileTypeAIFF = 0x41494646u;  // 'AIFF'
inline constexpr uint32_t kXAudioFileTypeAIFC = 0x41494643u;  // 'AIFC'
inline constexpr uint32_t kXAudioFileTypeCAF = 0x63616666u;   // 'caff'
inline constexpr uint32_t kXAudioFileTypeSDII = 0x53643266u;  // 'Sd2f'
// A WAVE file with 64-bit sizes: its metadata are WAVE's.
inline constexpr uint32_t kXAudioFileTypeRF64 = 0x52463634u;  // 'RF64'
inline constexpr uint32_t kXAudioFileTypeNone = 0x20202020u;  // '    '

// Property IDs the chunk and property operations answer.
inline constexpr uint32_t kXAFPropertyFileFormat = 0x66666D74u;            // 'ffmt' type code, 4 bytes
inline constexpr uint32_t kXAFPropertyDataFormat = 0x64666D74u;            // 'dfmt' 40-byte description
inline constexpr uint32_t kXAFPropertyFormatList = 0x666C7374u;            // 'flst' 48 bytes per entry
inline constexpr uint32_t kXAFPropertyIsOptimized = 0x6F70746Du;           // 'optm' 4 bytes
inline constexpr uint32_t kXAFPropertyAudioDataByteCount = 0x62636E74u;    // 'bcnt' 8 bytes
inline constexpr uint32_t kXAFPropertyAudioDataPacketCount = 0x70636E74u;  // 'pcnt' 8 bytes
inline constexpr uint32_t kXAFPropertyDataOffset = 0x646F6666u;            // 'doff' 8 bytes
inline constexpr uint32_t kXExtAFPropertyFileLengthFrames = 0x2366726Du;   // '#frm' 8 bytes
inline constexpr uint32_t kXExtAFPropertyClientDataFormat = 0x63666D74u;   // 'cfmt' 40 bytes
inline constexpr uint32_t kXExtAFPropertyFileDataFormat = 0x66666D74u;     // 'ffmt' 40 bytes

inline constexpr OSStatus kXExtAFChunkNotFound = -2999;
inline constexpr OSStatus kXExtAFNotOpenForReading = -2894;

// One channel buffer of an I/O buffer list.
struct XAudioBuffer {
  uint32_t mNumberChannels = 0;
  uint32_t mDataByteSize = 0;
  float* mData = nullptr;
};
struct XAudioBufferList {
  std::vector<XAudioBuffer> mBuffers;
  std::vector<std::unique_ptr<float[]>> storage;
};

class XExtAFPhysicalFile : public XPhysicalAudioFile {
public:
  static constexpr uint32_t kIODataBufferListDataSize = 32768;
  static constexpr uint32_t kMaxFramesPerCall = 4096;

  XExtAFPhysicalFile();

  // Opening and creating. Each answers a file the caller owns, or nil.
  static Ref<XExtAFPhysicalFile> physicalFileByURL(const CfURL* url, int32_t properties);
  static Ref<XExtAFPhysicalFile> physicalFileByURL(const CfURL* url, uint32_t audioFileTypeID, int32_t properties);
  static Ref<XExtAFPhysicalFile> createPhysicalFileByURL(const CfURL* url, uint32_t audioFileTypeID,
                                                         const AudioStreamBasicDescription* asbd, int32_t properties,
                                                         bool saveExtendedAudioFilePrms);
  // 1, 2, 3 map to themselves; any other code reports -50 and maps to 0.
  static int32_t fsRdWrPermToAFRdWrPerm(int32_t perm);
  static std::unique_ptr<XAudioBufferList> allocateABL(uint32_t channels, bool interleaved, uint32_t bufferByteSize);
  static void deallocateABL(std::unique_ptr<XAudioBufferList>& list) { list.reset(); }

  OSStatus prepare(const CfURL* url, int32_t* sourceFilePerms) override;
  OSStatus prepare(const CfURL* url, int32_t* sourceFilePerms, uint32_t audioFileTypeID);
  OSStatus createByUrl(const CfURL* url, int32_t* sourceFilePerms, uint32_t audioFileTypeID,
                       const AudioStreamBasicDescription* asbd, bool saveExtendedAudioFilePrms);
  OSStatus getFormatFromInputFile();
  void dispose() override;
  OSStatus closeAndDispose() override;

  uint32_t audioFileType() const override;
  std::string audioFileFormat() const override;
  uint64_t audioFileLength() const;
  Ref<CfURL> sourceFileURL() const override;
  Ref<XAudioFilePrms> audioFilePrms() const override { return audioFilePrms_; }
  uint64_t sourceFileMarker() const override;
  void setSourceFileMarker(uint64_t frames) override { setSourceFileMarker(int64_t(frames), 1); }
  // mode 1 from the start, 2 from the end, 3 from the current position.
  void setSourceFileMarker(int64_t frames, int32_t mode);
  bool canSave() const override { return true; }
  bool canSaveIntoSourceFile() const override { return true; }

  const AudioStreamBasicDescription* clientFormat() const noexcept { return clientFormat_.get(); }
  const AudioStreamBasicDescription* inputFormat() const noexcept { return inputFormat_.get(); }
  int64_t frameOffsetCorrection() const noexcept { return frameOffsetCorrection_; }

  // Conversion.
  OSStatus constructOutputFormatFromArgs(uint32_t fileType, uint32_t formatID, uint32_t bitDepth,
                                         AudioStreamBasicDescription* outputFormat);
  OSStatus convertToFile(const CfURL* url, uint32_t outputFileType, uint32_t outputFormat, uint32_t outputBitDepth);
  static OSStatus convertFile(const CfURL* inputURL, const AudioStreamBasicDescription* inputFormat,
                              const CfURL* outputFileURL, uint32_t outputFileType,
                              const AudioStreamBasicDescription* outputFormat, uint32_t outputBitRate);

  // Reading and writing.
  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus readASync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                     uint32_t* numOfFramesOut, bool accumulate) override;
  // Reads until endReadAhead() that fall in [fromFrame, toFrame) are served
  // by one read of the range where the file allows it (SndAudioFile::readAhead).
  void readAhead(uint64_t fromFrame, uint64_t toFrame);
  void endReadAhead();
  using XPhysicalAudioFile::readASync;
  using XPhysicalAudioFile::readSync;
  using XPhysicalAudioFile::writeASync;
  using XPhysicalAudioFile::writeSync;
  OSStatus startWriting() override;
  // With asyncWrites the writer thread is made here too: writeASync then
  // runs in real time (no allocation, no lock, no throw, no log), and a
  // block the writer cannot take at once (a full ring, a failed disk) is a
  // failed write of all its frames.
  OSStatus startWriting(bool asyncWrites);
  OSStatus writeSync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                     uint32_t* numOfFramesOut) override;
  OSStatus writeASync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                      uint32_t* numOfFramesOut) override;
  OSStatus write(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                 uint32_t* numOfFramesOut, bool sync);
  OSStatus endWriting(uint64_t numOfFrames) override;
  OSStatus endWritingASync(uint64_t numOfFrames) override;

  // Whether this file, which holds no frames and was not written yet, can
  // take the samples of `from` byte for byte: the same coding, integer
  // samples of up to 24 bits (whose trip through floats gives the same
  // bytes) read straight from the file, in a container whose chunks we write.
  bool canTakeSampleBytesOf(XExtAFPhysicalFile& from);
  // The first `frames` frames of `from` become this file's samples, in
  // place of writes: endWriting(frames) copies their bytes as they are,
  // showing them to the watch on the way (see SndAudioFile).
  using SampleWatch = std::function<bool(const float* const* channels, uint32_t frames)>;
  OSStatus takeSampleBytesOf(XExtAFPhysicalFile& from, uint64_t frames, SampleWatch watch = {});

  // Chunks of the open container (IDs as FourCharCode of the header bytes).
  uint32_t countAudioFileChunksByID(uint32_t chunkID);
  OSStatus getAudioFileChunkInfo(uint32_t chunkID, uint32_t chunkIndex, uint32_t* outChunkSize);
  // *ioChunkSize: in the buffer size, out the bytes given.
  OSStatus getAudioFileChunk(uint32_t chunkID, uint32_t chunkIndex, uint32_t* ioChunkSize, void* outChunkBuffer);
  // Replaces the index-th chunk of the ID, or adds one at index == count.
  OSStatus setAudioFileChunk(uint32_t chunkID, uint32_t chunkIndex, uint32_t chunkSize, const void* chunkBuffer);
  OSStatus removeAudioFileChunk(uint32_t chunkID, uint32_t chunkIndex);
  // Chosen by content: replaces the first chunk of the ID the predicate accepts, or adds one.
  OSStatus replaceOrAddAudioFileChunk(uint32_t chunkID, const void* chunkBuffer, uint32_t chunkSize,
                                      const ChunkPredicate& accept);
  // Index of the first chunk of the ID the predicate accepts, -1 when none.
  int32_t findAudioFileChunk(uint32_t chunkID, const ChunkPredicate& accept);
  // The container's kind ('WAVE' and RF64 are riff/rf64 ...); unknown when not open.
  ContainerKind containerKind() const noexcept { return chunks_.kind(); }
  // Reads the file itself (big-endian IFF walk): 0 or -2999.
  OSStatus getAudioFileChunkInfoCustom(uint32_t chunkID, uint32_t* outChunkSize, uint64_t* outChunkPosition);
  OSStatus getAudioFileChunkCustom(uint32_t chunkID, uint32_t* ioChunkSize, void* outChunkBuffer);
  void listChunkIDs() {}

  // Properties (see the kXAFProperty constants; others answer 'pty?').
  OSStatus getAudioFilePropertyInfo(uint32_t propertyID, uint32_t* propertySize, uint32_t* propertyWritable);
  OSStatus getAudioFileProperty(uint32_t propertyID, uint32_t* ioPropertySize, void* propertyData);
  OSStatus setAudioFileProperty(uint32_t propertyID, uint32_t propertySize, const void* propertyData);
  OSStatus getExtAudioFilePropertyInfo(uint32_t propertyID, uint32_t* propertySize, uint32_t* propertyWritable);
  OSStatus getExtAudioFileProperty(uint32_t propertyID, uint32_t* ioPropertySize, void* propertyData);
  OSStatus setExtAudioFileProperty(uint32_t propertyID, uint32_t propertySize, const void* propertyData);
  // Lays the container out for writing; with our stand-in nothing moves, 0.
  OSStatus optimize();

  // Container metadata flow, defined with the metadata code.
  OSStatus loadAudioFilePrms() override;
  OSStatus saveAudioFilePrms() override;
  // The older application chunk of an AIFF or AIFF-C file, else nil.
  CfRef loadBREVv4AppSpecificChunk() override;

  // Exports a selection into the existing file at the URL.
  OSStatus exportSelectionAs(const CfURL* url, const XAudioSelection* audioSelection) override;

  // Application chunk, information dictionary, tags and the WAVE ISRC
  // (XExtAFPhysicalFileAppChunk.cpp). Writers answer a status, readers the
  // root dictionary (empty when there is none).
  using XPhysicalAudioFile::saveAppChunk;
  OSStatus saveAppChunk();
  OSStatus saveAIFFAppChunk(const CfDictionary* appChunk);
  OSStatus saveWAVEAppChunk(const CfDictionary* appChunk);
  OSStatus saveCAFAppChunk(const CfDictionary* appChunk);
  OSStatus saveSDIIAppChunk(const CfDictionary* appChunk);
  OSStatus saveAFAppChunk(const CfDictionary* appChunk);
  OSStatus saveCustomAppChunk(const CfDictionary* appChunk, uint32_t chunkID);
  CfRef loadAppChunk() override;
  Ref<CfDictionary> loadAIFFAppChunk();
  Ref<CfDictionary> loadWAVEAppChunk();
  Ref<CfDictionary> loadCAFAppChunk();
  Ref<CfDictionary> loadSDIIAppChunk();
  // The information dictionary of the container ('info' property), or nil.
  Ref<CfDictionary> infoDictionary(OSStatus* status);
  OSStatus setInfoDictionary(const CfDictionary* info);
  void loadAudioCDTextRecord();
  void saveAudioCDTextRecord();
  bool loadID3Tag();
  bool saveID3Tag();
  bool saveID3Tag(const CfURL* url, const XAudioCDTextRecord* record);
  // The ISRC of the 'axml' chunk, or the empty text.
  Ref<CfString> loadWAVE_ISRCCode();
  OSStatus saveWAVE_ISRCCode(const CfString* isrc);
  // Delegate operations of the 'axml' parser.
  void parser(XAxmlParser* parser, const std::string& elementName, const std::string& namespaceURI,
              const std::string& qualifiedName, const CfDictionary* attributes);
  void parser(XAxmlParser* parser, const std::string& foundCharacters);
  void parser(XAxmlParser* parser, const std::string& elementName, const std::string& namespaceURI,
              const std::string& qualifiedName);
  const Ref<CfArray>& xmlParserResults() const noexcept { return xmlParserResults_; }
  void setXmlParserResults(const Ref<CfArray>& v) { xmlParserResults_ = v; }
  const Ref<CfString>& xmlParserWAVE_ISRCCode() const noexcept { return xmlParserWAVE_ISRCCode_; }
  void setXmlParserWAVE_ISRCCode(const Ref<CfString>& v) { xmlParserWAVE_ISRCCode_ = v; }
  const Ref<XAxmlParser>& xmlParser() const noexcept { return xmlParser_; }
  void setXmlParser(const Ref<XAxmlParser>& v);

  // Whether the container is open (also after a failed open of the metadata).
  bool isOpen() const noexcept { return file_ != nullptr; }
  const std::string& filePath() const noexcept { return path_; }

protected:
  ~XExtAFPhysicalFile() override;

private:
  // Closes the written file and prepares it again with the same permission; throws on failure.
  void reopenAfterWriting();
  OSStatus closeFile();
  OSStatus openCommon(const std::string& path);
  void writeChunkEdits(OSStatus* status);
  void keepChunksReadable();

  Ref<XAudioFilePrms> audioFilePrms_;
  std::unique_ptr<SndAudioFile> file_;
  std::unique_ptr<AudioStreamBasicDescription> clientFormat_;
  std::unique_ptr<AudioStreamBasicDescription> inputFormat_;
  std::unique_ptr<XAudioBufferList> ioData_;
  uint32_t ioDataBufferListDataSize_ = kIODataBufferListDataSize;
  Ref<CfURL> audioFileURL_;
  std::string path_;
  int64_t frameOffsetCorrection_ = 0;
  ContainerChunks chunks_;
  bool chunksFromFile_ = false;  // chunks_ was loaded (else the file is new)
  int takenFrom_ = -1;           // our descriptor of the file whose sample bytes are taken
  struct ChunkEdit {
    enum Kind { setAt, replaceOrAdd, removeAt } kind;
    uint32_t id;
    uint32_t index;
    std::vector<uint8_t> payload;
    ChunkPredicate accept;
  };
  std::vector<ChunkEdit> chunkEdits_;
  bool optimized_ = false;
  Ref<CfArray> xmlParserResults_;
  Ref<CfString> xmlParserWAVE_ISRCCode_;
  Ref<XAxmlParser> xmlParser_;
};
