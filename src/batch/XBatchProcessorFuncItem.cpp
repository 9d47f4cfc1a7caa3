/*
 * Keeps one slot tied to a parameter object that matches its function ID, and saves and restores
 * the two as nested dictionary entries. Construction, setFuncID and projectRestore all lead to
 * initFuncPrms when the function changes, which builds the new object, swaps it in and disposes of
 * the old one.
 */
#include "batch/XBatchProcessorFuncItem.h"

#include <atomic>

#include "audiofile/XUndoStateValues.h"
#include "batch/XBatchProcessor.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfNumber.h"

namespace {

constexpr const char kFuncIDKey[] = "funcID";
constexpr const char kFuncONKey[] = "funcON";
constexpr const char kHasEditorKey[] = "hasFuncEditor";

// Relaxed order is enough because only distinct values matter. Counting starts at 1, so a slot
// does not receive the field's initial 0.
std::atomic<int64_t> gNextUniqueID{1};

}  // namespace

Ref<XBatchProcessor> XBatchProcessorFuncItem::batchProcessor() const { return batchProcessor_.lock(); }

XBatchProcessorFuncItem::XBatchProcessorFuncItem(XBatchProcessor* batchProcessor, int64_t funcID, bool funcON)
    : batchProcessor_(batchProcessor), funcON_(funcON) {
  setFuncID(funcID);
  uniqueID_ = gNextUniqueID.fetch_add(1, std::memory_order_relaxed);
}

XBatchProcessorFuncItem::~XBatchProcessorFuncItem() {
  if (funcPrms_) funcPrms_->dispose();
}

void XBatchProcessorFuncItem::setFuncID(int64_t funcID) {
  // An ID outside make's table, say 13, yields an object whose own ID is -1, so asking for 13
  // again does not match and builds a fresh object.
  if (funcPrms_ && funcPrms_->funcID() == funcID) return;
  initFuncPrms(funcID);
}

void XBatchProcessorFuncItem::initFuncPrms(int64_t funcID) {
  Ref<XBatchProcessor> b = batchProcessor();
  bool editor = false;
  Ref<XBatchProcessorFuncPrms> prms = XBatchProcessorFuncPrms::make(funcID, b.get(), &editor);
  // The new object is in place before the old one is disposed of, and an exception from make
  // leaves the slot as it was.
  Ref<XBatchProcessorFuncPrms> old = std::exchange(funcPrms_, prms);
  hasFuncEditor_ = editor;
  if (old) old->dispose();
}

Ref<CfString> XBatchProcessorFuncItem::funcTitle() const {
  return funcPrms_ ? funcPrms_->funcTitle() : CfString::fromUTF8("None");
}

bool XBatchProcessorFuncItem::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    // Joins dict only after the parameters have saved, so a failure leaves dict unchanged.
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kFuncIDKey, CfNumber::fromInt64(funcID()));
    mine->setObject(kFuncONKey, CfNumber::fromInt64(funcON_ ? 1 : 0));
    mine->setObject(kHasEditorKey, CfNumber::fromInt64(hasFuncEditor_ ? 1 : 0));
    if (funcPrms_ && funcPrms_->prepareProjectRestore(*mine, nullptr)) {
      dict.setObject(kClassName, mine);
      return true;
    }
    xundostate::fail(error, 0, "XBatchProcessorFuncItem - Unknown Error");
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), "XBatchProcessorFuncItem - Unknown Error");
  }
  return false;
}

bool XBatchProcessorFuncItem::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    if (!mine) {
      ReportError("projectRestore", kCXErrIErr);
      return false;
    }
    // Both values are read before either is applied, so a damaged one throws while the slot is
    // still unchanged. The stored editor flag is not read, since make works it out whenever an
    // object is built.
    const int64_t id = xundostate::integer(*mine, kFuncIDKey);
    const bool on = xundostate::boolean(*mine, kFuncONKey);
    setFuncID(id);
    setFuncON(on);
    // Without their entry the parameters keep their defaults; a damaged
    // entry refuses the whole slot.
    if (funcPrms_ && !funcPrms_->projectRestore(*mine, nullptr) &&
        mine->objectForKey(XBatchProcessorFuncPrms::kClassName))
      ThrowCX(kCXErrIErr);
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), "XBatchProcessorFuncItem - Unknown Error");
    return false;
  }
}
