#pragma once
// A project's audio-file factory: the registry of the physical files the
// project has open (one object per file, shared by its users), readers and
// writers, questions about any audio file by URL, and the folders of the
// master factory. Used from the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XPhysicalFileRegistry.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "core/XController.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

class QObject;
class XAudioCDTextRecord;
class XAudioFileExportPrms;
class XAudioSelection;
class XError;
class XAudioFileOverview;
class XFile;
class XBinaryPhysicalFile;
class XExtAFPhysicalFile;
class XTempFile;

// Status of the export paths that this build cannot take yet (rendering
// through effects, MP3, the AAC form and the converter's other types).
inline constexpr OSStatus kXAudioFileFactoryExportNotAvailable = FourCharCode("xpNA");

class XAudioFileFactory : public XController, public XPhysicalFileRegistry {
public:
  XAudioFileFactory();

  // The project served (an XAudioProjectFolders), held weakly.
  WeakRef<CfObject> audioProject() const;
  void setAudioProject(const CfObject* project);

  Ref<CfArray> fileExtNamesForImport() const;
  void setFileExtNamesForImport(const CfArray* names);
  Ref<CfArray> physicalFilesArray() const;
  Ref<CfArray> overviewsArray() const;
  Ref<CfArray> tempAudioFilesArray() const;

  // File types. The URL tests go by the file's type identifier.
  static bool isAcceptableAudioFile(const CfURL* url);
  static bool isAIFFAudioFile(const CfURL* url);
  static bool isWAVEAudioFile(const CfURL* url);
  static bool isMP3AudioFile(const CfURL* url);
  static bool isSDIIAudioFile(const CfURL* url);
  // Type codes as numbers, fetched once per process and never rebuilt; every
  // call answers the same list.
  static Ref<CfArray> readableAudioFileTypesArray();
  static Ref<CfArray> writableAudioFileTypesArray();
  static bool isAudioFileTypeReadable(uint32_t audioFileTypeID);
  static bool isAudioFileTypeWritable(uint32_t audioFileTypeID);
  static bool canExportAsFLAC();
  // "-" for a type the audio-file services do not know.
  static std::string audioFileTypeToFileFormat(uint32_t audioFileTypeID);
  // Extensions without the dot; AIFF and AIFC always give "aif", 'NeXT' "au".
  static Ref<CfArray> audioFileExtensionsForType(uint32_t audioFileTypeID);
  // "" when the type has none.
  static std::string firstAudioFileExtensionsForType(uint32_t audioFileTypeID);
  // Null when the audio-file services list no identifier.
  static Ref<CfArray> audioFileUTIsArray();
  // Every extension the audio-file services know.
  static Ref<CfArray> AFReadableTypes();
  // The extensions of each writable type in turn (repeats kept).
  static Ref<CfArray> AFWritableTypes();

  // Open-panel filter: audio files and folders.
  bool panel(const QObject* sender, const CfURL* url) const;
  // What every panel and drop that adds files offers: the extensions of the
  // readable types whose files are acceptable audio, in the readable order;
  // as name patterns ("*.aif *.aiff ..."), and as the panels' name filter
  // ("Audio files (*.aif ...)").
  static std::vector<std::string> openPanelExtensions();
  static std::string openPanelNamePatterns();
  static std::string audioFilesNameFilter();

  // Registry.
  Ref<XPhysicalAudioFile> searchForPhysicalFile(const CfURL* url) override;
  bool isOnPhysicalFilesList(const CfURL* url);
  bool addPhysicalFileToList(const Ref<XPhysicalAudioFile>& file) override;
  bool removePhysicalFileFromList(const Ref<XPhysicalAudioFile>& file);
  bool removePhysicalFileFromListByURL(const CfURL* url);
  void removeAllPhysicalFilesFromList();

