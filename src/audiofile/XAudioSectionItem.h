#pragma once
// One section of an edited timeline: `length` frames of a source starting
// at `offset`, placed at `from` on the timeline. The base has no source.

#include <atomic>
#include <cstdint>

#include "core/CXException.h"
#include "core/XLockable.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "platform/corefoundation/CfURL.h"

class XAudioFileBuffers;
class XAudioFilePrms;
class XExtAFPhysicalFile;

class XAudioSectionItem : public XLockable {
public:
  XAudioSectionItem() = default;

  // Platform-file sections; one that cannot be opened has no file and no frames.
  static Ref<XAudioSectionItem> audioSectionItemWithAudioFile(const CfURL* url);
  static Ref<XAudioSectionItem> audioSectionItemWithAudioFile(const CfURL* url, uint64_t offset, uint64_t length,
                                                              uint64_t from);
  // The whole of a file given as an object: one held in memory is shared,
  // any other opened again from its URL.
  static Ref<XAudioSectionItem> audioSectionItemWithPhysicalFile(XPhysicalAudioFile* file);
  static Ref<XAudioSectionItem> audioSectionItemWithBynaryFile(const CfURL* url, uint64_t offset, uint64_t length,
                                                               const XAudioFilePrms* audioFilePrms, uint64_t from);

  uint64_t offset() const;
  uint64_t length() const;
  uint64_t from() const;
  virtual uint64_t maxLength() const { return maxLength_; }
  void setFrom(uint64_t v);
  // Both clamp the section to the source.
  void setOffset(uint64_t v);
  void setLength(uint64_t v);

  virtual Ref<XPhysicalAudioFile> audioSectionPhysicalAudioFile() const { return {}; }
  // The platform file the section reads, which a read through neighbouring
  // sections of the same file may read ahead in; none by default.
  virtual XExtAFPhysicalFile* platformFile() const noexcept { return nullptr; }
  Ref<CfURL> url() const;
  // Why the source could not be opened; 0 when it was (or there is none to open).
  virtual OSStatus openStatus() const { return 0; }

  virtual Ref<XAudioSectionItem> copyWithZone() const;

  virtual OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                            uint32_t* numOfFramesOut, bool accumulate);
  virtual OSStatus readSync(XAudioFileBuffers* request);

protected:
  ~XAudioSectionItem() override = default;

private:
  // Read without the lock (a read through many sections asks each of them);
  // the setters still take it, as offset and length change together.
  std::atomic<uint64_t> offset_{0};
  std::atomic<uint64_t> length_{0};
  std::atomic<uint64_t> from_{0};
  uint64_t maxLength_ = 0;
};
