#pragma once
// A physical file that reads its container directly through XFile and a
// header object of its own: AIFF and AIFC through the AIFF header reader,
// WAVE and Sound Designer II through placeholder headers, or any of them as
// raw data described by the caller.

#include <cstdint>
#include <mutex>

#include "audiofile/XAudioFileHeader.h"
#include "audiofile/XFile.h"
#include "audiofile/XPhysicalAudioFile.h"

inline constexpr uint32_t kXBREVTypeAIFF = 0x41494646u;  // 'AIFF'
inline constexpr uint32_t kXBREVTypeWAVE = 0x57415645u;  // 'WAVE'
inline constexpr uint32_t kXBREVTypeSDII = 0x53643266u;  // 'Sd2f'
inline constexpr uint32_t kXBREVTypeRaw = 0x42494e20u;   // 'BIN '

class XBREVPhysicalFile : public XPhysicalAudioFile {
public:
  // Null (reported) without a URL or when preparing fails.
  static Ref<XBREVPhysicalFile> physicalFileByURL(const CfURL* url, int32_t properties);

  XBREVPhysicalFile();

  OSStatus prepare(const CfURL* url, int32_t* sourceFilePerms) override;
  // A header that cannot read the file leaves it unprepared, unless raw
  // data is forced.
  OSStatus prepare(const CfURL* url, bool useTempFile, int32_t* sourceFilePerms, bool forceOpenAsRawData,
                   const XAudioFilePrms* rawAudioFilePrms);
  void dispose() override;

  bool canSave() const override;
  bool canSaveIntoSourceFile() const override { return canSave(); }
  uint32_t audioFileType() const override { return audioFileType_; }
  Ref<XAudioFileHeader> audioFileHeader() const { return audioFileHeader_; }
  Ref<XAudioFilePrms> audioFilePrms() const override;
  Ref<XFile> sourceFile() const;
  void setSourceFile(const Ref<XFile>& file);
  Ref<CfURL> sourceFileURL() const override;
  bool openWrPermFailed() const noexcept { return openWrPermFailed_; }
  void setOpenWrPermFailed(bool v) noexcept { openWrPermFailed_ = v; }

  OSStatus loadAudioFilePrms() override { return loadAudioFileHeader(); }
  OSStatus saveAudioFilePrms() override { return saveAudioFileHeader(); }
  OSStatus loadAudioFileHeader();
  OSStatus saveAudioFileHeader();
  OSStatus saveAppChunk(const CfRef& chunk) override;

  // The type by the file's type identifier: 'AIFF' (AIFF and AIFC), 'WAVE',
  // 'Sd2f', or 0 for anything else.
  static uint32_t recognizedFileType(const CfURL* url);

protected:
  ~XBREVPhysicalFile() override;

private:
  uint32_t audioFileType_ = 0;
  Ref<XAudioFileHeader> audioFileHeader_;
  bool openWrPermFailed_ = false;
  mutable std::mutex sourceGuard_;
  Ref<XFile> sourceFile_;
};
