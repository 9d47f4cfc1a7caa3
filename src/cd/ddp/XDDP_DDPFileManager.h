#pragma once
// The common core of DDP 2.00 image sets: the file names of the folder, the
// image name seed, the test for and the deletion of a set, the number, code
// and identifier fields, the map and PQ record initialisers, and the
// CD-Text of an image (built from the disc's and tracks' records, written as
// the CD-Text file, read back into records). One manager serves one export
// or one import.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cd/ddp/XDDP_CDTextsManager.h"
#include "cd/ddp/XDDP_DDPID.h"
#include "cd/ddp/XDDP_DDPMSRecord.h"
#include "cd/ddp/XDDP_PQDescriptorRecord.h"
#include "cd/ddp/XDDP_TOC_INFORecord.h"
#include "core/XError.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class XAudioCDTextRecord;
class XAudioCDTrack;

inline constexpr OSStatus kXDDPErrCDTextCheck = FourCharCode("DDcc");    // CD-Text data check failed
inline constexpr OSStatus kXDDPErrCDTextMissing = FourCharCode("DDd?");  // no CD-Text file in the folder
inline constexpr OSStatus kXDDPErrCDTextNoName = FourCharCode("DDdi");   // no CD-Text file name
inline constexpr OSStatus kXDDPErrNoSuchRecord = 2404;                   // no map record of the asked kind
inline constexpr OSStatus kXDDPErrIDMissing = FourCharCode("DDP?");      // no identifier file
inline constexpr OSStatus kXDDPErrIDInvalid = FourCharCode("DDPi");      // not a DDP 2.00 CD identifier
inline constexpr OSStatus kXDDPErrMapMissing = FourCharCode("DDs?");     // no map file
inline constexpr OSStatus kXDDPErrMapInvalid = FourCharCode("DDsi");     // map file too short or damaged
inline constexpr OSStatus kXDDPErrPQMissing = FourCharCode("DDc?");      // no PQ descriptor file
inline constexpr OSStatus kXDDPErrPQInvalid = FourCharCode("DDci");      // PQ file too short or damaged
inline constexpr OSStatus kXDDPErrImageMissing = FourCharCode("DDa?");   // no audio image file
inline constexpr OSStatus kXDDPErrImageInvalid = FourCharCode("DDai");   // no or an unusable audio image

class XDDP_DDPFileManager : public CfObject {
public:
  // Text encoding numbers of the record fields.
  static constexpr int64_t kEncodingASCII = 1;
  static constexpr int64_t kEncodingUTF8 = 4;
  static constexpr int64_t kEncodingISOLatin1 = 5;
  static constexpr int64_t kEncodingNonLossyASCII = 7;
  static constexpr int64_t kEncodingISOLatin2 = 9;
  static constexpr int64_t kEncodingMacRoman = 30;
  // ISO Latin 1 for a number not in the list.
  static CfStringEncoding stringEncoding(int64_t stringEncoderID) noexcept;

  XDDP_DDPFileManager();

  // ---- File names ----
  static std::string defaultDDPIDFileName() { return "DDPID"; }
  static std::string defaultDDPMSFileName() { return "DDPMS"; }
  static std::string defaultCDTEXTFileName() { return "CDTEXT.BIN"; }
  static std::string defaultSUBCODESFileName() { return "SUBCODES.DAT"; }
  static std::string defaultSUBCODESFileNameB() { return "PQDESCR"; }
  static std::string defaultMD5FileName() { return "MD5-Checksum.md5"; }
  static std::string defaultMD5TextFileName() { return "MD5-Checksum.txt"; }
  // The seed followed by ".DAT".
  static std::string defaultAudioFileName();
  static std::string defaultAudioFileNameSeed();
  // See XForwardedSettings: false when the name is refused and the seed stays.
  static bool setDefaultAudioFileNameSeed(std::string_view name);

  // ---- Sets on disk ----
  static bool DDPFilesExistOnDisk(const CfURL* folder);
  static OSStatus deleteDDPFiles(const CfURL* folder);

  // ---- Fields ----
  // Zero-padded decimal digits; false (field untouched) for no buffer, a
  // width of 0 or too many digits.
  static bool numToASCIIBuffer(uint32_t value, uint8_t* buffer, uint32_t length, int64_t stringEncoderID);
  static bool numToCString(uint32_t value, char* cString, uint64_t maxLength, int64_t stringEncoderID);
  // The leading decimal integer of 1 to 255 bytes read as ISO Latin 1.
  static int32_t ASCIIBufferToNum(const uint8_t* buffer, uint32_t length);

