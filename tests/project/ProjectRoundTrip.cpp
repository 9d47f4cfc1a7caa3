// The runs of the project document's cross-process tests.
//   make <folder> <out>:   makes a project through the document (copies of a
//                          WAV, an AIFF and a FLAC file, a file used in place,
//                          a new temporary file, a file placed in "AudioFiles",
//                          an input), cuts the first 1000 frames of the WAV's
//                          copy, saves it as <folder>/Renamed.brevproject
//                          through the save-as panel and quits.
//   open <package> <out>:  opens the package and describes it.
//   kill-save <package> <step>: opens the package, adds a file placed in its
//                          "AudioFiles" and saves, killed at that step.
//   hold <package> <ready>: opens the package, writes its process id into
//                          <ready> and keeps the project open until its
//                          standard input ends.
//   add-save <package> <sound>: opens the package, adds a project copy of
//                          the sound file (named after it) and saves.
// The description is one line per item: kind, name, and where its file is
// ("<package>/..." inside the package), then "edited 0|1".
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "platform/documents/OpenDocuments.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioProjectPackageWriter.h"
#include "project/XAudioEditorProjectServices.h"
#include "project/XAudioFilePlayerProjectServices.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/LayerLinks.h"

namespace fs = std::filesystem;

namespace {

using brevtest::shownInPackage;

void describe(std::ostream& out, XAudioProjectDocument& project) {
  const std::string package = project.projectURL()->path();
  Ref<XAudioDocsListController> list = project.docsListController();
  for (const auto& root : list->items())
    for (const auto& c : root->children()) {
      if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(c.get()))
        out << "file " << f->name() << " " << shownInPackage(f->currentURL(), package) << "\n";
      else if (dynamic_cast<XAudioDocsListAudioInputItem*>(c.get()))
        out << "input " << c->name() << "\n";
    }
  out << "edited " << project.isDocumentEdited() << "\n";
}

bool sox(const std::string& args) { return brevtest::RunCommand("sox -n " + args + " 2>/dev/null") == 0; }

int make(const std::string& folder, std::ostream& out) {
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(folder + "/First.brevproject", {}, folder, 0.1);
  if (!project) return 3;
  Ref<XAudioDocsListController> list = project->docsListController();
  if (!sox("-r 44100 -c 2 -b 16 '" + folder + "/tone.wav' synth 0.5 sine 440 vol 0.5") ||
      !sox("-r 48000 -c 1 -b 24 '" + folder + "/tone.aiff' synth 0.5 sine 660 vol 0.5") ||
      !sox("-r 96000 -c 2 -b 24 '" + folder + "/tone.flac' synth 0.5 sine 880 vol 0.5") ||
      !sox("-r 44100 -c 1 -b 16 '" + folder + "/inplace.wav' synth 0.2 sine 220"))
    return 4;
  for (const char* n : {"tone.wav", "tone.aiff", "tone.flac"})
    if (!brevtest::addProjectCopy(*list, folder + "/" + n, fs::path(n).extension().string().substr(1))) return 5;
  if (!list->addAudioFile(CfURL::fromFilePath(folder + "/inplace.wav").get())) return 6;
  // A new file of the session: its only copy lies in the temporary folder.
  const std::string temp = XAudioFileFactory::tempFolderURL()->path() + "/fresh.caf";
  fs::create_directories(fs::path(temp).parent_path());
  if (!sox("-r 44100 -c 1 -b 16 '" + temp + "' synth 0.2 sine 330")) return 7;
  Ref<XAudioDocsListAudioFileItem> fresh = list->addAudioFile(CfURL::fromFilePath(temp).get());
  if (!fresh) return 7;
  fresh->setItIsANewFile(true);
  const std::string placed = project->audioFilesFolderURL()->path() + "/placed.wav";
  if (!sox("-r 22050 -c 1 -b 16 '" + placed + "' synth 0.2 sine 550")) return 8;
  if (!list->addAudioFile(CfURL::fromFilePath(placed).get())) return 8;
  if (!list->addDocItem(1)) return 9;
  // The edit: the first 1000 frames of the WAV's copy cut.
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  Ref<XAudioFilePlayer> player =
      editor ? editor->loadAudioFileByURL(list->audioFileItemByFileName("wav")->currentURL(), true)
             : Ref<XAudioFilePlayer>();
  if (!player) return 10;
  player->setAudioSelection(uint64_t{0}, uint64_t{1000});
  if (editor->cmdCut({}) != 0) return 10;
  project->setProjectDirty(true);

  brevtest::ScriptedPanels panels;
  panels.savePaths.push_back(folder + "/Renamed");
  if (!project->saveDocumentAs()) return 11;
  if (panels.requests.size() != 1 || panels.requests[0].allowedExtension != "brevproject") return 12;
  OpenDocuments::add(project);
  if (!OpenDocuments::requestQuit()) return 13;
  out << "temporary imported " << (fs::exists(folder + "/Renamed.brevproject/AudioFiles/fresh.caf") ? 1 : 0) << "\n";
  return 0;
}

