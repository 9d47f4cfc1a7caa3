/*
 * Makes, opens, closes and relaunches projects, audio input documents and AU instrument documents.
 * Opening has two halves: a make or open method builds the document, then registerAndShow adds it
 * to the shared OpenDocuments list and shows its windows. Before another project comes in,
 * askPermissionToCloseCurrentProject asks about the current one and closes it. The building
 * methods return an empty Ref on failure, some with an XError, and leave it to their callers
 * whether the user is told. At quit the open documents go into a relaunch file, which the next
 * launch reads and deletes.
 */
#include "project/gui/XDocumentController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audiofile/XAudioFileOpenCheck.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyboardUtilities.h"
#include "effects/XAUPluginsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/documents/OpenDocuments.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "engine/XAudioInput.h"
#include "project/XAUInstDocument.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XAudioInputDocument.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioProjectPackageWriter.h"
#include "project/XProjectPackageLock.h"
#include "project/XAudioProjectMainWindowControllerInterface.h"
#include "project/gui/XAudioProjectDocumentPanels.h"
#include "project/gui/XDocumentOpenPanel.h"

namespace fs = std::filesystem;

namespace {

// Whether askPermissionToCloseCurrentProject puts its question before closing. It belongs to the
// process, not to one controller.
bool gAskBeforeClosing = true;

std::string localized(const char* text) { return LocalizedString({}, text); }

// Characters pass through unsigned char because std::tolower is undefined for negative values,
// which UTF-8 bytes above 0x7F become where char is signed.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Cuts at the last dot only, so "Song.v2.ext" gives "Song.v2". A name without a dot, or whose only
// dot comes first as in ".hidden", is returned whole, so cutting cannot leave an empty name.
std::string withoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A project package is a folder to the file system: its extension says what it is.
bool isProjectPackage(const CfURL* url) {
  if (!url) return false;
  if (XFileUtilities::fileConformsToType(url, XDocumentController::kProjectType)) return true;
  const fs::path p(url->path());
  std::error_code ec;
  // Catches a package folder that the type test above did not recognise. The error_code makes a
  // missing or unreadable path answer false instead of throwing.
  return fs::is_directory(p, ec) && p.extension() == std::string(".") + XAudioProjectDocument::kFileExtension;
}

// The path is normalised before its last part is taken, so "/a/b/../Song.ext" gives "Song".
std::string packageName(const CfURL* url) {
  return withoutExtension(fs::path(url->path()).lexically_normal().filename().string());
}

// What a copy of another copy's open package is called until saved.
std::string copyName(const CfURL* url) { return packageName(url) + " " + localized("copy"); }

// With no presenter installed the first button counts as pressed and ticked is false. The order of
// the buttons therefore decides what happens when nobody can be asked:
// askPermissionToCloseCurrentProject lists OK first and so goes on.
int runAlert(const std::string& message, const std::vector<std::string>& buttons, bool suppression = false,
             bool* ticked = nullptr) {
  if (ticked) *ticked = false;
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  if (!presenter) return kAlertFirstButtonReturn;
  return presenter->runAlert(message, "", buttons, suppression, ticked);
}

// Without a presenter the message is dropped. Nothing is returned, so no caller can depend on the
// alert having been seen.
void runOneButtonAlert(const std::string& message, const std::string& explanation, OSStatus code) {
  if (XAlertPresenter* presenter = XAlertPresenter::Installed())
    presenter->runAlert(message, explanation, code, localized("OK"));
}

// The window's Ref is taken before close(), so the window can still be reached afterwards,
// whatever the project lets go of while closing. The project is not taken off the open list here;
// callers that had added it also call removeDocument.
void closeProject(XAudioProjectDocument& project) {
  Ref<XAudioProjectMainWindowControllerInterface> window = project.audioProjectMainWindowController();
  project.close();
  if (window) window->close();
}

// Empty when there is no audio file factory to name the support folder. saveDocumentsForRelaunch
// then writes nothing and reopenDocumentsAtLaunch reopens nothing.
Ref<CfURL> relaunchFileURL() {
  Ref<CfURL> folder =
      XAudioFileMasterFactory::hasAudioFileMasterFactory() ? XAudioFileMasterFactory::suppFolderURL() : Ref<CfURL>();
  if (!folder) return {};
  return CfURL::fromFilePath((fs::path(folder->path()) / XDocumentController::kRelaunchFileName).string());
}

// A null dictionary and a value that is not a string both come back as the empty string, so a
// damaged relaunch record reads as one with that entry left out.
std::string stringOf(const CfDictionary* d, const char* key) {
  auto* s = d ? dynamic_cast<CfString*>(d->objectForKey(key)) : nullptr;
  return s ? s->toUTF8() : std::string();
}

}  // namespace

// Panels that are already installed are kept in preference to this controller's own. Constructing
// does not make this the shared controller: sharedDocumentController finds it only once
// XAppDocumentController::install has been given it.
XDocumentController::XDocumentController() : panels_(std::make_unique<XAudioProjectDocumentPanels>()) {
  if (!DocumentPanels::installed()) DocumentPanels::install(panels_.get());
  // A project's own revert hands over to the shared controller.
  XAudioProjectDocument::setRevertHandler([](const Ref<XAudioProjectDocument>& project) {
    // Nothing is captured, because the destructor leaves this handler set. The controller is
    // looked up at each call, and nothing happens when none is installed.
    if (XDocumentController* shared = sharedDocumentController()) shared->audioProjectDocumentRevertToSaved(project);
  });
  SystemLogf("[XDocumentController init] default document type: %s", kProjectType);
}

