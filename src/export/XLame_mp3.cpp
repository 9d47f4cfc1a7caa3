/*
 * Encodes a mono or stereo audio file, or a selection of it, to MP3 through LAME, and gives access
 * to the default encoder settings. exportAsMP3() configures an encoder from those settings, then
 * reads blocks, routes them to two channels, limits and encodes them and appends the result to the
 * destination. At the end it flushes the encoder, writes the VBR/Info tag over its reserved frame
 * and cuts the file to length. The encoder handle is a member of the shared instance, so an
 * instance can run only one export at a time. Failures inside travel as CXException and leave as
 * false with an XError.
 */
#include "export/XLame_mp3.h"

#include <fcntl.h>
#include <unistd.h>

#include <lame.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XForwardedSettings.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/audiotoolbox/SampleLimits.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Created on first use by lame_mp3(). The accessors return plain pointers that hold no reference,
// so they must not be used once the instance has been disposed of.
Ref<XLame_mp3> gInstance;

// The output buffer is sized for this many frames, LAME's worst case for one call, so no larger
// block may be passed to the encoder.
constexpr uint32_t kBlockFrames = 8192;
constexpr size_t kOutputBytes = 17440;  // 1.25 x 8192 + 7200

// A status of LAME's as a 32-bit code: its low 16 bits, sign-extended.
OSStatus lameStatus(int result) { return OSStatus(int16_t(uint16_t(result))); }

// Fits only calls that return 0 for success. The encode and flush calls return byte counts and are
// tested for negative values instead.
void checkLame(int result) { ThrowIf(result != 0, lameStatus(result)); }

std::string fileNameOf(const CfURL* url) { return url->lastPathComponent(); }

// The whole block, or the failure of the first write that fails.
OSStatus writeAll(int fd, const unsigned char* bytes, size_t size, uint64_t* total) {
  size_t done = 0;
  while (done < size) {
    // A write may take only part of the block: if 600 of 1000 bytes go out, the next call starts
    // at byte 600 with 400 left.
    const ssize_t w = ::write(fd, bytes + done, size - done);
    if (w < 0) {
      // Interrupted by a signal before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return OSStatus(errno);
    }
    if (w == 0) break;
    done += size_t(w);
  }
  *total += done;
  if (done < size) {
    SystemLogf("WARNING: XLame_mp3 writing less bytes than requested");
    return OSStatus(EIO);
  }
  return 0;
}

// A record's text in ISO Latin-1, at most 255 bytes; empty when it has none
// or cannot be written so.
std::string latin1(const Ref<CfString>& text) {
  std::string out;
  if (!text || text->length() == 0) return out;
  // Text that is too long is dropped whole, not cut: 255 bytes pass, 256 give an empty string, and
  // the caller then leaves that field out.
  if (!text->toBytes(CfStringEncoding::ISOLatin1, out) || out.size() > 255) out.clear();
  return out;
}

// Must run before lame_init_params(), which takes the tag into the stream. Fields without text are
// not set at all.
void tagStream(lame_t gf, const XAudioCDTextRecord& record) {
  id3tag_init(gf);
  id3tag_add_v2(gf);
  std::string t = latin1(record.cdTextTitle());
  if (!t.empty()) id3tag_set_title(gf, t.c_str());
  t = latin1(record.cdTextPerformer());
  if (!t.empty()) id3tag_set_artist(gf, t.c_str());
  t = latin1(record.id3Album());
  if (!t.empty()) id3tag_set_album(gf, t.c_str());
  t = latin1(record.id3Genre());
  if (!t.empty()) id3tag_set_genre(gf, t.c_str());
  t = latin1(record.cdTextMessage());
  if (!t.empty()) id3tag_set_comment(gf, t.c_str());
  if (record.id3Year() > 0) id3tag_set_year(gf, std::to_string(record.id3Year()).c_str());
  // ID3v2 has a frame of its own for the recording code.
  t = latin1(record.cdTextISRCCode());
  // A single space counts as no code.
  if (!t.empty() && t != " ") id3tag_set_fieldvalue(gf, ("TSRC=" + t).c_str());
}

// The two buffers the encoder takes as left and right. In mono mode LAME
// averages them, so both carry the routed signal there.
void routeChannels(float* b0, float* b1, uint32_t sourceChannels, int32_t channelCode, bool mono, float monoGain,
                   uint32_t frames) {
  // A mono source fills only the first buffer; channel code and gain play no part.
  if (sourceChannels == 1) {
    std::memcpy(b1, b0, frames * sizeof(float));
    return;
  }
  // A selection of one channel overwrites the other buffer with it, in stereo mode too. Any other
  // code keeps both, and they are mixed only for mono.
  if (channelCode == 1) {
    std::memcpy(b0, b1, frames * sizeof(float));
  } else if (channelCode == 0) {
    std::memcpy(b1, b0, frames * sizeof(float));
  } else if (mono) {
    // A gain of zero or less would silence or invert the mix, so 0.5, the plain average, replaces
    // it. With 0.6 and 0.2 both buffers get 0.4, and LAME's own averaging leaves that at 0.4.
    const float g = monoGain > 0.0f ? monoGain : 0.5f;
    for (uint32_t i = 0; i < frames; ++i) {
      const float m = (b0[i] + b1[i]) * g;
      b0[i] = m;
      b1[i] = m;
    }
  }
}

