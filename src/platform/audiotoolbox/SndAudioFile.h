#pragma once
// An open audio file over libsndfile, in the shape the physical file needs:
// the container's type and data format, float reads and writes one buffer per
// channel, positions with a frame offset, length fixes and asynchronous
// writes. Failing calls throw StatusException with the libsndfile-mapped status and
// the message "<call> failed".
//
// libsndfile rewrites a container's header when it writes into an existing
// file and drops or rewrites the chunks it does not own (and fails outright
// on a WAVE header it cannot fit back). So before the first write into an
// existing file its metadata chunks are set aside and the file is left with
// the sample layout only; close() puts them back, byte for byte, in front of
// the audio data.

#include <sndfile.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/audiotoolbox/AsyncFileWriter.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/audiotoolbox/ContainerView.h"
#include "platform/foundation/StatusException.h"

class SndAudioFile {
public:
  static constexpr uint32_t kMaxFramesPerCall = 4096;

  ~SndAudioFile();
  SndAudioFile(const SndAudioFile&) = delete;
  SndAudioFile& operator=(const SndAudioFile&) = delete;

  // permission: 1 read, 2 write, 3 read and write; typeHint 0 lets the file
  // tell its container. Answers 0 and the file, or a status (-43 missing,
  // 'typ?' unknown container, 'dta?' damaged, 'fmt?' undecodable samples,
  // 'prm?' not readable or not writable); a failure logs its reason.
  //
  // Every open starts read-only. A WAVE, RF64, AIFF, AIFC or CAF file is
  // walked by ContainerChunks and shown to libsndfile as a ContainerView;
  // the read-write reopen of the first write comes after its metadata
  // chunks were set aside, so libsndfile parses the sample layout only.
  //
  // A file libsndfile does not know that the encoders' module decodes (AAC
  // or ALAC in MPEG-4, ADTS AAC), and an Ogg file whose last granule or Opus
  // input rate would mislead libsndfile, or that libsndfile refuses, is
  // decoded into an unnamed temporary CAF file and read from there, for
  // reading only; its type is the original's.
  static OSStatus open(const std::string& path, int permission, uint32_t typeHint, std::unique_ptr<SndAudioFile>* out);
  // Why the last open on this thread of a file the decoders took up failed,
  // in words that follow the file's name ("is damaged: ..."); empty after
  // any other open.
  static const std::string& decodeRefusal() noexcept;
  // Whether the samples were decoded by the module.
  bool isDecoded() const noexcept { return decodedType_ != 0; }
  // A file cut short that the container's chunks do not show: decoding ended
  // well before the duration the container announced, the length of an Ogg
  // stream that lost its end was counted by decoding it, or its last whole
  // page does not end its stream.
  bool cutShort() const noexcept { return cutShort_; }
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

  // Frames in the file (including frames written so far, also those the
  // writer thread still holds).
  int64_t lengthFrames() const noexcept;
  // Cuts the file (or notes a longer length the writes will reach).
  void setLengthFrames(int64_t frames);
  int64_t tell() const noexcept { return position_ + asyncQueued_.load(std::memory_order_relaxed); }
  void seek(int64_t frame);

  // Reads up to *ioFrames frames (at most kMaxFramesPerCall) into per-channel
  // buffers; channels beyond the file's are untouched. *ioFrames becomes the
  // frames read.
  //
  // A file opened for reading whose samples are plain PCM or float (WAVE,
  // AIFF, CAF, W64, RF64, AU) is read with at most one pread from its data
  // chunk per call, decoded here exactly as libsndfile decodes it, and seeks
  // cost no call into the kernel.
  void read(float* const* channels, uint32_t numOfChannels, uint32_t* ioFrames);
  // Whether reads take the path above (decided at the first read).
  bool readsDataDirectly();
  // What one read() may deliver: more than kMaxFramesPerCall on the direct path.
  uint32_t maxFramesPerRead();
  // Until endReadAhead(), the direct reads that start in [fromFrame, toFrame)
  // fetch the rest of that range with them and serve later reads in it from
  // memory: the pieces of an edited timeline that lie close together in the
  // file cost one call into the kernel. Nothing is kept past endReadAhead().
  void readAhead(int64_t fromFrame, int64_t toFrame);
  void endReadAhead();
  // Writes frames (at most kMaxFramesPerCall) from per-channel buffers; missing
  // channels are silence.
  void write(const float* const* channels, uint32_t numOfChannels, uint32_t frames);
  // Opens an existing file read-write now (what the first write would do), so
  // that no later write, async ones included, touches more than its samples.
  void beginWriting();
  // Hands the frames to the writer thread; never waits.
  void writeAsync(const float* const* channels, uint32_t numOfChannels, uint32_t frames);
  // Opens the file for writing and starts the writer thread now, so that
  // tryWriteAsync has nothing left to make.
  void beginAsyncWriting();
  bool writesAsync() const noexcept { return static_cast<bool>(async_); }
  // The real-time form of writeAsync, once beginAsyncWriting ran: no
  // allocation, no lock, no throw. All the frames or none: a full ring or an
  // earlier failure of the writer thread answers its status and takes nothing.
  OSStatus tryWriteAsync(const float* const* channels, uint32_t numOfChannels, uint32_t frames) noexcept;

  // Drains the writer, fixes the container and closes. Safe to call twice.
  OSStatus close();

  // Where a file read on the direct path holds its samples as bytes: the
  // descriptor it reads, the byte of frame 0 and the bytes of a frame. False
  // when reads do not take that path.
  bool sampleBytes(int* fd, int64_t* frame0, uint32_t* bytesPerFrame);
  // How the samples are stored: libsndfile's subtype, the channels, the rate
  // and whether the bytes are in the other order than this machine's.
  struct SampleCoding {
    int subtype = 0;
    int channels = 0;
    int sampleRate = 0;
    bool swapped = false;
    bool operator==(const SampleCoding&) const = default;
  };
  SampleCoding sampleCoding() const;

