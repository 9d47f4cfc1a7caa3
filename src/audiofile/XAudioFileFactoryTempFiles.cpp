// New and temporary files of XAudioFileFactory.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XFile.h"
#include "audiofile/XAudioFileEditingLink.h"
#include "core/AlertFunctions.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/LocalizedStrings.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kReadWrite = 3;
constexpr OSStatus kFileAlreadyExists = -48;
constexpr const char kBinaryExtension[] = ".BIN";

// A new empty file of this process: another process with the same
// temporary folder never gets its name.
Ref<CfURL> uniqueURLIn(const Ref<CfURL>& folder, std::string_view ext, std::string_view name) {
  ThrowIfNil(folder.get());
  Ref<CfURL> u = XFileUtilities::newTempFileURL(folder.get(), name, ext);
  ThrowIfNil(u.get());
  return u;
}

// Writes the header of an empty audio file; the handle is closed at once.
void createEmptyAudioFile(const CfURL* url, uint32_t type, const AudioStreamBasicDescription* asbd) {
  // The writer leaves its error code in made, which becomes the code of the exception when no file
  // comes back. That code can still be 0, a case newExtAFPhysicalFileIn allows for.
  OSStatus made = 0;
  Ref<XPhysicalAudioFile> f = XAudioFileFactory::fileWriter(url, type, asbd, true, &made);
  ThrowIf(!f, made);
  const OSStatus closed = f->closeAndDispose();
  // A failure on closing counts as a failure to create the file, so it is thrown as well.
  ThrowIf(closed != 0, closed);
}

}  // namespace

Ref<CfURL> XAudioFileFactory::newTempFileURL(std::string_view ext) { return newTempFileURL(ext, {}); }

// Exceptions end here: the caller sees an empty reference and the code goes to the report.
Ref<CfURL> XAudioFileFactory::newTempFileURL(std::string_view ext, std::string_view name) {
  try {
    return uniqueURLIn(tempFolderURL(), ext, name);
  } catch (const CXException& e) {
    ReportError("XAudioFileFactory newTempFileURL", e.GetCode());
    return {};
  }
}

Ref<CfURL> XAudioFileFactory::newTempProjectURL(std::string_view ext, std::string_view name) {
  try {
    // A project is a package: its folder is made with its name.
    Ref<CfURL> folder = tempProjectFolderURL();
    ThrowIfNil(folder.get());
    Ref<CfURL> u = XFileUtilities::createUnexistingFolder(folder.get(), name, ext);
    ThrowIfNil(u.get());
    return u;
  } catch (const CXException& e) {
    ReportError("XAudioFileFactory newTempFileURL", e.GetCode());
    return {};
  }
}

// The file's name is claimed on disk before the object is made. With addToList the object also
// goes into the factory's list; without it the caller holds the reference alone.
Ref<XTempFile> XAudioFileFactory::createTempFile(std::string_view ext, int32_t fsPerm, bool addToList) {
  Ref<CfURL> u = newTempFileURL(ext);
  if (!u) return {};
  Ref<XTempFile> f = makeRef<XTempFile>(u.get(), fsPerm);
  if (addToList) addToTempFileList(f);
  return f;
}

void XAudioFileFactory::addToTempFileList(const CfRef& object) {
  if (!object) return;
  // The list is shared state, so the append happens under propertyGuard_. Null objects are turned
  // away before the lock is taken.
  std::lock_guard<std::mutex> g(propertyGuard_);
  tempAudioFilesArray_->appendObject(object);
}

// False has two meanings: a reported error, or a file that is already open in the project, which
// is refused without a report.
bool XAudioFileFactory::createNewAudioFileByURL(const CfURL* url, uint32_t type,
                                                const AudioStreamBasicDescription* asbd) {
  try {
    ThrowIf(!asbd || !url, kCXErrParam);
    const int made = XFileUtilities::createFileExclusively(url);
    // An existing file is accepted here and gets a new header further down. Other errors mean that
    // the file cannot be made, so the user is alerted before the exception ends in the report
    // below.
    if (made != 0 && made != EEXIST) {
      ShowAlert(LocalizedString(kDefaultLocalizationTable,
                                "ERROR: It was not possible to create the new file, you have not the access "
                                "privileges for writing into the destination folder.")
                    .c_str(),
                LocalizedString(kDefaultLocalizationTable, "Try a different destination folder").c_str(), kCXErrAsrt,
                "OK");
      ThrowCX(kCXErrAsrt);
    }
    // A file the project has open is never overwritten under it.
    if (searchForPhysicalFile(url)) return false;
    createEmptyAudioFile(url, type, asbd);
    return true;
  } catch (const CXException& e) {
    ReportError("createNewAudioFileByURL", e.GetCode());
    return false;
  }
}

