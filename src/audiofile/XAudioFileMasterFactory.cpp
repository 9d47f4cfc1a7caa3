/*
 * Sets up the application's working folders, keeps bookmark lists in one of them and counts access
 * requests for URLs. A shared instance, made on first use, holds the folder URLs and the access
 * registry; most static methods forward to it. A file lock in the "Support Files" folder decides
 * which process may empty the shared temporary folders, so a second running copy leaves the first
 * one's files alone. Folder set-up runs in the constructor, so code reached from there must not
 * ask for the shared instance.
 */
#include "audiofile/XAudioFileMasterFactory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XApplicationUtilities.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {

using Folder = XAudioFileMasterFactory::Folder;

enum class Parent : uint8_t { appSupport, music };

// One row per folder. The name is also the key for its localized form, emptied marks folders
// cleared during set-up, and reportName labels an exception caught there.
struct FolderSpec {
  Parent parent;
  const char* name;
  bool emptied;
  const char* reportName;
};

// In set-up order (the order of Folder).
constexpr FolderSpec kFolders[XAudioFileMasterFactory::kNumOfFolders] = {
    {Parent::appSupport, "Temporary Files", true, "XAudioFileMasterFactory initializeTempFolder"},
    {Parent::appSupport, "Overview Files", true, "XAudioFileMasterFactory initializeOverviewFolder"},
    {Parent::music, "New Audio Files", false, "XAudioFileMasterFactory initializeRecFolder"},
    {Parent::appSupport, "Support Files", false, "XAudioFileMasterFactory initializeSuppFolder"},
    {Parent::music, "BatchProcessor Files", false, "XAudioFileMasterFactory initializeRecFolder"},
    {Parent::music, "Projects", false, "XAudioFileMasterFactory initializeRecFolder"},
    {Parent::music, "EffectsPresets", false, "XAudioFileMasterFactory initializeRecFolder"},
    {Parent::appSupport, "Temporary Projects", false, "XAudioFileMasterFactory initializeTempFolder"},
};

constexpr const char kStringsTable[] = "XAudioFileFactory";
// The registered default of the recent-files setting, for a process without
// a settings manager.
constexpr int64_t kFallbackNumOfLastAudioFiles = 30;

// Guards only the shared slot. It is not recursive, so instances are built and released outside
// it.
std::mutex& sharedGuard() {
  static std::mutex m;
  return m;
}

Ref<XAudioFileMasterFactory>& sharedInstance() {
  static Ref<XAudioFileMasterFactory> instance;
  return instance;
}

// Without a platform handler, access is granted to any file URL and stopping does nothing.
bool defaultStart(const CfURL* url) { return url && url->isFileURL(); }
void defaultStop(const CfURL*) {}

XAudioFileMasterFactory::AccessStart& accessStart() {
  static XAudioFileMasterFactory::AccessStart f = defaultStart;
  return f;
}
XAudioFileMasterFactory::AccessStop& accessStop() {
  static XAudioFileMasterFactory::AccessStop f = defaultStop;
  return f;
}

std::string folderName(const FolderSpec& entry) { return LocalizedString(kStringsTable, entry.name, ""); }

// The base folder of the platform joined with the application's name. Our
// per-user data folder already carries that name, so it is not added twice.
Ref<CfURL> appFolderIn(const Ref<CfURL>& base) {
  // Throws on a missing base; applicationSupportFolder and musicFolder catch that and return null.
  ThrowIfNil(base.get());
  const std::string app = XApplicationUtilities::appName();
  fs::path basePath = fs::path(base->path()).lexically_normal();
  // A path ending in a slash has an empty last component: "/home/u/Music/" is first cut to
  // "/home/u/Music", so that the comparison below sees "Music" and not "".
  if (basePath.filename().empty()) basePath = basePath.parent_path();
  if (app.empty() || basePath.filename() == app) return base;
  Ref<CfURL> parent = XFileUtilities::urlFromFolderURLAndFileName(base.get(), app);
  ThrowIfNil(parent.get());
  if (!XFileUtilities::existsOnDisk(parent.get())) {
    int error = 0;
    // A failed creation is not reported here. The URL is returned all the same, and the caller's
    // own createFolder below it then yields the error.
    Ref<CfURL> created = XFileUtilities::createFolder(parent.get(), &error);
    if (created) return created;
  }
  return parent;
}