  // Until close, the file's samples are the `frames` frames at byte
  // `offset` of fd (which the caller keeps open until then): close() gives
  // the file the container and chunks the writes of those frames would
  // give it, and copies their bytes as they are. Only into a writable file
  // of the same sample coding that holds no frames and was not written yet.
  // With a watch, the close hands it the copied frames as float channels, in
  // order and in blocks, as a read of the new file would give them; the
  // watch answering false stops the copy and fails the close (ECANCELED).
  using SampleWatch = std::function<bool(const float* const* channels, uint32_t frames)>;
  void takeSampleBytes(int fd, int64_t offset, int64_t frames, SampleWatch watch = {});
  bool takesSampleBytes() const noexcept { return taken_.fd >= 0; }

  SNDFILE* handle() const noexcept { return file_; }
  // Whether the next write, async write or cut reopens the file read-write
  // (and sets its metadata chunks aside until close).
  bool reopensForWriting() const noexcept { return file_ && readOnlyHandle_; }

private:
  SndAudioFile() = default;
  // The fallback of open() for a file libsndfile refused with `refusal`, or
  // (anyType) for an Ogg file whose header would mislead libsndfile.
  OSStatus openDecoded(int permission, OSStatus refusal, std::string* reason, bool anyType = false);
  // An Ogg file libsndfile opened: cut short, or decoded by the module when
  // its last granule or its Opus input rate would mislead libsndfile.
  OSStatus checkOggEnd(int permission, std::string* reason);
  // Decodes the whole stream into an unnamed copy, which is read from then on.
  OSStatus countFramesOfUnknownLength();
  // For a look (DecodedAudioFile::FirstBlockOnly): its first block decodes,
  // its length is left unknown (0) and cut tells whether it is cut short.
  OSStatus lookAtFirstBlock(bool cut);
  void ensureInterleave();
  void switchToSyncAccess();
  void reopenForWriting();
  void setAsideMetadataChunks();
  struct Taken {
    int fd = -1;
    int64_t offset = 0;
    int64_t frames = 0;
    SampleWatch watch;
  };
  // The taken bytes' watch, decoding whole frames for the sample watch.
  ContainerChunks::FillWatch decodingWatch(const SampleWatch& watch);
  OSStatus restoreMetadataChunks(const Taken* samples = nullptr, uint64_t samplesAt = 0);
  uint64_t samplesTakenBytes(const Taken& samples) const;
  static bool samplesFitData(const ContainerChunks& c, uint64_t samplesAt, uint64_t bytes);
  bool inPlaceTakes(const ContainerChunks& c, uint32_t pad) const;
  OSStatus closeTakingSampleBytes();
  OSStatus writeHeaderFor(int64_t frames, uint64_t* samplesAt);
  void setUpDirectReads();
  void dropDirectReads();
  void closeDescriptor();
  // The file offset libsndfile's next read would start at.
  int64_t libsndfileFileOffset() const;
  bool decodesLikeLibsndfile(SNDFILE* file, int64_t frame);
  // Fetches the bytes of `frames` frames from `frame` on (more in a
  // read-ahead); answers the frames fetched.
  int64_t fillBlock(int64_t frame, int64_t frames);
  void decode(const uint8_t* src, float* const* channels, uint32_t numOfChannels, uint32_t at, uint32_t frames) const;

  std::string path_;
  int permission_ = 1;
  bool readOnlyHandle_ = false;
  uint32_t fileType_ = 0;
  uint32_t decodedType_ = 0;
  bool cutShort_ = false;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  AudioStreamBasicDescription dataFormat_{};
  int64_t position_ = 0;
  int64_t writtenEnd_ = 0;
  // Frames handed to async_ since it started; the writing thread counts them.
  std::atomic<int64_t> asyncQueued_{0};
  // The first failed write, which every later write and close answer.
  OSStatus writeFailure_ = 0;
  std::vector<float> interleave_;
  std::vector<int16_t> interleave16_;  // 16-bit writes
  std::unique_ptr<AsyncFileWriter> async_;
  struct HeldChunk {
    uint32_t id;
    std::vector<uint8_t> payload;
  };
  std::vector<HeldChunk> heldChunks_;  // in file order
  int64_t heldPadIndex_ = -1;          // the padding chunk kept for them, by its index among its ID
  Taken taken_;

  enum class Direct : uint8_t { undecided, on, off };
  Direct direct_ = Direct::undecided;
  int fd_ = -1;                          // the descriptor libsndfile reads, when we opened it
  std::unique_ptr<ContainerView> view_;  // what libsndfile reads of fd_, for walked containers
  int64_t dataOffset_ = 0;               // byte of frame 0
  uint32_t bytesPerSample_ = 0;
  uint32_t bytesPerFrame_ = 0;
  bool swapBytes_ = false;  // the file's byte order is not the machine's
  std::vector<uint8_t> block_;
  uint32_t blockCapacity_ = 0;  // frames block_ holds (no division per read)
  int64_t blockStart_ = 0;      // first frame in block_
  int64_t blockFrames_ = 0;     // frames in block_
  int64_t aheadFrom_ = 0;
  int64_t aheadTo_ = 0;
};

// libsndfile's error of a handle (or of the last open) as a status.
OSStatus SndErrorToStatus(int sfError);
// The status of a failed libsndfile call: the system's errno where a call
// into the system failed (a full disk), else its error's status; never 0.
OSStatus SndFailureStatus(int sfError, int systemError);
