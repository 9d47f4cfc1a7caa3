#pragma once
// The application's document controller: the one place where projects are
// made, opened, reopened at launch, reverted and closed under the rule that
// one project is open at a time; it also makes the stand-alone live-input
// and instrument documents, builds the instruments menu, names new
// documents uniquely, forwards the edit commands to the open project and
// asks the open project before a quit. At quit it records the open project
// and the stand-alone documents' archives in the support folder; the next
// launch opens them again. Main thread only.

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/XAppDocumentController.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/documents/Document.h"

class CfURL;
class XAudioDocument;
class XAudioProjectDocument;
class XAudioProjectDocumentPanels;
class XError;

class XDocumentController : public XAppDocumentController {
public:
  static constexpr const char kProjectType[] = "com.BREV.Project";
  static constexpr const char kAudioInputType[] = "com.BREV.AudioInput";
  static constexpr const char kAUInstrumentType[] = "com.BREV.AUInstrument";
  // The file in the support folder that carries the documents across a quit.
  static constexpr const char kRelaunchFileName[] = "DocumentControllerRelaunch.plist";

  XDocumentController();
  ~XDocumentController() override;

  // The installed controller when it is one of ours, else null.
  static XDocumentController* sharedDocumentController();

  // ---- The list of documents ----
  std::vector<Ref<Document>> documents() const;
  // The document of the active window; else the open project, if any.
  Ref<Document> currentDocument() const;
  void addDocument(const Ref<Document>& document);
  void removeDocument(const Document* document);
  // A new untitled document of the type; null for an unknown type.
  Ref<Document> makeUntitledDocumentOfType(const std::string& type);
  // A document read from the URL; for the project type (case ignored) only
  // after the one-project rule has agreed.
  Ref<Document> makeDocumentWithContentsOfURL(const CfURL* url, const std::string& type, Ref<XError>* error);

  // ---- Projects ----
  static Ref<XAudioProjectDocument> currentAudioProject();
  void newProject();
  Ref<XAudioProjectDocument> openUntitledDocumentAndDisplay(bool display, Ref<XError>* error);
  Ref<XAudioProjectDocument> newXAudioProjectDocument();
  // The Open command: the panel, then openDocumentFromPanel.
  bool openDocument() override;
  // What the Open command does with the chosen file (answer 1 is OK).
  void openDocumentFromPanel(int answer, const std::vector<std::string>& paths);
  void audioProjectDocumentOpenByURL(const CfURL* url);
  // Closes the project and opens its package again a second later.
  bool audioProjectDocumentRevertToSaved(const Ref<XAudioProjectDocument>& project);
  // Reopening at launch; skipped, with an alert, while Meta is held.
  void reopenDocumentForURL(const CfURL* url);
  // The revert command: the current project's revert, which asks, then
  // comes back to audioProjectDocumentRevertToSaved.
  void revertDocumentToSaved();
  bool askPermissionToOpenNewAudioProjectDocument(Ref<XError>* error);
  // The same rule asked with the question of another road (a new project).
  bool askPermissionToCloseCurrentProject(const std::string& question, Ref<XError>* error);
  // A new project from a copy of the package at the URL (copying is always
  // on, whatever the caller says), shown under the display name (empty: the
  // package's name) and then saved, which asks where. Null, with -50 for
  // what is not a project package, when nothing was made.
  Ref<Document> duplicateDocumentWithContentsOfURL(const CfURL* url, bool copying, const std::string& displayName,
                                                   Ref<XError>* error);
  // Whether the one-project alert is still shown (until its box is ticked).
  static bool askBeforeClosing();
  static void setAskBeforeClosing(bool ask);

  // ---- Stand-alone documents ----
  void importAudioFile();
  void newAudioInput();
  void setupInstrumentsMenu() override;
  void newAUInstrument(QAction* sender);
  QMenu* instrumentsSubmenu() const;
  QAction* instrumentsMenu() const { return instrumentsMenu_; }
  void setInstrumentsMenu(QAction* item) override;

  std::string documentDisplayName(const std::string& name) const;

  // ---- Commands ----
  // What the project's documents pane does with the same actions, for the
  // menus: a new audio file, a new input recorder in the open project;
  // nothing without one.
  void newAudioFile();
  void newInputRecorder();
  void compactProject();
  void showHideOutputRecorder();
  void showHideInputRecorder();
  void cut();
  void copy();
  void paste();
  // By the item's action name ("compactProject:", "cut:", ...): the enabled
  // state; may retitle or hide the item.
  bool validateMenuItem(QAction* item, const std::string& action) override;
  void performMenuAction(const std::string& action) override;

  // ---- Quit ----
  TerminateReply applicationShouldTerminate() override;
  void applicationWillTerminate() override;
  bool hasEditedDocuments() override;

  static void showProjectSheetModalAlert(const XError& error);
  static void showProjectSheetModalAlert(const std::string& message, int64_t code);

  // ---- The shell's side ----
  void openProject(const std::string& path, OpenCompletion done) override;
  bool hasCurrentProject() override;
  bool openUntitledProject() override;
  bool addAudioFile(const std::string& path) override;
  void reopenDocumentsAtLaunch() override;
  // Removes the hidden files and folders killed saves left in the folders
  // of the recent files and of the project the relaunch record names.
  static void sweepLeftoversAtLaunch(const CfURL* relaunchFile);

  // The relaunch record: the open project's package and each stand-alone
  // document's archive, written aside then renamed. False when it could
  // not be written.
  bool saveDocumentsForRelaunch();

private:
  void registerAndShow(const Ref<Document>& document);
  // A refusal's reason reaches the log and, when asked for, the error.
  Ref<XAudioProjectDocument> makeProjectForOpen(const CfURL* url, Ref<XError>* error = nullptr);
  // A package another copy of the program has open: the person opens a
  // copy of it, which is saved elsewhere, or nothing.
  enum class OpenElsewhereAnswer { notOpenElsewhere, openCopy, cancel };
  OpenElsewhereAnswer askAboutPackageOpenElsewhere(const CfURL* url);
  // A new untitled project read from a copy of the package in the
  // temporary projects folder (the package itself is never written),
  // under the display name (empty: the package's name); not yet shown.
  Ref<XAudioProjectDocument> openCopyOfProject(const CfURL* url, const std::string& displayName, Ref<XError>* error);

  QPointer<QAction> instrumentsMenu_;
  std::unique_ptr<QMenu> instrumentsSubmenu_;
  std::unique_ptr<XAudioProjectDocumentPanels> panels_;
};
