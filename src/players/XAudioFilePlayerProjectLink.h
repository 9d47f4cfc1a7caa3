#pragma once
// What the audio-file players ask of the documents list and the project their
// source belongs to: the list's item of the player's file and its names, the
// hand-offs to the CD layout and the batch processor, new files of the
// project and the project's exports. The project layer implements it and
// installs it at start-up (the tests in their set-up); without it a player
// acts as one outside any project.
//
// Main thread only. Each call takes the source whose list and project are
// meant (XAudioGenerator::docsListController(), audioProject()).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class CfString;
class CfURL;
class XAudioFileExportPrms;
class XAudioGenerator;
class XAudioSelection;
class XExportAudioFileCustomViewController;
class XPhysicalAudioFile;
struct AudioStreamBasicDescription;

class XAudioFilePlayerProjectLink {
public:
  // The list's notices a player follows; the object is a dictionary with the
  // list under "sender" and the item under "item".
  static constexpr const char kRenameItemNotice[] = "kXAudioDocsListControllerRenameItem";
  static constexpr const char kReplaceProjectAudioFileNotice[] = "kXAudioDocsListControllerReplaceProjectAudioFile";
  // Where a new file of a range is loaded.
  static constexpr int32_t kLoadNowhere = 0;
  static constexpr int32_t kLoadIntoBatchProcessor = 3;
  // The open panel's selector that loads the files into the editor too.
  static constexpr int64_t kOpenAlsoIntoAudioEditor = 1;

  // What a file, its markers or its regions are handed to.
  enum class HandOff {
    audioCDLayout,
    markersToAudioCDLayout,
    regionsToAudioCDLayout,
    batchProcessor,
    markersToBatchProcessor,
    regionsToBatchProcessor
  };

  virtual ~XAudioFilePlayerProjectLink();

  // ---- The documents list ----
  virtual bool hasDocsList(const XAudioGenerator& source) const = 0;
  // Gives the source the project of its list, when the list has one.
  virtual void followProjectOfDocsList(XAudioGenerator& source) = 0;
  virtual Ref<CfURL> projectBundleURL(const XAudioGenerator& source) const = 0;
  virtual Ref<CfString> audioFileItemName(const XAudioGenerator& source, const CfURL* url) const = 0;
  virtual Ref<CfURL> sourceAudioFileURL(const XAudioGenerator& source, const CfURL* url) const = 0;
  virtual bool isSourceAudioFileURLIntoProjectBundle(const XAudioGenerator& source, const CfURL* url) const = 0;
  // The current file of the notice's audio-file item when the source's list
  // posted it; null otherwise.
  virtual Ref<CfURL> noticedAudioFileItemURL(const XAudioGenerator& source, const CfObject* notice) const = 0;
  // The list's item of the file, valid or not; null: none.
  virtual CfRef audioFileItem(const XAudioGenerator& source, const CfURL* url) const = 0;
  virtual bool hasValidAudioFileItem(const XAudioGenerator& source, const CfURL* url) const = 0;
  // The valid item's source file, else its current one; null: no valid item.
  virtual Ref<CfURL> audioFileItemOriginURL(const XAudioGenerator& source, const CfURL* url) const = 0;
  // NO without a valid item.
  virtual bool reloadSourceAudioFile(const XAudioGenerator& source, const CfURL* url) = 0;
  virtual bool canChangeFileLength(const XAudioGenerator& source, const CfURL* url) = 0;
  virtual bool canChangeSampleRate(const XAudioGenerator& source, const CfURL* url) = 0;

  // ---- Hand-offs and new files ----
  virtual OSStatus handOff(const XAudioGenerator& source, HandOff what, const CfURL* url,
                           const XAudioSelection* selection) = 0;
  // The file's item as a row of the batch processor; kCXErrIErr without an item.
  virtual OSStatus loadAudioFileItemIntoBatchProcessor(const XAudioGenerator& source, const CfURL* url,
                                                       const XAudioSelection* selection) = 0;
  virtual Ref<CfURL> audioFileFromSelection(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                                            uint32_t audioFileTypeID, std::string_view preferredFileName,
                                            const XAudioSelection* selection, int32_t loadSelectorID,
                                            bool itIsANewFile) = 0;
  virtual void openAudioFile(const XAudioGenerator& source, const CfRef& userData, int64_t selectorID) = 0;
  virtual Ref<CfURL> newAudioFile(const XAudioGenerator& source) = 0;
  virtual Ref<CfURL> newAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                                  std::string_view preferredFileName) = 0;
  virtual void addAudioFile(const XAudioGenerator& source, const CfURL* url) = 0;
  // Whether the file was loaded into the audio editor.
  virtual bool loadAudioFileIntoAudioEditor(const XAudioGenerator& source, const CfURL* url) = 0;
  virtual OSStatus exportAndReplaceSourceAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                                                   bool askBeforeOverwrite) = 0;

  // ---- The project ----
  virtual bool hasAudioProject(const XAudioGenerator& source) const = 0;
  virtual Ref<CfURL> audioFilesFolderURL(const XAudioGenerator& source) const = 0;
  // Into a file the user chooses; type 0 is the file's own.
  virtual bool exportAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file,
                               const XAudioSelection* selection, uint32_t destAudioFileTypeID) = 0;
  virtual bool exportAudioFileToMonoFiles(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                          uint32_t destAudioFileTypeID) = 0;
  virtual bool exportAsITunesPlus(const XAudioGenerator& source, XPhysicalAudioFile* file) = 0;
  // The whole file over the audio file at the URL.
  virtual bool exportAudioFileOver(const XAudioGenerator& source, XPhysicalAudioFile* file, const CfURL* replacing) = 0;
  virtual bool exportAsPCMAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                    const XAudioSelection* selection, const CfURL* destURL, uint32_t destAudioFileType,
                                    const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms* prms) = 0;
  virtual bool exportAudioFiles(const XAudioGenerator& source, const std::vector<Ref<XPhysicalAudioFile>>& files,
                                const std::vector<std::string>& preferredFileNames, uint32_t destAudioFileTypeID,
                                const CfURL* destFolderURL, const XExportAudioFileCustomViewController* settings) = 0;

  static XAudioFilePlayerProjectLink* installed() noexcept;
  // Answers the link installed before.
  static XAudioFilePlayerProjectLink* install(XAudioFilePlayerProjectLink* link) noexcept;
};
