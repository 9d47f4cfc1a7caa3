#pragma once
// A physical file of headerless sample data, described entirely by the
// parameter record the caller supplies: sampleOffset frames of other data,
// then interleaved frames of one or two channels.

#include <cstdint>

#include "audiofile/XFile.h"
#include "audiofile/XPhysicalAudioFile.h"

inline constexpr uint32_t kXBinaryPhysicalFileType = 0x52415720u;  // 'RAW '
inline constexpr OSStatus kXBinaryErrWrite = 0x52415777;           // 'RAWw': no byte was written

class XBinaryPhysicalFile : public XPhysicalAudioFile {
public:
  // Null (reported) when the URL is missing, the file does not exist or
  // preparing fails.
  static Ref<XBinaryPhysicalFile> physicalFileByURL(const CfURL* url, const XAudioFilePrms* audioFilePrms,
                                                    int32_t properties);

  // A default record and no data file.
  XBinaryPhysicalFile();

  // Opens the data file (read only without a permission) and keeps a copy
  // of the record. Records the coders cannot read (no channels or more
  // than two, a width other than 1 to 4 bytes, float data not 4 bytes wide,
  // an unknown 8-bit coding, data that is not linear PCM) are -50.
  OSStatus prepare(const CfURL* url, const XAudioFilePrms* audioFilePrms, int32_t* sourceFilePerms);
  using XPhysicalAudioFile::prepare;
  void dispose() override;

  uint64_t audioFileLength() const;
  uint64_t numOfFramesOnFile() const;
  Ref<CfURL> sourceFileURL() const override;
  uint64_t sourceFileMarker() const override;
  void setSourceFileMarker(uint64_t frames) override { setSourceFileMarker(frames, 1); }
  // Mode 2 counts back from the end, 3 forward from the current frame, any
  // other mode from the start; the target is kept inside the file.
  void setSourceFileMarker(uint64_t frames, int32_t mode);

  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus readASync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                     uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus writeSync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                     uint32_t* numOfFramesOut) override;

  uint32_t audioFileType() const override { return kXBinaryPhysicalFileType; }
  std::string audioFileFormat() const override { return "BIN"; }
  bool supportsLongFile() const override { return true; }

  Ref<XFile> xFile() const { return xFile_; }
  void setXFile(const Ref<XFile>& f) { xFile_ = f; }
  Ref<XAudioFilePrms> audioFilePrms() const override { return audioFilePrms_; }
  void setAudioFilePrms(const Ref<XAudioFilePrms>& p) { audioFilePrms_ = p; }

  // Whether the coders can read and write data of this record.
  static bool isCodableFormat(const XAudioFilePrms& prms);

protected:
  ~XBinaryPhysicalFile() override;

private:
  uint64_t frameSize() const;

  Ref<XFile> xFile_;
  Ref<XAudioFilePrms> audioFilePrms_;
};
