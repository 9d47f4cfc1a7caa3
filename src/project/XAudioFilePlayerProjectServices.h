/*
 * Declares the service in two groups: calls that go to the source's documents list, then calls
 * that go to its project. Each group opens with a question, hasDocsList or hasAudioProject, and
 * most of the calls after it throw when that answer would be false. The class has no fields, so
 * everything a call needs comes in through its arguments.
 */
#pragma once
// The players' link to the documents list and the project of their source:
// each call goes to the source's list or project document. install() puts
// the one instance in place (start-up and the tests' set-up).

#include "players/XAudioFilePlayerProjectLink.h"

// Final and without data: a new method belongs in the link first, then here as an override that
// forwards to the list or the project.
class XAudioFilePlayerProjectServices final : public XAudioFilePlayerProjectLink {
public:
  bool hasDocsList(const XAudioGenerator& source) const override;
  // Changes the source itself, which is why it takes it without const; does nothing when the list
  // or its project is missing.
  void followProjectOfDocsList(XAudioGenerator& source) override;
  Ref<CfURL> projectBundleURL(const XAudioGenerator& source) const override;
  Ref<CfString> audioFileItemName(const XAudioGenerator& source, const CfURL* url) const override;
  Ref<CfURL> sourceAudioFileURL(const XAudioGenerator& source, const CfURL* url) const override;
  bool isSourceAudioFileURLIntoProjectBundle(const XAudioGenerator& source, const CfURL* url) const override;
  // Null unless the notice comes from the source's own list, so it can be called for every notice
  // received.
  Ref<CfURL> noticedAudioFileItemURL(const XAudioGenerator& source, const CfObject* notice) const override;
  CfRef audioFileItem(const XAudioGenerator& source, const CfURL* url) const override;
  // False, never an exception, for a missing list or a null URL.
  bool hasValidAudioFileItem(const XAudioGenerator& source, const CfURL* url) const override;
  // The item's source URL, or its current URL when it has none; null when there is no valid item.
  Ref<CfURL> audioFileItemOriginURL(const XAudioGenerator& source, const CfURL* url) const override;
  // False both when there is no valid item and when the list reports that the reload failed.
  bool reloadSourceAudioFile(const XAudioGenerator& source, const CfURL* url) override;
  bool canChangeFileLength(const XAudioGenerator& source, const CfURL* url) override;
  bool canChangeSampleRate(const XAudioGenerator& source, const CfURL* url) override;

  // Throws without a list; kCXErrParam for a value that is no HandOff case.
  OSStatus handOff(const XAudioGenerator& source, HandOff what, const CfURL* url,
                   const XAudioSelection* selection) override;
  // kCXErrIErr when the list has no item for the URL.
  OSStatus loadAudioFileItemIntoBatchProcessor(const XAudioGenerator& source, const CfURL* url,
                                               const XAudioSelection* selection) override;
  Ref<CfURL> audioFileFromSelection(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                                    uint32_t audioFileTypeID, std::string_view preferredFileName,
                                    const XAudioSelection* selection, int32_t loadSelectorID,
                                    bool itIsANewFile) override;
  void openAudioFile(const XAudioGenerator& source, const CfRef& userData, int64_t selectorID) override;
  Ref<CfURL> newAudioFile(const XAudioGenerator& source) override;
  Ref<CfURL> newAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                          std::string_view preferredFileName) override;
  void addAudioFile(const XAudioGenerator& source, const CfURL* url) override;
  // True when the list gave back an object for the file.
  bool loadAudioFileIntoAudioEditor(const XAudioGenerator& source, const CfURL* url) override;
  OSStatus exportAndReplaceSourceAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* physicalFile,
                                           bool askBeforeOverwrite) override;

  bool hasAudioProject(const XAudioGenerator& source) const override;
  // From here on each call throws when the source has no project.
  Ref<CfURL> audioFilesFolderURL(const XAudioGenerator& source) const override;
  bool exportAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file, const XAudioSelection* selection,
                       uint32_t destAudioFileTypeID) override;
  bool exportAudioFileToMonoFiles(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                  uint32_t destAudioFileTypeID) override;
  bool exportAsITunesPlus(const XAudioGenerator& source, XPhysicalAudioFile* file) override;
  bool exportAudioFileOver(const XAudioGenerator& source, XPhysicalAudioFile* file, const CfURL* replacing) override;
  bool exportAsPCMAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file, const XAudioSelection* selection,
                            const CfURL* destURL, uint32_t destAudioFileType, const AudioStreamBasicDescription* asbd,
                            const XAudioFileExportPrms* prms) override;
  bool exportAudioFiles(const XAudioGenerator& source, const std::vector<Ref<XPhysicalAudioFile>>& files,
                        const std::vector<std::string>& preferredFileNames, uint32_t destAudioFileTypeID,
                        const CfURL* destFolderURL, const XExportAudioFileCustomViewController* settings) override;

  // May be called more than once: the same instance is put in place each time.
  static void install() noexcept;
};
