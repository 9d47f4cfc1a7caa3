#pragma once
// An open audio file over libsndfile, in the shape the physical file needs:
// the container's type and data format, float reads and writes one buffer per
// channel, positions with a frame offset, length fixes and asynchronous
// writes. Failing calls throw CXException with the libsndfile-mapped status and
// the message "<call> failed".

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AudioStreamBasicDescription.h"
#include "platform/audiotoolbox/AsyncFileWriter.h"
#include "platform/foundation/StatusException.h"

class SndAudioFile {
public:
  static constexpr uint32_t kMaxFramesPerCall = 4096;

  ~SndAudioFile();
  SndAudioFile(const SndAudioFile&) = delete;
  SndAudioFile& operator=(const SndAudioFile&) = delete;

  // permission: 1 read, 2 write, 3 read and write; typeHint 0 lets the file
  // tell its container. Answers 0 and the file, or a status (-43 missing,
  // 'typ?' unknown container, 'dta?' damaged, 'prm?' not writable).
  static OSStatus open(const std::string& path, int permission, uint32_t typeHint,
                       std::unique_ptr<SndAudioFile>* out);
  // Creates (erasing) a file of the type with the description's data format.
  static OSStatus create(const std::string& path, uint32_t fileType, const AudioStreamBasicDescription& asbd,
                         std::unique_ptr<SndAudioFile>* out);

  const std::string& path() const noexcept { return path_; }
  int permission() const noexcept { return permission_; }
  bool isWritable() const noexcept { return permission_ == 2 || permission_ == 3; }
  uint32_t fileType() const noexcept { return fileType_; }
  int sndFormat() const noexcept { return info_.format; }
  const AudioStreamBasicDescription& dataFormat() const noexcept { return dataFormat_; }
  uint32_t numOfChannels() const noexcept { return static_cast<uint32_t>(info_.channels); }

  // Frames in the file (including frames written so far).
  int64_t lengthFrames() const noexcept;
  // Cuts the file (or notes a longer length the writes will reach).
  void setLengthFrames(int64_t frames);
  int64_t tell() const noexcept { return position_; }
  void seek(int64_t frame);

  // Reads up to *ioFrames frames (at most kMaxFramesPerCall) into per-channel
  // buffers; channels beyond the file's are untouched. *ioFrames becomes the
  // frames read.
  void read(float* const* channels, uint32_t numOfChannels, uint32_t* ioFrames);
  // Writes frames (at most kMaxFramesPerCall) from per-channel buffers; missing
  // channels are silence.
  void write(const float* const* channels, uint32_t numOfChannels, uint32_t frames);
  // Hands the frames to the writer thread; never waits.
  void writeAsync(const float* const* channels, uint32_t numOfChannels, uint32_t frames);

  // Drains the writer, fixes the container and closes. Safe to call twice.
  OSStatus close();

  SNDFILE* handle() const noexcept { return file_; }

private:
  SndAudioFile() = default;
  void ensureInterleave();
  void switchToSyncAccess();
  void reopenForWriting();

  std::string path_;
  int permission_ = 1;
  bool readOnlyHandle_ = false;
  uint32_t fileType_ = 0;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  AudioStreamBasicDescription dataFormat_{};
  int64_t position_ = 0;
  int64_t writtenEnd_ = 0;
  std::vector<float> interleave_;
  std::unique_ptr<AsyncFileWriter> async_;
};

// libsndfile's error of a handle (or of the last open) as a status.
OSStatus SndErrorToStatus(int sfError);