// ---- the instance lock ----

struct InstanceLock {
  // The lock is held exactly while fd is not negative; path tells which file it belongs to.
  std::string path;
  int fd = -1;
};

std::mutex& lockGuard() {
  static std::mutex m;
  return m;
}

// Never destroyed: the master factory asks for it while statics are torn down.
InstanceLock& instanceLock() {
  static InstanceLock* l = new InstanceLock;
  return *l;
}

std::string lockFilePath() {
  // Built from the parent folder and not from suppFolderURL(), because this runs inside the
  // constructor, where asking for the shared instance would start building another one.
  Ref<CfURL> parent = XAudioFileMasterFactory::applicationSupportFolder(1);
  if (!parent) return {};
  const fs::path folder = fs::path(parent->path()) / folderName(kFolders[size_t(Folder::supp)]);
  std::error_code ec;
  // The temporary folders are set up before "Support Files", so the folder for the lock may not
  // exist yet on a first run.
  fs::create_directories(folder, ec);
  if (ec) return {};
  return (folder / kXAudioFileMasterFactoryLockFileName).string();
}

// Takes the instance lock at the path when it is free.
bool holdInstanceLock(const std::string& path) {
  if (path.empty()) return false;
  std::lock_guard<std::mutex> g(lockGuard());
  InstanceLock& l = instanceLock();
  // Must come before the open: flock belongs to the open file, so a second descriptor on the same
  // path would be refused by this process's own lock.
  if (l.fd >= 0 && l.path == path) return true;
  if (l.fd >= 0) {
    close(l.fd);  // the home folder moved (tests); the old lock is no use
    l.fd = -1;
  }
  // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
  // the lock after this process has ended.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Held until the process ends; the kernel drops it with the process.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another holder has the lock. The call does not wait, and since nothing is stored a later
    // call tries again.
    close(fd);
    return false;
  }
  l.fd = fd;
  l.path = path;
  return true;
}

// ---- bookmark files ----

fs::path supportFile(const char* name) {
  Ref<CfURL> supp = XAudioFileMasterFactory::suppFolderURL();
  ThrowIfNil(supp.get());
  return fs::path(supp->path()) / name;
}

// A missing, empty or unreadable file gives an empty list, so callers need no null check. A stored
// list is returned as a mutable copy.
Ref<CfArray> readBookmarks(const char* name) {
  try {
    const fs::path file = supportFile(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return CfArray::make();
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return CfArray::make();
    std::string error;
    Ref<CfArray> list = refCast<CfArray>(KeyedUnarchiver::unarchive(bytes, {}, &error));
    if (!list) return CfArray::make();
    return list->mutableCopy();
  } catch (const CXException&) {
    return CfArray::make();
  }
}

// Creates the file when it does not exist; 'asrt' when that fails.
fs::path preparedSupportFile(const char* name) {
  const fs::path file = supportFile(name);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    Ref<CfURL> url = CfURL::fromFilePath(file.string());
    const int made = url ? XFileUtilities::createFileExclusively(url.get()) : EINVAL;
    // EEXIST counts as success: another process may create the file between the check and this
    // call.
    ThrowIf(made != 0 && made != EEXIST, kCXErrAsrt);
  }
  return file;
}

// Written aside and renamed over the file in one step.
void writeBookmarks(const fs::path& file, const CfArray& list) {
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(CfRef::retain(const_cast<CfArray*>(&list)));
  // An empty archive is treated as a failure before the write, so it cannot replace the stored
  // list.
  ThrowIf(bytes.empty(), kCXErrAsrt);
  ThrowIf(SafeFileReplace::writeFile(file.string(), bytes.data(), bytes.size()) != 0, kCXErrAsrt);
}

bool listContains(const CfArray& list, const CfObject* entry) {
  for (size_t i = 0; i < list.count(); ++i) {
    const CfObject* o = list.objectAt(i);
    // Compares by identity, then by isEqual, so separately decoded copies of one bookmark match.
    if (o == entry || (o && entry && o->isEqual(entry))) return true;
  }
  return false;
}

