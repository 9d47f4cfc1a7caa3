#pragma once
// Our own chunk reader and writer for RIFF/RF64 (WAVE), FORM AIFF/AIFC and CAF.
//
// load() walks the container once and checks every size against the file's
// size before anything is read or allocated; a damaged layout answers
// kAudioFileInvalidFileError. Edits (set, replaceOrAdd, remove) are kept in
// memory; save() writes a new file beside the old one (container sizes, pad
// bytes and the RF64 'ds64' sizes fixed, the audio data chunk copied byte for
// byte, in the kernel where it can) and renames it over the original. New chunks go just before the
// audio data chunk ('data' / 'SSND'), so a CAF data chunk that runs to the
// end of the file stays last.
//
// Chunk IDs are the four header bytes read big-endian in every container
// ('LIST' is FourCharCode("LIST") in a WAVE file too). Payloads exclude the
// chunk header and the pad byte.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/StatusException.h"

enum class ContainerKind { unknown, riff, rf64, aiff, aifc, caf };

struct ContainerChunk {
  uint32_t id = 0;
  uint64_t size = 0;             // payload bytes
  uint64_t fileOffset = 0;       // of the payload in the loaded file; 0 for a new chunk
  bool isNew = false;            // payload held in memory
  std::vector<uint8_t> payload;  // only for new or replaced chunks
};

// Decides whether an existing chunk of the ID is the one to replace; it sees
// the chunk's payload (or its first bytes, see replaceOrAdd).
using ChunkPredicate = std::function<bool(const std::vector<uint8_t>& payload)>;

class ContainerChunks {
public:
  // Largest payload read() and the predicates load into memory.
  static constexpr uint64_t kMaxChunkRead = 256u * 1024u * 1024u;
  // More chunks than this in one container is damage, not metadata.
  static constexpr size_t kMaxChunks = 10000;

  ContainerChunks() = default;

  // Parses the container at path. Answers 0, kAudioFileFileNotFoundError,
  // kAudioFileUnsupportedFileTypeError (not one of the containers above) or
  // kAudioFileInvalidFileError (a size past the end, a truncated header, no
  // form type, more than kMaxChunks chunks, a 'ds64' table past its chunk).
  OSStatus load(const std::string& path);
  // Why the last load() failed, in words for the log ("" after success).
  const std::string& refusal() const noexcept { return refusal_; }
  bool isLoaded() const noexcept { return kind_ != ContainerKind::unknown; }
  const std::string& path() const noexcept { return path_; }

  ContainerKind kind() const noexcept { return kind_; }
  // 'WAVE', 'AIFF', 'AIFC' or 'caff'; 0 before load.
  uint32_t formType() const noexcept { return formType_; }
  bool isLittleEndian() const noexcept { return kind_ == ContainerKind::riff || kind_ == ContainerKind::rf64; }
  // The audio data chunk announced more bytes than the file holds (a file
  // cut short): it was taken to run to the end of the file.
  bool audioDataCutShort() const noexcept { return audioDataCutShort_; }

  // The chunks in file order, edits applied (the container header and the
  // RF64 'ds64' chunk are not listed).
  const std::vector<ContainerChunk>& chunks() const noexcept { return chunks_; }
  uint32_t count(uint32_t chunkID) const noexcept;
  // Index among the chunks of that ID of the first one the predicate accepts; -1 when none.
  int32_t find(uint32_t chunkID, const ChunkPredicate& accept, uint64_t peekBytes = kMaxChunkRead) const;

  // Payload size of the index-th chunk of the ID; kAudioFileInvalidChunkError when absent.
  OSStatus info(uint32_t chunkID, uint32_t index, uint64_t* outSize) const;
  // Its payload; kAudioFileInvalidChunkError when absent, -108 beyond kMaxChunkRead,
  // kAudioFileInvalidFileError when the file changed under us.
  OSStatus read(uint32_t chunkID, uint32_t index, std::vector<uint8_t>* out) const;
  // Up to maxBytes of its payload from the start.
  OSStatus readPrefix(uint32_t chunkID, uint32_t index, uint64_t maxBytes, std::vector<uint8_t>* out) const;

