// A batch preset file loaded into a batch processor of its own.
#include "batch/XBatchProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzBatchPreset(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  brevFuzzUseFrameworkManager();
  const std::string path = brevFuzzWriteFile("batch.brevBatchPreset", data, size);
  Ref<XBatchProcessor> batch = makeRef<XBatchProcessor>(2);
  batch->loadPreset(CfURL::fromFilePath(path).get());
  batch->dispose();
  return 0;
}
