#pragma once
// What a document asks of the person: where to save, whether to save its
// changes before it closes, whether to throw them away on revert. The GUI
// installs its form; tests install a scripted one. Main thread only.

#include <optional>
#include <string>

class DocumentPanels {
public:
  virtual ~DocumentPanels();

  enum class SaveChangesAnswer { save, dontSave, cancel };

  struct SavePanelRequest {
    // "Save", "Save As" or "Save To".
    std::string title;
    // The folder the panel opens in; empty for the panel's own choice.
    std::string directory;
    // The name proposed, without extension.
    std::string proposedName;
    // The one type the panel allows, without the dot ("brevproject").
    std::string allowedExtension;
  };

  struct FolderPanelRequest {
    // The text over the folders.
    std::string message;
    // The title of the choose button.
    std::string prompt;
    bool canCreateDirectories = true;
  };

  // The chosen path (with the allowed extension), or nothing when cancelled.
  virtual std::optional<std::string> runSavePanel(const SavePanelRequest& request) = 0;
  // "Do you want to save the changes made to the document “name”?"
  virtual SaveChangesAnswer askSaveChanges(const std::string& displayName) = 0;
  // Whether to discard the changes and go back to the saved version.
  virtual bool askRevert(const std::string& displayName) = 0;
  // One folder, or nothing when cancelled.
  virtual std::optional<std::string> runFolderPanel(const FolderPanelRequest& request) = 0;

  // The form in use, or null (then saving needs a file URL, closing an
  // edited document keeps it open, revert does nothing). The caller keeps
  // the installed form alive.
  static DocumentPanels* installed();
  static void install(DocumentPanels* panels);
};
