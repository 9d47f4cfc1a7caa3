/*
 * Scripted answers stand in for the panels a person would face, and helpers build project packages
 * on disk and describe folder trees as text that can be compared. makeSavedProject saves the
 * document before it adds any copies, because addProjectCopy gives up when the project has no
 * audio files folder. Each copy is read through the list's factory, written as CAF into that
 * folder and then listed. The driver, the current project and XDG_DATA_HOME are shared by the
 * whole process, so one test's setting reaches all code that runs after it.
 */
#include "ProjectTestSupport.h"

#include "DocsListTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFileUtilities.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace brevtest {

std::optional<std::string> ScriptedPanels::runSavePanel(const SavePanelRequest& request) {
  // Recorded before the queue is looked at, so a cancelled panel counts as well. With two paths
  // queued, a third call returns nullopt and still leaves three requests.
  requests.push_back(request);
  if (savePaths.empty()) return std::nullopt;
  std::string p = savePaths.front();
  savePaths.erase(savePaths.begin());
  return p;
}

DocumentPanels::SaveChangesAnswer ScriptedPanels::askSaveChanges(const std::string& displayName) {
  // Both questions write to this one log, told apart by their first word, so a test can check
  // their order too.
  asked.push_back("save " + displayName);
  if (saveAnswers.empty()) return SaveChangesAnswer::cancel;
  SaveChangesAnswer a = saveAnswers.front();
  saveAnswers.erase(saveAnswers.begin());
  return a;
}

bool ScriptedPanels::askRevert(const std::string& displayName) {
  asked.push_back("revert " + displayName);
  if (revertAnswers.empty()) return false;
  bool a = revertAnswers.front();
  revertAnswers.erase(revertAnswers.begin());
  return a;
}

std::optional<std::string> ScriptedPanels::runFolderPanel(const FolderPanelRequest& request) {
  folderRequests.push_back(request);
  if (folderPaths.empty()) return std::nullopt;
  std::string p = folderPaths.front();
  folderPaths.erase(folderPaths.begin());
  return p;
}

DriverWithBuses::DriverWithBuses() {
  XAudioDriver::createXAudioDriverStaticInstance();
  driver_ = XAudioDriver::currentAudioDriver();
  if (driver_) driver_->allocateAudioBuffers(2, 2, 4096, 4096);
  for (int i = 0; i < 2; ++i) {
    // The driver instance has to exist by now, as each bus signs in as soon as it is made.
    buses_.push_back(makeRef<XAudioOutputManager>(2, 8, 0));
    buses_.back()->signInAudioDriver();
  }
}

DriverWithBuses::~DriverWithBuses() {
  // Teardown runs backwards: the buses are disposed and released, then the driver reference held
  // here, and the shared instance goes last.
  for (auto& b : buses_) b->dispose();
  buses_.clear();
  driver_ = {};
  XAudioDriver::disposeXAudioDriverStaticInstance();
}

Ref<XAudioDocsListAudioFileItem> addProjectCopy(XAudioDocsListController& list, const std::string& soxFile,
                                                const std::string& name) {
  Ref<CfURL> source = CfURL::fromFilePath(soxFile);
  Ref<XAudioFileFactory> factory = list.audioFileFactory();
  Ref<XAudioProjectDocument> project = list.audioProject();
  if (!factory || !project || !project->audioFilesFolderURL()) return {};
  Ref<XPhysicalAudioFile> reader = factory->fileReader(source.get());
  if (!reader) return {};
  // Linear PCM of the size of the source's decoded copy, as the import makes it.
  const int32_t bits = XAudioFileFactory::decodedBitDepth(*reader);
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, reader->numOfChannels(),
                           static_cast<uint32_t>(reader->sampleRate()), bits, &asbd);
  // The copy is called after `name`, not after its source: tone.wav added as "wav" becomes
  // wav.caf.
  Ref<CfURL> copy = CfURL::fromFilePath(project->audioFilesFolderURL()->path() + "/" + name + ".caf");
  const bool written = XAudioFileFactory::exportAudioFile(reader.get(), nullptr, copy.get(), kXPhysicalAudioFileCAFType,
                                                          &asbd, nullptr, nullptr);
  // Disposed whether or not the export worked, but not earlier, since the export reads from it.
  reader->dispose();
  return written ? list.addAudioFile(copy.get()) : Ref<XAudioDocsListAudioFileItem>();
}

Ref<XAudioProjectDocument> makeSavedProject(const std::string& package, const std::vector<std::string>& names,
                                            const std::string& soxFolder, double seconds) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  if (!project) return {};
  XAudioProjectDocument::setCurrentAudioProject(project);
  if (!project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs)) return {};
  Ref<XAudioDocsListController> list = project->docsListController();
  for (const std::string& n : names) {
    const std::string wav = soxFolder + "/" + n + ".wav";
    // The sox file must exist before it can be copied. A failure here undoes nothing: copies
    // already made stay in the package, and the project stays current.
    if (!makeSoxFile(wav, seconds) || !addProjectCopy(*list, wav, n)) return {};
  }
  return project;
}

void useDataHome(const std::string& dataHome) {
  fs::create_directories(dataHome);
  // The 1 replaces a value already set. Commands started later inherit it.
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

// Keys are paths relative to `root`, so trees in different places can be compared. A missing root
// gives an empty map, just as an empty folder does.
TreeSnapshot snapshot(const std::string& root, bool withInodes) {
  TreeSnapshot s;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return s;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path p = it->path();
    const std::string rel = fs::relative(p, root, ec).string();
    // Zeroed so that an entry lstat cannot read has mode 0 and is noted as "special 0".
    struct stat st {};
    ::lstat(p.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      s[rel] = "link " + fs::read_symlink(p, ec).string();
    } else if (S_ISDIR(st.st_mode)) {
      s[rel] = "folder";
    } else if (!S_ISREG(st.st_mode)) {
      s[rel] = "special " + std::to_string(st.st_mode & S_IFMT);  // a FIFO is never opened
    } else {
      std::ifstream in(p, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // std::hash is only sure to repeat within one run of a program, so compare snapshots taken
      // in the same process. The inode tells a file replaced by one with equal bytes from a file
      // left alone.
      s[rel] = "file " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes)) +
               (withInodes ? " inode " + std::to_string(st.st_ino) : "");
    }
  }
  return s;
}

std::string describe(const TreeSnapshot& s) {
  std::ostringstream out;
  for (const auto& [k, v] : s) out << k << ": " << v << "\n";
  return out.str();
}

std::vector<std::string> trashedNames(const std::string& dataHome) {
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec` given, a missing Trash yields no names instead of throwing. The order of iteration
  // is unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(dataHome + "/Trash/files", ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brevtest
