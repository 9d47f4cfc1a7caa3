#pragma once
// The desktop's file manager for the documents list: shows files selected in
// their folder through the org.freedesktop.FileManager1 D-Bus service, and
// where no file manager answers, opens the folder through the installed URL
// opener. The application installs one at start-up.
//
// Main thread only.

#include <string>

#include "project/XAudioDocsListInterfaces.h"

class XFileManagerWorkspace : public XAudioDocsListWorkspace {
public:
  // The D-Bus service's name; tests point it at one that does not exist.
  explicit XFileManagerWorkspace(std::string service = "org.freedesktop.FileManager1");
  void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) override;

private:
  static void openFolders(const std::vector<Ref<CfURL>>& urls);
  std::string service_;
};
