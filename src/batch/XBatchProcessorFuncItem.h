#pragma once
// One slot of the batch processor's function chain: the function's
// parameter object, whether the slot takes part in a run and whether the
// function has a step editor.

#include <cstdint>

#include "batch/XBatchProcessorFuncPrms.h"
#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"

class XBatchProcessor;

class XBatchProcessorFuncItem : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XBatchProcessorFuncItem";

  // init:funcID:funcON:; init is (none, -1, YES), init: (b, -1, YES).
  explicit XBatchProcessorFuncItem(XBatchProcessor* batchProcessor = nullptr, int64_t funcID = -1, bool funcON = true);

  Ref<XBatchProcessor> batchProcessor() const;
  // Keeps the parameters when the slot already has that function.
  void setFuncID(int64_t funcID);
  void initFuncPrms(int64_t funcID);
  int64_t funcID() const { return funcPrms_ ? funcPrms_->funcID() : -1; }
  Ref<CfString> funcTitle() const;
  bool funcON() const noexcept { return funcON_; }
  void setFuncON(bool on) noexcept { funcON_ = on; }
  bool hasFuncEditor() const noexcept { return hasFuncEditor_; }
  const Ref<XBatchProcessorFuncPrms>& funcPrms() const noexcept { return funcPrms_; }
  int64_t uniqueID() const noexcept { return uniqueID_; }
  bool canRenderOffLine() const { return funcPrms_ ? funcPrms_->canRenderOffLine() : true; }

  // Entry "XBatchProcessorFuncItem": "funcID", "funcON", "hasFuncEditor"
  // and the parameters' entry.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XBatchProcessorFuncItem() override;

private:
  WeakRef<XBatchProcessor> batchProcessor_;
  Ref<XBatchProcessorFuncPrms> funcPrms_;
  bool funcON_ = true;
  bool hasFuncEditor_ = false;
  int64_t uniqueID_ = 0;
};
