// The MP3 decoder of XLame_mp3: an MP3 file into 16-bit PCM, and the probe
// of its first frame's header.

#include <fcntl.h>
#include <unistd.h>

#include <lame.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "export/XLame_mp3.h"

namespace {

// One read's worth of MP3 bytes, which is also the progress unit in importMP3. Reads this small
// complete few frames at a time, so decodeFrames rarely nears its capacity.
constexpr size_t kReadBytes = 64;
constexpr size_t kDecodedSamples = 16384;
// Caps what one decodeFrames call may return and sizes the float buffers handed to the writer, so
// the two must change together. It must stay at 1152 or more, or decodeFrames would return before
// passing on its bytes.
constexpr uint32_t kBlockFrames = 8192;
constexpr size_t kProbeBytes = 7200;
constexpr size_t kProbeSamples = 1843200;
// The synthesis filter bank's own delay, which the LAME tag's delay leaves out.
constexpr int64_t kDecoderDelay = 528 + 1;

// Closes the descriptor on every path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Bytes of the ID3v2 tag the file starts with, 0 without one; the reading
// position is left behind it.
off_t skipID3v2(int fd) {
  // The tag size is stored as four 7-bit bytes, so a set top bit means this is no valid tag. Size
  // bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, plus 10 for the header: 267, or 277 when flag 0x10
  // announces a footer. The seek is absolute, so the position on entry does not matter.
  unsigned char h[10];
  off_t size = 0;
  if (::pread(fd, h, sizeof h, 0) == ssize_t(sizeof h) && std::memcmp(h, "ID3", 3) == 0 &&
      ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
    size =
        off_t(10 + ((off_t(h[6]) << 21) | (off_t(h[7]) << 14) | (off_t(h[8]) << 7) | h[9]) + ((h[5] & 0x10) ? 10 : 0));
  ::lseek(fd, size, SEEK_SET);
  return size;
}

// May return fewer bytes than asked for, and 0 at the end of the file; only an interrupted read is
// retried.
ssize_t readSome(int fd, unsigned char* bytes, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

AudioStreamBasicDescription pcm16(double rate, uint32_t channels, uint32_t type) {
  AudioStreamBasicDescription d{};
  d.mSampleRate = rate;
  d.mFormatID = uint32_t(FourCharCode("lpcm"));
  d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  // WAVE and caff get little-endian samples; every other type gets big-endian ones.
  if (type != uint32_t(FourCharCode("WAVE")) && type != uint32_t(FourCharCode("caff")))
    d.mFormatFlags |= kAudioFormatFlagIsBigEndian;
  d.mFramesPerPacket = 1;
  d.mChannelsPerFrame = channels;
  d.mBitsPerChannel = 16;
  d.mBytesPerFrame = d.mBytesPerPacket = 2 * channels;
  return d;
}

// Every frame the bytes complete, one after the other into the buffers
// (capacity samples each); the stream's delay and padding once its LAME tag
// has been read, -1 before.
int decodeFrames(hip_t hip, unsigned char* bytes, size_t size, short* left, short* right, size_t capacity,
                 mp3data_struct* data, int* encDelay, int* encPadding) {
  int total = 0;
  for (;;) {
    // Stops while a whole frame of 1152 samples still fits. With a capacity of 8192 that is seven
    // frames (8064 samples); further frames wait inside the decoder for the next call.
    if (size_t(total) + 1152 > capacity) return total;
    int delay = -1, padding = -1;
    const int n = hip_decode1_headersB(hip, bytes, size, left + total, right + total, data, &delay, &padding);
    // Only known values are stored, so what an earlier call found survives later calls that report
    // -1.
    if (delay >= 0) *encDelay = delay;
    if (padding >= 0) *encPadding = padding;
    if (n < 0) return n;
    if (n == 0) return total;
    total += n;
    // The bytes now belong to the decoder's own buffer; passing them again would decode them
    // twice. Later rounds only drain it.
    size = 0;
  }
}

}  // namespace

// Works through the shared mHip_t and disposes it on success and failure alike, so a decoder set
// up before this call is gone afterwards. True means the probe ran without error; headerParsed
// tells whether a frame header was found.
bool XLame_mp3::getMP3Header(const CfURL* mp3URL, XLameMP3Header* header) {
  try {
    ThrowIfNil(mp3URL);
    ThrowIfNil(header);
    disposeLameHip();
    mHip_t = hip_decode_init();
    ThrowIfNil(mHip_t);
    *header = XLameMP3Header{};
    Fd f{::open(mp3URL->path().c_str(), O_RDONLY | O_CLOEXEC)};
    ThrowIf(f.fd < 0, kCXErrNilP);
    // A large ID3v2 tag (a picture) would hide the first frame from the probe.
    skipID3v2(f.fd);
    std::vector<unsigned char> bytes(kProbeBytes);
    const ssize_t n = readSome(f.fd, bytes.data(), bytes.size());
    // Also catches a failed read and a file that ends with its tag.
    ThrowIf(n <= 0, kXLameEmptyFile);
    // hip_decode_headers takes no capacity, so these buffers must hold whatever kProbeBytes of
    // input can decode to.
    std::vector<short> left(kProbeSamples), right(kProbeSamples);
    mp3data_struct data{};
    ThrowIf(hip_decode_headers(mHip_t, bytes.data(), size_t(n), left.data(), right.data(), &data) < 0, kCXErrAsrt);
    header->headerParsed = data.header_parsed != 0;
    header->channels = data.stereo;
    header->sampleRate = data.samplerate;
    header->bitRate = data.bitrate;
    header->mode = data.mode;
    header->modeExtension = data.mode_ext;
    header->frameSize = data.framesize;
    header->numOfSamples = data.nsamp;
    header->totalFrames = data.totalframes;
    header->frameNumber = data.framenum;
    disposeLameHip();
    return true;
  } catch (const CXException& e) {
    disposeLameHip();
    ReportError("getMP3Header", e.GetCode());
    return false;
  }
}

bool XLame_mp3::importMP3(const CfURL* mp3URL, const CfURL* destURL, uint32_t audioFileTypeID, Ref<XError>* error) {
  OSStatus status = 0;
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool progressStarted = false;
  // Declared outside the try so that the cleanup below can still close it after an exception.
  Ref<XPhysicalAudioFile> writer;
  try {
    ThrowIf(!isLameEncoderAvailable(), kXLameNotAvailable);
    ThrowIf(!mp3URL || !XFileUtilities::existsOnDisk(mp3URL) || !destURL, kCXErrParam);
    // An existing destination is accepted; any other failure to create it ends the import.
    const int made = XFileUtilities::createFileExclusively(destURL);
    ThrowIf(made != 0 && made != EEXIST, kCXErrAsrt);
    XLameMP3Header header;
    ThrowIf(!getMP3Header(mp3URL, &header), kCXErrAsrt);

    // The decoder is made only after the probe, which uses the same member, and starts with none
    // of the probe's bytes in it.
    disposeLameHip();
    mHip_t = hip_decode_init();
    ThrowIfNil(mHip_t);
    Fd f{::open(mp3URL->path().c_str(), O_RDONLY | O_CLOEXEC)};
    ThrowIf(f.fd < 0, kCXErrNilP);
    // The size serves the progress total only. It leaves the position at the end, so skipID3v2
    // must follow to bring it back to the audio.
    const off_t fileBytes = ::lseek(f.fd, 0, SEEK_END);
    skipID3v2(f.fd);

    std::vector<float> channelBuffers[2] = {std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames)};
    float* buffers[2] = {channelBuffers[0].data(), channelBuffers[1].data()};
    std::vector<short> left(kDecodedSamples), right(kDecodedSamples);
    unsigned char bytes[kReadBytes];
    if (progress) {
      progress->progressSet(int64_t(fileBytes / off_t(kReadBytes)), "Decoding mp3...", "Cycles to process", false);
      progress->progressStart();
      progressStarted = true;
    }

    // Rate and channels come from the first decoded frame: the writer is
    // made then. The LAME tag's delay and padding, when the stream has one,
    // say which decoded samples are the encoder's own.
    uint32_t channels = 0;
    // A remaining of -1 means no limit: without delay and padding values, every decoded sample is
    // written.
    int64_t skip = 0, remaining = -1;
    int encDelay = -1, encPadding = -1;
    mp3data_struct data{};
    uint64_t total = 0;
    for (int64_t reads = 0; status == 0; ++reads) {
      const ssize_t n = readSome(f.fd, bytes, sizeof bytes);
      ThrowIf(n < 0, kCXErrIErr);
      if (n == 0) break;
      const int samples = decodeFrames(mHip_t, bytes, size_t(n), left.data(), right.data(), kBlockFrames, &data,
                                       &encDelay, &encPadding);
      if (samples < 0) {
        status = kXLameDecodingFailed;
        break;
      }
      ThrowIf(samples > int(kBlockFrames), kCXErrAsrt);
      if (!writer && data.header_parsed && data.samplerate > 0 && (data.stereo == 1 || data.stereo == 2)) {
        channels = uint32_t(data.stereo);
        const AudioStreamBasicDescription asbd = pcm16(double(data.samplerate), channels, audioFileTypeID);
        writer = XAudioFileFactory::fileWriter(destURL, audioFileTypeID, &asbd);
        ThrowIfNil(writer.get());
        // The tag goes into the parameters before they are saved and writing starts. A file
        // without a readable tag is still imported.
        Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
        if (XAudioFileFactory::loadID3Tag(mp3URL, record.get()))
          if (Ref<XAudioFilePrms> prms = writer->audioFilePrms()) prms->setAudioCDTextRecord(record);
        ThrowIf(writer->saveAudioFilePrms() != 0, kCXErrIErr);
        ThrowIf(writer->startWriting() != 0, kCXErrIErr);
        if (encDelay >= 0 && encPadding >= 0 && data.nsamp > 0) {
          // With a delay of 576, a padding of 1000 and nsamp 115200, skip is 1105 and remaining
          // 113624. A first block of 1152 samples then writes its last 47, leaving 113577.
          skip = encDelay + kDecoderDelay;
          remaining = int64_t(data.nsamp) - encDelay - encPadding;
          if (remaining < 0) remaining = 0;
        }
      }
      if (samples > 0) {
        ThrowIf(!writer, kCXErrAsrt);
        // The skip may span several blocks: each gives up what it can, and a block wholly inside
        // it writes nothing.
        int64_t from = std::min<int64_t>(skip, samples);
        skip -= from;
        int64_t count = samples - from;
        if (remaining >= 0) count = std::min(count, remaining);
        for (int64_t i = 0; i < count; ++i) {
          // Scales 16-bit samples to floats: -32768 becomes -1.0 and 16384 becomes 0.5.
          buffers[0][i] = float(left[size_t(from + i)]) * (1.0f / 32768.0f);
          if (channels == 2) buffers[1][i] = float(right[size_t(from + i)]) * (1.0f / 32768.0f);
        }
        if (count > 0) {
          uint32_t written = 0;
          // A failed write ends the loop through its status condition, not by an exception, so the
          // file is still finished below.
          status = writer->writeSync(buffers, channels, uint32_t(count), &written);
          total += written;
          if (remaining >= 0) remaining -= count;
        }
      }
      if (progress) progress->progressUpdate(reads);
    }
    // A stream in which no frame could be decoded has neither rate nor channels.
    ThrowIf(status == 0 && !writer, kCXErrAsrt);
    // Runs after a decoding or writing error too, ending the file with the frames written so far.
    // The first error is the one kept, and clearing writer prevents a second close.
    if (writer) {
      const OSStatus ended = writer->endWriting(total);
      const OSStatus closed = writer->closeAndDispose();
      writer = Ref<XPhysicalAudioFile>();
      if (status == 0) status = ended != 0 ? ended : closed;
    }
  } catch (const CXException& e) {
    status = e.GetCode();
    ReportError("importMP3", status);
  }
  if (writer) writer->closeAndDispose();
  // progressStarted is set only when progress is non-null, and it keeps an early failure from
  // ending a progress that never started.
  if (progressStarted) progress->progressEnd();
  disposeLameHip();
  if (status == 0) return true;
  if (error)
    *error = XError::make(status, status == kXLameNotAvailable
                                      ? "ERROR: the LAME mp3 Decoder is not installed on your system"
                                      : "ERROR: It was not possible to import this mp3 file");
  return false;
}
