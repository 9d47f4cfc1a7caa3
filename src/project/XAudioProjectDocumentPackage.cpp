// The project package: where it is, writing it aside and putting it in
// place, reading it back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/XAlertPresenter.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioProjectChoosenURLDelegate.h"
#include "project/XAudioProjectMainWindowControllerInterface.h"
#include "project/XAudioProjectPackageWriter.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kMetaData[] = "MetaData.plist";
constexpr const char kDocumentData[] = "projectDocumentData.plist";
constexpr const char kAudioFiles[] = "AudioFiles";
constexpr const char kOverviews[] = "Overviews";
// The save's progress: objects archived, then the package written.
constexpr int64_t kArchiveObjectsGuess = 100000, kWriteSteps = 2;
// An archive larger than the unarchiver takes is not read at all.
off_t maxArchiveBytes() { return off_t(XAudioDocsListController::archiveLimits().maxBytes); }

std::string packagePath(const CfURL* url) { return XAudioProjectPackageWriter::packagePath(url->path()); }

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

Ref<CfURL>& lastFolder() {
  static Ref<CfURL> folder;
  return folder;
}

std::string realPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.c_str(), nullptr), &std::free);
  return r ? std::string(r.get()) : std::string();
}

bool isDirectlyIn(const CfURL* file, const CfURL* folder) {
  return file && folder &&
         fs::path(file->path()).lexically_normal().parent_path() == fs::path(folder->path()).lexically_normal();
}

// Why the package is refused: an archive that is no plain file, or an
// overview entry that is a link leading out of the package, a device, a
// FIFO or a socket; empty when none is.
std::string refusedMember(const std::string& package) {
  for (const char* archive : {kMetaData, kDocumentData}) {
    struct stat st {};
    if (::lstat((package + "/" + archive).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return std::string("\"") + archive + "\" is not a plain file of the package";
  }
  const std::string realPackage = realPathOf(package);
  const std::string folder = package + "/" + kOverviews;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SafeFileReplace::isHiddenName(name)) continue;
    const std::string entry = std::string("\"") + kOverviews + "/" + name + "\"";
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // A link to nothing (yet) is judged by where it would lead.
      std::error_code linkError;
      const std::string target = fs::weakly_canonical(it->path(), linkError).string();
      const fs::path rel = fs::path(target).lexically_relative(realPackage);
      if (linkError || target.empty() || realPackage.empty() || rel.empty() || *rel.begin() == "..")
        return entry + " leads out of the package";
      if (::stat(target.c_str(), &st) != 0) continue;
    }
    // A folder is the person's and is never read as an overview.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return entry + " is not a plain file";
  }
  return {};
}