float settingsMonoGain() {
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? fm->multiToMonoAudioBufferChGain() : 0.5f;
}

// Bytes of the ID3v2 tag at the file's start, 0 without one.
uint64_t id3v2SizeAt(int fd) {
  unsigned char h[10];
  // pread leaves the file offset alone, so the position for appending is not disturbed.
  if (::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h) || std::memcmp(h, "ID3", 3) != 0) return 0;
  // The size bytes carry seven bits each; a set high bit means this is no valid tag size.
  if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return 0;
  // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, and with the 10-byte header the tag takes 267
  // bytes. A footer, flagged by 0x10, adds 10 more.
  const uint64_t body = (uint64_t(h[6]) << 21) | (uint64_t(h[7]) << 14) | (uint64_t(h[8]) << 7) | h[9];
  return 10 + body + ((h[5] & 0x10) ? 10 : 0);
}

// The file calls answer errno values, which name the cause to the person.
void throwIfFailed(OSStatus status) { ThrowIf(status != 0, status); }

// Only the two causes a user can act on get their own text; other statuses share the general one.
std::string exportErrorText(OSStatus status) {
  if (status == kXLameNotAvailable) return "ERROR: the LAME mp3 Encoder is not installed on your system";
  if (status == kXLameSampleRateRefused)
    return "ERROR: the input audio file sample rate value is not supported by the LAME mp3 Encoder";
  return "ERROR: It was not possible to export the mp3 file";
}

// What every path of an encoding gives back, failed or not.
struct EncodeResources {
  explicit EncodeResources(XLame_mp3& o) : owner(o), progress(XProgress::defaultProgress()) {}
  EncodeResources(const EncodeResources&) = delete;
  EncodeResources& operator=(const EncodeResources&) = delete;
  XLame_mp3& owner;
  Ref<XProgress> progress;
  bool progressStarted = false;
  std::vector<float> left, right;
  std::vector<unsigned char> output;
  int fd = -1;
  // Runs while an exception leaves the try block, before the handler reports it. Each step checks
  // whether there is something to release, so it also suits an export that failed early.
  ~EncodeResources() {
    if (progressStarted) progress->progressEnd();
    if (fd >= 0) ::close(fd);
    owner.disposeLameGF();
  }
};

}  // namespace

XLame_mp3* XLame_mp3::lame_mp3() {
  if (!gInstance) gInstance = makeRef<XLame_mp3>();
  return gInstance.get();
}

XLame_mp3* XLame_mp3::createXLameStaticInstance() { return lame_mp3(); }

XLame_mp3* XLame_mp3::staticInstance() { return gInstance.get(); }

void XLame_mp3::disposeXLameStaticInstance() { gInstance = Ref<XLame_mp3>(); }

// The settings live in XForwardedSettings and are read at the start of each export, so a reset
// affects the next export, not one already configured.
void XLame_mp3::resetToFactorySettings() {
  XForwardedSettings::setLameDefaultVBRType(kFactoryVBRType);
  XForwardedSettings::setLameDefaultVBRQuality(kFactoryVBRQuality);
  XForwardedSettings::setLameDefaultMPEGMode(kFactoryMPEGMode);
  XForwardedSettings::setLameDefaultBitRate(kFactoryBitRate);
  XForwardedSettings::setLameDefaultEngineQuality(kFactoryEngineQuality);
}

int32_t XLame_mp3::lameDefaultVBRType() { return XForwardedSettings::lameDefaultVBRType(); }
int32_t XLame_mp3::lameDefaultVBRQuality() { return XForwardedSettings::lameDefaultVBRQuality(); }
int32_t XLame_mp3::lameDefaultMPEGMode() { return XForwardedSettings::lameDefaultMPEGMode(); }
int32_t XLame_mp3::lameDefaultBitRate() { return XForwardedSettings::lameDefaultBitRate(); }
int32_t XLame_mp3::lameDefaultEngineQuality() { return XForwardedSettings::lameDefaultEngineQuality(); }
void XLame_mp3::setLameDefaultVBRType(int32_t v) { XForwardedSettings::setLameDefaultVBRType(v); }
void XLame_mp3::setLameDefaultVBRQuality(int32_t v) { XForwardedSettings::setLameDefaultVBRQuality(v); }
void XLame_mp3::setLameDefaultMPEGMode(int32_t v) { XForwardedSettings::setLameDefaultMPEGMode(v); }
void XLame_mp3::setLameDefaultBitRate(int32_t v) { XForwardedSettings::setLameDefaultBitRate(v); }
void XLame_mp3::setLameDefaultEngineQuality(int32_t v) { XForwardedSettings::setLameDefaultEngineQuality(v); }