// Each global is cleared only if it still points at this object, so panels or a controller
// installed later by someone else stay. The panels have to be uninstalled before panels_ is freed
// with the members, or the global would be left dangling.
XDocumentController::~XDocumentController() {
  if (DocumentPanels::installed() == panels_.get()) DocumentPanels::install(nullptr);
  if (XAppDocumentController::installed() == this) XAppDocumentController::install(nullptr);
}

// Null both when nothing is installed and when the installed controller is of another class, so
// callers test the result.
XDocumentController* XDocumentController::sharedDocumentController() {
  return dynamic_cast<XDocumentController*>(XAppDocumentController::installed());
}

bool XDocumentController::askBeforeClosing() { return gAskBeforeClosing; }
void XDocumentController::setAskBeforeClosing(bool ask) { gAskBeforeClosing = ask; }

// ---------------------------------------------------------------------------
// The list of documents

std::vector<Ref<Document>> XDocumentController::documents() const { return OpenDocuments::documents(); }

// A document with the active window wins, then the first open project, then null. An instrument or
// audio input document is therefore current only while its window is active.
Ref<Document> XDocumentController::currentDocument() const {
  const std::vector<Ref<Document>> open = documents();
  for (const Ref<Document>& d : open)
    if (auto* item = dynamic_cast<XAudioDocument*>(d.get()); item && item->isWindowActive()) return d;
  for (const Ref<Document>& d : open)
    if (dynamic_cast<XAudioProjectDocument*>(d.get())) return d;
  return {};
}

// The first project added becomes XAudioProjectDocument's current project, and one already set is
// kept. That setting is separate from this class's currentAudioProject(), which searches the open
// list.
void XDocumentController::addDocument(const Ref<Document>& document) {
  OpenDocuments::add(document);
  if (Ref<XAudioProjectDocument> project = refCast<XAudioProjectDocument>(document))
    if (!XAudioProjectDocument::currentAudioProject()) XAudioProjectDocument::setCurrentAudioProject(project);
}

void XDocumentController::removeDocument(const Document* document) { OpenDocuments::remove(document); }

// The document is neither listed nor shown yet; that is left to the caller. An unknown type gives
// an empty Ref. Only the project type is matched without regard to case.
Ref<Document> XDocumentController::makeUntitledDocumentOfType(const std::string& type) {
  if (equalsIgnoringCase(type, kProjectType)) return XAudioProjectDocument::init();
  if (type == kAudioInputType) return XAudioInputDocument::init();
  if (type == kAUInstrumentType) return XAUInstDocument::init();
  return {};
}

