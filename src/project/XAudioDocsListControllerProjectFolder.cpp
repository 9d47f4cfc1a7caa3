// Settling the package's deferred file lists when the project is saved or
// closed.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "audiofile/XAudioFileFactory.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace fs = std::filesystem;

namespace {

// The folder's real path, or empty when it does not resolve.
std::string realFolder(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.c_str(), nullptr), &std::free);
  return r ? std::string(r.get()) : std::string();
}

bool samePath(const CfURL* a, const std::string& path) {
  return a && fs::path(a->path()).lexically_normal() == fs::path(path).lexically_normal();
}

}  // namespace

void XAudioDocsListController::keepProjectUrlsToConfirm() { projectUrlsToConfirm_.clear(); }

void XAudioDocsListController::keepProjectUrlsToDelete() { projectUrlsToDelete_.clear(); }

void XAudioDocsListController::trashProjectUrlsToDelete() { removeProjectFiles(projectUrlsToDelete_, true); }

void XAudioDocsListController::trashProjectUrlsToConfirm() { removeProjectFiles(projectUrlsToConfirm_, false); }

bool XAudioDocsListController::mayRemoveProjectFile(const CfURL* url) const {
  if (!url || !url->isFileURL()) return false;
  const fs::path file = fs::path(url->path()).lexically_normal();
  const std::string name = file.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  Ref<XAudioProjectDocument> project = audioProject();
  if (!project) project = XAudioProjectDocument::currentAudioProject();
  Ref<CfURL> folder = project ? project->audioFilesFolderURL() : Ref<CfURL>();
  if (!folder) return false;
  // Directly in "AudioFiles", by name and by where the folders really are:
  // a parent reached through a link elsewhere does not count.
  if (file.parent_path() != fs::path(folder->path()).lexically_normal()) return false;
  const std::string realParent = realFolder(file.parent_path().string());
  if (realParent.empty() || realParent != realFolder(folder->path())) return false;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  for (const auto& item : audioFileItems()) {
    const std::string p = file.string();
    if (samePath(item->importedFileURL().get(), p) || samePath(item->sourceFileURL().get(), p)) return false;
  }
  return true;
}

void XAudioDocsListController::removeProjectFiles(std::vector<Ref<CfURL>>& urls, bool toTrash) {
  const std::vector<Ref<CfURL>> listed = std::move(urls);
  urls.clear();
  Ref<XAudioFileFactory> factory = audioFileFactory();
  for (const Ref<CfURL>& url : listed) {
    try {
      if (!mayRemoveProjectFile(url.get())) {
        SystemLogf("[XAudioDocsListController] %s stays: it is in use or not a file of the project folder",
                   url ? url->path().c_str() : "(nil)");
        continue;
      }
      if (factory) {
        if (Ref<XPhysicalAudioFile> open = factory->searchForPhysicalFile(url.get()))
          factory->deleteProjectOverviewFiles(open.get());
        factory->removePhysicalFileFromListByURL(url.get());
      }
      // A file that cannot go to the Trash stays where it is (reported
      // there); it is never deleted in its place. Links go as links.
      const OSStatus s = toTrash ? XFileUtilities::moveFileToTrash(url.get()) : XFileUtilities::deleteFile(url.get());
      if (s != 0) SystemLogf("[XAudioDocsListController] %s could not be removed (%d)", url->path().c_str(), int(s));
    } catch (const CXException& e) {
      ReportError(toTrash ? "XAudioDocsListController trashProjectUrlsToDelete"
                          : "XAudioDocsListController trashProjectUrlsToConfirm",
                  e.GetCode());
    }
  }
}
