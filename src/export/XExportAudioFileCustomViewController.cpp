/*
 * Keeps the choices of an export panel and resolves them against a source file, where 0 stands for
 * the source's own value. destAudioFileExportPrms() does the confirming: it settles type,
 * channels, rate and bits, lets describeDestination() fill in the stream description, and returns
 * a parameter record built from a copy of the stored one. The default file type is shared by all
 * controllers and is updated on each confirmation that has its required arguments.
 */
#include "export/XExportAudioFileCustomViewController.h"

#include "audiofile/XPhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/CXException.h"
#include "core/XFileUtilities.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/foundation/StatusException.h"
#include "export/XAudioFileExportPrms.h"

XExportAudioFileCustomViewController::XExportAudioFileCustomViewController()
    : outputPrms_(makeRef<XAudioFileExportPrms>()) {}

XExportAudioFileCustomViewController::~XExportAudioFileCustomViewController() = default;

namespace {

// A copy carries neither processor nor name: they are set on it here.
Ref<XAudioFileExportPrms> fullCopy(const XAudioFileExportPrms& prms) {
  Ref<XAudioFileExportPrms> c = prms.copy();
  c->setIoProcessor(prms.ioProcessor());
  c->setDestAudioFileName(prms.destAudioFileName());
  return c;
}

}  // namespace

// The record is copied on the way out and on the way in, so a caller changing its own record does
// not alter the stored options.
Ref<XAudioFileExportPrms> XExportAudioFileCustomViewController::outputPrms() const { return fullCopy(*outputPrms_); }

void XExportAudioFileCustomViewController::setOutputPrms(const Ref<XAudioFileExportPrms>& prms) {
  // Null restores a fresh record, so outputPrms_ is never null and outputPrms() may dereference it
  // unchecked.
  outputPrms_ = prms ? fullCopy(*prms) : makeRef<XAudioFileExportPrms>();
}

uint32_t XExportAudioFileCustomViewController::destAudioFileTypeID(uint32_t sourceType) const noexcept {
  return audioFileTypeID_ != 0 ? audioFileTypeID_ : sourceType;
}

void XExportAudioFileCustomViewController::fillDestASBD(uint32_t destType, uint32_t sourceChannels, double sourceRate,
                                                        int32_t sourceBits, AudioStreamBasicDescription* asbd) const {
  // Each field falls back separately. With nothing chosen, a source of 2 channels at 48000 Hz that
  // states no bit depth gives 2 channels, 48000 Hz and 16 bits. A fractional source rate loses its
  // fraction.
  XFileUtilities::fillASBD(destType, numOfChannels_ != 0 ? numOfChannels_ : sourceChannels,
                           sampleRate_ != 0 ? sampleRate_ : uint32_t(sourceRate),
                           bitDepth_ != 0 ? bitDepth_ : (sourceBits != 0 ? sourceBits : 16), asbd);
}

namespace {

uint32_t gDefaultAudioFileTypeID = 0;

// The array of five takes a literal of four characters and its terminator, so a code of another
// length does not compile.
constexpr uint32_t code(const char (&c)[5]) { return uint32_t(FourCharCode(c)); }

}  // namespace

uint32_t XExportAudioFileCustomViewController::defaultAudioFileTypeID() noexcept { return gDefaultAudioFileTypeID; }

void XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(uint32_t type) noexcept {
  gDefaultAudioFileTypeID = type;
}

void XExportAudioFileCustomViewController::setSourceAudioFile(XPhysicalAudioFile* file) {
  // Holds a reference of its own, which keeps the file alive until another is set or the
  // controller goes.
  sourceAudioFile_ = Ref<XPhysicalAudioFile>::retain(file);
}

uint32_t XExportAudioFileCustomViewController::openingAudioFileTypeID(uint32_t sourceType) noexcept {
  // The remembered type goes through the same writability test as the source's, so either can end
  // up as 'AIFF'.
  const uint32_t type = gDefaultAudioFileTypeID != 0 ? gDefaultAudioFileTypeID : sourceType;
  return AudioFileTypeTable::isWritable(type) ? type : code("AIFF");
}