// The result still has to go through registerAndShow. For a project the order is: ask about
// another copy holding the package, ask to close the current project, then read. Cancelling at the
// first question therefore leaves the current project open. A null url returns empty and leaves
// error untouched.
Ref<Document> XDocumentController::makeDocumentWithContentsOfURL(const CfURL* url, const std::string& type,
                                                                 Ref<XError>* error) {
  if (!url) return {};
  if (equalsIgnoringCase(type, kProjectType)) {
    switch (askAboutPackageOpenElsewhere(url)) {
      case OpenElsewhereAnswer::notOpenElsewhere: break;
      case OpenElsewhereAnswer::openCopy: {
        // openCopyOfProject asks about the current project itself, so asking here as well would
        // put the same question up twice.
        return openCopyOfProject(url, copyName(url), error);
      }
      case OpenElsewhereAnswer::cancel:
        if (error) *error = XError::make(kCXErrUserCanceled, "Unknown Error");
        return {};
    }
    if (!askPermissionToOpenNewAudioProjectDocument(error)) return {};
    return makeProjectForOpen(url, error);
  }
  Ref<XAudioDocument> document = refCast<XAudioDocument>(makeUntitledDocumentOfType(type));
  if (!document) return {};
  std::ifstream in(url->path(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream failed, and readFromData then gets empty
  // bytes to accept or refuse.
  if (!in.good() && !in.eof()) bytes.clear();
  if (!document->readFromData(bytes, type, error)) {
    // The document is not on the open list yet, so closing it is enough and no removeDocument
    // follows.
    document->close();
    return {};
  }
  return document;
}

// Asks nothing and closes nothing, which lets the launch's reopen share it with
// makeDocumentWithContentsOfURL. The reason for a failure goes to the log and becomes the XError's
// text, which audioProjectDocumentOpenByURL shows to the user.
Ref<XAudioProjectDocument> XDocumentController::makeProjectForOpen(const CfURL* url, Ref<XError>* error) {
  std::string why;
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::openProject(url, &why);
  if (!project) {
    SystemLogf("[XDocumentController] %s was not opened: %s", url->path().c_str(), why.c_str());
    if (error) *error = XError::make(kCXErrIErr, why);
  }
  return project;
}

// The document joins the list before its windows are made, so code that runs while they come up
// already finds it in documents(). A document of neither kind below is listed without being shown.
void XDocumentController::registerAndShow(const Ref<Document>& document) {
  addDocument(document);
  if (Ref<XAudioProjectDocument> project = refCast<XAudioProjectDocument>(document)) {
    project->makeWindowControllers();
    project->showWindows();
  } else if (Ref<XAudioDocument> item = refCast<XAudioDocument>(document)) {
    item->makeWindowControllers();
    item->showWindows();
  }
}

// ---------------------------------------------------------------------------
// Projects

Ref<XAudioProjectDocument> XDocumentController::currentAudioProject() {
  XDocumentController* shared = sharedDocumentController();
  if (!shared) return {};
  if (Ref<XAudioProjectDocument> current = refCast<XAudioProjectDocument>(shared->currentDocument())) return current;
  for (const Ref<Document>& d : shared->documents())
    if (Ref<XAudioProjectDocument> project = refCast<XAudioProjectDocument>(d)) return project;
  return {};
}

bool XDocumentController::askPermissionToOpenNewAudioProjectDocument(Ref<XError>* error) {
  return askPermissionToCloseCurrentProject(
      localized("It is necessary to close the current project before to open another one. Do you wish to continue?"),
      error);
}

// True means the current project has been closed and taken off the list, or that there was none.
// The steps run from question to consequence: the general question, canCloseProject, canClose with
// its save question, and only then the closing. A refusal by the project itself leaves error
// untouched, which audioProjectDocumentOpenByURL takes as nothing to report.
bool XDocumentController::askPermissionToCloseCurrentProject(const std::string& question, Ref<XError>* error) {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (!project) return true;
  if (gAskBeforeClosing) {
    bool ticked = false;
    const int answer = runAlert(question, {localized("OK"), localized("Cancel")}, true, &ticked);
    // A tick turns this question off for later closes, until setAskBeforeClosing(true). The
    // project's own checks below still run.
    if (ticked) gAskBeforeClosing = false;
    if (answer != kAlertFirstButtonReturn) {
      if (error) *error = XError::make(kCXErrUserCanceled, "Unknown Error");
      return false;
    }
  }
  if (!project->canCloseProject(CfRef())) return false;
  // The save question runs modally: its answer is known on return.
  bool mayClose = false;
  if (project->canClose()) {
    closeProject(*project);
    removeDocument(project.get());
    mayClose = true;
  }
  return mayClose;
}

// The path is normalised before the lock is looked up, so "/a/./P" and "/a/P" count as the same
// package. A null url answers notOpenElsewhere and is left to the caller.
XDocumentController::OpenElsewhereAnswer XDocumentController::askAboutPackageOpenElsewhere(const CfURL* url) {
  XProjectPackageLock::Holder holder;
  if (!url || !XProjectPackageLock::heldElsewhere(fs::path(url->path()).lexically_normal().string(), &holder))
    return OpenElsewhereAnswer::notOpenElsewhere;
  const std::string name = packageName(url);
  std::string who;
  // The holder is described only when its process is known. Process 812 on host "studio" adds "
  // (process 812 on studio)", and without a host just " (process 812)".
  if (holder.pid > 0)
    who = " (" + localized("process") + " " + std::to_string(holder.pid) +
          (holder.host.empty() ? "" : " " + localized("on") + " " + holder.host) + ")";
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  // Nobody to ask: the other copy keeps the package to itself.
  const int answer =
      presenter ? presenter->runAlert(
                      localized("The project “") + name + localized("” is open in another copy of Brevane") + who + ".",
                      localized("Saving it here and there would overwrite each other's changes. Open "
                                "a Copy opens it as a new project that you save elsewhere."),
                      {localized("Cancel"), localized("Open a Copy")})
                : kAlertFirstButtonReturn;
  // Only the second button opens a copy. Every other result cancels, including the one that stands
  // in for a missing presenter.
  return answer == kAlertSecondButtonReturn ? OpenElsewhereAnswer::openCopy : OpenElsewhereAnswer::cancel;
}

// Copies the package to a temporary place and reads the copy, so saving the result does not touch
// the package it came from. The project is returned unregistered. A failure once the temporary
// place is chosen goes through the catch, which deletes whatever was copied; before that, copy is
// null and there is nothing to delete.
Ref<XAudioProjectDocument> XDocumentController::openCopyOfProject(const CfURL* url, const std::string& displayName,
                                                                  Ref<XError>* error) {
  Ref<CfURL> copy;
  try {
    ThrowIf(!isProjectPackage(url), kCXErrParam);
    // Asked before anything is copied, so a refusal leaves nothing on disk to remove.
    if (!askPermissionToOpenNewAudioProjectDocument(error)) return {};
    const std::string name = displayName.empty() ? packageName(url) : displayName;
    copy = XAudioFileFactory::newTempProjectURL(XAudioProjectDocument::kFileExtension, name);
    ThrowIfNil(copy.get());
    std::error_code ec;
    // Symbolic links are copied as links, not followed. The error_code keeps a file error from
    // throwing a std::filesystem exception, which the catch below would not take; it becomes
    // kCXErrIErr instead.
    fs::copy(url->path(), copy->path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    ThrowIf(static_cast<bool>(ec), kCXErrIErr);
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
    ThrowIfNil(project.get());
    std::string why;
    if (!project->readFromURL(copy.get(), &why)) {
      SystemLogf("[XDocumentController openCopyOfProject] %s was not read: %s", copy->path().c_str(), why.c_str());
      // The half-read project is let go before the catch removes the folder it was reading from.
      project->dispose();
      ThrowCX(kCXErrIErr);
    }
    project->setDisplayName(documentDisplayName(name));
    return project;
  } catch (const CXException& e) {
    ReportError("openCopyOfProject", e.GetCode());
    if (copy) {
      std::error_code ec;
      fs::remove_all(copy->path(), ec);
    }
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return {};
  }
}

// The copy is shown before saveDocument runs, and it stays open whatever the save returns, since
// it already has a package in the temporary place.
Ref<Document> XDocumentController::duplicateDocumentWithContentsOfURL(const CfURL* url, bool,
                                                                      const std::string& displayName,
                                                                      Ref<XError>* error) {
  Ref<XAudioProjectDocument> project = openCopyOfProject(url, displayName, error);
  if (!project) return {};
  registerAndShow(project);
  project->setProjectDirty(false);
  project->saveDocument();
  return project;
}

void XDocumentController::newProject() { newXAudioProjectDocument(); }

Ref<XAudioProjectDocument> XDocumentController::openUntitledDocumentAndDisplay(bool, Ref<XError>*) {
  return newXAudioProjectDocument();
}

// There are two ways to a new project. If the settings want new projects saved, it is shown and
// must be saved at once; otherwise it is written as an untitled package. In both, addDocument
// comes last, so a project that fails on the way was not listed and closeProject alone drops it.
// Cancelling returns an empty Ref without an alert.
Ref<XAudioProjectDocument> XDocumentController::newXAudioProjectDocument() {
  if (!askPermissionToCloseCurrentProject(
          localized(
              "It is necessary to close the current project before to create a new one. Do you wish to continue?"),
          nullptr))
    return {};
  Ref<XAudioProjectDocument> project = refCast<XAudioProjectDocument>(makeUntitledDocumentOfType(kProjectType));
  const std::string failed = localized("Sorry, an error happened creating the new project.");
  if (!project) {
    runOneButtonAlert(failed, "", kCXErrIErr);
    return {};
  }
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // Missing settings count as not saving new projects, so the untitled way is the default.
  if (settings && settings->saveNewProjects()) {
    // The extension is cut before the name is made unique, so a number is added to the bare name
    // and not after the extension.
    project->setDisplayName(documentDisplayName(withoutExtension(project->displayName())));
    project->makeWindowControllers();
    if (Ref<XAudioProjectMainWindowControllerInterface> w = project->audioProjectMainWindowController())
      w->setWindowFrameToMainScreen();
    project->showWindows();
    // The save panel runs modally; a cancelled or failed save drops the project.
    if (!project->saveDocument()) {
      closeProject(*project);
      return {};
    }
    addDocument(project);
    return project;
  }
  project->setDisplayName(documentDisplayName(withoutExtension(project->displayName())));
  project->makeWindowControllers();
  if (Ref<XAudioProjectMainWindowControllerInterface> w = project->audioProjectMainWindowController())
    w->setWindowFrameToMainScreen();
  project->switchProjectMainViewIDToDefault();
  project->showWindows();
  // The package lives in the temporary projects folder and stays untitled,
  // so Save still asks where.
  Ref<CfURL> place = XAudioFileFactory::newTempProjectURL(XAudioProjectDocument::kFileExtension, "Untitled");
  std::string why;
  if (!place || !project->writeUntitledPackage(place.get(), &why)) {
    // When no temporary place could be found, why is still empty and the general text is used.
    runOneButtonAlert(failed, why.empty() ? localized("The project could not be written.") : why, kCXErrIErr);
    closeProject(*project);
    return {};
  }
  addDocument(project);
  return project;
}

// Returns true whatever was chosen. A cancelled panel is passed on as 0, for which
// openDocumentFromPanel does nothing.
bool XDocumentController::openDocument() {
  int answer = 0;
  std::vector<std::string> paths;
  {
    // The panel is a child of the active window, which opening a project
    // may close: it is gone before anything is opened.
    XDocumentOpenPanel panel(QApplication::activeWindow());
    answer = panel.runModal();
    paths = panel.chosenPaths();
  }
  openDocumentFromPanel(answer == QDialog::Accepted ? 1 : 0, paths);
  return true;
}

// Takes the first path only and chooses by its type. A project package is opened in place of the
// current project; an audio file is loaded into the editor of the current project, or of a new one
// if none is open. A file of another type does nothing.
void XDocumentController::openDocumentFromPanel(int answer, const std::vector<std::string>& paths) {
  if (answer != 1 || paths.empty()) return;
  Ref<CfURL> url = CfURL::fromFilePath(paths.front());
  if (!url) return;
  // Only a project this command opened or made starts clean: an audio file
  // loaded into an edited project keeps the project's changes to save.
  Ref<XAudioProjectDocument> cleanProject;
  if (isProjectPackage(url.get())) {
    Ref<XAudioProjectDocument> before = currentAudioProject();
    audioProjectDocumentOpenByURL(url.get());
    Ref<XAudioProjectDocument> after = currentAudioProject();
    // After a refused or cancelled open the current project is the same as before, so its unsaved
    // changes keep their mark.
    if (after && after != before) cleanProject = after;
  } else if (XFileUtilities::fileConformsToType(url.get(), "public.audio")) {
    Ref<XAudioProjectDocument> project = currentAudioProject();
    if (!project) {
      project = openUntitledDocumentAndDisplay(true, nullptr);
      cleanProject = project;
    }
    Ref<XAudioDocsListController> list = project ? project->docsListController() : Ref<XAudioDocsListController>();
    // The list is also empty when making the new project was cancelled or failed, so this alert
    // covers that case too.
    if (!list) {
      runOneButtonAlert(localized("Sorry, it was not possible to complete the operation"), "", 0);
      return;
    }
    list->loadAudioFileIntoAudioEditorByURL(url.get());
  }
  if (cleanProject) cleanProject->setProjectDirty(false);
}

// A cancel is passed over in silence, and so is an empty error, which is what a project that
// refuses to close leaves behind. Both the open command and the delayed reopening after a revert
// come through here.
void XDocumentController::audioProjectDocumentOpenByURL(const CfURL* url) {
  Ref<XError> error;
  Ref<Document> document = makeDocumentWithContentsOfURL(url, kProjectType, &error);
  if (document) {
    registerAndShow(document);
  } else if (url && error && error->code() != kCXErrUserCanceled) {
    // Kept the open project, or the package is refused: the latter is said.
    const std::string why = error->localizedDescription();
    runOneButtonAlert(localized("Sorry, it was not possible to load the file."),
                      localized("The project") + " " + XAudioFileOpenCheck::quotedName(url->path()) + " " +
                          localized("could not be opened") + (why.empty() ? "." : ": " + why + "."),
                      error->code());
  }
}

// Closes without a question, because the project has asked before handing itself over, and opens
// it again from disk a second later. That lets the calls now running on the closed project return
// first. A project without a file URL has nothing to go back to: it stays open and the result is
// still true.
bool XDocumentController::audioProjectDocumentRevertToSaved(const Ref<XAudioProjectDocument>& project) {
  Ref<CfURL> url = project ? project->fileURL() : Ref<CfURL>();
  if (!url) return true;
  closeProject(*project);
  removeDocument(project.get());
  // The lambda's own Ref keeps the url alive until the timer fires. The controller is looked up
  // again then, as this one may be gone.
  QTimer::singleShot(1000, qApp, [url] {
    if (XDocumentController* shared = sharedDocumentController()) shared->audioProjectDocumentOpenByURL(url.get());
  });
  return true;
}

void XDocumentController::revertDocumentToSaved() {
  // The project's own command: it asks, then hands the project back here.
  if (Ref<XAudioProjectDocument> project = currentAudioProject()) project->revertDocumentToSaved();
}

// Failing to open is not shown to the user here: makeProjectForOpen logs the reason and no window
// appears. Holding Ctrl skips the project, which gives a way to start without it.
void XDocumentController::reopenDocumentForURL(const CfURL* url) {
  if (XKeyboardUtilities::isCtrlKeyPressed()) {
    runOneButtonAlert("Aborting to load the latest project", "", 0);
    return;
  }
  // The launch's own reopen: no other project is open to ask about, but
  // another copy may have the package open.
  if (!url) return;
  Ref<XAudioProjectDocument> project;
  switch (askAboutPackageOpenElsewhere(url)) {
    case OpenElsewhereAnswer::notOpenElsewhere: project = makeProjectForOpen(url); break;
    case OpenElsewhereAnswer::openCopy: {
      project = openCopyOfProject(url, copyName(url), nullptr);
      break;
    }
    case OpenElsewhereAnswer::cancel: break;
  }
  if (project) registerAndShow(project);
}

// ---------------------------------------------------------------------------
// Stand-alone documents

void XDocumentController::importAudioFile() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (!project) project = newXAudioProjectDocument();
  Ref<XAudioDocsListController> list = project ? project->docsListController() : Ref<XAudioDocsListController>();
  if (list) list->openAudioFile({}, 1);
}

void XDocumentController::newAudioInput() {
  Ref<Document> document = makeUntitledDocumentOfType(kAudioInputType);
  if (!document) return;
  // The name is made unique while the document is still off the list; once listed, it would
  // collide with itself.
  document->setDisplayName(documentDisplayName(document->displayName()));
  registerAndShow(document);
}

// Builds the whole menu anew from the plugin manager, with a submenu for each manufacturer, and
// leaves it empty when there is no manager. The new menu is attached to its item before the
// assignment at the end frees the old one, so the item is not left pointing at a deleted menu.
void XDocumentController::setupInstrumentsMenu() {
  auto menu = std::make_unique<QMenu>(QStringLiteral("AudioUnit Plugins"));
  menu->setObjectName("instrumentsSubmenu");
  if (const XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager()) {
    for (uint32_t i = 0; i < manager->numOfSynthsManufacturers(); ++i) {
      const std::string maker = manager->synthManufacturerName(i);
      const QString title = QString::fromStdString(maker);
      QMenu* submenu = nullptr;
      for (QAction* item : menu->actions())
        if (item->text() == title && item->menu()) submenu = item->menu();
      if (!submenu) submenu = menu->addMenu(title);
      for (uint32_t j = 0; j < manager->numOfSynthsByManufacturer(maker); ++j) {
        // addAction makes the submenu the action's parent. newAUInstrument relies on that to find
        // the maker in the submenu's title and the plugin in the action's text.
        QAction* item = submenu->addAction(QString::fromStdString(manager->synthNameByManufacturer(maker, j)));
        item->setData(static_cast<int>(j));
        item->setEnabled(true);
        // The action is also the context object, so the connection ends with it. This controller
        // owns the menu, which bounds how long the captured this is needed.
        QObject::connect(item, &QAction::triggered, item, [this, item] { newAUInstrument(item); });
      }
    }
  }
  if (instrumentsMenu_) instrumentsMenu_->setMenu(menu.get());
  instrumentsSubmenu_ = std::move(menu);
}

QMenu* XDocumentController::instrumentsSubmenu() const { return instrumentsSubmenu_.get(); }

// Works in either order with setupInstrumentsMenu: whichever is called second attaches the
// submenu. A null item just clears the link.
void XDocumentController::setInstrumentsMenu(QAction* item) {
  instrumentsMenu_ = item;
  if (item && instrumentsSubmenu_) item->setMenu(instrumentsSubmenu_.get());
}

// The plugin is found by the two menu texts, not by the index stored in the action. The titles
// must therefore stay exactly the manager's names; a translated or decorated title would not be
// found. A sender whose parent is not a menu is ignored.
void XDocumentController::newAUInstrument(QAction* sender) {
  SystemLog("newAUInstrument:");
  auto* submenu = sender ? qobject_cast<QMenu*>(sender->parent()) : nullptr;
  if (!submenu) return;
  const std::string pluginName = sender->text().toStdString();
  const std::string maker = submenu->title().toStdString();
  Ref<XAUInstDocument> document = refCast<XAUInstDocument>(makeUntitledDocumentOfType(kAUInstrumentType));
  if (!document) return;
  document->setDisplayName(documentDisplayName(pluginName));
  // Carries a failed lookup as well as a failed load to the one place that closes the document,
  // which has not been listed yet.
  OSStatus status = 0;
  const XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  if (!manager || !manager->synthByNames(maker, pluginName)) {
    std::string message = localized("Sorry, it was not possible to find the %@ AU Instrument on system");
    message.replace(message.find("%@"), 2, pluginName);
    runOneButtonAlert(message, "", kCXErrParam);
    status = kCXErrParam;
  } else {
    status = document->loadAUPlugin(maker, pluginName);
  }
  if (status != 0) {
    runOneButtonAlert(
        localized(
            "Sorry, an error happened loading this AU Instrument. It was not possible to complete the operation."),
        "", status);
    document->close();
    return;
  }
  registerAndShow(document);
}

// Counts the open documents whose names start with the given one and adds that count. With "Take"
// and "Take 1" open, "Take" becomes "Take 2". The number may already be in use: with "Take" and
// "Take 2" open the count again gives "Take 2", so the method calls itself with that name and ends
// at "Take 2 1". A document being named must not be on the list yet, or it counts itself.
std::string XDocumentController::documentDisplayName(const std::string& name) const {
  const std::vector<Ref<Document>> open = documents();
  size_t count = 0;
  for (const Ref<Document>& d : open)
    if (d->displayName().rfind(name, 0) == 0) ++count;
  std::string candidate = count == 0 ? name : name + " " + std::to_string(count);
  for (const Ref<Document>& d : open)
    if (d->displayName() == candidate) candidate = documentDisplayName(candidate);
  return candidate;
}

// ---------------------------------------------------------------------------
// Commands

void XDocumentController::newAudioFile() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (Ref<XAudioDocsListController> list = project ? project->docsListController() : Ref<XAudioDocsListController>())
    list->newAudioFile();
}

void XDocumentController::newInputRecorder() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (Ref<XAudioDocsListController> list = project ? project->docsListController() : Ref<XAudioDocsListController>())
    list->addDocItem(kXAudioDocsListAudioInputRecordersType);
}

