#pragma once
// The project's batch processor, as yet with an empty table: it takes part
// in the project as a sound source, archives and restores its entry, and
// refuses every file with a clear error until the processor lands.

#include <cstdint>

#include "engine/XAudioGenerator.h"

class CfURL;
class XAudioSelection;

class XBatchProcessor : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XBatchProcessor";

  // init:
  explicit XBatchProcessor(uint32_t numOfChannels);
  // Decodes with the sound-source base's keys; null on a bad archive.
  static Ref<XBatchProcessor> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // 'asrt' for a file that is not there; otherwise the table refuses the
  // row (logged as 'iErr'). Null either way until the table lands.
  CfRef addBatchProcessorItemByURL(const CfURL* url, int64_t index, const XAudioSelection* selection,
                                   const Ref<CfString>& fileName);
  bool audioFileMarkersToBatchProcessor(const CfURL* url);
  bool audioFileRegionsToBatchProcessor(const CfURL* url);
  bool isLoadedOnBatchProcessor(const CfURL* url) const;
  uint64_t numOfBatchProcessorItems() const { return 0; }

  // The restore entry "XBatchProcessor": "batchProcessorItemProjectRestores"
  // with the sound-source base's entry inside.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }

protected:
  explicit XBatchProcessor(DecodeTag tag) : XAudioGenerator(tag) {}
  ~XBatchProcessor() override;
};
