#pragma once
// The save and folder panels of the exports, each with the accessory view
// of the export settings. The GUI installs the presenter; without one no
// export destination can be chosen.

#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XExportAudioFileCustomViewController;

class XExportPanelPresenter {
public:
  virtual ~XExportPanelPresenter();

  // The destination of one file, offered under the suggested name; the
  // user may change the accessory's settings. False when cancelled.
  virtual bool runSavePanel(std::string_view suggestedFileName, XExportAudioFileCustomViewController* accessory,
                            Ref<CfURL>* url) = 0;
  // A folder for several files. False when cancelled.
  virtual bool runFolderPanel(XExportAudioFileCustomViewController* accessory, Ref<CfURL>* folder) = 0;
  // The same, telling the user what the folder is for; a presenter that
  // shows no message runs the plain folder panel.
  virtual bool runFolderPanelWithMessage(std::string_view message, XExportAudioFileCustomViewController* accessory,
                                         Ref<CfURL>* folder) {
    (void)message;
    return runFolderPanel(accessory, folder);
  }

  // The presenter in use, or null. Main thread only; the caller keeps it
  // alive while it is installed.
  static XExportPanelPresenter* Installed() noexcept;
  // Installs a presenter (null removes it) and answers the previous one.
  static XExportPanelPresenter* Install(XExportPanelPresenter* presenter) noexcept;
};
