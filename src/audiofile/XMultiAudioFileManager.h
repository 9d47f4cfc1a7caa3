#pragma once
// The section list behind a non-destructively edited file: edits rearrange
// sections of source files, reads assemble the frames from the sections a
// request touches. A synchronous read runs in the calling thread once the
// earlier queued reads are done; an asynchronous one is queued on a private
// serial queue and never waits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/XAudioSectionItem.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XReadOperationQueue.h"
#include "core/XLockable.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfArray.h"

class XAudioFileBuffers;
class XMAFManagerBuffers;

class XMultiAudioFileManager : public XLockable, public XUndoer {
public:
  XMultiAudioFileManager();
  // One section covering the file at the URL, whose file becomes the source.
  explicit XMultiAudioFileManager(const CfURL* url);

  Ref<XAudioFilePrms> audioFilePrms() const;
  uint64_t numOfFrames() const;
  Ref<CfURL> sourceFileURL() const;
  uint32_t audioFileType() const;
  std::string audioFileFormat() const;

  Ref<XAudioSectionItem> audioSectionItemAtIndex(uint64_t index);
  Ref<XAudioSectionItem> audioSectionItemAt(uint64_t position, uint64_t* outItemIndex, uint64_t* outFramesInItem);
  Ref<CfArray> audioSectionItemsFrom(uint64_t position, uint32_t numOfFrames);
  uint64_t updateLength();
  size_t numOfAudioSectionItems();

  OSStatus append(const Ref<XAudioSectionItem>& item);
  OSStatus cut(uint64_t from, uint64_t to);
  OSStatus insert(uint64_t position, const Ref<XAudioSectionItem>& item);
  // Puts copies of the items, in order, where one item would go.
  OSStatus insert(uint64_t position, const std::vector<Ref<XAudioSectionItem>>& items);
  OSStatus replaceWith(uint64_t from, uint64_t to, const Ref<XAudioSectionItem>& item);
  OSStatus replaceWith(uint64_t from, uint64_t to, const std::vector<Ref<XAudioSectionItem>>& items);
  OSStatus revert();

  OSStatus readSync(XAudioFileBuffers* request) { return read(request, true); }
  // Queues the read and returns at once; the request stays busy until done.
  OSStatus readASync(XAudioFileBuffers* request) { return read(request, false); }
  OSStatus read(XAudioFileBuffers* request, bool sync);
  // A synchronous read straight into the caller's channel buffers.
  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames, uint64_t position,
                    uint32_t* numOfFramesOut, bool accumulate);
  void readInternalItem(XMAFManagerBuffers* state);
  void waitForReading();

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // A copy of the list, in timeline order.
  std::vector<Ref<XAudioSectionItem>> audioSectionItemsList();
  Ref<XExtAFPhysicalFile> sourceAudioFile();
  void setSourceAudioFile(const Ref<XExtAFPhysicalFile>& f);

protected:
  ~XMultiAudioFileManager() override;

private:
  OSStatus appendLocked(const Ref<XAudioSectionItem>& item);
  // With the lock held: the first section that ends after the position.
  size_t firstSectionEndingAfter(uint64_t position) const;
  uint32_t readLocked(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames, uint64_t position,
                      bool accumulate);
  void collectLocked(XMAFManagerBuffers* state, uint64_t position, uint64_t numOfFrames) const;

  std::unique_ptr<XReadOperationQueue> readQueue_;
  std::vector<Ref<XAudioSectionItem>> audioSectionItemsList_;
  Ref<XExtAFPhysicalFile> sourceAudioFile_;
  // Write positions of the synchronous read and the section it last read;
  // guarded by the lock. The section index is only a hint.
  std::vector<float*> readAt_;
  mutable size_t lastSection_ = 0;
};