void XExportAudioFileCustomViewController::describeDestination(uint32_t channels, uint32_t rate, int32_t bits,
                                                               uint32_t* destAudioFileTypeID,
                                                               AudioStreamBasicDescription* asbd) {
  if (!destAudioFileTypeID || !asbd) return;
  const uint32_t type = *destAudioFileTypeID;
  // A format ID of 0 means "not decided yet": the test after the encoded types relies on it, and a
  // type known to neither group leaves with it still 0.
  asbd->mFormatID = 0;
  asbd->mFormatFlags = 0;
  if (type == code("MPG1") || type == code("MPG2") || type == code("MPG3"))
    asbd->mFormatID = code(".mp3");
  else if (type == code("m4af") || type == code("m4bf") || type == code("mp4f") || type == code("adts"))
    asbd->mFormatID = code("aac ");
  else if (type == code("3gp2") || type == code("3gpp") || type == code("amrf"))
    asbd->mFormatID = code("samr");
  else if (type == code("ac-3"))
    asbd->mFormatID = code("ac-3");
  else if (type == code("flac")) {
    // 16 or 24 bits; none: the source's own.
    asbd->mFormatID = code("flac");
    // So 16 stays 16, while 20, 24, 32 and float depths such as -32 all become 24.
    asbd->mBitsPerChannel = bits == 0 ? 0 : bits > 0 && bits <= 16 ? 16 : 24;
  } else if (type == code("NeXT"))
    asbd->mFormatID = code("ulaw");
  // The encoded types stop here, keeping the rate and channels that came in with the description.
  if (asbd->mFormatID != 0) return;

  const bool littleEndian = type == code("WAVE") || type == code("caff");
  const bool bigEndian = type == code("AIFC") || type == code("AIFF") || type == code("Sd2f");
  if (!littleEndian && !bigEndian) return;
  // 'Sd2f' is always described as integer, so -32 becomes 32-bit integer there and 32-bit float in
  // the other types.
  const bool isFloat = bits < 0 && type != code("Sd2f");
  // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
  const uint32_t width = uint32_t(bits < 0 ? -int64_t(bits) : int64_t(bits));
  // Plain AIFF holds integer samples only; AIFC can declare float. Both are big-endian, so the
  // flag found above still holds.
  if (isFloat && type == code("AIFF")) *destAudioFileTypeID = code("AIFC");
  asbd->mFormatID = code("lpcm");
  asbd->mFormatFlags = kAudioFormatFlagIsPacked |
                       (isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) |
                       (bigEndian ? kAudioFormatFlagIsBigEndian : 0u);
  asbd->mSampleRate = rate;
  asbd->mChannelsPerFrame = channels;
  asbd->mBitsPerChannel = width;
  asbd->mFramesPerPacket = 1;
  // For linear PCM a packet is one frame: 24 bits in stereo give 24 / 8 * 2 = 6 bytes.
  asbd->mBytesPerFrame = asbd->mBytesPerPacket = width / 8 * channels;
}

Ref<XAudioFileExportPrms> XExportAudioFileCustomViewController::destAudioFileExportPrms(
    const XPhysicalAudioFile* source, const CfURL* destURL, const CfRef& audioIOProcessor,
    uint32_t* destAudioFileTypeID, AudioStreamBasicDescription* asbd) const {
  if (!source || !destAudioFileTypeID || !asbd) {
    ReportError("destAudioFileExportPrms", kCXErrParam);
    return {};
  }
  uint32_t type = audioFileTypeID_ != 0 ? audioFileTypeID_ : source->audioFileType();
  // Remembered before describeDestination() may change the type, so a float export chosen as
  // 'AIFF' is remembered as 'AIFF', not 'AIFC'.
  setDefaultAudioFileTypeID(type);
  *asbd = AudioStreamBasicDescription{};
  // The source's description is the base, because the encoded types get little more than a format
  // ID later. Without one the fields stay zero.
  if (const AudioStreamBasicDescription* own = source->audioFileAudioStreamBasicDescription()) *asbd = *own;
  asbd->mFormatID = 0;
  asbd->mFormatFlags = 0;

  Ref<XAudioFileExportPrms> prms = outputPrms();
  // Drops any processor the stored record carries; one is set again below only when the insert
  // effects are to be rendered.
  prms->setIoProcessor({});
  // A folder, or no URL, gives no file name, so the source's name is used instead.
  const bool toFolder = !destURL || XFileUtilities::isAFolder(destURL);
  prms->setDestAudioFileName(
      XFileUtilities::fileNameDeletingExtension(toFolder ? source->sourceFileURL().get() : destURL));

  uint32_t channels = numOfChannels_ != 0 ? numOfChannels_ : source->numOfChannels();
  // Splitting overrides the chosen channel count, as each file written holds one channel.
  if (multiMonoOnly_) {
    channels = 1;
    prms->setMonoStereoMixMode(XAudioFileExportPrms::kMixModeSplitToMonoFiles);
  }
  const int32_t bits = bitDepth_ != 0 ? bitDepth_ : source->numOfBitsPerSample();
  // A chosen rate outside 8000 to 192000 Hz is ignored in favour of the source's.
  const uint32_t rate = sampleRate_ >= 8000 && sampleRate_ <= 192000 ? sampleRate_ : uint32_t(source->sampleRate());
  describeDestination(channels, rate, bits, &type, asbd);
  *destAudioFileTypeID = type;

  if (processInsertPlugins_) prms->setIoProcessor(audioIOProcessor);
  prms->setProcessPluginsAddTail(addTail_);
  prms->setProcessPluginsFadeOutOnTail(fadeOutOnTail_);
  // The tail is counted in frames at the source's rate, not the destination's: 500 ms at 44100 Hz
  // is 22050 frames.
  prms->setProcessPluginsTailLength(uint64_t(double(tailTimeMs_) * double(source->sampleRate()) / 1000.0));
  return prms;
}