  // ---- Records ----
  OSStatus initDDPMSMainRecord(DDPMSRecord* record, uint32_t dataStreamTypeID, uint32_t dataStreamLength,
                               uint32_t preGap, const CfString* dataStreamIdentifier, uint32_t fileOffset);
  OSStatus initDDPMSSubcodeRecord(DDPMSRecord* record, uint32_t dataStreamLength, uint32_t dataStreamStart,
                                  uint32_t subCodeDescriptorID, const CfString* dataStreamIdentifier,
                                  uint32_t fileOffset);
  OSStatus initPQDescriptorRecord(PQDescriptorRecord* record, bool inLeadOutFlag, uint32_t inTrackNumber,
                                  uint32_t inIndexNumber, uint32_t inCDMinutes, uint32_t inCDSeconds,
                                  uint32_t inCDFrames, bool inCPFlag, const CfString* inISRCCode,
                                  const CfString* inUPCEANCode);
  OSStatus setDataStreamIdentifier(DDPMSRecord* record, const CfString* dataStreamIdentifier);
  // A code of 12 or 13 ASCII letters and digits, zero-terminated into
  // cString (length + 1 bytes).
  static OSStatus ASCIIBufferToEAN_ISRCCode(const uint8_t* buffer, uint32_t length, char* cString);

  // ---- CD-Text ----
  OSStatus buildCDTexts(const XAudioCDTextRecord* discRecord, const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                        uint64_t audioDataFileNumOfFrames, Ref<XError>* error);
  OSStatus addCDTextRecord(const CfString* text, uint32_t trackNr, int32_t type);
  // A text item of block 0 in ISO Latin 1, or null.
  Ref<XDDP_CDTextItem> createCDTextRecord(const CfString* text, uint32_t trackNr, int32_t type);
  OSStatus addCDTextRecord(uint32_t trackNr, const Ref<XDDP_CDTextItem>& item);
  OSStatus addCDTextGenreRecord(int64_t genreCode);
  OSStatus buildCDTextTOC_INFORecords(const XAudioCDTextRecord* discRecord,
                                      const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                                      uint64_t audioDataFileNumOfFrames);
  OSStatus addCDTextTOC_INFORecords(const XDDP_TOC_INFORecord* discTOC,
                                    const std::vector<Ref<XDDP_TOC_INFORecord>>* cdTracksTOC_INFORecord);
  bool writeCDTEXTToFile(const CfURL* url, Ref<XError>* error);
  OSStatus readCDTEXTFromFile(const CfURL* folder, Ref<XError>* error);
  OSStatus trackCDTexts(uint32_t trackNr, XAudioCDTextRecord* cdTextRecord);

  // ---- Image sets ----
  // The export puts the complete new set in place or leaves the old one and
  // the data file as they were.
  // Writes the DDP image set into folder around the rendered image
  // (16-bit little-endian stereo 44100 Hz, no header): identifier, map, PQ
  // descriptors, CD-Text when asked, both checksum lists. Encoder 5 is
  // ISO Latin 1, 30 Mac Roman. False with the error on failure.
  virtual bool exportDDPFiles(const CfURL* folder, const CfURL* audioDataURL, const XAudioCDTextRecord* audioCDDiscInfo,
                              const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, bool writeCDTexts,
                              int64_t stringEncoderID, Ref<XError>* error);
  // Reads the set in folder: fills the disc record and the track list
  // (either may be null), the disc frame of the image's first frame and its
  // length in frames; the URL of the image file, or null with the error.
  virtual Ref<CfURL> importDDPFiles(const CfURL* folder, XAudioCDTextRecord* audioCDDiscInfo,
                                    std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, uint64_t* audioFileOffset,
                                    uint64_t* numOfFrames, Ref<XError>* error);

  // ---- Export steps ----
  OSStatus buildDDPID(const CfString* upcEAN, Ref<XError>* error);
  bool writeDDPIDToURL(const CfURL* url, Ref<XError>* error);
  OSStatus buildSubCodes(const XAudioCDTextRecord* discRecord, const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                         uint64_t audioDataFileNumOfFrames, Ref<XError>* error);
  bool writeSUBCODESToFile(const CfURL* url, Ref<XError>* error);
  OSStatus buildDDPMS(uint32_t preGap, uint32_t imageFileSize, const CfString* imageFileName, uint32_t pqFileSize,
                      const CfString* pqFileName, uint32_t cdTextFileSize, const CfString* cdTextFilename);
  bool writeDDPMSToFile(const CfURL* url, Ref<XError>* error);
  // The CD-Text stream as written into the CD-Text file, after the data
  // check ('DDcc' when it fails).
  OSStatus encodeCDText(CfData* buffer);

