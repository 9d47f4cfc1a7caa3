#pragma once
// What the batch tests share: a project with its documents list and batch
// processor, sox-made files, a receiver that records the module's messages
// and a text of the module's whole state to compare.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocsListTestSupport.h"
#include "batch/XBatchProcessor.h"
#include "core/XReceiverProtocol.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListOpenPanel.h"
#include "support/TempDir.h"

namespace batchtest {

class Messages : public CfObject, public XReceiverProtocol {
public:
  void addController(XController*) override {}
  void removeController(XController*) override {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override;
  bool isReceiving() const override { return true; }
  // "message" or "message:<number>" in order.
  std::vector<std::string> seen;
  size_t count(std::string_view message) const;
  void clear() { seen.clear(); }
};

// An open panel that answers OK with the files given, counting its runs.
struct ScriptedOpenPanel : XAudioDocsListOpenPanel {
  std::vector<Ref<CfURL>> answer;
  int shown = 0;
  void beginSheet(const Options&, Completion completion) override {
    ++shown;
    completion(1, answer);
  }
};

// A stereo sine file of that length at that rate; fails the test when sox fails.
void soxFile(const std::string& path, double seconds, int rate = 44100);

// The rows, the slots with their parameters, the destination settings and
// the shown editor, as one text.
std::string stateText(XBatchProcessor& batch);

struct BatchTest : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  Ref<XAudioDocsListController> list;
  Ref<XBatchProcessor> batch;
  Ref<UndoManager> undo;
  Ref<Messages> messages;
  brevtest::AlertScript alerts;

  void SetUp() override;
  void TearDown() override;
  // A sox file in the test folder, added to the documents list.
  Ref<XAudioDocsListAudioFileItem> addFile(const std::string& name, double seconds = 1.0);
  // Closes the open undo group, as the end of an event does.
  void endEvent() { undo->endEventGroup(); }
};

}  // namespace batchtest