// Only marks the project; nothing is compacted here. Either answer is stored, so declining also
// clears a mark set earlier.
void XDocumentController::compactProject() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (!project) return;
  const int answer = runAlert(localized("If you proceed, the next time you will open this Project, it will be "
                                        "necessary to rebuild all the waveform overviews."),
                              {localized("Proceed"), localized("Don't do it")});
  project->setMustCompactTheProject(answer == kAlertFirstButtonReturn);
}

void XDocumentController::showHideOutputRecorder() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (project) project->showOutputRecorder(!project->isOutputRecorderVisible());
}

void XDocumentController::showHideInputRecorder() {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (project) project->showInputRecorder(!project->isInputRecorderVisible());
}

// Only the two recorder actions are dispatched here, and other names are ignored. The strings have
// to match those that validateMenuItem tests.
void XDocumentController::performMenuAction(const std::string& action) {
  if (action == "showHideOutputRecorder:")
    showHideOutputRecorder();
  else if (action == "showHideInputRecorder:")
    showHideInputRecorder();
}

void XDocumentController::cut() {
  if (Ref<XAudioProjectDocument> project = currentAudioProject()) project->cut(CfRef());
}

void XDocumentController::copy() {
  if (Ref<XAudioProjectDocument> project = currentAudioProject()) project->copy(CfRef());
}