  // ---- Import steps ----
  OSStatus readDDPIDFromFile(const CfURL* folder, Ref<XError>* error);
  OSStatus readDDPMSFromFile(const CfURL* folder, Ref<XError>* error);
  OSStatus readDESCRFromFile(const CfURL* folder, Ref<XError>* error);
  // The image file named by the main map record: one plain name of a
  // regular file in the folder, whose size is whole frames reaching the
  // last track start, with an offset inside it.
  Ref<CfURL> audioFileImageURL(const CfURL* folder, Ref<XError>* error);
  OSStatus cdAudioDiscInfo(XAudioCDTextRecord* record);
  // Appends the tracks only when every one of them reads.
  OSStatus cdTracksInfo(std::vector<Ref<XAudioCDTrack>>* tracks);
  // The first map record of its kind copied out; 2404 when there is none.
  OSStatus mainDDPMSRecord(DDPMSRecord* record) const;
  OSStatus PQ_DESCRSubcodeRecord(DDPMSRecord* record) const;
  OSStatus cdTEXTSubcodeRecord(DDPMSRecord* record) const;
  OSStatus trackPQDescriptorRecordList(uint32_t trackNumber, std::vector<Ref<XDDP_PQDescriptorRecord>>* list) const;
  std::string audioFileName() const;
  std::string subCodesFileName() const;
  uint32_t dataStreamStart() const;
  uint32_t dataStreamPause() const;
  uint32_t numOfTracks() const;
  uint32_t audioCDLength() const;
  std::string audioCDTitle() const;
  // A descriptor's time in sample frames.
  static uint64_t descriptorFrames(const PQDescriptorRecord* record);

  // ---- Members ----
  bool writeCDTexts() const noexcept { return writeCDTexts_; }
  void setWriteCDTexts(bool v) noexcept { writeCDTexts_ = v; }
  const Ref<XDDP_DDPID>& mDDPID() const noexcept { return mDDPID_; }
  std::vector<Ref<XDDP_DDPMSRecord>>& mDDPMS() noexcept { return mDDPMS_; }
  std::vector<Ref<XDDP_PQDescriptorRecord>>& mPQ_DESCR() noexcept { return mPQ_DESCR_; }
  const Ref<XDDP_CDTextsManager>& cdTextsManager() const noexcept { return cdTextsManager_; }
  void setCdTextsManager(const Ref<XDDP_CDTextsManager>& m) { cdTextsManager_ = m; }
  int64_t cStringCurrentEncoding() const noexcept { return cStringCurrentEncoding_; }
  void setCStringCurrentEncoding(int64_t v) noexcept { cStringCurrentEncoding_ = v; }
  // The DSI of the map's CD-Text subcode record ("" when the map has none;
  // reported as "cdTextFileName").
  std::string cdTextFileName() const;
  // The path of `name` in the folder when it is one plain name ("." and ".."
  // refused) of a regular file that lies in the folder itself, a link
  // included; else empty.
  static std::string regularFileInFolder(const CfURL* folder, const std::string& name);
  // The DSI field's text up to its first blank; "" for no record.
  static std::string dataStreamIdentifier(const DDPMSRecord* record);

private:
  // The text's bytes in the current encoding (below 256 bytes), or false.
  bool convertText(const CfString* text, std::string& bytes) const;
  // Blank-filled copy of the converted text, cut to the field.
  bool copyTextField(char* field, size_t width, const CfString* text) const;
  template <size_t N>
  bool numField(char (&field)[N], uint32_t value) const {
    return numToASCIIBuffer(value, reinterpret_cast<uint8_t*>(field), uint32_t(N), cStringCurrentEncoding_);
  }
  // The identifier, then the file offset; throws the identifier's failure.
  void finishMapRecord(DDPMSRecord* record, const CfString* dataStreamIdentifier, uint32_t fileOffset);

  bool writeCDTexts_ = true;
  Ref<XDDP_DDPID> mDDPID_;
  std::vector<Ref<XDDP_DDPMSRecord>> mDDPMS_;
  std::vector<Ref<XDDP_PQDescriptorRecord>> mPQ_DESCR_;
  Ref<XDDP_CDTextsManager> cdTextsManager_;
  int64_t cStringCurrentEncoding_ = kEncodingISOLatin1;
};