// A member file of the package, never through a link; false when it is
// missing. Throws for a member that is there but unreadable.
bool readMember(const std::string& path, std::vector<uint8_t>* bytes, std::string* error = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  ThrowIf(!S_ISREG(st.st_mode), kCXErrIErr);
  if (st.st_size > maxArchiveBytes()) {
    if (error)
      *error = "\"" + fs::path(path).filename().string() + "\" could not be read: it holds " +
               std::to_string(st.st_size) + " bytes, and a project's archive is read up to " +
               std::to_string(maxArchiveBytes()) + " bytes";
    ThrowCX(kCXErrIErr);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ThrowIf(fd < 0, kCXErrIErr);
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes->resize(got);
  return true;
}

// The edited content of a physical file as a new file of its own type.
int writeEditedCopy(XPhysicalAudioFile* file, const std::string& path) {
  Ref<CfURL> url = CfURL::fromFilePath(path);
  if (!url || !file) return EINVAL;
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(file->audioFileType(), file->numOfChannels(), static_cast<uint32_t>(file->sampleRate()),
                           file->numOfBitsPerSample(), &asbd);
  Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(url.get(), file->audioFileType(), &asbd);
  if (!writer) return EIO;
  const OSStatus s = file->exportToAudioFile(writer.get(), nullptr);
  const OSStatus closed = writer->closeAndDispose();
  return static_cast<int>(s != 0 ? s : closed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Location

Ref<CfURL> XAudioProjectDocument::projectURL() const {
  if (Ref<CfURL> url = fileURL()) return url;
  std::lock_guard<std::mutex> g(guard_);
  return projectURL_;
}

void XAudioProjectDocument::setProjectURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  projectURL_ = url;
}

Ref<CfURL> XAudioProjectDocument::audioFilesFolderURL() const {
  Ref<CfURL> package = projectURL();
  std::lock_guard<std::mutex> g(guard_);
  if (!audioFilesFolderURL_ && package) {
    int error = 0;
    audioFilesFolderURL_ = XFileUtilities::createFolder(package.get(), kAudioFiles, &error);
  }
  return audioFilesFolderURL_;
}

void XAudioProjectDocument::setAudioFilesFolderURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  audioFilesFolderURL_ = url;
}

void XAudioProjectDocument::setFileURL(const Ref<CfURL>& url) {
  Document::setFileURL(url);
  Ref<CfURL> previous;
  {
    std::lock_guard<std::mutex> g(guard_);
    if (url && projectURL_ && XFileUtilities::compareURLs(url.get(), projectURL_.get())) return;
    previous = projectURL_;
    projectURL_ = url;
    if (url) {
      int error = 0;
      audioFilesFolderURL_ = XFileUtilities::createFolder(url.get(), kAudioFiles, &error);
      // The overviews follow too, so that nothing more is written into the
      // package the project came from.
      audioFileOverviewsFolderURL_ = XFileUtilities::urlFromFolderURLAndFileName(url.get(), kOverviews);
    } else {
      audioFilesFolderURL_ = {};
      audioFileOverviewsFolderURL_ = {};
    }
  }
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectFolderChanged, CfRef::retain(this));
  // An untitled project saved under its own name: its files now come from
  // the new package, and its temporary package with its copies goes.
  if (url && previous) XAudioFileFactory::deleteTempProject(previous.get());
}

Ref<CfDictionary> XAudioProjectDocument::projectDocumentDictionary() const { return projectDocumentDictionary_; }

bool XAudioProjectDocument::isAudioFileURLIntoProjectBundle(const CfURL* url) const {
  Ref<CfURL> folder = audioFilesFolderURL();
  return url && folder && isDirectlyIn(url, folder.get()) && XFileUtilities::existsOnDisk(url);
}

Ref<CfURL> XAudioProjectDocument::lastProjectFolder() { return lastFolder(); }

void XAudioProjectDocument::setLastProjectFolder(const Ref<CfURL>& folder) { lastFolder() = folder; }

std::string XAudioProjectDocument::savePanelDirectory() const {
  if (!lastFolder()) lastFolder() = XAudioFileFactory::projectDefaultFolder();
  return lastFolder() ? lastFolder()->path() : std::string();
}

// ---------------------------------------------------------------------------
// Writing

bool XAudioProjectDocument::writeToURL(const CfURL* url, SaveOperation operation, std::string* error) {
  bool ok = false;
  saveFailureText_.clear();
  try {
    writePackage(url, operation);
    SystemLog("Project successfully Saved");
    ok = true;
    // A save to a copy leaves the document where it was; a new project's
    // package in the temporary folder is its own.
    if (operation != SaveOperation::saveTo || writingUntitledPackage_) holdPackage(packagePath(url));
  } catch (const CXException& e) {
    ReportError("fileWrapperOfType", e.GetCode());
    saveFailure_ = e.GetCode();
    if (error) *error = saveFailureText_.empty() ? FileFailureText(e.GetCode()) + "." : saveFailureText_;
    rewrittenCopies_.clear();
  }
  hideAllCurrentPluginAndToolWindows(false);
  return ok;
}

void XAudioProjectDocument::saveFailed(const CfURL* url, const std::string& error) {
  Document::saveFailed(url, error);
  const std::string name = url ? url->lastPathComponent() : displayName();
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert("The project “" + name + "” could not be saved.", error, saveFailure_, "");
}

