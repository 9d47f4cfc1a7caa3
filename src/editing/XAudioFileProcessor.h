#pragma once
// The offline processing toolbox: class operations that read a source file
// (the whole file or a selection) in blocks, transform the frames and write
// them from frame 0 into a destination the caller has prepared, under the
// shared progress. Only end of file ends a block loop normally; any other
// read, write, converter or completion failure aborts with its status, so a
// caller never takes a truncated result for the user's audio.

#include <cstddef>
#include <cstdint>

#include "core/CXException.h"
#include "core/XLockable.h"

class XAudioFile;
class XAudioGenerator;
class XAudioIOProcessor;
class XAudioFileBuffers;
class XAudioFileStatistcs;
class XAudioSelection;
class XDeclicker;
class XEnvelopeStage;
class XPhysicalAudioFile;

class XAudioFileProcessor : public XLockable {
public:
  static constexpr uint32_t kBlockFrames = 8192;
  // What normalizeTo answers (and normFactor reports) for a selection of zeros only.
  static constexpr OSStatus kSilentSelection = 1000;

  // A logical or a physical file; a logical one is worked on through its
  // physical file (none: 'iErr' from every access).
  class File {
  public:
    File(std::nullptr_t = nullptr) {}
    File(XAudioFile* audioFile);
    File(XPhysicalAudioFile* physicalFile) : given_(physicalFile != nullptr), file_(physicalFile) {}

    bool given() const noexcept { return given_; }
    XPhysicalAudioFile* physical() const noexcept { return file_; }
    uint32_t numOfChannels() const;
    uint64_t numOfFrames() const;
    float sampleRate() const;
    int32_t numOfBitsPerSample() const;
    OSStatus readSync(XAudioFileBuffers* buffers) const;
    OSStatus writeSync(XAudioFileBuffers* buffers) const;
    OSStatus startWriting() const;
    OSStatus endWriting(uint64_t numOfFrames) const;

  private:
    bool given_ = false;
    XPhysicalAudioFile* file_ = nullptr;
  };

  XAudioFileProcessor() = delete;

  // Sample functions; a nil selection means the whole source, all channels.
  static OSStatus removeDC(File in, File out, const XAudioSelection* selection);
  static OSStatus swapLRChannels(File in, File out, const XAudioSelection* selection);
  // A negative destination channel means every channel but the source one.
  static OSStatus copyChannel(File in, File out, const XAudioSelection* selection, int64_t sourceChannelID,
                              int64_t destChannelID);
  static OSStatus reverse(File in, File out, const XAudioSelection* selection);
  static OSStatus invert(File in, File out, const XAudioSelection* selection);
  static OSStatus fade(File in, File out, const XAudioSelection* selection, const XEnvelopeStage* envelope);
  static OSStatus applyDither(File in, File out, const XAudioSelection* selection, int64_t bitDepth);
  static OSStatus fillDummyAudioFile(File out, uint64_t numOfFrames);
  static OSStatus funcTemplate(File in, File out, const XAudioSelection* selection);

  // Searches; the given position when there is no crossing or on failure.
  static uint64_t findPreviousZeroCrossing(File file, uint64_t fromWhere, int32_t channelID);
  static uint64_t findNextZeroCrossing(File file, uint64_t fromWhere, int32_t channelID);

  // Level.
  static OSStatus normalize(File in, File out, const XAudioSelection* selection);
  static OSStatus normalizeTo(File in, File out, const XAudioSelection* selection, double newPeak);
  // 1 / peak; 0.0 for a silent selection, 1.0 on any other failure.
  static float normFactor(File file, const XAudioSelection* selection);
  static OSStatus statistics(File file, const XAudioSelection* selection, XAudioFileStatistcs* prms);

  // Whole-file sample-rate conversion to the destination's rate and channels.
  static OSStatus resample(File in, File out, int64_t qualityID);
  static OSStatus resample(File in, File out, int64_t qualityID, bool applyDither, bool extendToNextCDFrame);
  static OSStatus resample(File in, File out, int64_t qualityID, int32_t mixMode, float multiToMonoChGain,
                           bool applyDither, bool extendToNextCDFrame);
  // Stop-band attenuation (dB) and transition width (fraction of the
  // destination rate) of a quality.
  static void resampleQuality(int64_t qualityID, float* attenuation, float* widthFraction);

  // Rendering through an effect processor, which pulls the frames it needs
  // from its own sample giver in requests of at most 512 frames. The first
  // form makes the source that giver and writes selection length / IORatio
  // frames (the cross-fade arguments are not used); the second pulls through
  // the giver the caller has set, then appends up to `tailLength` frames of
  // the processor's tail, faded out when asked. A nil selection is the whole
  // source; -50 for a missing source, processor or destination.
  static OSStatus processFx(XAudioGenerator* source, XAudioIOProcessor* processor, File out,
                            const XAudioSelection* selection, bool applyXFades, uint32_t xFadesLength);
  static OSStatus processFx(File source, XAudioIOProcessor* processor, uint64_t tailLength, bool fadeOutOnTail,
                            File out, const XAudioSelection* selection);

  // Declicker: frames written, 0 on failure.
  static uint64_t doAnalizeAndRepair(XDeclicker* declicker, File out);
  static uint64_t doRepair(XDeclicker* declicker, File out);

  // The last frame after `from` whose waveform matches the one at `from`
  // within the first matching block; `from` when none, 0 on failure.
  static uint64_t findAutoLoop(File file, uint64_t from, bool lookForward, float tollerance);
};
