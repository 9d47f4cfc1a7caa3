#pragma once
// The physical file of an edited audio file: its content is a section list,
// so cut, insert and replace rearrange sections and never rewrite samples.
// Generic markers, regions and the sampler loop follow every edit.

#include <cstdint>
#include <string>

#include "audiofile/XMultiAudioFileManager.h"
#include "audiofile/XPhysicalAudioFile.h"

class XAudioSelection;

class XEditablePhysicalAudioFile : public XPhysicalAudioFile {
public:
  XEditablePhysicalAudioFile();
  explicit XEditablePhysicalAudioFile(const Ref<XMultiAudioFileManager>& manager);

  // With a factory (an XPhysicalFileRegistry), the file it already holds
  // for the URL is answered.
  static Ref<XEditablePhysicalAudioFile> physicalFileByURL(const CfURL* url, CfObject* audioFileFactory);
  static Ref<XEditablePhysicalAudioFile> physicalFileByURL(const CfURL* url);

  OSStatus prepare(const CfURL* url, int32_t* sourceFilePerms) override;

  OSStatus cut(const XAudioSelection* selection, bool moveMarkers);
  OSStatus insert(uint64_t position, XPhysicalAudioFile* audioFile, bool moveMarkers);
  OSStatus replace(const XAudioSelection* selection, XPhysicalAudioFile* audioFile, bool moveMarkers);
  void updateMarkersAfterEditing(const XAudioSelection& edited, const XAudioSelection& afterEditing);

  using XPhysicalAudioFile::readASync;
  using XPhysicalAudioFile::readSync;
  OSStatus readSync(XAudioFileBuffers* buffers) override;
  OSStatus readASync(XAudioFileBuffers* buffers) override;
  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  void resetRead() override;

  Ref<XAudioFilePrms> audioFilePrms() const override;
  Ref<CfURL> sourceFileURL() const override;
  uint32_t audioFileType() const override;
  std::string audioFileFormat() const override;

  bool isDirty() const noexcept { return XPhysicalAudioFile::isDirty() || audioFileSampleDirty_; }
  void setDirty(bool v) noexcept {
    XPhysicalAudioFile::setDirty(v);
    audioFileSampleDirty_ = v;
  }
  bool areAudioFileSampleDirty() const noexcept { return audioFileSampleDirty_; }
  void setAudioFileSampleDirty(bool v) noexcept { audioFileSampleDirty_ = v; }

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  Ref<XMultiAudioFileManager> multiAudioFileManager() const;
  void setMultiAudioFileManager(const Ref<XMultiAudioFileManager>& m);

protected:
  ~XEditablePhysicalAudioFile() override;

private:
  mutable std::mutex managerGuard_;
  Ref<XMultiAudioFileManager> multiAudioFileManager_;
  bool audioFileSampleDirty_ = false;
};