void emptyFolder(Folder f) {
  Ref<CfURL> url = XAudioFileMasterFactory::audioFileMasterFactory()->folderURL(f);
  // Does nothing unless this process holds the instance lock, since another running copy may be
  // using these files.
  if (!url || !XAudioFileMasterFactory::ownsSharedTempFolders()) return;
  XFileUtilities::deleteDirectoryContents(url.get());
}

}  // namespace

// ---- shared instance ----

XAudioFileMasterFactory::XAudioFileMasterFactory() { (void)initFolders(); }

XAudioFileMasterFactory::~XAudioFileMasterFactory() {
  SystemLog("[XAudioFileMasterFactory dealloc");
  // Ends the access still registered, before the early returns below can leave the destructor.
  stopAllAccessingSecurityScopedResource();
  // The lock is looked for in this instance's own "Support Files", never made
  // again: at exit the folders may be gone already.
  Ref<CfURL> overviews = folders_[size_t(Folder::tempOverview)];
  // Uses the fields and not the static getters: the shared slot is already empty at this point,
  // and a getter would create a new instance.
  Ref<CfURL> supp = folders_[size_t(Folder::supp)];
  if (!overviews || !supp) return;
  std::error_code ec;
  const fs::path suppPath(supp->path());
  if (!fs::is_directory(suppPath, ec)) return;
  if (holdInstanceLock((suppPath / kXAudioFileMasterFactoryLockFileName).string()))
    XFileUtilities::deleteDirectoryContents(overviews.get());
}

Ref<XAudioFileMasterFactory> XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance() {
  // Built before the guard is taken, because the constructor does disk work and may empty folders.
  Ref<XAudioFileMasterFactory> fresh = makeRef<XAudioFileMasterFactory>();
  Ref<XAudioFileMasterFactory> previous;
  {
    std::lock_guard<std::mutex> g(sharedGuard());
    previous = sharedInstance();
    sharedInstance() = fresh;
  }
  // Registered after the shared slot exists, so it runs before the slot's own
  // destructor: the instance goes while the statics it uses are still alive.
  static const bool releasedAtExit =
      ((void)lockGuard(), (void)instanceLock(),
       std::atexit([] { XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance(); }) == 0);
  (void)releasedAtExit;
  return fresh;  // the previous one goes here, outside the guard
}

// Creates the instance, and with it the folders, on first use. Use hasAudioFileMasterFactory to
// ask without that effect.
Ref<XAudioFileMasterFactory> XAudioFileMasterFactory::audioFileMasterFactory() {
  {
    std::lock_guard<std::mutex> g(sharedGuard());
    if (sharedInstance()) return sharedInstance();
  }
  return allocAudioFileMasterFactoryStaticInstance();
}

void XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance() {
  Ref<XAudioFileMasterFactory> previous;
  {
    std::lock_guard<std::mutex> g(sharedGuard());
    // The swap leaves the slot empty under the guard; the old instance is released only when
    // previous goes out of scope, after the guard. Its destructor calls the stop handler, which
    // would deadlock if it came back to the shared instance while the guard was held.
    std::swap(previous, sharedInstance());
  }
}

bool XAudioFileMasterFactory::hasAudioFileMasterFactory() {
  std::lock_guard<std::mutex> g(sharedGuard());
  return bool(sharedInstance());
}

// ---- emptying ----

void XAudioFileMasterFactory::deleteTempFilesFolderContents() { emptyFolder(Folder::temp); }
void XAudioFileMasterFactory::deleteTempProjectFolderContents() { emptyFolder(Folder::tempProject); }
void XAudioFileMasterFactory::deleteTempOverviewFolderContents() { emptyFolder(Folder::tempOverview); }

void XAudioFileMasterFactory::deleteAllTempFoldersContents() {
  deleteTempFilesFolderContents();
  deleteTempProjectFolderContents();
  deleteTempOverviewFolderContents();
}

// This is more than a query: it takes the lock when it is free and keeps it, so the first process
// to ask becomes the owner.
bool XAudioFileMasterFactory::ownsSharedTempFolders() { return holdInstanceLock(lockFilePath()); }

// ---- class-level access and folders ----