int open(const std::string& package, std::ostream& out) {
  std::string error;
  Ref<XAudioProjectDocument> project =
      XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get(), &error);
  if (!project) {
    std::cerr << error << "\n";
    return 3;
  }
  describe(out, *project);
  project->willCloseProject({});
  return 0;
}

int killSave(const std::string& package, const std::string& stepName) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  if (!project) return 3;
  const std::string placed = package + "/AudioFiles/late.wav";
  if (!sox("-r 44100 -c 1 -b 16 '" + placed + "' synth 0.1 sine 440")) return 4;
  if (!project->docsListController()->addAudioFile(CfURL::fromFilePath(placed).get())) return 4;
  using Step = XAudioProjectPackageWriter::Step;
  const std::pair<const char*, Step> steps[] = {{"files", Step::files},         {"folders", Step::folders},
                                                {"others", Step::otherMembers}, {"flush", Step::flush},
                                                {"exchange", Step::exchange},   {"removeOld", Step::removeOld}};
  for (const auto& [name, step] : steps)
    if (stepName == name)
      XAudioProjectPackageWriter::setStepHook([at = step](Step s) {
        if (s == at) ::kill(::getpid(), SIGKILL);
        return 0;
      });
  project->saveToURL(project->fileURL().get(), Document::SaveOperation::save);
  return 20;  // not reached when the step came
}

int hold(const std::string& package, const std::string& ready) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  if (!project) return 3;
  {
    std::ofstream out(ready + ".part");
    out << ::getpid() << "\n";
  }
  fs::rename(ready + ".part", ready);
  for (std::string line; std::getline(std::cin, line);) {}
  project->willCloseProject({});
  return 0;
}

int addAndSave(const std::string& package, const std::string& sound) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  if (!project) return 3;
  if (!brevtest::addProjectCopy(*project->docsListController(), sound, fs::path(sound).stem().string())) return 4;
  const bool saved = project->saveToURL(project->fileURL().get(), Document::SaveOperation::save);
  project->willCloseProject({});
  return saved ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  brevtest::installLayerLinks();
  const std::string home = (fs::temp_directory_path() / ("brevhome-rt-" + std::to_string(getpid()))).string();
  fs::create_directories(home);
  setenv("BREV_HOME", home.c_str(), 1);
  // No JACK server of the machine is seen by the driver's hardware layer.
  setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
  int rc = 2;
  XAudioFilePlayerProjectServices::install();
  XAudioEditorProjectServices::install();
  {
    brevtest::DriverWithBuses driver;
    const std::string mode = argv[1];
    if (mode == "kill-save") {
      rc = killSave(argv[2], argv[3]);
    } else if (mode == "hold") {
      rc = hold(argv[2], argv[3]);
    } else if (mode == "add-save") {
      rc = addAndSave(argv[2], argv[3]);
    } else {
      std::ofstream out(argv[3]);
      if (mode == "make")
        rc = make(argv[2], out);
      else if (mode == "open")
        rc = open(argv[2], out);
    }
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return rc;
}
