#pragma once
// The project document's panels and questions as a person sees them: a
// non-native save panel that allows only project packages, and the save
// and revert questions as message boxes over the given window.

#include "platform/documents/DocumentPanels.h"

class QFileDialog;
class QWidget;

class XAudioProjectDocumentPanels : public DocumentPanels {
public:
  explicit XAudioProjectDocumentPanels(QWidget* owner = nullptr) : owner_(owner) {}

  std::optional<std::string> runSavePanel(const SavePanelRequest& request) override;
  SaveChangesAnswer askSaveChanges(const std::string& displayName) override;
  bool askRevert(const std::string& displayName) override;
  std::optional<std::string> runFolderPanel(const FolderPanelRequest& request) override;

  // The panel as it is shown (a package is a folder to the file system, so
  // the panel saves a name, it does not pick a folder).
  static QFileDialog* makeSavePanel(const SavePanelRequest& request, QWidget* owner);
  static QFileDialog* makeFolderPanel(const FolderPanelRequest& request, QWidget* owner);

private:
  QWidget* owner_;
};