void XAudioProjectDocument::importListedTemporaryFiles() {
  Ref<XAudioDocsListController> list = docsListController();
  for (const auto& item : list->audioFileItems()) {
    if (item->importedIntoProject()) continue;
    Ref<CfURL> url = item->currentURL();
    if (!url || !(item->itIsANewFile() || list->sourceAudioFileIsATempFile(url.get()))) continue;
    // Its only copy lies in the temporary folder, which is emptied: without
    // an import the saved project would lose it.
    if (list->importAudioFileItemIntoProject(item, 0, nullptr) != 0) {
      SystemLogf("ERROR: Project FAILED to Save: %s could not be imported", url->path().c_str());
      ThrowCX(kCXErrIErr);
    }
  }
}

void XAudioProjectDocument::writePackage(const CfURL* url, SaveOperation operation) {
  ThrowIfNil(url);
  Ref<XAudioDocsListController> list = docsListController();
  ThrowIfNil(list.get());
  importListedTemporaryFiles();
  Ref<CfURL> audioFolder, overviewsFolder;
  {
    std::lock_guard<std::mutex> g(guard_);
    audioFolder = audioFilesFolderURL_;
    overviewsFolder = audioFileOverviewsFolderURL_;
  }
  XAudioProjectPackageWriter writer(url->path());
  writer.setFlushed(!writingUntitledPackage_);
  rewrittenCopies_.clear();
  // Edited copies in the package are written into the new package only;
  // files used in place are saved where they are (not by a save-to, which
  // leaves the document as it is).
  if (Ref<XAudioFileEditor> editor = list->audioFileEditor()) {
    for (const auto& player : editor->audioFilePlayerList()) {
      if (!player->edited()) continue;
      Ref<CfURL> current = player->audioFileURL();
      Ref<XAudioFile> audio = player->audioFile();
      Ref<XPhysicalAudioFile> physical = audio ? audio->physicalFile() : Ref<XPhysicalAudioFile>();
      if (current && physical && isDirectlyIn(current.get(), audioFolder.get())) {
        const std::string name = current->lastPathComponent();
        writer.rewriteFile(kAudioFiles, name,
                           [physical](const std::string& path) { return writeEditedCopy(physical.get(), path); });
        rewrittenCopies_.emplace_back(player, name);
      } else if (operation != SaveOperation::saveTo) {
        Ref<XError> failure;
        if (!player->saveChanges(&failure)) {
          SystemLog("ERROR: Project FAILED to Save");
          ThrowCX(failure ? failure->code() : kCXErrIErr);
        }
      }
    }
  }
  // A new package under another name does not take the files the project
  // stopped using; a plain save keeps them until it has trashed them.
  if (operation != SaveOperation::save)
    for (const auto& gone : list->projectUrlsToDelete())
      if (isDirectlyIn(gone.get(), audioFolder.get())) writer.leaveOut(kAudioFiles, gone->lastPathComponent());
  leaveOutUnlistedFiles(writer, audioFolder.get(), operation);

  // A documents list that could not be archived, or not read back, fails
  // the save before anything replaces the saved package.
  // Behind the progress window, counted in the objects the last save
  // archived: a large CD layout takes seconds to write.
  Ref<XProgress> progress = XProgress::defaultProgress();
  struct ProgressEnd {
    XProgress* p;
    ~ProgressEnd() {
      if (p) p->progressEnd();
    }
  } progressEnd{progress.get()};
  const int64_t total = std::max<int64_t>(archivedObjects_, kArchiveObjectsGuess) + kWriteSteps;
  if (progress) {
    progress->progressSet(total, "Saving Project...", "Steps to do", false);
    progress->progressStart();
  }
  auto advance = [&](int64_t step) {
    if (progress) progress->progressUpdate(std::min(step, total));
  };
  std::string archiveError;
  uint64_t encoded = 0;
  std::vector<uint8_t> metaData = list->archivedData(&archiveError, [&](uint64_t objects) {
    encoded = objects;
    advance(int64_t(objects));
  });
  if (metaData.empty()) {
    SystemLogf("[fileWrapperOfType] the documents list was not archived: %s", archiveError.c_str());
    saveFailureText_ = "The project could not be written in a form this application can open again: " + archiveError +
                       ". The saved project was left as it was.";
    ThrowCX(kCXErrIErr);
  }
  writer.setFile(kMetaData, std::move(metaData));
  archivedObjects_ = int64_t(encoded);
  advance(total - kWriteSteps);
  Ref<CfDictionary> restore = CfDictionary::make(true);
  if (prepareProjectRestore(restore.get(), nullptr)) {
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(restore);
    if (!bytes.empty()) writer.setFile(kDocumentData, std::move(bytes));
  }
  auto folderPath = [](const Ref<CfURL>& f) {
    return f && XFileUtilities::existsOnDisk(f.get()) ? f->path() : std::string();
  };
  writer.setFolder(kAudioFiles, folderPath(audioFolder));
  writer.setFolder(kOverviews, folderPath(overviewsFolder));
  if (Ref<CfURL> current = projectURL()) writer.setSourcePackage(current->path());

  advance(total - 1);
  const int r = writer.write();
  if (r != 0) {
    SystemLogf("ERROR: Project FAILED to Save: %s", std::strerror(r));
    ThrowCX(r);
  }
  // The new package is in place: only now do the deferred files go.
  if (operation == SaveOperation::save) {
    list->trashProjectUrlsToDelete();
    list->keepProjectUrlsToConfirm();
  } else if (operation == SaveOperation::saveAs) {
    // The package the project came from keeps its files as they were,
    // less the imports since its last save: its archive never named them,
    // and they now lie in the new package.
    if (Ref<CfURL> current = projectURL(); current && packageLock_.held() &&
                                           packageLock_.package() == packagePath(current.get()) &&
                                           packagePath(current.get()) != writer.destination())
      for (const auto& imported : list->projectUrlsToConfirm()) {
        const std::string name = imported ? imported->lastPathComponent() : std::string();
        if (!isDirectlyIn(imported.get(), audioFolder.get()) ||
            !fs::exists(fs::path(writer.destination()) / kAudioFiles / name))
          continue;
        std::error_code ec;
        fs::remove(imported->path(), ec);
      }
    list->keepProjectUrlsToDelete();
    list->keepProjectUrlsToConfirm();
  }
}

