/*
 * Builds the fixture the batch tests run on and turns what the batch processor does into text that
 * can be compared: its messages as strings, its restore state as a dictionary's description. SetUp
 * takes the list from a fresh project, the processor from the list and the undo manager from the
 * processor, so each step needs the one before it.
 */
#include "BatchTestSupport.h"

#include "batch/XBatchProcessorFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "core/XForwardedSettings.h"
#include "platform/corefoundation/CfNumber.h"
#include "project/XAudioProjectDocument.h"

namespace batchtest {

OSStatus Messages::listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) {
  std::string m(message);
  if (auto* n = dynamic_cast<CfNumber*>(prms.get())) m += ":" + std::to_string(n->int64Value());
  seen.push_back(m);
  return 0;
}

size_t Messages::count(std::string_view message) const {
  size_t n = 0;
  // For "Foo" both "Foo" and "Foo:3" count, while "FooBar" does not.
  for (const auto& m : seen) n += m == message || m.rfind(std::string(message) + ":", 0) == 0;
  return n;
}

void soxFile(const std::string& path, double seconds, int rate) {
  ASSERT_EQ(brevtest::RunCommand("sox -D -n -r " + std::to_string(rate) + " -c 2 -b 16 '" + path + "' synth " +
                                 std::to_string(seconds) + " sine 440 2>/dev/null"),
            0)
      << path;
}

std::string stateText(XBatchProcessor& batch) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  if (!batch.prepareCommonBatchProcessorRestore(*d, nullptr)) return "(no state)";
  return d->description();
}

void BatchTest::SetUp() {
  // These settings are static and outlive a test, so they are reset before the project is built.
  XForwardedSettings::resetForTesting();
  XBatchProcessorPitchAndSpeedByRPMFuncPrms::resetLastValues();
  project = std::make_unique<brevtest::DocsListProject>(dir.path().string());
  list = project->list;
  batch = list->batchProcessor();
  ASSERT_TRUE(batch);
  undo = batch->undoManager();
  ASSERT_TRUE(undo);
  messages = makeRef<Messages>();
  batch->addReceiver(messages);
}

void BatchTest::TearDown() {
  // TearDown also runs after SetUp stopped at a failed assertion, when batch can still be null.
  if (batch) batch->removeReceiver(messages);
  batch = {};
  list = {};
  project.reset();
}

Ref<XAudioDocsListAudioFileItem> BatchTest::addFile(const std::string& name, double seconds) {
  const std::string path = dir.file(name);
  soxFile(path, seconds);
  return list->addAudioFile(brevtest::fileURL(path).get());
}

}  // namespace batchtest
