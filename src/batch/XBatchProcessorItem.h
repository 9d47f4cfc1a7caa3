#pragma once
// One row of the batch processor's file table: a source file of the
// project's documents list, its facts, the range to process and the row's
// name, unique in the table.

#include <cstdint>

#include "audiofile/XAudioSelection.h"
#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class XBatchProcessor;

class XBatchProcessorItem : public CfObject, public XAudioProjectClient, public XAudioSelectionDelegate {
public:
  static constexpr const char kClassName[] = "XBatchProcessorItem";

  // initByURL:itemURL:itemName:audioSelection: (all optional). Without a
  // selection the row covers the whole file and uses all of it.
  static Ref<XBatchProcessorItem> initByURL(XBatchProcessor* batchProcessor, const Ref<CfURL>& url,
                                            const Ref<CfString>& name, const XAudioSelection* selection);

  Ref<XBatchProcessor> batchProcessor() const;
  Ref<CfString> itemName() const { return itemName_; }
  void setItemName(const Ref<CfString>& name);
  Ref<CfURL> itemURL() const { return itemURL_; }
  // Stores the URL and refreshes the file facts.
  void setItemURL(const Ref<CfURL>& url);
  Ref<CfString> itemFormat() const { return itemFormat_; }
  int64_t itemNumOfBits() const noexcept { return itemNumOfBits_; }
  int64_t itemSampleRate() const noexcept { return itemSampleRate_; }
  int64_t itemNumOfChannels() const noexcept { return itemNumOfChannels_; }
  int64_t itemNumOfFrames() const noexcept { return itemNumOfFrames_; }
  bool itemProcessed() const noexcept { return itemProcessed_; }
  void setItemProcessed(bool v) noexcept { itemProcessed_ = v; }
  bool itemIsSelected() const noexcept { return itemIsSelected_; }
  void setItemIsSelected(bool v) noexcept { itemIsSelected_ = v; }
  const Ref<XAudioSelection>& itemAudioSelection() const noexcept { return itemAudioSelection_; }
  bool useAllFileLength() const noexcept { return useAllFileLength_; }
  void setUseAllFileLength(bool v);

  // Refreshes the facts through the documents list and the factory; NO
  // without a URL.
  bool updateData();
  // Pulls a selection in use back inside the file.
  void updateAudioSelection();
  uint64_t audioSelectionMaxValue(const XAudioSelection& selection) override;

  // Entry "XBatchProcessorItem": "itemName", "itemURL" (the URL's text),
  // "useAllFileLength" and the selection's own entry.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  bool prepareCommonRestore(CfDictionary& dict, Ref<XError>* error, const CfDictionary* userData);
  bool doCommonRestore(const CfDictionary& dict, Ref<XError>* error, const CfDictionary* userData);

  // init: no batch processor, URL, name or selection yet.
  XBatchProcessorItem() = default;

protected:
  ~XBatchProcessorItem() override = default;

private:
  void setDefaultFacts();

  WeakRef<XBatchProcessor> batchProcessor_;
  Ref<CfString> itemName_;
  Ref<CfURL> itemURL_;
  Ref<CfString> itemFormat_;
  int64_t itemNumOfBits_ = 16;
  int64_t itemSampleRate_ = 44100;
  int64_t itemNumOfChannels_ = 2;
  int64_t itemNumOfFrames_ = 0;
  bool itemProcessed_ = false;
  bool itemIsSelected_ = false;
  bool useAllFileLength_ = false;
  Ref<XAudioSelection> itemAudioSelection_;
};
