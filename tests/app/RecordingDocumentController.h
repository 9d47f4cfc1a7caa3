/*
 * Takes the document controller's place in shell tests, writing the actions asked of it into one
 * ordered list and answering from flags the test sets. The two yes-or-no queries leave no entry.
 * Its destructor installs null and does not bring back a controller that was there before.
 */
#pragma once
// Test helper: a document controller that records what the shell asks of it
// and answers as the test sets it up. Installed for its lifetime.

#include <string>
#include <vector>

#include "app/XAppDocumentController.h"

namespace brevtest {

struct RecordingDocumentController : XAppDocumentController {
  std::vector<std::string> calls;
  bool hasProject = false;
  bool untitledWorks = true;
  bool addWorks = true;
  bool openWorks = true;
  OSStatus openError = 0;
  TerminateReply reply = TerminateReply::now;

  RecordingDocumentController() { XAppDocumentController::install(this); }
  ~RecordingDocumentController() override { XAppDocumentController::install(nullptr); }

  void openProject(const std::string& path, OpenCompletion done) override {
    calls.push_back("openProject " + path);
    // A failed open leaves an earlier project in place, whereas a failed openUntitledProject
    // clears the flag.
    if (openWorks) hasProject = true;
    // The completion runs before openProject returns, so the caller sees its effects at once.
    done(openWorks, openError);
  }
  bool hasCurrentProject() override { return hasProject; }
  bool openUntitledProject() override {
    calls.push_back("openUntitledProject");
    hasProject = untitledWorks;
    return untitledWorks;
  }
  bool addAudioFile(const std::string& path) override {
    calls.push_back("addAudioFile " + path);
    return addWorks;
  }
  TerminateReply applicationShouldTerminate() override {
    calls.push_back("applicationShouldTerminate");
    return reply;
  }
  void applicationWillTerminate() override { calls.push_back("applicationWillTerminate"); }
  bool hasEditedDocuments() override { return false; }
  void setupInstrumentsMenu() override { calls.push_back("setupInstrumentsMenu"); }
};

}  // namespace brevtest