void XAudioFileMasterFactory::startAccessingSecurityScopedResource(const CfURL* url) {
  audioFileMasterFactory()->startAccessingResource(url);
}
void XAudioFileMasterFactory::stopAccessingSecurityScopedResource(const CfURL* url) {
  audioFileMasterFactory()->stopAccessingResource(url);
}
bool XAudioFileMasterFactory::hasAccessingSecurityScopedResource(const CfURL* url) {
  return audioFileMasterFactory()->hasAccessingResource(url);
}

Ref<CfURL> XAudioFileMasterFactory::tempFolderURL() { return audioFileMasterFactory()->folderURL(Folder::temp); }
Ref<CfURL> XAudioFileMasterFactory::tempOverviewFolderURL() {
  return audioFileMasterFactory()->folderURL(Folder::tempOverview);
}
Ref<CfURL> XAudioFileMasterFactory::recFolderURL() { return audioFileMasterFactory()->folderURL(Folder::rec); }
Ref<CfURL> XAudioFileMasterFactory::suppFolderURL() { return audioFileMasterFactory()->folderURL(Folder::supp); }
Ref<CfURL> XAudioFileMasterFactory::batchProcFolderURL() {
  return audioFileMasterFactory()->folderURL(Folder::batchProc);
}
Ref<CfURL> XAudioFileMasterFactory::projectDefaultFolder() {
  return audioFileMasterFactory()->folderURL(Folder::projectDefault);
}
Ref<CfURL> XAudioFileMasterFactory::fxPresetsDefaultFolder() {
  return audioFileMasterFactory()->folderURL(Folder::fxPresetsDefault);
}
Ref<CfURL> XAudioFileMasterFactory::tempProjectFolderURL() {
  return audioFileMasterFactory()->folderURL(Folder::tempProject);
}

// Returns null instead of throwing, so that callers decide: initFolder turns it into an exception,
// lockFilePath into an empty path.
Ref<CfURL> XAudioFileMasterFactory::applicationSupportFolder(uint64_t domain) {
  try {
    return appFolderIn(XFileUtilities::appSupportFolderURL(uint32_t(domain)));
  } catch (const CXException&) {
    return nullptr;
  }
}

Ref<CfURL> XAudioFileMasterFactory::musicFolder() {
  try {
    return appFolderIn(XFileUtilities::musicFolderURL());
  } catch (const CXException&) {
    return nullptr;
  }
}

Ref<CfURL> XAudioFileMasterFactory::sharedFolder() { return XFileUtilities::userSharedFolderURL(); }

Ref<CfURL> XAudioFileMasterFactory::userSharedSuppFolderURL() {
  Ref<CfURL> shared = sharedFolder();
  if (!shared) return nullptr;
  // The error code is dropped; the returned URL is the only result.
  int error = 0;
  return XFileUtilities::createFolder(shared.get(), folderName(kFolders[size_t(Folder::supp)]), &error);
}

// ---- bookmark lists ----

Ref<CfArray> XAudioFileMasterFactory::getRecentAudioFileBookmarks() {
  return readBookmarks(kXAudioFileMasterFactoryRecentFilesName);
}

Ref<CfArray> XAudioFileMasterFactory::getLastProjectAudioFileBookmarks() {
  return readBookmarks(kXAudioFileMasterFactoryLastProjectFilesName);
}

void XAudioFileMasterFactory::saveRecentAudioFileBookmarks(const CfArray* bookmarks) {
  try {
    ThrowIfNil(bookmarks);
    const fs::path file = preparedSupportFile(kXAudioFileMasterFactoryRecentFilesName);
    // The stored list is read before the merge, as the write at the end replaces the whole file.
    Ref<CfArray> stored = readBookmarks(kXAudioFileMasterFactoryRecentFilesName);
    Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
    const int64_t limit = manager ? manager->defaultNumOfLastAudioFiles() : kFallbackNumOfLastAudioFiles;
    // A limit of zero or less gives n = 0, and an empty list is then written, which clears the
    // file.
    const size_t n = limit > 0 ? size_t(limit) : 0;
    Ref<CfArray> list = CfArray::make();
    // New bookmarks come first and stored ones fill the rest. With a limit of 3, new A, B, A and
    // stored B, C, D give A, B, C: the repeats are skipped without using up a place.
    for (size_t i = 0; i < bookmarks->count() && list->count() < n; ++i) {
      // A bookmark given twice is kept once.
      if (!listContains(*list, bookmarks->objectAt(i))) list->append(bookmarks->valueAt(i));
    }
    for (size_t i = 0; i < stored->count() && list->count() < n; ++i)
      if (!listContains(*list, stored->objectAt(i))) list->append(stored->valueAt(i));
    writeBookmarks(file, *list);
  } catch (const CXException&) {
    // Saving the lists is best effort.
  }
}