void XDocumentController::paste() {
  if (Ref<XAudioProjectDocument> project = currentAudioProject()) project->paste(CfRef());
}

// Answers whether the item is enabled and also updates the item. A recorder's title tells what the
// next choice will do, so a visible recorder reads "Hide". duplicateDocument: is hidden as well as
// disabled, and an action not named here stays enabled. With a null item only the answer is worked
// out.
bool XDocumentController::validateMenuItem(QAction* item, const std::string& action) {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  if (action == "showHideOutputRecorder:" || action == "showHideInputRecorder:") {
    if (!project) return false;
    const bool output = action == "showHideOutputRecorder:";
    const bool visible = output ? project->isOutputRecorderVisible() : project->isInputRecorderVisible();
    if (item)
      item->setText(
          QString::fromStdString(localized(output ? (visible ? "Hide Output Recorder" : "Show Output Recorder")
                                                  : (visible ? "Hide Input Recorder" : "Show Input Recorder"))));
    return true;
  }
  if (action == "duplicateDocument:") {
    if (item) item->setVisible(false);
    return false;
  }
  if (action == "compactProject:" || action == "newAudioFile:" || action == "newInputRecorder:")
    return static_cast<bool>(project);
  if (action == "cut:" || action == "copy:" || action == "paste:") return project && project->validateMenuItem(action);
  return true;
}

