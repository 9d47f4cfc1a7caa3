#pragma once
// Files libsndfile does not read (AAC and ALAC in MPEG-4 files, ADTS AAC),
// and Ogg Vorbis or Opus files whose headers mislead it, are decoded whole by the encoders' module into an unnamed temporary CAF
// file, which the open file then reads like any other: lossless samples as
// the integers they are, lossy ones as 32-bit floats. A caller with a file
// of its own to fill (the import's copy) has the blocks handed to it instead.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/StatusException.h"

// What the module found in the file, filled before the first block.
struct DecodedAudioInfo {
  uint32_t fileType = 0;  // 'm4af', 'mp4f', 'adts' or 'OggS'
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  uint32_t bitsPerSample = 0;    // 16, 24 or 32 for a lossless stream; 0 for a lossy one
  int64_t framesAnnounced = -1;  // the container's duration, -1 when it has none
  // What the module found damaged, in words ("its time tables ..."), with a
  // 'dta?' answer; null when it does not know.
  const char* damage = nullptr;
  // 1 when the container's sample table points past the file's end, 0 when
  // it does not, -1 when that is not known.
  int32_t dataPastEnd = -1;
  // The length the container suggests where it declares none it is held to
  // (an Ogg stream's last page), for the progress only; -1 when none.
  int64_t framesEstimated = -1;
};
// A block of interleaved frames: int32 samples (left-justified) when the
// stream is lossless, floats otherwise. Answers false to stop the decoding.
using DecodedAudioSink = bool (*)(void* context, const void* interleaved, int64_t frames);
// Answers 0, 'typ?' for a file it does not decode, 'dta?' for a damaged one
// (with info->sampleRate still 0 when its header could not be read), 'fmt?'
// for a codec it does not decode, or the sink's refusal ('wrt?').
using DecodedAudioFileEntry = OSStatus (*)(const char* path, DecodedAudioInfo* info, DecodedAudioSink sink,
                                           void* context);
inline constexpr const char kDecodedAudioFileEntry[] = "brev_decode_audio_file";

class DecodedAudioFile {
public:
  // Whether the file looks like one the module decodes (an MPEG-4 'ftyp'
  // box, an Ogg page or an ADTS frame header at the start); no decoding.
  static bool mayDecode(int fd);
  // Decodes the file at path into a new unnamed file in the temporary folder;
  // answers 0 with its descriptor in *fd (the caller closes it), or a status
  // and its reason in words that follow the file's name ("is damaged: ...",
  // "cannot be opened: ..."). A decoded copy that the
  // container's declared length shows would not fit the folder's free space
  // less kReserveBytes is refused before it starts; one that runs the folder
  // out of space while it decodes is stopped (ENOSPC either way). Nothing is
  // left behind when it fails.
  static OSStatus decode(const std::string& path, int* fd, DecodedAudioInfo* info, std::string* reason);

  // Where decodeInto hands the decoded blocks.
  class Target {
  public:
    virtual ~Target() = default;
    // Once, before the first block, with what the module found and its
    // declared length found to fit; false refuses the decode.
    virtual bool begin(const DecodedAudioInfo& info) = 0;
    // A block as the module hands it (see DecodedAudioSink); 0 when it is
    // stored, else an errno value.
    virtual int put(const void* interleaved, int64_t frames) = 0;
    // The bytes a frame takes where the blocks are stored.
    virtual int64_t bytesPerFrame(const DecodedAudioInfo& info) const = 0;
    // A descriptor on the file system the blocks are stored in.
    virtual int roomDescriptor() const = 0;
    // That place in the reasons: "the temporary folder /tmp".
    virtual std::string place() const = 0;
  };
  // Decodes the file at path block by block into the target, with the space
  // bound, the watch and the first-block look of decode(), on the caller's
  // thread. Answers 0, ECANCELED when the watch stopped it, ENOSPC for want
  // of room, 'wrt?' when the target refused or failed, or the module's
  // status; *reason says why in words that follow the file's name. What the
  // target stored is the caller's to remove.
  static OSStatus decodeInto(const std::string& path, Target& target, DecodedAudioInfo* info, std::string* reason);
  // What the temporary folder keeps free of decoded copies.
  static constexpr int64_t kReserveBytes = int64_t(64) << 20;
  // A decode looks at the free space again after this many bytes written.
  static constexpr int64_t kSpaceCheckBytes = int64_t(16) << 20;
  // Whether the file system holding fd has more than the reserve free.
  static bool roomLeft(int fd);
  // The reason of a decode stopped for want of room (in the temporary folder
  // unless the place is given).
  static std::string ranOutOfRoom();
  static std::string ranOutOfRoom(const std::string& place);
  // The free bytes of the file system holding fd (statvfs); a test may put
  // its own figure in (nullptr puts the real one back).
  using FreeSpaceQuery = int64_t (*)(int fd);
  static void setFreeSpaceQuery(FreeSpaceQuery query);
  static int64_t freeSpace(int fd);
  // The temporary folder: TMPDIR, else /tmp.
  static std::string temporaryFolder();
  // A new file in the temporary folder without a name,
  // gone when its last descriptor closes; -1 with errno when none can be made.
  static int unnamedTemporaryFile();

  // While one lives, the decodes of its thread hand the watch the frames
  // decoded so far and the container's declared length (-1 when none); a
  // watch answering false stops the decode (ECANCELED, nothing left behind).
  using Watch = std::function<bool(int64_t decoded, int64_t announced)>;
  class Watching {
  public:
    explicit Watching(Watch watch);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

  private:
    Watch previous_;
  };
  // Hands this thread's watch the frames another decoder of the file made
  // (libsndfile counting an Ogg stream); false when it asks to stop.
  static bool watched(int64_t decoded, int64_t announced);
  // While one lives, the decodes of its thread stop after their first block:
  // the file's header, codec and first audio are proved, the rest is not
  // decoded (a look before the open, which decodes it).
  class FirstBlockOnly {
  public:
    FirstBlockOnly();
    ~FirstBlockOnly();
    FirstBlockOnly(const FirstBlockOnly&) = delete;
    FirstBlockOnly& operator=(const FirstBlockOnly&) = delete;

  private:
    bool previous_;
  };
  static bool firstBlockOnly() noexcept;
};
