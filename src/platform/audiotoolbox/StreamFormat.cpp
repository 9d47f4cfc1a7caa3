/*
 * Maps libsndfile's format word to a stream description and back, and fills in the packet and
 * frame sizes that follow from a format. Linear PCM sizes go through completePCM, which reads the
 * bit depth and channel count, so those two must be set before it runs. FLAC depth and the
 * subtypes without a format ID of their own travel in mFormatFlags, and the functions here agree
 * on that encoding. Nothing is kept between calls. Failure is a return value: 0 from toSndFormat,
 * a status from fillFormatInfo.
 */
#include "platform/audiotoolbox/StreamFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/StatusException.h"

namespace {

// Containers taken as big-endian when the format word has no explicit byte order; an endian bit in
// the word overrides this.
bool bigEndianContainer(int major) {
  return major == SF_FORMAT_AIFF || major == SF_FORMAT_CAF || major == SF_FORMAT_AU || major == SF_FORMAT_SD2;
}

}  // namespace

// Bits are rounded up to whole bytes: 24-bit stereo gives 3 * 2 = 6 bytes per frame, and 20 bits
// would also take 3 bytes per sample. A PCM packet is one frame, so both byte counts are equal.
void StreamFormat::completePCM(AudioStreamBasicDescription* a) {
  const uint32_t bytes = (a->mBitsPerChannel + 7) / 8;
  a->mFramesPerPacket = 1;
  a->mBytesPerFrame = bytes * a->mChannelsPerFrame;
  a->mBytesPerPacket = a->mBytesPerFrame;
}

AudioStreamBasicDescription StreamFormat::fromSndFormat(int sndFormat, double sampleRate, uint32_t channels) {
  AudioStreamBasicDescription a;
  a.mSampleRate = sampleRate;
  a.mChannelsPerFrame = channels;
  const int major = sndFormat & SF_FORMAT_TYPEMASK;
  const int sub = sndFormat & SF_FORMAT_SUBMASK;
  const int endian = sndFormat & SF_FORMAT_ENDMASK;
  bool big = bigEndianContainer(major);
  if (endian == SF_ENDIAN_LITTLE) big = false;
  if (endian == SF_ENDIAN_BIG) big = true;
  auto pcm = [&](uint32_t bits, uint32_t kind) {
    a.mFormatID = kAudioFormatLinearPCMID;
    a.mBitsPerChannel = bits;
    // A single byte has no order, so 8-bit samples do not get the big-endian flag even in an AIFF
    // or CAF file.
    a.mFormatFlags = kind | kAudioFormatFlagIsPacked | (big && bits > 8 ? kAudioFormatFlagIsBigEndian : 0);
    completePCM(&a);
  };
  // FLAC must leave before the switch: its subtypes are the plain PCM ones, and the switch would
  // describe the stream as linear PCM.
  if (major == SF_FORMAT_FLAC) {
    a.mFormatID = kAudioFormatFLACID;
    a.mFramesPerPacket = 4096;
    // The flags carry the source depth: 3 for 24 bits, 0 for 8 bits, 1 for the rest. toSndFormat
    // reads the same values back, so change both together.
    a.mFormatFlags = sub == SF_FORMAT_PCM_24 ? 3 : sub == SF_FORMAT_PCM_S8 ? 0 : 1;
    return a;
  }
  switch (sub) {
    case SF_FORMAT_PCM_S8: pcm(8, kAudioFormatFlagIsSignedInteger); break;
    case SF_FORMAT_PCM_U8: pcm(8, 0); break;
    case SF_FORMAT_PCM_16: pcm(16, kAudioFormatFlagIsSignedInteger); break;
    case SF_FORMAT_PCM_24: pcm(24, kAudioFormatFlagIsSignedInteger); break;
    case SF_FORMAT_PCM_32: pcm(32, kAudioFormatFlagIsSignedInteger); break;
    case SF_FORMAT_FLOAT: pcm(32, kAudioFormatFlagIsFloat); break;
    case SF_FORMAT_DOUBLE: pcm(64, kAudioFormatFlagIsFloat); break;
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      a.mFormatID = sub == SF_FORMAT_ULAW ? kAudioFormatULawID : kAudioFormatALawID;
      a.mBitsPerChannel = 8;
      completePCM(&a);
      break;
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
      a.mFormatID = kAudioFormatMPEGLayer3ID;
      a.mFramesPerPacket = 1152;
      break;
    default:
      // Something libsndfile decodes that has no description of its own.
      a.mFormatID = FourCharCode("sndf");
      // The subtype is kept in the flags, which lets isLossyFloatDecoded recognise Vorbis and Opus
      // from the description alone.
      a.mFormatFlags = uint32_t(sub);
      break;
  }
  return a;
}