// ---------------------------------------------------------------------------
// Quit

bool XDocumentController::hasEditedDocuments() {
  for (const Ref<Document>& d : documents())
    if (d->isDocumentEdited()) return true;
  return false;
}

// This method closes nothing itself; that waits for applicationWillTerminate, so a Cancel at the
// second project still finds the first one open. Edited stand-alone documents are not asked about,
// because saveDocumentsForRelaunch archives their contents.
XAppDocumentController::TerminateReply XDocumentController::applicationShouldTerminate() {
  // Closing an edited project without asking would delete the files it
  // took in since its last save: each one is asked, and Cancel keeps all.
  for (const Ref<Document>& d : documents()) {
    auto* project = dynamic_cast<XAudioProjectDocument*>(d.get());
    if (project && project->isDocumentEdited() && !project->canClose()) return TerminateReply::cancel;
  }
  return TerminateReply::now;
}

// The relaunch record is written first because it is built from the open list, which the loop then
// empties. documents() returns its own vector, so removing entries does not disturb the walk, and
// its Refs keep each document alive meanwhile.
void XDocumentController::applicationWillTerminate() {
  saveDocumentsForRelaunch();
  for (const Ref<Document>& d : documents()) {
    if (auto* project = dynamic_cast<XAudioProjectDocument*>(d.get()))
      closeProject(*project);
    else
      d->close();
    removeDocument(d.get());
  }
}

