#pragma once
// Safe file names, addresses inside folders, free names, creating, moving,
// copying, deleting and trashing files, sizes, dates, type identifiers, free
// space, the standard folders, property-list files and the stream
// description audio files are created with. Files are file URLs.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

class XFileUtilities {
public:
  XFileUtilities() = delete;

  // Names and URLs.
  static std::string sanitizeFileNameString(std::string_view text);
  // A name typed by the user or taken from a marker or region, made fit to
  // be one file name inside a folder: separators and control characters
  // become spaces, runs of dots one dot, leading dots and spaces and
  // trailing spaces go, and the name is cut to maxBytes on a character
  // boundary. May answer an empty name.
  static std::string safeFileName(std::string_view text, size_t maxBytes = kMaxSafeFileNameBytes);
  static constexpr size_t kMaxSafeFileNameBytes = 200;
  // Null ('nilP', reported) for no folder or an empty name.
  static Ref<CfURL> urlFromFolderURLAndFileName(const CfURL* folder, std::string_view filename);
  static bool compareURLs(const CfURL* url1, const CfURL* url2);
  static std::string fileName(const CfURL* url);
  static std::string fileNameDeletingExtension(const CfURL* url);
  // The name without its last extension ("a.b.wav" gives "a.b").
  static std::string nameDeletingExtension(std::string_view name);
  static std::string fullPathName(const CfURL* url);
  static Ref<CfURL> parentFolder(const CfURL* url);
  static int64_t fileUtilitiesSeed();
  // An empty name or extension means none.
  static Ref<CfURL> getUnexistingURL(const CfURL* folder, std::string_view fileName, std::string_view fileExtension,
                                     bool addExtFirstTime);
  // The same, passing over the names `taken` answers true for as well.
  static Ref<CfURL> getUnexistingURL(const CfURL* folder, std::string_view fileName, std::string_view fileExtension,
                                     bool addExtFirstTime, const std::function<bool(const CfURL*)>& taken);
  // Names as getUnexistingURL gives them, but the file (empty) or folder is
  // made in the same step that finds its name free (O_EXCL, mkdir), so two
  // processes never get the same one and nothing there is truncated. Null
  // when the folder refuses it; *error (if given) holds the errno.
  static Ref<CfURL> createUnexistingFile(const CfURL* folder, std::string_view fileName, std::string_view fileExtension,
                                         bool addExtFirstTime, int* error = nullptr);
  static Ref<CfURL> createUnexistingFile(const CfURL* folder, std::string_view fileName, std::string_view fileExtension,
                                         bool addExtFirstTime, const std::function<bool(const CfURL*)>& taken,
                                         int* error = nullptr);
  static Ref<CfURL> createUnexistingFolder(const CfURL* folder, std::string_view folderName,
                                           std::string_view fileExtension, int* error = nullptr);
  // A new empty file of this process in the folder (createUnexistingFile).
  static Ref<CfURL> newTempFileURL(const CfURL* folder, std::string_view preferredFileName,
                                   std::string_view fileExtension);
  static Ref<CfURL> newTempFileURL(const CfURL* folder, std::string_view fileExtension);

  // Existence and properties.
  static bool existsOnDisk(const CfURL* url);
  static bool existsOnDisk(const CfURL* folder, std::string_view fileName);
  static bool isAFolder(const CfURL* url);
  static bool verifyDirRdWrPrivileges(const CfURL* url);
  // Null path: the root file system.
  static uint64_t freeSpaceOnHD(const char* path);
  static uint64_t fileSize(const CfURL* url);
  // Modification date, seconds since 1970.
  static double createDate(const CfURL* url);
  // Empty when the type is unknown.
  static std::string fileUTI(const CfURL* url);
  // The type identifier a file of that extension (no dot) has, by name alone.
  static std::string extensionUTI(std::string_view extension);
  static bool fileConformsToType(const CfURL* url, std::string_view type);
  // Whether a type identifier conforms to another by the table of known types.
  static bool typeConformsTo(std::string_view type, std::string_view conformsTo);
  // URLs of the folder's items without hidden ones; null when not a folder.
  static Ref<CfArray> contentsOfDirectoryAtURL(const CfURL* url);

  // Creating, moving and deleting.
  static bool createNewFile(const CfURL* url);
  // Makes the empty file only where nothing is (O_EXCL): 0 when made, EEXIST
  // when something was there (left as it is), else the errno.
  static int createFileExclusively(const CfURL* url);
  static bool createNewFile(const CfURL* folder, std::string_view fileName);
  // Null with the error (an errno value) on failure.
  static Ref<CfURL> createFolder(const CfURL* url, int* error);
  static Ref<CfURL> createFolder(const CfURL* folder, std::string_view folderName, int* error);
  static bool moveFile(const CfURL* source, const CfURL* destination);
  static bool copyFile(const CfURL* source, const CfURL* destination);
  static OSStatus deleteFile(const CfURL* url);
  static OSStatus moveFileToTrash(const CfURL* url);
  static OSStatus deleteDirectoryContents(const CfURL* url);

  // Standard folders, created when missing; null after an alert on failure.
  static constexpr uint32_t kUserDomainMask = 1;
  static Ref<CfURL> appSupportFolderURL(uint32_t domainMask);
  static Ref<CfURL> appSupportFolderURL();
  static Ref<CfURL> musicFolderURL();
  static Ref<CfURL> userSharedFolderURL();

  // Property lists.
  static OSStatus writePropertyListToFile(const CfObject* propertyList, const CfURL* url);
  static CfRef createPropertyListFromXMLFile(const CfURL* url, OSStatus* errorCode);

  // Stream description; a negative depth asks for floating point.
  static void fillASBD(uint32_t fileType, uint32_t numOfChannels, uint32_t sampleRate, int32_t bitDepth,
                       AudioStreamBasicDescription* asbd);
  static void printASBD(const AudioStreamBasicDescription& asbd);
};
