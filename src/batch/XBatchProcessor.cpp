#include "batch/XBatchProcessor.h"

#include <mutex>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kItemsKey[] = "batchProcessorItemProjectRestores";

bool refuse(const char* operation, const CfURL* url) {
  SystemLogf("[XBatchProcessor %s] the batch table cannot hold files yet: %s", operation,
             url ? url->path().c_str() : "(none)");
  ReportError(std::string("XBatchProcessor ") + operation, kCXErrIErr);
  return false;
}

}  // namespace

XBatchProcessor::XBatchProcessor(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  setTitle(CfString::fromUTF8("Batch Processor"));
}

XBatchProcessor::~XBatchProcessor() = default;

Ref<XBatchProcessor> XBatchProcessor::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XBatchProcessor> b = Ref<XBatchProcessor>::adopt(new XBatchProcessor(DecodeTag{}));
  if (!b->decodeWithCoder(coder)) return {};
  return b;
}

void XBatchProcessor::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

CfRef XBatchProcessor::addBatchProcessorItemByURL(const CfURL* url, int64_t, const XAudioSelection*,
                                                  const Ref<CfString>&) {
  if (!url || !XFileUtilities::existsOnDisk(url)) {
    ReportError("XBatchProcessor addBatchProcessorItemByURL", kCXErrAsrt);
    return {};
  }
  refuse("addBatchProcessorItemByURL", url);
  return {};
}

bool XBatchProcessor::audioFileMarkersToBatchProcessor(const CfURL* url) {
  return refuse("audioFileMarkersToBatchProcessor", url);
}

bool XBatchProcessor::audioFileRegionsToBatchProcessor(const CfURL* url) {
  return refuse("audioFileRegionsToBatchProcessor", url);
}

bool XBatchProcessor::isLoadedOnBatchProcessor(const CfURL*) const { return false; }

bool XBatchProcessor::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kItemsKey, CfArray::make(true));
    ThrowIf(!XAudioGenerator::prepareProjectRestore(*mine, error), kCXErrIErr);
    dict.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XBatchProcessor prepareProjectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XBatchProcessor::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    ThrowIf(!mine, kCXErrIErr);
    ThrowIf(!XAudioGenerator::projectRestore(*mine, error), kCXErrIErr);
  } catch (const CXException& e) {
    ReportError("XBatchProcessor projectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
  NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
  return true;
}