// The record holds a path under "project" and an array under "documents", whose entries have
// "type", "name" and "archive". reopenDocumentsAtLaunch reads the same keys, so both must change
// together. A document that cannot be archived is logged and left out; the result is false only
// when there is no place for the file or the record cannot be made or written.
bool XDocumentController::saveDocumentsForRelaunch() {
  Ref<CfURL> file = relaunchFileURL();
  if (!file) return false;
  Ref<CfDictionary> record = CfDictionary::make(true);
  Ref<CfArray> items = CfArray::make(true);
  for (const Ref<Document>& d : documents()) {
    if (auto* project = dynamic_cast<XAudioProjectDocument*>(d.get())) {
      // An untitled project lives in the temporary folder, emptied at quit.
      if (Ref<CfURL> url = project->fileURL()) record->setObject("project", CfString::fromUTF8(url->path()));
      continue;
    }
    auto* item = dynamic_cast<XAudioDocument*>(d.get());
    // Without a type the document could not be made again at launch, as makeUntitledDocumentOfType
    // chooses by it.
    if (!item || item->documentType().empty()) continue;
    Ref<XError> error;
    // The contents go into the record itself, so a stand-alone document comes back without having
    // been saved to a file of its own.
    std::optional<std::vector<uint8_t>> data = item->dataOfType(item->documentType(), &error);
    if (!data) {
      ReportError("[XDocumentController saveDocumentsForRelaunch]", error ? error->code() : kCXErrIErr);
      continue;
    }
    Ref<CfDictionary> entry = CfDictionary::make(true);
    entry->setObject("type", CfString::fromUTF8(item->documentType()));
    entry->setObject("name", CfString::fromUTF8(item->displayName()));
    entry->setObject("archive", CfData::make(data->data(), data->size()));
    items->appendObject(entry);
  }
  record->setObject("documents", items);
  std::string why;
  const std::vector<uint8_t> bytes = PropertyList::serialize(record.get(), PropertyList::Format::Binary, &why);
  // Empty bytes mean that serializing failed. Stopping here keeps an empty file from replacing an
  // earlier record.
  if (bytes.empty()) {
    SystemLogf("[XDocumentController] the relaunch record could not be made: %s", why.c_str());
    return false;
  }
  if (int err = SafeFileReplace::writeFile(file->path(), bytes.data(), bytes.size())) {
    SystemLogf("[XDocumentController] %s could not be written (errno %d)", file->path().c_str(), err);
    return false;
  }
  return true;
}