void XAudioFileMasterFactory::saveLastProjectAudioFileBookmarks(const CfArray* bookmarks) {
  try {
    ThrowIfNil(bookmarks);
    const fs::path file = preparedSupportFile(kXAudioFileMasterFactoryLastProjectFilesName);
    // Replaces the stored list outright, without the merge and limit of the recent files.
    writeBookmarks(file, *bookmarks);
  } catch (const CXException&) {}
}

// ---- platform access hooks ----

void XAudioFileMasterFactory::setPlatformAccessHandlers(AccessStart start, AccessStop stop) {
  // A null handler puts the default back, so the stored functions can be called without a check.
  accessStart() = start ? std::move(start) : AccessStart(defaultStart);
  accessStop() = stop ? std::move(stop) : AccessStop(defaultStop);
}

void XAudioFileMasterFactory::resetPlatformAccessHandlers() { setPlatformAccessHandlers(nullptr, nullptr); }

// ---- folder set-up ----

OSStatus XAudioFileMasterFactory::initFolders() {
  // Stops at the first non-zero status and leaves the later folders null. An exception inside
  // initFolder is reported there and gives 0, so the loop goes on after it.
  for (size_t i = 0; i < kNumOfFolders; ++i) {
    const OSStatus status = initFolder(Folder(i), nullptr);
    if (status != 0) {
      ReportError("XAudioFileMasterFactory initFolders", status);
      return status;
    }
  }
  return 0;
}

OSStatus XAudioFileMasterFactory::initTempFolder(const CfURL* url) { return initFolder(Folder::temp, url); }
OSStatus XAudioFileMasterFactory::initOvrwFolder(const CfURL* url) { return initFolder(Folder::tempOverview, url); }
OSStatus XAudioFileMasterFactory::initRecFolder(const CfURL* url) { return initFolder(Folder::rec, url); }
OSStatus XAudioFileMasterFactory::initSuppFolder(const CfURL* url) { return initFolder(Folder::supp, url); }
OSStatus XAudioFileMasterFactory::initBatchProcessorFolder(const CfURL* url) {
  return initFolder(Folder::batchProc, url);
}
OSStatus XAudioFileMasterFactory::initNewProjectDefaultFolder(const CfURL* url) {
  return initFolder(Folder::projectDefault, url);
}
OSStatus XAudioFileMasterFactory::initFxPresetsDefaultFolder(const CfURL* url) {
  return initFolder(Folder::fxPresetsDefault, url);
}
OSStatus XAudioFileMasterFactory::initTempProjectFolder(const CfURL* url) {
  return initFolder(Folder::tempProject, url);
}

OSStatus XAudioFileMasterFactory::initFolder(Folder f, const CfURL* url) {
  const FolderSpec& entry = kFolders[size_t(f)];
  Ref<CfURL>& field = folders_[size_t(f)];
  try {
    // Cleared first, so a failed set-up leaves null and not the former folder.
    field = nullptr;
    // A given folder is used only when it exists, and its contents are not emptied even for a
    // temporary kind. Otherwise, as with null from initFolders, the default folder is set up.
    if (url && XFileUtilities::existsOnDisk(url)) {
      field = Ref<CfURL>::retain(const_cast<CfURL*>(url));
      SafeFileReplace::sweep(field->path());
      return 0;
    }
    Ref<CfURL> parent = entry.parent == Parent::music ? musicFolder() : applicationSupportFolder(1);
    ThrowIfNil(parent.get());
    int error = 0;
    field = XFileUtilities::createFolder(parent.get(), folderName(entry), &error);
    // Emptying skips hidden files: a crashed run's leftovers go here.
    if (field) SafeFileReplace::sweep(field->path());
    // The lock is asked for only for folders marked as emptied. A second running copy fails to get
    // it and keeps the contents.
    if (field && entry.emptied && ownsSharedTempFolders()) XFileUtilities::deleteDirectoryContents(field.get());
    return error;
  } catch (const CXException& e) {
    // The field is still null here unless creation had already succeeded, so users of the folder
    // must allow for null.
    ReportError(entry.reportName, e.GetCode());
    return 0;
  }
}