void XAudioProjectDocument::leaveOutUnlistedFiles(XAudioProjectPackageWriter& writer, const CfURL* audioFolder,
                                                  SaveOperation operation) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!audioFolder || !list) return;
  // Over a package another copy also has open, what this one does not
  // name may be that copy's unsaved import: it stays.
  const bool samePackage = projectURL() && packagePath(projectURL().get()) == writer.destination();
  if (samePackage && !(packageLock_.held() && packageLock_.package() == writer.destination())) return;
  std::set<std::string> kept;
  auto keep = [&](const Ref<CfURL>& url) {
    if (url && isDirectlyIn(url.get(), audioFolder)) kept.insert(url->lastPathComponent());
  };
  for (const auto& item : list->audioFileItems()) {
    keep(item->importedFileURL());
    keep(item->sourceFileURL());
  }
  if (Ref<XAudioFileEditor> editor = list->audioFileEditor())
    for (const auto& player : editor->audioFilePlayerList()) keep(player->audioFileURL());
  for (const auto& rewritten : rewrittenCopies_) kept.insert(rewritten.second);
  // They go to the trash from the new package once it is in place.
  if (operation == SaveOperation::save)
    for (const auto& gone : list->projectUrlsToDelete()) keep(gone);
  // Anything else would lie in the package unnamed by its archive: another
  // copy's import, or a file this project let go of.
  std::error_code ec;
  for (fs::directory_iterator it(audioFolder->path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (kept.count(name) || SafeFileReplace::isHiddenName(name)) continue;
    std::error_code kindError;
    // A folder is the person's own and stays.
    if (it->symlink_status(kindError).type() == fs::file_type::directory) continue;
    SystemLogf("[fileWrapperOfType] \"%s\" is no file of the project and stays out of the package", name.c_str());
    writer.leaveOut(kAudioFiles, name);
  }
}

