#pragma once
// What the application shell asks of the document controller: opening a
// project package, the current project and a new untitled one, adding files
// to the current project's documents list, the quit question and the
// instruments menu with the main menu's item that shows it. The project
// layer installs its controller; without one files cannot be opened and a
// quit terminates at once. Main thread only.

#include <functional>
#include <string>

#include "platform/foundation/StatusException.h"

class QAction;

class XAppDocumentController {
public:
  enum class TerminateReply { cancel, now };

  virtual ~XAppDocumentController() = default;

  // Opens the project package at the path (the one-project rule may ask the
  // user first); done tells whether a project was opened and, if not, the
  // error's code (-128 when the user cancelled, 0 when there is none).
  using OpenCompletion = std::function<void(bool opened, OSStatus error)>;
  virtual void openProject(const std::string& path, OpenCompletion done) = 0;
  virtual bool hasCurrentProject() = 0;
  // Makes and shows a new untitled project; false when none could be made.
  virtual bool openUntitledProject() = 0;
  // Adds the file to the current project's documents list, which decides
  // whether it takes it; false when no item was added.
  virtual bool addAudioFile(const std::string& path) = 0;
  // The quit question: may offer to save edited projects; cancel keeps the
  // application running with nothing changed.
  virtual TerminateReply applicationShouldTerminate() = 0;
  // Closes the open projects before the shut-down.
  virtual void applicationWillTerminate() = 0;
  virtual bool hasEditedDocuments() = 0;
  // Builds the instruments menu once the plug-ins are scanned.
  virtual void setupInstrumentsMenu() = 0;
  // The main menu's item that shows the instruments menu (its outlet); the
  // item shows the menu built before or after. Null clears it.
  virtual void setInstrumentsMenu(QAction* item) { (void)item; }
  // The Open command with the controller's own panel; false when the
  // controller has none (the shell then runs its plain file panel).
  virtual bool openDocument() { return false; }
  // Once launching has finished, before an untitled project is made: opens
  // again what was open at the last quit.
  virtual void reopenDocumentsAtLaunch() {}

  // The main menu's Show/Hide recorder commands ("showHideOutputRecorder:",
  // "showHideInputRecorder:") and their validation, which titles the item.
  virtual void performMenuAction(const std::string& action) { (void)action; }
  virtual bool validateMenuItem(QAction* item, const std::string& action) {
    (void)item;
    (void)action;
    return false;
  }
  // The installed controller, or null. The caller keeps it alive.
  static XAppDocumentController* installed() noexcept;
  // Answers the previous one; null removes it.
  static XAppDocumentController* install(XAppDocumentController* controller) noexcept;
};
