#pragma once
// What libsndfile is shown of a WAVE, RF64, AIFF, AIFC or CAF file we walked
// ourselves: a container holding only the format chunks and the audio data
// chunk, sizes written afresh, read through libsndfile's virtual I/O. The
// header and format chunks are small and checked here; every other byte of
// the view is read from the open file at the offsets the walk found. So
// libsndfile never parses a metadata chunk, and every size it sees is
// consistent with the view's length.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/StatusException.h"

class ContainerChunks;

class ContainerView {
public:
  ContainerView(const ContainerView&) = delete;
  ContainerView& operator=(const ContainerView&) = delete;

  // Builds the view of the loaded container, whose bytes are read from fd
  // (kept open by the caller for the view's life). Answers 0, or
  // kAudioFileInvalidFileError with the reason in *reason (no format or
  // audio data chunk, a format chunk too short or too long, no channels, a
  // sample rate that is 0, not finite or beyond an int).
  static OSStatus build(const ContainerChunks& chunks, int fd, std::unique_ptr<ContainerView>* out,
                        std::string* reason);

  // The callbacks for sf_open_virtual; their user data is this view.
  static SF_VIRTUAL_IO* io() noexcept;

  int64_t length() const noexcept { return length_; }
  int64_t tell() const noexcept { return pos_; }
  // Offset in the file of the view's byte at viewOffset; -1 when the byte
  // was made by the view (a header) or lies beyond its end.
  int64_t fileOffsetAt(int64_t viewOffset) const noexcept;

  // Reads up to n bytes at the view's position and moves it on; -1 when the
  // file cannot be read.
  int64_t read(void* dst, int64_t n) noexcept;
  int64_t seek(int64_t offset, int whence) noexcept;

private:
  ContainerView() = default;
  struct Segment {
    int64_t at = 0;  // first byte in the view
    int64_t length = 0;
    int64_t fileOffset = -1;  // -1: the bytes are made_[madeAt, madeAt + length)
    size_t madeAt = 0;
  };
  void addMade(const uint8_t* p, size_t n);
  void addFile(uint64_t fileOffset, uint64_t n);

  int fd_ = -1;
  std::vector<uint8_t> made_;
  std::vector<Segment> segments_;
  int64_t length_ = 0;
  int64_t pos_ = 0;
};