void XAudioProjectDocument::holdPackage(const std::string& package) {
  if (packageLock_.follow(package) == XProjectPackageLock::Result::heldElsewhere)
    SystemLogf("[XAudioProjectDocument] %s is open in another copy of Brevane", package.c_str());
  stampedPackage_ = package;
  packageStamp_ = XProjectPackageStamp::of(package);
}

Document::SaveOverAnswer XAudioProjectDocument::confirmSaveOver(const CfURL* url) {
  if (!url) return SaveOverAnswer::replace;
  const std::string package = packagePath(url);
  if (package != stampedPackage_ || XProjectPackageStamp::of(package) == packageStamp_) return SaveOverAnswer::replace;
  SystemLogf("[XAudioProjectDocument] %s changed on disk since this copy read it", package.c_str());
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  // Without anyone to ask, the package on disk is kept.
  if (!presenter) return SaveOverAnswer::cancel;
  const std::string holder =
      XProjectPackageLock::heldElsewhere(package) ? localized("It is open in another copy of Brevane. ") : "";
  const int answer =
      presenter->runAlert(localized("The project “") + displayName() +
                              localized("” was changed on disk since this copy of Brevane read it."),
                          holder + localized("Replacing it loses what was saved there since. Save As... keeps both."),
                          {localized("Save As..."), localized("Replace"), localized("Cancel")});
  switch (answer) {
    case kAlertFirstButtonReturn: return SaveOverAnswer::saveElsewhere;
    case kAlertSecondButtonReturn: return SaveOverAnswer::replace;
    default: return SaveOverAnswer::cancel;
  }
}

void XAudioProjectDocument::didSave(const CfURL* url, SaveOperation operation) {
  if (operation != SaveOperation::saveTo) pointEditedFilesAtTheirSavedCopies(url);
  rewrittenCopies_.clear();
  // A save as renames the window; every save clears its edited mark.
  if (Ref<XAudioProjectMainWindowControllerInterface> window = audioProjectMainWindowController())
    window->synchronizeWindowTitle();
}

void XAudioProjectDocument::pointEditedFilesAtTheirSavedCopies(const CfURL* package) {
  Ref<CfURL> folder = package ? XFileUtilities::urlFromFolderURLAndFileName(package, kAudioFiles) : Ref<CfURL>();
  for (const auto& [player, name] : rewrittenCopies_) {
    Ref<XAudioFile> audio = player->audioFile();
    Ref<XPhysicalAudioFile> physical = audio ? audio->physicalFile() : Ref<XPhysicalAudioFile>();
    Ref<CfURL> saved = folder ? XFileUtilities::urlFromFolderURLAndFileName(folder.get(), name) : Ref<CfURL>();
    if (!physical || !saved) continue;
    // The player reads its saved content afresh: no edits are pending now.
    physical->setSourceFileURL(saved);
    if (!player->revert()) ReportError("XAudioProjectDocument pointEditedFilesAtTheirSavedCopies", kCXErrIErr);
  }
}

bool XAudioProjectDocument::writeUntitledPackage(const CfURL* url, std::string* error) {
  writingUntitledPackage_ = true;
  const bool written = saveToURL(url, SaveOperation::saveTo, error);
  writingUntitledPackage_ = false;
  if (!written) return false;
  {
    std::lock_guard<std::mutex> g(guard_);
    projectURL_ = Ref<CfURL>::retain(const_cast<CfURL*>(url));
    int e = 0;
    audioFilesFolderURL_ = XFileUtilities::createFolder(url, kAudioFiles, &e);
    audioFileOverviewsFolderURL_ = XFileUtilities::urlFromFolderURLAndFileName(url, kOverviews);
  }
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectFolderChanged, CfRef::retain(this));
  return true;
}