  // Replaces the index-th chunk of the ID, or adds one when index equals the
  // count; a larger index is kAudioFileInvalidChunkError. The audio data chunk
  // cannot be set ( -50 ).
  OSStatus set(uint32_t chunkID, uint32_t index, std::vector<uint8_t> payload);
  // Replaces the first chunk of the ID that the predicate accepts (it sees up
  // to peekBytes of each payload), or adds a new one; other chunks of the ID
  // are never touched.
  OSStatus replaceOrAdd(uint32_t chunkID, std::vector<uint8_t> payload, const ChunkPredicate& accept,
                        uint64_t peekBytes = kMaxChunkRead);
  // Removes the index-th chunk of the ID; kAudioFileInvalidChunkError when absent.
  OSStatus remove(uint32_t chunkID, uint32_t index);

  // Sees the filled bytes in order as they pass on their way out; answering
  // false stops the save (which then fails with ECANCELED).
  using FillWatch = std::function<bool(const uint8_t* bytes, size_t size)>;
  // The loaded file's bytes [at, at + length), which must lie in the audio
  // data chunk's payload, are taken from fd at fdOffset when saving (the
  // loaded file may hold a hole there). The caller keeps fd open until then.
  // With a watch the bytes pass through memory, in blocks. Marks the
  // container modified.
  OSStatus fillFrom(uint64_t at, uint64_t length, int fd, uint64_t fdOffset, FillWatch watch = {});
  // The same bytes written straight into the loaded file, unmodified, at
  // once, without a save: for a file in the making whose audio data holds
  // nothing to keep. The bytes are handed to the disk as they go, for the
  // flush of whoever puts the file in place; the layout stays as loaded.
  OSStatus fillInPlace(uint64_t at, uint64_t length, int fd, uint64_t fdOffset, const FillWatch& watch = {});

  bool isModified() const noexcept { return modified_; }
  // Writes the edits (nothing when unmodified) and reloads the new layout.
  OSStatus save();

  // The chunks, in order, written over the padding chunk that lies right
  // before the audio data chunk of an unmodified WAVE (RIFF) or CAF file
  // ('PAD ', 'JUNK' or 'free'), what is
  // left of it staying a smaller padding chunk: no other byte of the file
  // moves. *written false (and nothing written) where the file has no such
  // padding or the chunks do not fit it; then save() is the way. Reloads
  // the layout after a write.
  struct ChunkBytes {
    uint32_t id;
    const std::vector<uint8_t>* payload;
  };
  OSStatus writeIntoPadding(const std::vector<ChunkBytes>& chunks, bool* written);
  // The bytes a run of chunks takes in a WAVE file, headers and pad bytes included.
  static uint64_t riffBytesOf(const std::vector<uint64_t>& payloadSizes);

  // The audio data chunk's ID of the container ('data' or 'SSND').
  uint32_t audioDataChunkID() const noexcept;
  // Whether the chunk belongs to the sample layout libsndfile writes itself
  // (format, audio data, peak, packet table, padding); every other chunk is
  // metadata that libsndfile would drop or rewrite.
  bool isSampleLayoutChunk(uint32_t chunkID) const noexcept;
  // Reads every payload but the audio data's into memory, so that the chunks
  // stay readable while the file is rewritten under us. -108 when they
  // would take more than kMaxChunkRead together.
  OSStatus holdPayloads();

private:
  int32_t indexOf(uint32_t chunkID, uint32_t index) const noexcept;
  OSStatus readAt(const ContainerChunk& c, uint64_t maxBytes, std::vector<uint8_t>* out) const;
  OSStatus writeTo(const std::string& tmpPath, bool flush) const;

  std::string path_;
  ContainerKind kind_ = ContainerKind::unknown;
  uint32_t formType_ = 0;
  uint64_t fileSize_ = 0;
  std::vector<uint8_t> ds64_;  // RF64 only, payload as loaded
  std::string refusal_;
  std::vector<ContainerChunk> chunks_;
  bool modified_ = false;
  bool audioDataCutShort_ = false;
  struct Fill {
    uint64_t at = 0;
    uint64_t length = 0;
    int fd = -1;
    uint64_t fdOffset = 0;
    FillWatch watch;
  } fill_;
};