bool StreamFormat::isLossyFloatDecoded(const AudioStreamBasicDescription& a) {
  if (a.mFormatID == kAudioFormatMPEGLayer3ID) return true;
  return a.mFormatID == uint32_t(FourCharCode("sndf")) &&
         (a.mFormatFlags == uint32_t(SF_FORMAT_VORBIS) || a.mFormatFlags == uint32_t(SF_FORMAT_OPUS));
}

// Picks the container from the file type, then the sample coding, then the byte order, and lets
// libsndfile judge the combination at the end.
int StreamFormat::toSndFormat(uint32_t fileType, const AudioStreamBasicDescription& a) {
  int major = 0;
  switch (fileType) {
    case uint32_t(FourCharCode("WAVE")): major = SF_FORMAT_WAV; break;
    case uint32_t(FourCharCode("RF64")): major = SF_FORMAT_RF64; break;
    case uint32_t(FourCharCode("AIFF")):
    case uint32_t(FourCharCode("AIFC")): major = SF_FORMAT_AIFF; break;
    case uint32_t(FourCharCode("caff")): major = SF_FORMAT_CAF; break;
    case uint32_t(FourCharCode("NeXT")): major = SF_FORMAT_AU; break;
    case uint32_t(FourCharCode("Sd2f")): major = SF_FORMAT_SD2; break;
    case uint32_t(FourCharCode("flac")): major = SF_FORMAT_FLAC; break;
    case uint32_t(FourCharCode("MPG3")): major = SF_FORMAT_MPEG; break;
    default: return 0;
  }
  int sub = 0;
  int endian = 0;
  if (a.mFormatID == kAudioFormatLinearPCMID || (major == SF_FORMAT_FLAC && a.mFormatID == kAudioFormatFLACID)) {
    const bool isFloat = a.mFormatID == kAudioFormatLinearPCMID && (a.mFormatFlags & kAudioFormatFlagIsFloat);
    uint32_t bits = a.mBitsPerChannel;
    // A FLAC description holds its depth in the flags, so mBitsPerChannel is replaced here: flags
    // 3 give 24 bits, 0 give 8, others 16.
    if (a.mFormatID == kAudioFormatFLACID) bits = a.mFormatFlags == 3 ? 24 : a.mFormatFlags == 0 ? 8 : 16;
    if (isFloat) {
      sub = bits == 64 ? SF_FORMAT_DOUBLE : bits == 32 ? SF_FORMAT_FLOAT : 0;
    } else {
      switch (bits) {
        // The container decides the sign of 8-bit samples, not the description's flag: WAVE and
        // RF64 store them unsigned, the others get signed ones.
        case 8: sub = major == SF_FORMAT_WAV || major == SF_FORMAT_RF64 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8; break;
        case 16: sub = SF_FORMAT_PCM_16; break;
        case 24: sub = SF_FORMAT_PCM_24; break;
        case 32: sub = SF_FORMAT_PCM_32; break;
        default: sub = 0;
      }
    }
    // A depth without a subtype, such as 12-bit integers or 16-bit floats, ends here.
    if (sub == 0) return 0;
    // Other containers get no endian bits and so keep libsndfile's default order for them.
    if (major == SF_FORMAT_AIFF || major == SF_FORMAT_CAF) {
      const bool big = (a.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0;
      // AIFF-C takes a byte order for integers only, CAF for floats too.
      if (bits > 8 && (!isFloat || major == SF_FORMAT_CAF)) endian = big ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE;
      if (fileType == uint32_t(FourCharCode("AIFF"))) endian = 0;  // plain AIFF is big-endian
    }
  } else if (a.mFormatID == kAudioFormatULawID) {
    sub = SF_FORMAT_ULAW;
  } else if (a.mFormatID == kAudioFormatALawID) {
    sub = SF_FORMAT_ALAW;
  } else if (a.mFormatID == kAudioFormatMPEGLayer3ID) {
    sub = SF_FORMAT_MPEG_LAYER_III;
  } else {
    return 0;
  }
  SF_INFO info{};
  info.samplerate = a.mSampleRate > 0 ? int(a.mSampleRate + 0.5) : 44100;
  info.channels = a.mChannelsPerFrame ? int(a.mChannelsPerFrame) : 1;
  info.format = major | sub | endian;
  // Catches pairs that each looked fine alone: 32-bit float for a FLAC file gets a subtype above,
  // but libsndfile has no such coding and the answer is 0.
  return sf_format_check(&info) ? info.format : 0;
}

AudioStreamBasicDescription StreamFormat::floatClientFormat(const AudioStreamBasicDescription& from) {
  AudioStreamBasicDescription c;
  c.mSampleRate = from.mSampleRate;
  c.mFormatID = kAudioFormatLinearPCMID;
  c.mFormatFlags = kAudioFormatFlagsFloatClient;
  // Non-interleaved sizes count one channel's buffer, so they stay at 4 bytes however many
  // channels there are.
  c.mBytesPerPacket = 4;
  c.mFramesPerPacket = 1;
  c.mBytesPerFrame = 4;
  c.mChannelsPerFrame = from.mChannelsPerFrame;
  c.mBitsPerChannel = 32;
  return c;
}

OSStatus StreamFormat::fillFormatInfo(AudioStreamBasicDescription* a) {
  if (!a) return -50;
  const uint32_t ch = a->mChannelsPerFrame;
  switch (a->mFormatID) {
    case kAudioFormatLinearPCMID:
      // Zero bits would give a frame of zero bytes, so such a description is refused before its
      // sizes are touched.
      if (a->mBitsPerChannel == 0) return FourCharCode("fmt?");
      completePCM(a);
      return 0;
    case kAudioFormatULawID:
    case kAudioFormatALawID:
      a->mBitsPerChannel = 8;
      a->mFormatFlags = 0;
      completePCM(a);
      return 0;
    case kAudioFormatAppleIMA4ID:
      // 64 frames in 34 bytes per channel.
      a->mFramesPerPacket = 64;
      // Stereo makes a packet of 68 bytes.
      a->mBytesPerPacket = 34 * ch;
      break;
    case kAudioFormatMPEG4AACID:
      a->mFramesPerPacket = 1024;
      // A packet size of 0 stands for packets of varying length, here and in the compressed
      // formats below.
      a->mBytesPerPacket = 0;
      break;
    case kAudioFormatAC3ID:
      a->mFramesPerPacket = 1536;
      a->mBytesPerPacket = 0;
      break;
    case kAudioFormatFLACID:
      a->mFramesPerPacket = 4096;
      a->mBytesPerPacket = 0;
      break;
    case kAudioFormatMPEGLayer3ID:
      a->mFramesPerPacket = 1152;
      a->mBytesPerPacket = 0;
      break;
    default: return FourCharCode("fmt?");
  }
  // Reached by the packet formats only; PCM, µ-law and A-law have returned with real frame sizes.
  // The flags are left alone, which preserves FLAC's depth.
  a->mBytesPerFrame = 0;
  a->mBitsPerChannel = 0;
  return 0;
}

std::string StreamFormat::describe(const AudioStreamBasicDescription& a) {
  char id[5] = {};
  for (int i = 0; i < 4; ++i) {
    // The first character sits in the highest byte: 0x6C70636D is taken apart by shifts of 24, 16,
    // 8 and 0 into "lpcm". Bytes outside printable ASCII become '?' to keep the line readable in a
    // log.
    const char c = char((a.mFormatID >> (24 - 8 * i)) & 0xFF);
    id[i] = c >= 0x20 && c < 0x7f ? c : '?';
  }
  char line[200];
  int n = std::snprintf(line, sizeof line, "%2u ch, %6.0f Hz, '%s' (0x%08X)", unsigned(a.mChannelsPerFrame),
                        a.mSampleRate, id, unsigned(a.mFormatFlags));
  std::string out(line, size_t(std::max(n, 0)));
  if (a.mFormatID == kAudioFormatLinearPCMID) {
    const bool isFloat = a.mFormatFlags & kAudioFormatFlagIsFloat;
    const bool big = a.mFormatFlags & kAudioFormatFlagIsBigEndian;
    // The first half is already copied into out, so the same buffer can be used again.
    n = std::snprintf(line, sizeof line, " %u-bit %s%s, %u bytes/frame", unsigned(a.mBitsPerChannel),
                      a.mBitsPerChannel > 8 ? (big ? "big-endian " : "little-endian ") : "",
                      isFloat                                              ? "float"
                      : (a.mFormatFlags & kAudioFormatFlagIsSignedInteger) ? "signed integer"
                                                                           : "unsigned integer",
                      unsigned(a.mBytesPerFrame));
  } else {
    n = std::snprintf(line, sizeof line, " %u bytes/packet, %u frames/packet", unsigned(a.mBytesPerPacket),
                      unsigned(a.mFramesPerPacket));
  }
  out.append(line, size_t(std::max(n, 0)));
  return out;
}
