#pragma once
// The one application-wide audio clipboard: the audio last copied or cut, in
// a temporary 32-bit float CAF file with the source's rate and channels.
// A fill writes a new file and takes it only when the whole export worked,
// so a failed copy leaves the previous content in place.

#include <cstdint>
#include <mutex>

#include "core/CXException.h"
#include "core/XLockable.h"
#include "platform/corefoundation/CfRef.h"

class XPhysicalAudioFile;
class XAudioSelection;

class XAudioFileClipboard : public XLockable {
public:
  // An empty stereo clipboard at 44100 Hz.
  XAudioFileClipboard();

  // Makes a new common clipboard (dropping any previous one) and answers it.
  static Ref<XAudioFileClipboard> createCommonAudioFileClipboard();
  // The common clipboard, made when there is none.
  static Ref<XAudioFileClipboard> commonAudioFileClipboard();
  static void deallocCommonAudioFileClipboard();
  static void setClipboardUsesAlsoMarkerData(bool v);
  static bool getClipboardUsesAlsoMarkerData();

  // Replaces the content by an empty file of that rate and channel count.
  OSStatus createNewClipboardFile(uint32_t sampleRate, uint32_t numOfChannels);
  // The selection of the file (nil: the whole file; one channel gives a
  // mono clipboard). An empty selection or file changes nothing and answers 0.
  OSStatus fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* audioSelection);

  uint64_t clipboardLength() const;
  bool isClipboardEmpty() const { return clipboardLength() == 0; }
  // 44100 without a file.
  float clipboardSampleRate() const;
  uint32_t clipboardNumOfChannels() const;

  Ref<XPhysicalAudioFile> physicalAudioFile() const;
  void setPhysicalAudioFile(const Ref<XPhysicalAudioFile>& file);
  void deallocPhysicalAudioFile();

protected:
  ~XAudioFileClipboard() override;

private:
  // A new empty temporary clipboard file; nil when none can be made.
  static Ref<XPhysicalAudioFile> newClipboardFile(uint32_t sampleRate, uint32_t numOfChannels);

  mutable std::mutex fileGuard_;
  Ref<XPhysicalAudioFile> physicalAudioFile_;
};
