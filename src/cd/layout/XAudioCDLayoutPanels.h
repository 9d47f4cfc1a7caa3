#pragma once
// The panels the layout's export and import commands ask their answers
// from: a destination with the format view, the DDP options with the
// destination folder, a folder or a file for an import. The GUI installs
// the host; without one every such command answers "cancelled".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioCDLayoutPanels {
public:
  virtual ~XAudioCDLayoutPanels();

  // What the DDP options view chose, with the folder the set goes into.
  struct DDPChoice {
    Ref<CfURL> folder;
    std::string folderTitle;
    bool createFolder = true;
    bool writeCDTexts = true;
    bool applyDither = false;
    int64_t stringEncoderID = 5;
  };
  // A file (or, with `folder`, a folder) and its format from the format
  // view preset from `choice`; false when cancelled.
  struct ExportChoice {
    Ref<CfURL> url;
    uint32_t audioFileTypeID = 0;
    uint32_t sampleRate = 0;
    int32_t bitDepth = 16;  // negative: floating point
    bool applyDither = false;
    // From the parameter dialog: the channels (0: the layout's), their mix
    // when the counts differ, and whether the files go into a new folder.
    uint32_t numOfChannels = 0;
    int32_t mixMode = 0;
    bool createFolder = false;
  };
  virtual bool runExportPanel(std::string_view suggestedFileName, bool folder, ExportChoice* choice) = 0;
  // The export panel on its own in the parameter dialog, preset from
  // `choice`, with the new-folder box when asked; false when cancelled.
  virtual bool runExportPrmsDialog(bool showCreateNewFolder, ExportChoice* choice);
  // The options view preset from `choice`; false when cancelled.
  virtual bool runDDPExportPanel(DDPChoice* choice) = 0;
  virtual bool chooseFolder(std::string_view message, Ref<CfURL>* folder) = 0;
  virtual bool chooseFile(std::string_view message, Ref<CfURL>* file) = 0;

  // Main thread only; the caller keeps the host alive while installed.
  static XAudioCDLayoutPanels* Installed() noexcept;
  static XAudioCDLayoutPanels* Install(XAudioCDLayoutPanels* host) noexcept;
};