  // Readers and writers.
  Ref<XPhysicalAudioFile> physicalFileByURL(const CfURL* url, bool wantOverview, bool addToList);
  Ref<XPhysicalAudioFile> fileReader(const CfURL* url) { return physicalFileByURL(url, false, false); }
  Ref<XPhysicalAudioFile> fileReader(const CfURL* url, bool addToList) {
    return physicalFileByURL(url, false, addToList);
  }
  static Ref<XPhysicalAudioFile> fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                            const AudioStreamBasicDescription* asbd);
  static Ref<XPhysicalAudioFile> fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                            const AudioStreamBasicDescription* asbd, bool saveExtendedAudioFilePrms);
  // Nil with *status saying why (a full disk) when the file cannot be made.
  static Ref<XPhysicalAudioFile> fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                            const AudioStreamBasicDescription* asbd, bool saveExtendedAudioFilePrms,
                                            OSStatus* status);

  // Per-URL queries: from the registered file, else from a short-lived
  // read-only file; the default answer when neither is possible.
  Ref<CfArray> genericMarkersList(const CfURL* url);
  Ref<CfArray> regionsList(const CfURL* url);
  float audioFileSampleRate(const CfURL* url);
  uint64_t audioFileLength(const CfURL* url);
  std::string audioFileFormat(const CfURL* url);
  uint32_t audioFileTypeID(const CfURL* url);
  bool isPCMAudioFile(const CfURL* url);
  CfRef loadBREVv4AppSpecificChunk(const CfURL* url);
  // Every output is optional; a negative bit depth means floating point.
  // The second form answers the display name of the type.
  bool audioFileInfo(const CfURL* url, uint32_t* audioFileTypeID, int32_t* numOfBits, int64_t* sampleRate,
                     uint32_t* numOfChannels, uint64_t* numOfFrames);
  bool audioFileInfoFormat(const CfURL* url, std::string* format, int32_t* numOfBits, int64_t* sampleRate,
                           uint32_t* numOfChannels, uint64_t* numOfFrames);

  static bool loadID3Tag(const CfURL* url, XAudioCDTextRecord* cdTextRecord);
  // The record as the tag of a closed file of any type TagLib tags; true
  // without writing while the ID3 tags setting is off.
  static bool saveID3Tag(const CfURL* url, const XAudioCDTextRecord* cdTextRecord);

  // Overview registry and the project's stored overview files
  // (XAudioFileFactoryOverviews.cpp).
  static Ref<XFile> newTempOverviewFile();
  Ref<XAudioFileOverview> overview(const XPhysicalAudioFile* physicalFile) const;
  bool addOverview(const Ref<XAudioFileOverview>& overview);
  bool removeOverview(const Ref<XAudioFileOverview>& overview);
  // Empty for nil. A file whose name clashes with that of another file of
  // the project gets a seed of its own.
  std::string overviewFileNameSeedByPhysicalFile(const XPhysicalAudioFile* physicalFile) const;
  Ref<CfURL> overviewFileURLByPhysicalFile(const XPhysicalAudioFile* physicalFile, uint64_t channelID) const;
  // The same for the audio file at the URL before it is opened (an import's
  // copy in the making), as if it were registered last.
  Ref<CfURL> overviewFileURLByAudioFileURL(const CfURL* audioFileURL, uint64_t channelID) const;
  bool projectOverviewFilesExist(const XPhysicalAudioFile* physicalFile) const;
  bool projectOverviewFiles(const XPhysicalAudioFile* physicalFile, CfArray* files) const;
  bool replaceProjectOverviewFiles(const XPhysicalAudioFile* physicalFile, const CfArray* files) const;
  void deleteProjectOverviewFiles(const XPhysicalAudioFile* physicalFile) const;
  void deleteAllProjectOverviewFiles() const;

  // New and temporary files (XAudioFileFactoryTempFiles.cpp). An empty
  // preferred name means none; the URL answers create no file.
  static Ref<CfURL> newTempFileURL(std::string_view fileExtension);
  static Ref<CfURL> newTempFileURL(std::string_view fileExtension, std::string_view preferredFileName);
  static Ref<CfURL> newTempProjectURL(std::string_view fileExtension, std::string_view preferredFileName);
  Ref<XTempFile> createTempFile(std::string_view fileExtension, int32_t fsPerm, bool addToTempFileList);
  void addToTempFileList(const CfRef& object);
  bool createNewAudioFileByURL(const CfURL* url, uint32_t audioFileTypeID, const AudioStreamBasicDescription* asbd);
  Ref<CfURL> createNewAudioFileByURL(const CfURL* folder, std::string_view fileName, uint32_t audioFileTypeID,
                                     const AudioStreamBasicDescription* asbd);
  static Ref<XExtAFPhysicalFile> newTempExtAFPhysicalFile(uint32_t audioFileTypeID,
                                                          const AudioStreamBasicDescription* asbd);
  static Ref<XExtAFPhysicalFile> newTempExtAFPhysicalFile(uint32_t audioFileTypeID,
                                                          const AudioStreamBasicDescription* asbd,
                                                          std::string_view preferredFileName);
  static Ref<XExtAFPhysicalFile> newTempExtAFPhysicalFile(uint32_t audioFileTypeID,
                                                          const AudioStreamBasicDescription* asbd,
                                                          std::string_view preferredFileName, int32_t properties);
  // A new empty file in the recordings folder, which nothing empties: a
  // take there outlives a crash and a failed import.
  static Ref<XExtAFPhysicalFile> newRecExtAFPhysicalFile(uint32_t audioFileTypeID,
                                                         const AudioStreamBasicDescription* asbd,
                                                         std::string_view preferredFileName);
  // Nil with *status saying why (a full disk) when the file cannot be made.
  static Ref<XExtAFPhysicalFile> newExtAFPhysicalFileIn(const Ref<CfURL>& folder, uint32_t audioFileTypeID,
                                                        const AudioStreamBasicDescription* asbd,
                                                        std::string_view preferredFileName, int32_t properties,
                                                        OSStatus* status = nullptr);
  // With wantOverview the file gets its overview from this factory.
  Ref<XExtAFPhysicalFile> newTempExtAFPhysicalFile(uint32_t audioFileTypeID, const AudioStreamBasicDescription* asbd,
                                                   std::string_view preferredFileName, bool wantOverview,
                                                   int32_t properties);
  Ref<XBinaryPhysicalFile> newTempBinaryPhysicalFile(const XAudioFilePrms* audioFilePrms,
                                                     std::string_view preferredFileName, std::string_view fileExt,
                                                     bool wantOverview, int32_t properties);
  // A temporary file holding that many frames of silence.
  static Ref<XExtAFPhysicalFile> dummyExtAFPhysicalFile(uint32_t audioFileTypeID,
                                                        const AudioStreamBasicDescription* asbd,
                                                        std::string_view preferredFileName, uint64_t numOfFrames);
  void deleteAllTempProjects();
  // Deletes the package when it is an item of the temporary-projects folder
  // (an untitled project's, once closed or saved elsewhere); true when it went.
  static bool deleteTempProject(const CfURL* package);
  Ref<CfURL> lastTempProjectURL();

  // Export driver (XAudioFileFactoryExport.cpp). Writes the source, or the
  // selection of it, to the destination in the type and description given;
  // for a split (mix mode 3) the destination is a folder that receives one
  // mono file per channel. Missing parameters mean the defaults. On failure
  // the error (when asked for) holds the status and a description.
  static bool exportAudioFile(XPhysicalAudioFile* source, const XAudioSelection* selection, const CfURL* destURL,
                              uint32_t destAudioFileTypeID, const AudioStreamBasicDescription* destASBD,
                              const XAudioFileExportPrms* prms, Ref<XError>* error);
  // Overwrites the audio file at the URL with the whole source in that
  // file's own type and bit depth. The new file is written beside it and
  // renamed into place, so a failure leaves the old file as it was (the
  // source may well be reading it). Alerts on failure.
  bool exportAudioFile(XPhysicalAudioFile* source, const CfURL* replacing);
  // The file names of a split of that many channels, in channel order.
  static std::vector<std::string> splitAudioFileNames(std::string_view baseName, uint32_t numOfChannels,
                                                      std::string_view extension);

  // Import into the project and rendering to working files
  // (XAudioFileFactoryImport.cpp). On failure the error (when asked for)
  // holds the status and a description.
  // The source as a new linear PCM CAF file in the folder, at the rate
  // asked for (0: the source's), opened and registered here; its URL. An
  // MP3 goes through the LAME decoder instead when the settings ask for it.
  Ref<CfURL> importAudioFile(const CfURL* sourceURL, const CfURL* audioFilesFolder, std::string_view preferredFileName,
                             float destSampleRate, Ref<XError>* error);
  // The sample size of the file's decoded copy (negative for floats): a
  // PCM file's own; a FLAC stream's own (16 or 24, 24 when it tells none);
  // 32-bit float for the lossy streams (Vorbis, Opus, MPEG audio, and AAC,
  // whose decoded copy is float); 16 for sizes below 16.
  static int32_t decodedBitDepth(const XPhysicalAudioFile& file);
  // The file (or its selection) as a new CAF file in the temporary folder.
  static Ref<CfURL> renderAudioFileToTempAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                   std::string_view preferredFileName, Ref<XError>* error);
  // The n-th mono source becomes channel n of the destination, as long as
  // the first source.
  static bool monoFilesToMultichannel(const std::vector<Ref<CfURL>>& sourceURLs, const CfURL* destURL,
                                      uint32_t destAudioFileTypeID, const AudioStreamBasicDescription* destASBD,
                                      Ref<XError>* error);

  // Folders and file access of the master factory.
  static Ref<CfURL> tempFolderURL();
  static Ref<CfURL> tempOverviewFolderURL();
  static Ref<CfURL> recFolderURL();
  static Ref<CfURL> suppFolderURL();
  static Ref<CfURL> userSharedSuppFolderURL();
  static Ref<CfURL> batchProcFolderURL();
  static Ref<CfURL> projectDefaultFolder();
  static Ref<CfURL> fxPresetsDefaultFolder();
  static Ref<CfURL> tempProjectFolderURL();
  static Ref<CfURL> applicationSupportFolder(uint64_t domain);
  static Ref<CfURL> musicFolder();
  static Ref<CfURL> sharedFolder();
  static bool hasAccessingSecurityScopedResource(const CfURL* url);
  static void startAccessingSecurityScopedResource(const CfURL* url);
  static void stopAccessingSecurityScopedResource(const CfURL* url);

protected:
  ~XAudioFileFactory() override;

private:
  // The imported file at dest opened and registered; dest.
  Ref<CfURL> registerImported(const Ref<CfURL>& dest, const CfURL* sourceURL);
  template <class T, class Ask>
  T askFile(const CfURL* url, T fallback, Ask ask);
  // The stored overviews' name seed of the audio file at the URL (the
  // registered physical file, or none for one not yet registered).
  std::string seedFor(const CfURL* url, const XPhysicalAudioFile* physicalFile) const;
  Ref<CfURL> storedOverviewURL(const std::string& seed, uint64_t channelID) const;
  // The files an import's overview is written into as the copy is made: the
  // copy's stored overview files where the project keeps them (so nothing
  // is copied afterwards), else scratch files.
  Ref<CfArray> newImportOverviewFiles(const CfURL* copyURL, uint32_t numOfChannels) const;

  mutable std::mutex propertyGuard_;  // the atomic properties
  WeakRef<CfObject> audioProject_;
  Ref<CfArray> fileExtNamesForImport_;
  Ref<CfArray> physicalFilesArray_;
  Ref<CfArray> overviewsArray_;
  Ref<CfArray> tempAudioFilesArray_;
};