// The order matters. The sweep needs the project's path from the relaunch file, so it runs before
// the file is deleted. The deletion comes before the parsing and the Ctrl test, so the record is
// used up even when nothing is reopened. The project opens before the stand-alone documents.
void XDocumentController::reopenDocumentsAtLaunch() {
  Ref<CfURL> file = relaunchFileURL();
  sweepLeftoversAtLaunch(file.get());
  if (!file) return;
  std::ifstream in(file->path(), std::ios::binary);
  if (!in) return;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Read once: a record that makes the launch fail is not tried again.
  std::error_code ec;
  fs::remove(file->path(), ec);
  Ref<CfDictionary> record = refCast<CfDictionary>(PropertyList::parse(bytes));
  if (!record) return;
  // Ctrl at this point skips the stand-alone documents as well, while the test in
  // reopenDocumentForURL covers the project alone.
  if (XKeyboardUtilities::isCtrlKeyPressed()) {
    runOneButtonAlert("Aborting to load the latest project", "", 0);
    return;
  }
  const std::string project = stringOf(record.get(), "project");
  if (!project.empty())
    if (Ref<CfURL> url = CfURL::fromFilePath(project, true); url && isProjectPackage(url.get()))
      reopenDocumentForURL(url.get());
  auto* items = dynamic_cast<CfArray*>(record->objectForKey("documents"));
  for (size_t i = 0; items && i < items->count(); ++i) {
    auto* entry = dynamic_cast<CfDictionary*>(items->objectAt(i));
    auto* archive = entry ? dynamic_cast<CfData*>(entry->objectForKey("archive")) : nullptr;
    const std::string type = stringOf(entry, "type");
    // Only the two stand-alone types are accepted, so a project type in this array is skipped. An
    // entry that is not a dictionary leaves archive null and is skipped too.
    if (!archive || (type != kAudioInputType && type != kAUInstrumentType)) continue;
    Ref<XAudioDocument> document = refCast<XAudioDocument>(makeUntitledDocumentOfType(type));
    if (!document) continue;
    if (!document->readFromData(archive->bytes(), type, nullptr)) {
      document->close();
      continue;
    }
    const std::string name = stringOf(entry, "name");
    // The saved name is made unique again among what is open now, so two entries with the same
    // name come back with different titles. Without a saved name the document keeps the one it was
    // made with.
    if (!name.empty()) document->setDisplayName(documentDisplayName(name));
    registerAndShow(document);
  }
}

// Reads the relaunch file but leaves it in place, since the caller has yet to read it. Without a
// file, or with no project in the record, only the folders of the recent files are swept.
void XDocumentController::sweepLeftoversAtLaunch(const CfURL* relaunchFile) {
  // What saves killed midway left beside the recent files and in and beside
  // the project to reopen; without this they would stay until the next save
  // in their folder.
  Ref<CfArray> recent = XAudioFileMasterFactory::hasAudioFileMasterFactory()
                            ? XAudioFileMasterFactory::getRecentAudioFileBookmarks()
                            : Ref<CfArray>();
  for (size_t i = 0; recent && i < recent->count(); ++i)
    if (Ref<CfURL> url = XAudioDocsListAudioFileItem::resolveBookmark(dynamic_cast<const CfData*>(recent->objectAt(i))))
      SafeFileReplace::sweepFolderOf(url->path());
  if (!relaunchFile) return;
  std::ifstream in(relaunchFile->path(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing or unreadable file gives empty bytes, which count as no record and are not handed to
  // the parser.
  Ref<CfDictionary> record = bytes.empty() ? Ref<CfDictionary>() : refCast<CfDictionary>(PropertyList::parse(bytes));
  const std::string project = record ? stringOf(record.get(), "project") : std::string();
  if (project.empty()) return;
  XAudioProjectPackageWriter::sweepBeside(project);
  SafeFileReplace::sweep(project);
  for (const char* folder : {"AudioFiles", "Overviews"}) SafeFileReplace::sweep(project + "/" + folder);
}

// ---------------------------------------------------------------------------
// Alerts over the project window

void XDocumentController::showProjectSheetModalAlert(const XError& error) {
  // The project window takes no sheets: the alert runs as a modal window.
  runOneButtonAlert(error.localizedDescription(), "", 0);
}

// Wraps the message in an XError so that both overloads show their alert the same way.
void XDocumentController::showProjectSheetModalAlert(const std::string& message, int64_t code) {
  Ref<XError> error = XError::make(static_cast<OSStatus>(code), message);
  showProjectSheetModalAlert(*error);
}

// ---------------------------------------------------------------------------
// The shell's side

void XDocumentController::openProject(const std::string& path, OpenCompletion done) {
  Ref<CfURL> url = CfURL::fromFilePath(path, true);
  Ref<XError> error;
  Ref<Document> document = url ? makeDocumentWithContentsOfURL(url.get(), kProjectType, &error) : Ref<Document>();
  if (document) registerAndShow(document);
  if (done) done(static_cast<bool>(document), document ? 0 : (error ? error->code() : 0));
}

bool XDocumentController::hasCurrentProject() { return static_cast<bool>(currentAudioProject()); }

// False covers a cancelled question as well as a failure to make the project.
bool XDocumentController::openUntitledProject() {
  return static_cast<bool>(openUntitledDocumentAndDisplay(true, nullptr));
}

// Does not make a project when none is open but returns false. A caller can test hasCurrentProject
// and call openUntitledProject first.
bool XDocumentController::addAudioFile(const std::string& path) {
  Ref<XAudioProjectDocument> project = currentAudioProject();
  Ref<XAudioDocsListController> list = project ? project->docsListController() : Ref<XAudioDocsListController>();
  Ref<CfURL> url = CfURL::fromFilePath(path);
  return list && url && list->addAudioFile(url.get());
}