DocumentPanels::FolderPanelRequest XAudioProjectDocument::chooseFolderPanel(const std::string* message,
                                                                            bool canCreateDirectories) {
  DocumentPanels::FolderPanelRequest r;
  r.message = message ? *message : localized("Select a folder");
  r.prompt = localized("Choose");
  r.canCreateDirectories = canCreateDirectories;
  return r;
}

void XAudioProjectDocument::chooseFolder(XAudioProjectChoosenURLDelegate* delegate, const CfRef& userData,
                                         const std::string* message) {
  try {
    ThrowIf(!delegate, kCXErrParam);
    DocumentPanels* panels = DocumentPanels::installed();
    ThrowIfNil(panels);
    hideAllCurrentPluginAndToolWindows(true);
    std::optional<std::string> chosen = panels->runFolderPanel(chooseFolderPanel(message, true));
    if (chosen && !chosen->empty()) delegate->userChoseURL(this, CfURL::fromFilePath(*chosen, true), userData);
    hideAllCurrentPluginAndToolWindows(false);
  } catch (const CXException& e) {
    ReportError("chooseFolder", e.GetCode());
  }
}

std::vector<uint8_t> XAudioProjectDocument::dataOfType(std::string* error) const {
  Ref<XAudioDocsListController> list = docsListController();
  std::vector<uint8_t> bytes = list ? list->archivedData(error) : std::vector<uint8_t>();
  if (bytes.empty() && error && error->empty()) *error = "-4";
  return bytes;
}

bool XAudioProjectDocument::readFromData(const std::vector<uint8_t>& bytes, std::string* error) {
  Ref<XAudioDocsListController> list = XAudioDocsListController::unarchive(bytes, error);
  if (!list) return false;
  setDocsListController(list);
  return true;
}

// ---------------------------------------------------------------------------
// Reading

