// The overview half of the audio-file factory: the registry of the project's
// overviews, scratch overview files and the overview files stored in the
// project's overview folder.

#include <sys/stat.h>

#include <cstdio>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XFile.h"
#include "audiofile/XTemporaryFileLease.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/SafeFileReplace.h"
#include "audiofile/XAudioProjectFolders.h"

namespace {

constexpr int32_t kReadWritePermission = 3;

// A plain file itself, not through a link.
bool isPlainFile(const CfURL* url) {
  // lstat looks at the entry itself, where stat would follow a link and judge its target. A null
  // URL gives false before any path is read.
  struct stat st {};
  return url && ::lstat(url->path().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The list hands out plain objects, so an entry of another type comes back as null here and the
// callers test for that.
XAudioFileOverview* overviewAt(const CfArray& list, size_t i) {
  return dynamic_cast<XAudioFileOverview*>(list.objectAt(i));
}

std::string baseSeed(const XPhysicalAudioFile& f) {
  Ref<CfURL> url = f.sourceFileURL();
  return XFileUtilities::fileNameDeletingExtension(url.get());
}

std::string sourcePath(const XPhysicalAudioFile& f) {
  Ref<CfURL> url = f.sourceFileURL();
  return url ? url->path() : std::string();
}

// Stable per path, so a clashing file finds its own stored files again.
std::string pathTag(const std::string& path) {
  // Each byte is mixed in by xor and then a multiply, so the order of the characters counts. The
  // upper half is then folded into the lower, which leaves eight hex digits. Stored file names
  // depend on this result: changing the arithmetic would orphan the files already tagged with it.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : path) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%08x", unsigned(h ^ (h >> 32)));
  return text;
}

}  // namespace

Ref<XFile> XAudioFileFactory::newTempOverviewFile() {
  Ref<CfURL> folder = tempOverviewFolderURL();
  if (!folder) return {};
  Ref<CfURL> url = XFileUtilities::newTempFileURL(folder.get(), "overview");
  if (!url) return {};
  // The file goes when its overview and the undo steps naming it let go.
  Ref<XTemporaryFileLease> lease = XTemporaryFileLease::adopt(url->path());
  Ref<XFile> file = makeRef<XFile>(url.get(), kReadWritePermission);
  // The constructor cannot return a failure, so the open state is asked afterwards and a file that
  // did not open is not handed out.
  if (!file->isFileOpen()) return {};
  return file;
}

// The match is by object identity, not by path: two physical file objects on the same path are
// looked up separately. An empty reference means that the file has no registered overview.
Ref<XAudioFileOverview> XAudioFileFactory::overview(const XPhysicalAudioFile* physicalFile) const {
  if (!physicalFile) return {};
  Ref<CfArray> list = overviewsArray();
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioFileOverview* o = overviewAt(*list, i);
    if (o && o->physicalAudioFile().get() == physicalFile) return Ref<XAudioFileOverview>::retain(o);
  }
  return {};
}

// False covers both a null overview and one that is already listed, so an overview is not entered
// twice through this method.
bool XAudioFileFactory::addOverview(const Ref<XAudioFileOverview>& o) {
  if (!o) return false;
  Ref<CfArray> list = overviewsArray();
  if (list->contains(o.get())) return false;
  list->appendObject(o);
  return true;
}

bool XAudioFileFactory::removeOverview(const Ref<XAudioFileOverview>& o) {
  if (!o) return false;
  Ref<CfArray> list = overviewsArray();
  const ptrdiff_t i = list->indexOf(o.get());
  // The index is signed and negative when nothing was found. It has to be tested before the cast,
  // which would turn -1 into a huge position.
  if (i < 0) return false;
  list->removeAt(size_t(i));
  return true;
}

std::string XAudioFileFactory::overviewFileNameSeedByPhysicalFile(const XPhysicalAudioFile* physicalFile) const {
  if (!physicalFile) return {};
  Ref<CfURL> url = physicalFile->sourceFileURL();
  return seedFor(url.get(), physicalFile);
}

// Builds the name part shared by the overview files of one audio file. Say /a/kick.wav is
// registered before /b/kick.wav: the first gets "kick", and the second meets an entry with the
// same base name but another path and gets "kick #" plus eight hex digits. An empty base name is
// returned as it is, and storedOverviewURL then answers no URL.
std::string XAudioFileFactory::seedFor(const CfURL* url, const XPhysicalAudioFile* physicalFile) const {
  const std::string seed = XFileUtilities::fileNameDeletingExtension(url);
  if (seed.empty()) return seed;
  const std::string path = url ? url->path() : std::string();
  // The first registered file of a name keeps the plain name; a later one
  // with another path gets its own, or both would share one set of files.
  Ref<CfArray> list = overviewsArray();
  for (size_t i = 0; i < list->count(); ++i) {
    XAudioFileOverview* o = overviewAt(*list, i);
    Ref<XPhysicalAudioFile> other = o ? o->physicalAudioFile() : Ref<XPhysicalAudioFile>();
    if (!other) continue;
    // Reaching the file's own entry ends the search: entries registered after it do not take the
    // plain name away from it.
    if (physicalFile && other.get() == physicalFile) break;
    if (baseSeed(*other) == seed && sourcePath(*other) != path) return seed + " #" + pathTag(path);
  }
  return seed;
}

Ref<CfURL> XAudioFileFactory::overviewFileURLByPhysicalFile(const XPhysicalAudioFile* physicalFile,
                                                            uint64_t channelID) const {
  if (!physicalFile) return {};
  Ref<CfURL> url = physicalFile->sourceFileURL();
  return storedOverviewURL(seedFor(url.get(), physicalFile), channelID);
}

// For callers that hold just a URL. With no physical file to recognise in the registry, clashes
// are decided by name and path alone.
Ref<CfURL> XAudioFileFactory::overviewFileURLByAudioFileURL(const CfURL* audioFileURL, uint64_t channelID) const {
  if (!audioFileURL) return {};
  return storedOverviewURL(seedFor(audioFileURL, nullptr), channelID);
}

Ref<CfURL> XAudioFileFactory::storedOverviewURL(const std::string& seed, uint64_t channelID) const {
  // The project is held weakly, so the locked reference has to stay in scope while the raw folders
  // pointer is used. A project that is gone gives a null pointer and, further down, an empty URL.
  Ref<CfObject> project = audioProject().lock();
  auto* folders = dynamic_cast<const XAudioProjectFolders*>(project.get());
  Ref<CfURL> folder = folders ? folders->audioFileOverviewsFolderURL() : Ref<CfURL>();
  if (!folder || seed.empty()) return {};
  // Seed "kick" and channel ID 3 give "kick - 3.overview". Saving, finding and deleting all get
  // their names from here, so they agree on them.
  return XFileUtilities::urlFromFolderURLAndFileName(folder.get(),
                                                     seed + " - " + std::to_string(channelID) + ".overview");
}

bool XAudioFileFactory::projectOverviewFilesExist(const XPhysicalAudioFile* physicalFile) const {
  if (!physicalFile) return false;
  const uint32_t channels = physicalFile->numOfChannels();
  // Without this test a file with no channels would skip the loop and count as complete.
  if (channels == 0) return false;
  // IDs start at 1 and there are two per channel, so a stereo file needs 1 to 4. The product is
  // taken in 64 bits so that a large channel count cannot wrap.
  for (uint64_t k = 1; k <= 2 * uint64_t(channels); ++k) {
    Ref<CfURL> url = overviewFileURLByPhysicalFile(physicalFile, k);
    if (!isPlainFile(url.get())) return false;
  }
  return true;
}

// True does not mean a full set: the search stops at the first missing file. For a stereo file
// whose third file is missing, the array ends up with two entries, so compare its count with twice
// the channels.
bool XAudioFileFactory::projectOverviewFiles(const XPhysicalAudioFile* physicalFile, CfArray* files) const {
  try {
    ThrowIf(!physicalFile || !files, kCXErrNilP);
    files->removeAll();
    const uint32_t channels = physicalFile->numOfChannels();
    if (channels == 0) return false;
    for (uint64_t k = 1; k <= 2 * uint64_t(channels); ++k) {
      Ref<CfURL> url = overviewFileURLByPhysicalFile(physicalFile, k);
      // Only the package's own plain files: a link or a device in its place
      // counts as missing (the overview is built afresh and replaces it).
      if (!isPlainFile(url.get())) break;
      files->appendObject(makeRef<XFile>(url.get(), kReadWritePermission));
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioFileMasterFactory projectOverviewFiles", e.GetCode());
    // The exception may come from a null array, hence the test. Otherwise entries gathered before
    // the failure are dropped.
    if (files) files->removeAll();
    return false;
  }
}

bool XAudioFileFactory::replaceProjectOverviewFiles(const XPhysicalAudioFile* physicalFile,
                                                    const CfArray* files) const {
  try {
    ThrowIfNil(physicalFile);
    const uint32_t channels = physicalFile->numOfChannels();
    // The array must hold the full set in ID order, since entry k - 1 is stored under ID k.
    if (channels == 0 || !files || files->count() != 2 * size_t(channels)) return false;
    for (uint64_t k = 1; k <= 2 * uint64_t(channels); ++k) {
      Ref<CfURL> destination = overviewFileURLByPhysicalFile(physicalFile, k);
      // Without an overview folder the project keeps no overviews.
      if (!destination) return false;
      auto* file = dynamic_cast<XFile*>(files->objectAt(size_t(k - 1)));
      ThrowIfNil(file);
      Ref<CfURL> source = file->url();
      ThrowIfNil(source.get());
      // The file already lies at its stored place, so there is nothing to copy.
      if (XFileUtilities::compareURLs(destination.get(), source.get())) continue;
      // Replaced in one rename: a stored overview is never half written, and
      // a link in its place is replaced, never written through.
      const int e = SafeFileReplace::copyFile(source->path(), destination->path(), SafeFileReplace::Links::replace);
      // Files are replaced one at a time, so a failure at ID 3 leaves IDs 1 and 2 already renewed.
      ThrowIf(e != 0, OSStatus(e));
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioFileMasterFactory replaceProjectOverviewFiles", e.GetCode());
    return false;
  }
}

void XAudioFileFactory::deleteProjectOverviewFiles(const XPhysicalAudioFile* physicalFile) const {
  try {
    ThrowIfNil(physicalFile);
    for (uint64_t k = 1; k <= 2 * uint64_t(physicalFile->numOfChannels()); ++k) {
      Ref<CfURL> url = overviewFileURLByPhysicalFile(physicalFile, k);
      // Missing files are passed over and a failed deletion does not stop the rest, so a partial
      // set is cleared too.
      if (XFileUtilities::existsOnDisk(url.get())) (void)XFileUtilities::deleteFile(url.get());
    }
  } catch (const CXException& e) {
    ReportError("XAudioFileMasterFactory deleteProjectOverviewFiles", e.GetCode());
  }
}

// Works on the folder, not on the registry, so no seeds or channel counts are needed.
void XAudioFileFactory::deleteAllProjectOverviewFiles() const {
  Ref<CfObject> project = audioProject().lock();
  auto* folders = dynamic_cast<const XAudioProjectFolders*>(project.get());
  Ref<CfURL> folder = folders ? folders->audioFileOverviewsFolderURL() : Ref<CfURL>();
  if (folder) (void)XFileUtilities::deleteDirectoryContents(folder.get());
}