// ---- access registry ----

ptrdiff_t XAudioFileMasterFactory::accessIndex(const CfURL* url) const {
  // Matches by isEqual, so start and stop may be given different URL objects for the same
  // resource. The result is -1 for null or an unknown URL.
  if (!url) return -1;
  for (size_t i = 0; i < access_.size(); ++i)
    if (access_[i].url && access_[i].url->isEqual(url)) return ptrdiff_t(i);
  return -1;
}

void XAudioFileMasterFactory::startAccessingResource(const CfURL* url) {
  if (!url) return;
  const ptrdiff_t i = accessIndex(url);
  if (i >= 0) {
    AccessEntry& e = access_[size_t(i)];
    // The entry keeps the URL it was first given; only the count changes, and the platform handler
    // is not called again.
    e = AccessEntry{e.url, e.requests + 1};
    SystemLogf("%s - numOfRequests: %ld", url->lastPathComponent().c_str(), long(e.requests));
    return;
  }
  // Asked only for the first request. A refusal adds no entry, so a later stop for this URL does
  // nothing.
  if (accessStart()(url)) {
    access_.push_back(AccessEntry{Ref<CfURL>::retain(const_cast<CfURL*>(url)), 1});
    SystemLogf("%s called startAccessingSecurityScopedResource", url->lastPathComponent().c_str());
  } else {
    SystemLog("startAccessingSecurityScopedResource FAILED");
  }
}

void XAudioFileMasterFactory::stopAccessingResource(const CfURL* url) {
  if (!url) return;
  const ptrdiff_t i = accessIndex(url);
  if (i < 0) return;
  AccessEntry& e = access_[size_t(i)];
  // Only the last stop reaches the platform: start, start, stop, stop takes the count through 1,
  // 2, 1 and then removes the entry with a single handler call.
  if (e.requests > 1) {
    e = AccessEntry{e.url, e.requests - 1};
    SystemLogf("%s - numOfRequests: %ld", url->lastPathComponent().c_str(), long(e.requests));
    return;
  }
  // Keeps the URL alive for the handler, because the erase below destroys the entry and leaves e
  // dangling.
  Ref<CfURL> held = e.url;
  access_.erase(access_.begin() + i);
  accessStop()(held.get());
  SystemLogf("%s called stopAccessingSecurityScopedResource", url->lastPathComponent().c_str());
}

bool XAudioFileMasterFactory::hasAccessingResource(const CfURL* url) const { return accessRequests(url) > 0; }

int64_t XAudioFileMasterFactory::accessRequests(const CfURL* url) const {
  const ptrdiff_t i = accessIndex(url);
  return i < 0 ? 0 : access_[size_t(i)].requests;
}

void XAudioFileMasterFactory::stopAllAccessingSecurityScopedResource() {
  std::vector<AccessEntry> entries;
  // The registry is emptied before the handlers run, so a handler that looks at it finds no
  // entries and cannot disturb the loop. Each URL is stopped once, whatever its count, matching
  // the single start.
  entries.swap(access_);
  for (const AccessEntry& e : entries) accessStop()(e.url.get());
}

// Builds a snapshot: a later start or stop does not change the counts in a list already returned.
Ref<CfArray> XAudioFileMasterFactory::securityScopedResourceURLsArray() const {
  Ref<CfArray> list = CfArray::make();
  for (const AccessEntry& e : access_) {
    Ref<CfDictionary> d = CfDictionary::make();
    d->setObject("url", e.url);
    d->setObject("requests", CfNumber::fromInt64(e.requests));
    list->appendObject(d);
  }
  return list;
}
