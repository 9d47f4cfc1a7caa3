#pragma once
// The one process-wide owner of the application's folders: finds or creates
// them at start-up, empties the temporary ones, counts nested accesses to
// user-chosen files and keeps the two bookmark lists of the support folder.
//
// Several instances of the application share the temporary folders; only the
// process that holds the lock file in "Support Files" ever empties them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

inline constexpr const char kXAudioFileMasterFactoryRecentFilesName[] = "RecentFiles.xml";
inline constexpr const char kXAudioFileMasterFactoryLastProjectFilesName[] = "LastProjectFiles.xml";
inline constexpr const char kXAudioFileMasterFactoryLockFileName[] = ".instance.lock";

class XAudioFileMasterFactory : public CfObject {
public:
  // The folders, in the order they are set up.
  enum class Folder : uint8_t {
    temp,
    tempOverview,
    rec,
    supp,
    batchProc,
    projectDefault,
    fxPresetsDefault,
    tempProject,
  };
  static constexpr size_t kNumOfFolders = 8;

  // init: empty access registry, then initFolders.
  XAudioFileMasterFactory();

  // Shared instance.
  static Ref<XAudioFileMasterFactory> allocAudioFileMasterFactoryStaticInstance();
  static Ref<XAudioFileMasterFactory> audioFileMasterFactory();
  static void deallocAudioFileMasterFactoryStaticInstance();
  // Whether a shared instance exists (never creates one).
  static bool hasAudioFileMasterFactory();

  // Emptying the temporary folders (only by the lock holder).
  static void deleteTempFilesFolderContents();
  static void deleteTempProjectFolderContents();
  static void deleteTempOverviewFolderContents();
  static void deleteAllTempFoldersContents();

  // Whether this process holds the instance lock in "Support Files"; takes
  // it when it is free.
  static bool ownsSharedTempFolders();

  // Class-level access registry (the shared instance's).
  static void startAccessingSecurityScopedResource(const CfURL* url);
  static void stopAccessingSecurityScopedResource(const CfURL* url);
  static bool hasAccessingSecurityScopedResource(const CfURL* url);

  // Class-level folder getters (the shared instance's fields).
  static Ref<CfURL> tempFolderURL();
  static Ref<CfURL> tempOverviewFolderURL();
  static Ref<CfURL> recFolderURL();
  static Ref<CfURL> suppFolderURL();
  static Ref<CfURL> batchProcFolderURL();
  static Ref<CfURL> projectDefaultFolder();
  static Ref<CfURL> fxPresetsDefaultFolder();
  static Ref<CfURL> tempProjectFolderURL();

  // The application's folders inside the platform's base folders; nil
  // without a base folder.
  static Ref<CfURL> applicationSupportFolder(uint64_t domain);
  static Ref<CfURL> musicFolder();
  // The application's folder shared by every user of the machine, and its
  // "Support Files" (created when missing, never emptied).
  static Ref<CfURL> sharedFolder();
  static Ref<CfURL> userSharedSuppFolderURL();

  // Bookmark lists of the support folder; arrays of bookmark data.
  static Ref<CfArray> getRecentAudioFileBookmarks();
  static void saveRecentAudioFileBookmarks(const CfArray* bookmarks);
  static Ref<CfArray> getLastProjectAudioFileBookmarks();
  static void saveLastProjectAudioFileBookmarks(const CfArray* bookmarks);

  // The platform's own start and stop of access to a file. Linux grants
  // access to every file URL; tests replace them to count the calls.
  using AccessStart = std::function<bool(const CfURL*)>;
  using AccessStop = std::function<void(const CfURL*)>;
  static void setPlatformAccessHandlers(AccessStart start, AccessStop stop);
  static void resetPlatformAccessHandlers();

  // Instance fields.
  Ref<CfURL> folderURL(Folder f) const { return folders_[size_t(f)]; }
  void setFolderURL(Folder f, const Ref<CfURL>& url) { folders_[size_t(f)] = url; }

  OSStatus initFolders();
  OSStatus initTempFolder(const CfURL* url);
  OSStatus initOvrwFolder(const CfURL* url);
  OSStatus initRecFolder(const CfURL* url);
  OSStatus initSuppFolder(const CfURL* url);
  OSStatus initBatchProcessorFolder(const CfURL* url);
  OSStatus initNewProjectDefaultFolder(const CfURL* url);
  OSStatus initFxPresetsDefaultFolder(const CfURL* url);
  OSStatus initTempProjectFolder(const CfURL* url);

  // Instance access registry (the class operations of the same meaning
  // forward here).
  void startAccessingResource(const CfURL* url);
  void stopAccessingResource(const CfURL* url);
  bool hasAccessingResource(const CfURL* url) const;
  void stopAllAccessingSecurityScopedResource();
  // Outstanding starts for the URL, 0 without an entry.
  int64_t accessRequests(const CfURL* url) const;
  // The registry as the Part's entries: dictionaries with "url" and "requests".
  Ref<CfArray> securityScopedResourceURLsArray() const;

protected:
  ~XAudioFileMasterFactory() override;

private:
  struct AccessEntry {
    Ref<CfURL> url;
    int64_t requests;
  };
  OSStatus initFolder(Folder f, const CfURL* url);
  ptrdiff_t accessIndex(const CfURL* url) const;

  Ref<CfURL> folders_[kNumOfFolders];
  std::vector<AccessEntry> access_;
};