XLame_mp3::XLame_mp3() {
  SystemLogf(isLameEncoderAvailable() ? "LAME Encoder is available" : "LAME Encoder not found");
}

XLame_mp3::~XLame_mp3() {
  disposeLameGF();
  disposeLameHip();
}

void XLame_mp3::disposeLameGF() {
  // The null test and the reset below make repeated calls harmless: an export, its cleanup and the
  // destructor may all call this.
  if (!mGF) return;
  if (lame_close(mGF) != 0) SystemLogf("WARNING: lame_close FAILED.");
  mGF = nullptr;
}

void XLame_mp3::disposeLameHip() {
  if (!mHip_t) return;
  hip_decode_exit(mHip_t);
  mHip_t = nullptr;
}

bool XLame_mp3::exportAsMP3(const CfURL* destURL, XPhysicalAudioFile* fileReader, const XAudioSelection* audioSelection,
                            const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error, uint32_t outChannels) {
  OSStatus status = 0;
  try {
    EncodeResources r(*this);
    ThrowIf(!isLameEncoderAvailable(), kXLameNotAvailable);
    // The destination must already exist, as it is opened below without O_CREAT.
    ThrowIf(!fileReader || !destURL || !XFileUtilities::existsOnDisk(destURL), kCXErrParam);
    disposeLameGF();
    mGF = lame_init();
    ThrowIfNil(mGF);

    const uint32_t channels = fileReader->numOfChannels();
    const uint64_t start = audioSelection ? audioSelection->start() : 0;
    const uint64_t end = audioSelection ? audioSelection->end() : fileReader->numOfFrames();
    // Without a selection, -1 matches neither single channel, so both are used.
    const int32_t channelCode = audioSelection ? audioSelection->channelCode() : -1;
    const int32_t mode = lameDefaultMPEGMode();
    // A one-channel source is encoded as mono unless the settings ask for stereo explicitly; a
    // request for one output channel wins over the settings.
    const bool mono = outChannels == 1 || mode == kMonoMPEGMode || (mode != kStereoMPEGMode && channels == 1);
    ThrowIf(channels == 0 || channels >= 3, kCXErrParam);

    // Always two, even for mono, because routeChannels() fills both buffers in every case.
    checkLame(lame_set_num_channels(mGF, 2));
    checkLame(lame_set_mode(mGF, mono ? MONO : STEREO));
    // Has a status of its own so that the error text can name the sample rate as the cause.
    ThrowIf(lame_set_in_samplerate(mGF, int(fileReader->sampleRate())) != 0, kXLameSampleRateRefused);
    checkLame(lame_set_VBR(mGF, vbr_mode(lameDefaultVBRType())));
    checkLame(lame_set_VBR_q(mGF, lameDefaultVBRQuality()));
    checkLame(lame_set_quality(mGF, lameDefaultEngineQuality()));
    checkLame(lame_set_brate(mGF, lameDefaultBitRate()));
    if (cdTextRecord) tagStream(mGF, *cdTextRecord);

    SystemLogf("A - Lame bit rate: %d", lame_get_brate(mGF));
    // Fixes the configuration: settings and tags have to be in place before it, and the encoder
    // delay is read after it.
    checkLame(lame_init_params(mGF));
    SystemLogf("B - Lame bit rate: %d", lame_get_brate(mGF));
    SystemLogf("LAME Version: %s", get_lame_version());
    SystemLogf("LAME delay: %d", lame_get_encoder_delay(mGF));

    r.left.assign(kBlockFrames, 0.0f);
    r.right.assign(kBlockFrames, 0.0f);
    r.output.assign(kOutputBytes, 0);
    // Opened for reading as well, since id3v2SizeAt() reads the tag back. Old content is not
    // cleared here; the ftruncate() at the end removes what remains of a longer file.
    r.fd = ::open(destURL->path().c_str(), O_RDWR | O_CLOEXEC);
    ThrowIf(r.fd < 0, kCXErrNilP);

    if (r.progress) {
      // The subtraction is unsigned, so a selection that ends before it starts would otherwise
      // give a huge length.
      const uint64_t length = end > start ? end - start : 0;
      r.progress->progressSet(int64_t(length / kBlockFrames), "Exporting As \"" + fileNameOf(destURL) + "\"",
                              "Cycles to process", false);
      r.progress->progressStart();
      r.progressStarted = true;
    }

    float* buffers[2] = {r.left.data(), r.right.data()};
    const float monoGain = settingsMonoGain();
    uint64_t total = 0;
    OSStatus readStatus = 0;
    // One block through the encoder into the file; a negative result of
    // LAME's fails the export.
    auto encode = [&](uint32_t frames) {
      // Limiting comes after routing because the mix can exceed full scale: 0.9 and 0.9 with a
      // gain of 1 make 1.8.
      routeChannels(buffers[0], buffers[1], channels, channelCode, mono, monoGain, frames);
      // LAME's analysis stops the program on a sample that is not a number.
      LimitToFullScale(buffers[0], frames);
      LimitToFullScale(buffers[1], frames);
      const int n =
          lame_encode_buffer_ieee_float(mGF, buffers[0], buffers[1], int(frames), r.output.data(), int(kOutputBytes));
      ThrowIf(n < 0, n);
      if (n > 0) throwIfFailed(writeAll(r.fd, r.output.data(), size_t(n), &total));
    };

    uint64_t pos = start;
    const int delay = lame_get_encoder_delay(mGF);
    if (delay > int(kBlockFrames)) {
      ReportError("ERROR: encoderLatency > audioBufferLen", kCXErrIErr);
    } else if (delay > 0 && pos < end) {
      // The first read is as long as the encoder's delay, and full blocks follow. With a delay of
      // 576 and 20000 frames the reads are 576, 8192, 8192 and 3040.
      const uint32_t want = uint32_t(std::min<uint64_t>(uint64_t(delay), end - pos));
      uint32_t got = 0;
      readStatus = fileReader->readSync(buffers, channels, want, pos, &got, false);
      // Frames delivered along with an error are still encoded; the status then keeps the loop
      // below from starting.
      if (got > 0) encode(got);
      pos += got;
    }
    // Starts at 1 only to let the first pass through the loop's condition.
    uint32_t got = 1;
    for (int64_t block = 0; (readStatus == 0) && got > 0 && pos < end; ++block) {
      const uint32_t want = uint32_t(std::min<uint64_t>(kBlockFrames, end - pos));
      got = 0;
      readStatus = fileReader->readSync(buffers, channels, want, pos, &got, false);
      // No frames without an error also ends the loop, which could otherwise never advance.
      if (got == 0) break;
      encode(got);
      pos += got;
      if (r.progress) r.progress->progressUpdate(block);
    }

    // The encoder still holds samples of the last frames. This also runs after a failed read, so
    // the file is completed with what was read before the failure is returned.
    const int flushed = lame_encode_flush(mGF, r.output.data(), int(kOutputBytes));
    ThrowIf(flushed < 0, flushed);
    if (flushed > 0) throwIfFailed(writeAll(r.fd, r.output.data(), size_t(flushed), &total));

    // The frame LAME kept free at the stream's start, after the ID3v2 tag,
    // gets its VBR/Info tag: players read duration and seek points there.
    const size_t tagBytes = lame_get_lametag_frame(mGF, r.output.data(), kOutputBytes);
    // Needs the flushed encoder, still open, since the tag describes the whole stream. LAME
    // returns the size it needs when the buffer is too small, and nothing usable is in the buffer
    // then.
    if (tagBytes > 0 && tagBytes <= kOutputBytes) {
      const off_t at = off_t(id3v2SizeAt(r.fd));
      // Overwrites bytes already counted, so total is unchanged.
      const ssize_t put = ::pwrite(r.fd, r.output.data(), tagBytes, at);
      throwIfFailed(put == ssize_t(tagBytes) ? 0 : put < 0 ? OSStatus(errno) : OSStatus(EIO));
    }
    disposeLameGF();
    // total counts the bytes appended from offset 0, so the file ends exactly where this encoding
    // did.
    throwIfFailed(::ftruncate(r.fd, off_t(total)) == 0 ? 0 : OSStatus(errno));
    throwIfFailed(::fsync(r.fd) == 0 ? 0 : OSStatus(errno));
    const int fd = r.fd;
    // Taken from the cleanup first, so the descriptor is not closed twice if this close fails.
    r.fd = -1;
    throwIfFailed(::close(fd) == 0 ? 0 : OSStatus(errno));
    // Reaching the end of the source early counts as success; any other read status fails the
    // export even though the file was completed.
    status = readStatus == kCXErrEOF ? 0 : readStatus;
  } catch (const CXException& e) {
    status = e.GetCode();
    ReportError("exportAsMP3", status);
  }
  if (status == 0) return true;
  if (error) *error = XError::make(status, exportErrorText(status));
  return false;
}
