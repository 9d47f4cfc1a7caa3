#pragma once
// A project document for the package tests: a driver with two buses, the
// document made by init() and made current, its own Trash (XDG_DATA_HOME in
// the test's folder), scripted panels, and sox files placed as the project's
// copies. Also a snapshot of a folder tree, to tell whether anything in it
// changed.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "export/XExportPanelPresenter.h"
#include "platform/documents/DocumentPanels.h"

class XAudioDocsListAudioFileItem;
class XAudioDocsListController;
class XAudioDriver;
class XAudioOutputManager;
class XAudioProjectDocument;

namespace brevtest {

// Answers the panels and questions from queues; an empty queue answers
// Cancel. Records what it was asked.
class ScriptedPanels : public DocumentPanels {
public:
  ScriptedPanels() { install(this); }
  ~ScriptedPanels() override { install(nullptr); }
  std::optional<std::string> runSavePanel(const SavePanelRequest& request) override;
  SaveChangesAnswer askSaveChanges(const std::string& displayName) override;
  bool askRevert(const std::string& displayName) override;
  std::optional<std::string> runFolderPanel(const FolderPanelRequest& request) override;

  std::vector<std::string> savePaths;
  std::vector<SaveChangesAnswer> saveAnswers;
  std::vector<bool> revertAnswers;
  std::vector<SavePanelRequest> requests;
  std::vector<std::string> folderPaths;
  std::vector<FolderPanelRequest> folderRequests;
  std::vector<std::string> asked;
};

// Export panels that answer the file or folder the test set, and count the asks.
class ScriptedExportPanels : public XExportPanelPresenter {
public:
  ScriptedExportPanels() : previous_(Install(this)) {}
  ~ScriptedExportPanels() override { Install(previous_); }
  bool runSavePanel(std::string_view, XExportAudioFileCustomViewController*, Ref<CfURL>* url) override {
    ++asked;
    *url = file;
    return true;
  }
  bool runFolderPanel(XExportAudioFileCustomViewController*, Ref<CfURL>* out) override {
    ++asked;
    *out = folder;
    return true;
  }
  bool runFolderPanelWithMessage(std::string_view message, XExportAudioFileCustomViewController* accessory,
                                 Ref<CfURL>* out) override {
    messages.emplace_back(message);
    return runFolderPanel(accessory, out);
  }
  Ref<CfURL> file, folder;
  int asked = 0;
  std::vector<std::string> messages;

private:
  XExportPanelPresenter* previous_;
};

// The audio driver and two buses the players sign in to.
class DriverWithBuses {
public:
  DriverWithBuses();
  ~DriverWithBuses();

private:
  Ref<XAudioDriver> driver_;
  std::vector<Ref<XAudioOutputManager>> buses_;
};

// The project copy of a sox file: a CAF copy of linear PCM at the file's own
// rate written into the package's "AudioFiles" as `name`.caf and listed, the
// way a file placed there is taken in. Null when the copy failed.
Ref<XAudioDocsListAudioFileItem> addProjectCopy(XAudioDocsListController& list, const std::string& soxFile,
                                                const std::string& name);

// A project document made by init(), made current and saved as `package`,
// with a project copy of a sox file for each name. Null on failure.
Ref<XAudioProjectDocument> makeSavedProject(const std::string& package, const std::vector<std::string>& names,
                                            const std::string& soxFolder, double seconds);
// The Trash of this process: under `dataHome` (XDG_DATA_HOME).
void useDataHome(const std::string& dataHome);

// Every entry under `root` (not following links): its kind, and for files
// the content's hash and the inode, for links the target.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshot(const std::string& root, bool withInodes = false);
std::string describe(const TreeSnapshot& s);

// The names of the files in the Trash of the test's data folder.
std::vector<std::string> trashedNames(const std::string& dataHome);

}  // namespace brevtest