void XAudioProjectDocument::dropCopiesOutsideThePackage() {
  Ref<XAudioDocsListController> list = docsListController();
  Ref<CfURL> folder;
  {
    std::lock_guard<std::mutex> g(guard_);
    folder = audioFilesFolderURL_;
  }
  if (!list || !folder) return;
  const std::string realFolder = realPathOf(folder->path());
  for (const auto& item : list->audioFileItems()) {
    Ref<CfURL> copy = item->importedFileURL();
    if (!copy) continue;
    struct stat st {};
    if (::lstat(copy->path().c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    const std::string target = realPathOf(copy->path());
    if (!target.empty() && !realFolder.empty() && fs::path(target).parent_path() == fs::path(realFolder)) continue;
    SystemLogf("[readFromFileWrapper] %s leads out of the project folder; the item uses its source file",
               copy->path().c_str());
    item->setImportedFileURL({});
  }
}

bool XAudioProjectDocument::readFromURL(const CfURL* url, std::string* error) {
  Ref<CfURL> previousProject, previousAudioFiles, previousOverviews;
  {
    std::lock_guard<std::mutex> g(guard_);
    previousProject = projectURL_;
    previousAudioFiles = audioFilesFolderURL_;
    previousOverviews = audioFileOverviewsFolderURL_;
  }
  Ref<XAudioProjectDocument> previousCurrent = currentAudioProject();
  try {
    ThrowIfNil(url);
    const std::string package = packagePath(url);
    struct stat st {};
    ThrowIf(::stat(package.c_str(), &st) != 0 || !S_ISDIR(st.st_mode), kCXErrFileNotFound);
    // The package's folders must be its own: a link leading elsewhere
    // would make the project read and write outside it.
    for (const char* folder : {kAudioFiles, kOverviews}) {
      struct stat fst {};
      const std::string p = package + "/" + folder;
      if (::lstat(p.c_str(), &fst) == 0 && !S_ISDIR(fst.st_mode)) {
        if (error) *error = std::string("\"") + folder + "\" is not a folder of the package";
        ThrowCX(kCXErrIErr);
      }
    }
    // As a damaged package: what it holds must not lead the program elsewhere.
    if (const std::string why = refusedMember(package); !why.empty()) {
      SystemLogf("[readFromFileWrapper] %s: %s", package.c_str(), why.c_str());
      if (error) *error = why;
      ThrowCX(kCXErrIErr);
    }
    {
      std::lock_guard<std::mutex> g(guard_);
      projectURL_ = Ref<CfURL>::retain(const_cast<CfURL*>(url));
      audioFilesFolderURL_ = CfURL::fromFilePath(package + "/" + kAudioFiles, true);
      audioFileOverviewsFolderURL_ = CfURL::fromFilePath(package + "/" + kOverviews, true);
    }
    // Items decoded below find the project's folder through the current project.
    setCurrentAudioProject(Ref<XAudioProjectDocument>::retain(this));
    updateFileListModelEnabled_ = false;
    setUndoRedoEnabled(false);

    std::vector<uint8_t> bytes;
    if (readMember(package + "/" + kMetaData, &bytes, error)) {
      std::string why;
      Ref<XAudioDocsListController> list = XAudioDocsListController::unarchive(bytes, &why);
      if (!list) {
        if (error) *error = "\"MetaData.plist\" could not be read: " + why;
        ThrowCX(kCXErrIErr);
      }
      if (Ref<XAudioDocsListController> old = docsListController()) old->dispose();
      setDocsListController(list);
    }
    projectDocumentDictionary_ = {};
    std::vector<uint8_t> restore;
    try {
      if (readMember(package + "/" + kDocumentData, &restore) && !restore.empty())
        projectDocumentDictionary_ = refCast<CfDictionary>(KeyedUnarchiver::unarchive(restore, {}, nullptr));
    } catch (const CXException&) {
      SystemLog("[readFromFileWrapper] \"projectDocumentData.plist\" is unreadable; the window keeps its defaults");
    }
    dropCopiesOutsideThePackage();
    documentWasRead();
    updateFileListModelEnabled_ = true;
    setUndoRedoEnabled(true);
    setProjectDirty(false);
    holdPackage(package);
    return true;
  } catch (const CXException& e) {
    ReportError("readFromFileWrapper", e.GetCode());
    {
      std::lock_guard<std::mutex> g(guard_);
      projectURL_ = previousProject;
      audioFilesFolderURL_ = previousAudioFiles;
      audioFileOverviewsFolderURL_ = previousOverviews;
    }
    if (currentAudioProject().get() == this && previousCurrent.get() != this) setCurrentAudioProject(previousCurrent);
    updateFileListModelEnabled_ = true;
    setUndoRedoEnabled(true);
    if (error && error->empty()) *error = "the project package could not be read";
    return false;
  }
}

Ref<XAudioProjectDocument> XAudioProjectDocument::openProject(const CfURL* url, std::string* error) {
  Ref<XAudioProjectDocument> d = init();
  if (!d || !d->readFromURL(url, error)) {
    if (d) d->dispose();
    return {};
  }
  d->setFileURL(Ref<CfURL>::retain(const_cast<CfURL*>(url)));
  return d;
}

namespace {
XAudioProjectDocument::RevertHandler& revertHandler() {
  static XAudioProjectDocument::RevertHandler handler;
  return handler;
}
}  // namespace

void XAudioProjectDocument::setRevertHandler(RevertHandler handler) { revertHandler() = std::move(handler); }

bool XAudioProjectDocument::revertToContentsOfURL(const CfURL*, std::string*) {
  // One road for every revert: the controller closes this project (which
  // throws away what entered the package since the last save) and opens
  // its package again.
  if (revertHandler())
    revertHandler()(Ref<XAudioProjectDocument>::retain(this));
  else
    SystemLog("[XAudioProjectDocument revertToContentsOfURL] no document controller to reopen the project");
  return true;
}
