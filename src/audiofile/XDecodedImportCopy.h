#pragma once
// The import's copy of a compressed file filled straight from its decode:
// each block of the decoders' module goes into the project's CAF file and
// its overview as it comes, with no decoded copy in between. The decode
// gathers the blocks; a thread of the copy's own writes them and builds
// the overview meanwhile, a few blocks behind at most.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XAudioFileOverview.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"

class CfArray;
class CfURL;
class XPhysicalAudioFile;

class XDecodedImportCopy : public DecodedAudioFile::Target {
public:
  // `look`: the source opened on its first block, whose parameters the copy
  // takes; the copy is written at `url` in `asbd`, its overview into
  // `overviewFiles` (none: no overview); `folder` is the copy's folder,
  // whose free space bounds the decode.
  XDecodedImportCopy(const XPhysicalAudioFile& look, const CfURL* url, const AudioStreamBasicDescription& asbd,
                     const Ref<CfArray>& overviewFiles, const std::string& folder);
  ~XDecodedImportCopy() override;
  XDecodedImportCopy(const XDecodedImportCopy&) = delete;
  XDecodedImportCopy& operator=(const XDecodedImportCopy&) = delete;

  bool begin(const DecodedAudioInfo& info) override;
  int put(const void* interleaved, int64_t frames) override;
  int64_t bytesPerFrame(const DecodedAudioInfo& info) const override;
  int roomDescriptor() const override { return folderFd_; }
  std::string place() const override { return "the project's audio files folder " + folder_; }

  // After a whole decode: the last block written, the copy closed and the
  // overview finished; 0 or the failure.
  OSStatus finish();
  // Closes the copy unfinished (a decode that failed or was cancelled).
  void abandon();
  // The module found another rate or channel count than the look, or an
  // Ogg stream's end that tells another length: the copy is to be made
  // from the look's own decode.
  bool formatDiffers() const noexcept { return formatDiffers_; }
  // Whether the module came as far as the first block.
  bool begun() const noexcept { return begun_; }
  // The frames written into the copy, once finished or abandoned.
  uint64_t framesWritten() const noexcept { return written_; }
  // The copy's or the overview's own failure, or 0.
  OSStatus failure() const noexcept { return failure_.load(); }
  // The overview made on the way, once finished.
  std::optional<XAudioFileOverview::Builder>& overview() noexcept { return overview_; }

private:
  // Interleaved words (floats, or integers of a lossless stream) of one block.
  struct Slot {
    std::vector<uint32_t> words;
    uint32_t frames = 0;
  };
  // The filled slot goes to the writer; waits for the next one to be free.
  bool hand();
  // The writer thread: each handed slot into the copy and the overview.
  void write();
  bool store(const Slot& slot);
  // Ends the writer thread once what was handed is stored.
  void stopWriter();
  // Runs the step; false, with its failure kept, where it throws.
  bool guarded(const std::function<void()>& step);

  const XPhysicalAudioFile& look_;
  Ref<CfURL> url_;
  AudioStreamBasicDescription asbd_;
  Ref<CfArray> overviewFiles_;
  std::string folder_;
  int folderFd_ = -1;
  Ref<XPhysicalAudioFile> writer_;
  std::optional<XAudioFileOverview::Builder> overview_;
  bool lossless_ = false;
  bool formatDiffers_ = false;
  bool begun_ = false;
  std::atomic<OSStatus> failure_{0};
  uint32_t channels_ = 0;
  uint64_t written_ = 0;  // by the writer thread
  std::vector<Slot> slots_;
  size_t filling_ = 0;  // the slot the decode fills
  size_t next_ = 0;     // the slot the writer stores next
  size_t handed_ = 0;   // slots waiting for the writer
  bool ending_ = false;
  std::atomic<bool> discard_{false};
  std::mutex guard_;
  std::condition_variable handedSlot_, freedSlot_;
  std::thread thread_;
  std::vector<std::vector<float>> blocks_;
  std::vector<float*> at_;
};