Ref<CfURL> XAudioFileFactory::createNewAudioFileByURL(const CfURL* folder, std::string_view fileName, uint32_t type,
                                                      const AudioStreamBasicDescription* asbd) {
  try {
    ThrowIf(!folder || !XFileUtilities::isAFolder(folder) || !asbd, kCXErrParam);
    Ref<CfURL> u = XFileUtilities::urlFromFolderURLAndFileName(folder, fileName);
    ThrowIfNil(u.get());
    // The other overload answers with a bool, which is turned into an exception so that the URL is
    // returned only once the header has been written.
    ThrowIf(!createNewAudioFileByURL(u.get(), type, asbd), kCXErrAsrt);
    return u;
  } catch (const CXException& e) {
    ReportError("XAudioFileFactory createNewAudioFileByURL", e.GetCode());
    return {};
  }
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::newTempExtAFPhysicalFile(uint32_t type,
                                                                    const AudioStreamBasicDescription* asbd) {
  return newTempExtAFPhysicalFile(type, asbd, {}, kReadWrite);
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::newTempExtAFPhysicalFile(uint32_t type,
                                                                    const AudioStreamBasicDescription* asbd,
                                                                    std::string_view name) {
  return newTempExtAFPhysicalFile(type, asbd, name, kReadWrite);
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::newTempExtAFPhysicalFile(uint32_t type,
                                                                    const AudioStreamBasicDescription* asbd,
                                                                    std::string_view name, int32_t properties) {
  return newExtAFPhysicalFileIn(tempFolderURL(), type, asbd, name, properties);
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::newRecExtAFPhysicalFile(uint32_t type,
                                                                   const AudioStreamBasicDescription* asbd,
                                                                   std::string_view name) {
  return newExtAFPhysicalFileIn(recFolderURL(), type, asbd, name, kReadWrite);
}

// Shared by the temporary and the recording variants, which differ in the folder they pass. It
// claims a unique name, writes an empty audio file there and then opens it with the wanted
// properties. The caller may pass a null status if the empty result tells it enough.
Ref<XExtAFPhysicalFile> XAudioFileFactory::newExtAFPhysicalFileIn(const Ref<CfURL>& folder, uint32_t type,
                                                                  const AudioStreamBasicDescription* asbd,
                                                                  std::string_view name, int32_t properties,
                                                                  OSStatus* status) {
  if (status) *status = 0;
  try {
    ThrowIf(!asbd, kCXErrParam);
    Ref<CfURL> u = uniqueURLIn(folder, firstAudioFileExtensionsForType(type), name);
    try {
      createEmptyAudioFile(u.get(), type, asbd);
    } catch (const CXException& e) {
      // The name was claimed by creating an empty file, so a complaint that the file exists is
      // expected and the open below goes on with it. Other codes are passed to the outer catch.
      if (e.GetCode() != kFileAlreadyExists) throw;
    }
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(u.get(), properties);
    ThrowIfNil(f.get());
    return f;
  } catch (const CXException& e) {
    ReportError("XAudioFileFactory newTempExtAFPhysicalFile", e.GetCode());
    // An exception can carry code 0, for example when the writer gives no file and no error. It is
    // swapped for kCXErrNilP so that a failure cannot look like success.
    if (status) *status = e.GetCode() != 0 ? e.GetCode() : kCXErrNilP;
    return {};
  }
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::newTempExtAFPhysicalFile(uint32_t type,
                                                                    const AudioStreamBasicDescription* asbd,
                                                                    std::string_view name, bool wantOverview,
                                                                    int32_t properties) {
  Ref<XExtAFPhysicalFile> f = newTempExtAFPhysicalFile(type, asbd, name, properties);
  // The overview is set up only after the file was opened, and a failed creation is returned as it
  // is.
  if (f && wantOverview) f->initGraphicOverview(this);
  return f;
}

Ref<XBinaryPhysicalFile> XAudioFileFactory::newTempBinaryPhysicalFile(const XAudioFilePrms* prms, std::string_view name,
                                                                      std::string_view fileExt, bool wantOverview,
                                                                      int32_t properties) {
  try {
    // The extension is taken as it stands, so ".BIN" gives two dots in a row.
    Ref<CfURL> u = uniqueURLIn(tempFolderURL(), fileExt.empty() ? std::string_view(kBinaryExtension) : fileExt, name);
    // Unlike the audio variant, no header is written: the claimed file is still empty when it is
    // opened, and prms goes along with its URL.
    Ref<XBinaryPhysicalFile> f = XBinaryPhysicalFile::physicalFileByURL(u.get(), prms, properties);
    ThrowIfNil(f.get());
    if (wantOverview) f->initGraphicOverview(this);
    return f;
  } catch (const CXException& e) {
    ReportError("XAudioFileFactory newTempExtAFPhysicalFile", e.GetCode());
    return {};
  }
}

Ref<XExtAFPhysicalFile> XAudioFileFactory::dummyExtAFPhysicalFile(uint32_t type,
                                                                  const AudioStreamBasicDescription* asbd,
                                                                  std::string_view name, uint64_t numOfFrames) {
  Ref<XExtAFPhysicalFile> f = newTempExtAFPhysicalFile(type, asbd, name);
  // Zero frames asks for no fill, so the file is returned as it was created.
  if (!f || numOfFrames == 0) return f;
  // The file is answered also when the fill fails; the fill reports it.
  XAudioFileEditingLink* link = XAudioFileEditingLink::installed();
  // With no editing link installed the fill counts as failed with kCXErrNilP. The caller then gets
  // a file that nothing was written into, and only the report tells.
  const OSStatus s = link ? link->fillDummyAudioFile(f.get(), numOfFrames) : kCXErrNilP;
  if (s != 0) ReportError("XAudioFileFactory dummyExtAFPhysicalFile", s);
  return f;
}

void XAudioFileFactory::deleteAllTempProjects() {
  if (Ref<CfURL> folder = tempProjectFolderURL()) XFileUtilities::deleteDirectoryContents(folder.get());
}

// Both paths are resolved first, so that links and ".." do not upset the comparison. False also
// covers a package that does not exist.
bool XAudioFileFactory::deleteTempProject(const CfURL* package) {
  Ref<CfURL> folder = package ? tempProjectFolderURL() : Ref<CfURL>();
  if (!folder) return false;
  std::error_code ec;
  // Folder URLs may end in a separator.
  auto resolved = [&ec](const std::string& path) {
    // The weak form accepts a path whose last parts do not exist, where the strict one would fail.
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    // A path ending in a separator has an empty file name, and its parent is the same path without
    // the separator.
    return p.has_filename() ? p : p.parent_path();
  };
  const fs::path item = resolved(package->path());
  // The error code is shared by both calls and a successful second call clears it, so the first
  // result must be checked before the folder is resolved.
  if (ec) return false;
  const fs::path temp = resolved(folder->path());
  // Only the folder's own items: never the folder itself nor a package a
  // person keeps anywhere else.
  if (ec || item.parent_path() != temp || item.filename().empty()) return false;
  // On an error remove_all returns the largest unsigned value, which is also above 0, so the count
  // alone does not prove success. A count of 0 means that nothing was there, which is false
  // without a report.
  const bool gone = fs::remove_all(item, ec) > 0 && !ec;
  if (ec) ReportError("XAudioFileFactory deleteTempProject", OSStatus(ec.value()));
  return gone;
}

// Picks the item with the latest creation date, or gives an empty reference when the folder is
// missing or holds no items.
Ref<CfURL> XAudioFileFactory::lastTempProjectURL() {
  Ref<CfURL> folder = tempProjectFolderURL();
  Ref<CfArray> items = folder ? XFileUtilities::contentsOfDirectoryAtURL(folder.get()) : Ref<CfArray>();
  if (!items || items->count() == 0) return {};
  Ref<CfURL> newest;
  double newestDate = 0;
  for (size_t i = 0; i < items->count(); ++i) {
    auto* u = dynamic_cast<CfURL*>(items->objectAt(i));
    if (!u) continue;
    const double d = XFileUtilities::createDate(u);
    // The first item is taken whatever its date, so a date of 0 or below still yields a result.
    // Later ones must be strictly newer, so on a tie the earlier entry stays.
    if (!newest || d > newestDate) {
      // The array only lends the pointer, so a reference of its own keeps the URL alive after the
      // array is released.
      newest = Ref<CfURL>::retain(u);
      newestDate = d;
    }
  }
  return newest;
}
