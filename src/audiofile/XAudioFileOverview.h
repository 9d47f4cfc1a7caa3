#pragma once
// The waveform overview of one physical file: per channel the minimum and
// maximum sample over 1024-frame points in memory and over 32-frame steps in
// two files on disk, answering peak requests at any zoom and kept up to date
// after cuts, inserts and replaces. Used from the main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "audiofile/XFile.h"
#include "audiofile/XOverviewBuffer.h"
#include "core/XUndoer.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class XAudioFileFactory;
class XPhysicalAudioFile;

class XAudioFileOverview : public CfObject, public XUndoer {
public:
  static constexpr uint32_t kFramesPerStep = 32;
  static constexpr uint32_t kFramesPerRAMPoint = 1024;

  // Builds an overview from samples as they pass, in blocks of any size: the
  // step files and the RAM points come out as a rebuild from the same
  // samples would make them. Used by one thread at a time.
  class Builder {
  public:
    // `files`: two empty files per channel (2c minimum, 2c + 1 maximum);
    // `ram`: the points' buffer, one point per 1024 frames and one more.
    Builder(const Ref<CfArray>& files, const Ref<XOverviewBuffer>& ram, uint32_t numOfChannels);
    // A RAM buffer of the points of a file of that size.
    static Ref<XOverviewBuffer> newRAMOverview(uint32_t numOfChannels, uint64_t numOfFrames);
    // Throws CXException when a step file cannot be written.
    void add(const float* const* channels, uint32_t numOfFrames);
    // The last partial point; the files hold every step afterwards.
    void finish();
    uint64_t numOfFrames() const noexcept { return added_; }
    Ref<CfArray> files() const { return files_; }
    Ref<XOverviewBuffer> ramOverview() const { return ram_; }

  private:
    struct State;  // the step writer and the point in the making
    std::shared_ptr<State> state_;
    Ref<CfArray> files_;
    Ref<XOverviewBuffer> ram_;
    uint64_t added_ = 0;
  };

  // Takes the project's stored overview files when they are complete, else
  // builds new ones from the audio (under the progress window).
  XAudioFileOverview(XPhysicalAudioFile* physicalAudioFile, XAudioFileFactory* audioFileFactory);
  // Takes what a builder made of this file's samples; a builder that saw
  // another number of frames or channels leaves the overview to be built
  // from the audio, as above.
  XAudioFileOverview(XPhysicalAudioFile* physicalAudioFile, XAudioFileFactory* audioFileFactory, const Builder& built);

  static bool useFastRebuildForGraphicOvrw();
  static void setUseFastRebuildForGraphicOvrw(bool fast);

  // Peak requests.
  OSStatus overviews(XOverviewBuffer* request, uint64_t numOfPix);
  OSStatus getOverviewsFromRAMOvrw(XOverviewBuffer* request, uint64_t numOfPix);
  OSStatus getOverviewsFromFileOvrw(XOverviewBuffer* request, uint64_t numOfPix);
  OSStatus getOverviewsFromFile(XOverviewBuffer* request, uint64_t numOfPix);

  // Building and maintenance.
  OSStatus prepareAll();
  OSStatus rebuildGraphicOverview();
  OSStatus rebuildGraphicOverview(uint64_t from, uint64_t to);
  void updateRAMOverview();
  OSStatus cutGraphicOverview(uint64_t from, uint64_t to);
  OSStatus cutGraphicOverviewFast(uint64_t from, uint64_t to);
  OSStatus replaceGraphicOverview(uint64_t from, uint64_t to, uint64_t numOfFrames);
  OSStatus replaceGraphicOverviewFast(uint64_t from, uint64_t to, uint64_t numOfFrames);
  OSStatus saveAudioFileOverviews();

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  bool shouldRebuildOverviews() const noexcept { return shouldRebuildOverviews_; }
  Ref<XPhysicalAudioFile> physicalAudioFile() const;
  Ref<XAudioFileFactory> audioFileFactory() const;
  void setAudioFileFactory(const Ref<XAudioFileFactory>& factory);
  // Two XFile objects per channel: 2c the minimum file of channel c, 2c + 1
  // its maximum file.
  Ref<CfArray> overviewFiles() const { return overviewFiles_; }
  void setOverviewFiles(const Ref<CfArray>& files);
  Ref<XOverviewBuffer> mRAMOverviewBuffer() const { return mRAMOverviewBuffer_; }
  void setMRAMOverviewBuffer(const Ref<XOverviewBuffer>& buffer) { mRAMOverviewBuffer_ = buffer; }

protected:
  ~XAudioFileOverview() override;

private:
  XPhysicalAudioFile& file() const;
  XFile* overviewFile(size_t i) const;
  void checkFileList(uint32_t numOfChannels) const;
  void fitRAMOverview(uint32_t numOfChannels, uint64_t numOfFrames);
  Ref<CfArray> newTempOverviewFiles(uint32_t numOfChannels) const;
  bool storedFilesAreComplete() const;

  bool shouldRebuildOverviews_ = true;
  WeakRef<XPhysicalAudioFile> physicalAudioFile_;
  WeakRef<XAudioFileFactory> audioFileFactory_;
  Ref<CfArray> overviewFiles_;
  Ref<XOverviewBuffer> mRAMOverviewBuffer_;
};
