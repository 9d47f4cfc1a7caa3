/*
 * Opens, creates and queries audio files by URL, and keeps a list of the files opened for shared
 * use. physicalFileByURL looks in that list first and opens a file only when it is not there, so
 * that users of one URL share one object. The per-URL questions do the same through askFile, but
 * open a read-only file for the one answer and dispose of it at once. The type questions rest on
 * AudioFileTypeTable, and the folder and access calls pass straight to XAudioFileMasterFactory.
 * CXException is turned into a fallback value in the type and information calls, mostly with a
 * report.
 */
#include "audiofile/XAudioFileFactory.h"

#include <memory>
#include <new>
#include <vector>

#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XCompressedFileOpen.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kLinearPCM = 0x6C70636Du;  // 'lpcm'
constexpr int32_t kReadPermission = 1;
constexpr int32_t kReadWritePermission = 3;

// Start and stop of access around one use of a file.
class ScopedAccess {
public:
  // Keeps the plain pointer, so the URL must live at least as long as this object. Copying is
  // deleted because a copy would stop the access a second time.
  explicit ScopedAccess(const CfURL* url) : url_(url) {
    XAudioFileMasterFactory::startAccessingSecurityScopedResource(url_);
  }
  ~ScopedAccess() { XAudioFileMasterFactory::stopAccessingSecurityScopedResource(url_); }
  ScopedAccess(const ScopedAccess&) = delete;
  ScopedAccess& operator=(const ScopedAccess&) = delete;

private:
  const CfURL* url_;
};

// Makes an array per call, so a caller that appends to its answer does not change someone else's.
Ref<CfArray> emptyArray() { return CfArray::make(); }

// Compares addresses, not contents: two objects for the same file count as different. Gives -1
// when the object is not in the list.
ptrdiff_t indexOfObject(const CfArray& list, const CfObject* o) {
  for (size_t i = 0; i < list.count(); ++i)
    if (list.objectAt(i) == o) return ptrdiff_t(i);
  return -1;
}

}  // namespace

// The import names start as the type table's extensions, and as an empty list if the table cannot
// be read; setFileExtNamesForImport replaces them.
XAudioFileFactory::XAudioFileFactory()
    : fileExtNamesForImport_(AFReadableTypes()),
      physicalFilesArray_(CfArray::make()),
      overviewsArray_(CfArray::make()),
      tempAudioFilesArray_(CfArray::make()) {}

XAudioFileFactory::~XAudioFileFactory() {
  SystemLog("[XAudioFileFactory dealloc]");
  // The getters hand out the arrays themselves, so anyone still holding the file or overview list
  // sees it emptied here.
  removeAllPhysicalFilesFromList();
}

// ---- properties ----

WeakRef<CfObject> XAudioFileFactory::audioProject() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return audioProject_;
}

void XAudioFileFactory::setAudioProject(const CfObject* project) {
  std::lock_guard<std::mutex> g(propertyGuard_);
  audioProject_ = WeakRef<CfObject>(project);
}

Ref<CfArray> XAudioFileFactory::fileExtNamesForImport() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return fileExtNamesForImport_;
}

void XAudioFileFactory::setFileExtNamesForImport(const CfArray* names) {
  // Copied before the lock is taken, which keeps the guarded part to one assignment, and so that
  // later changes to the caller's array do not show here. Null clears the names.
  Ref<CfArray> copy = names ? names->copy() : Ref<CfArray>();
  std::lock_guard<std::mutex> g(propertyGuard_);
  fileExtNamesForImport_ = copy;
}

// The guard covers taking the reference only. What comes back is the live list, not a snapshot:
// the registry methods below add and remove through it.
Ref<CfArray> XAudioFileFactory::physicalFilesArray() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return physicalFilesArray_;
}

Ref<CfArray> XAudioFileFactory::overviewsArray() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return overviewsArray_;
}

Ref<CfArray> XAudioFileFactory::tempAudioFilesArray() const {
  std::lock_guard<std::mutex> g(propertyGuard_);
  return tempAudioFilesArray_;
}

// ---- file types ----

namespace {

constexpr uint32_t kITunesPlusType = 0x69546E2Bu;  // 'iTn+', our own export type
constexpr uint32_t kFLACType = 0x666C6163u;        // 'flac'
constexpr uint32_t kNeXTType = 0x4E655854u;        // 'NeXT'

Ref<CfArray> stringsArray(const std::vector<std::string>& strings) {
  Ref<CfArray> list = CfArray::make();
  for (const std::string& s : strings) list->appendObject(CfString::fromUTF8(s));
  return list;
}

// Filled once; a failure leaves what was appended before it, for the run.
void fillTypeList(CfArray& list, std::vector<uint32_t> (*fetch)()) {
  // Exceptions are caught here because this runs inside the initialiser of a static: one that
  // escaped would leave the static unset and the whole fill would run again on the next call.
  try {
    for (uint32_t code : fetch()) list.appendObject(CfNumber::fromInt64(int64_t(code)));
  } catch (const CXException& e) {
    ReportError("readableAudioFileTypesArray", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("readableAudioFileTypesArray", kCXErrMemFull);
  }
}

bool listHoldsType(const CfArray& list, uint32_t code) {
  for (size_t i = 0; i < list.count(); ++i) {
    // Entries that are not numbers are passed over. The codes were stored widened to 64 bits, so
    // casting back to uint32_t gives the original four bytes even when the top bit is set.
    const auto* n = dynamic_cast<const CfNumber*>(list.objectAt(i));
    if (n && uint32_t(n->int64Value()) == code) return true;
  }
  return false;
}

}  // namespace

bool XAudioFileFactory::isAcceptableAudioFile(const CfURL* url) {
  return url && XFileUtilities::fileConformsToType(url, "public.audio");
}

bool XAudioFileFactory::isAIFFAudioFile(const CfURL* url) {
  return url && (XFileUtilities::fileConformsToType(url, "public.aifc-audio") ||
                 XFileUtilities::fileConformsToType(url, "public.aiff-audio"));
}

bool XAudioFileFactory::isWAVEAudioFile(const CfURL* url) {
  return url && XFileUtilities::fileConformsToType(url, "com.microsoft.waveform-audio");
}

bool XAudioFileFactory::isMP3AudioFile(const CfURL* url) {
  return url && XFileUtilities::fileConformsToType(url, "public.mp3");
}

bool XAudioFileFactory::isSDIIAudioFile(const CfURL* url) {
  return url && XFileUtilities::fileConformsToType(url, "com.digidesign.sd2-audio");
}

Ref<CfArray> XAudioFileFactory::readableAudioFileTypesArray() {
  // The lambda runs on the first call, and other threads arriving meanwhile wait for it. All
  // callers then share this one array, so it must not be altered: isAudioFileTypeReadable searches
  // the same object.
  static const Ref<CfArray> list = [] {
    Ref<CfArray> l = CfArray::make();
    fillTypeList(*l, &AudioFileTypeTable::readableTypes);
    return l;
  }();
  return list;
}

Ref<CfArray> XAudioFileFactory::writableAudioFileTypesArray() {
  static const Ref<CfArray> list = [] {
    Ref<CfArray> l = CfArray::make();
    fillTypeList(*l, &AudioFileTypeTable::writableTypes);
    return l;
  }();
  return list;
}

bool XAudioFileFactory::isAudioFileTypeReadable(uint32_t audioFileTypeID) {
  return listHoldsType(*readableAudioFileTypesArray(), audioFileTypeID);
}

bool XAudioFileFactory::isAudioFileTypeWritable(uint32_t audioFileTypeID) {
  return listHoldsType(*writableAudioFileTypesArray(), audioFileTypeID);
}

bool XAudioFileFactory::canExportAsFLAC() { return isAudioFileTypeWritable(kFLACType); }

std::string XAudioFileFactory::audioFileTypeToFileFormat(uint32_t audioFileTypeID) {
  // Answered before the table is asked, since this code is the program's own and not a system file
  // type. For other types an empty name and a failed lookup both give "-", so the caller always
  // has something to show.
  if (audioFileTypeID == kITunesPlusType) return "iTunes Plus AAC";
  try {
    std::string name = AudioFileTypeTable::typeName(audioFileTypeID);
    return name.empty() ? std::string("-") : name;
  } catch (const CXException& e) {
    ReportError("audioFileFormat", e.GetCode());
    return "-";
  }
}

Ref<CfArray> XAudioFileFactory::audioFileExtensionsForType(uint32_t audioFileTypeID) {
  // These types get one fixed extension instead of the table's list.
  // firstAudioFileExtensionsForType takes entry 0, so this also settles its answer: AIFC gives
  // "aif" and NeXT gives "au".
  if (audioFileTypeID == kXAudioFileTypeAIFF || audioFileTypeID == kXAudioFileTypeAIFC) return stringsArray({"aif"});
  if (audioFileTypeID == kNeXTType) return stringsArray({"au"});
  if (audioFileTypeID == kITunesPlusType) return stringsArray({"m4a"});
  try {
    return stringsArray(AudioFileTypeTable::extensionsForType(audioFileTypeID));
  } catch (const CXException&) {
    return CfArray::make();
  }
}

std::string XAudioFileFactory::firstAudioFileExtensionsForType(uint32_t audioFileTypeID) {
  Ref<CfArray> extensions = audioFileExtensionsForType(audioFileTypeID);
  // An empty list, which is also what a failed table lookup leaves, gives an empty string, so
  // callers should test for that before building a file name.
  const auto* first = extensions->count() ? dynamic_cast<const CfString*>(extensions->objectAt(0)) : nullptr;
  return first ? first->toUTF8() : std::string();
}

Ref<CfArray> XAudioFileFactory::audioFileUTIsArray() {
  try {
    const std::vector<std::string> utis = AudioFileTypeTable::allUTIs();
    // No identifiers gives a null reference, as a failure does, where the extension lists give an
    // empty array. Callers have to test the result before using it.
    if (utis.empty()) return {};
    return stringsArray(utis);
  } catch (const CXException& e) {
    ReportError("audioFileUTIsArray", e.GetCode());
    return {};
  }
}

Ref<CfArray> XAudioFileFactory::AFReadableTypes() {
  Ref<CfArray> list = CfArray::make();
  try {
    for (const std::string& ext : AudioFileTypeTable::allExtensions()) list->appendObject(CfString::fromUTF8(ext));
  } catch (const CXException&) {}
  return list;
}

// Walks type by type without removing duplicates, so an extension shared by two writable types
// appears twice. If a lookup throws midway, the extensions gathered so far are still returned, and
// nothing is reported.
Ref<CfArray> XAudioFileFactory::AFWritableTypes() {
  Ref<CfArray> list = CfArray::make();
  try {
    for (uint32_t type : AudioFileTypeTable::writableTypes())
      for (const std::string& ext : AudioFileTypeTable::extensionsForType(type))
        list->appendObject(CfString::fromUTF8(ext));
  } catch (const CXException&) {}
  return list;
}

std::vector<std::string> XAudioFileFactory::openPanelExtensions() {
  std::vector<std::string> out;
  try {
    // Keeps an extension only if its type conforms to public.audio, the test isAcceptableAudioFile
    // applies to the file itself, so the panel does not offer kinds that physicalFileByURL would
    // turn down.
    for (const std::string& ext : AudioFileTypeTable::allExtensions())
      if (XFileUtilities::typeConformsTo(XFileUtilities::extensionUTI(ext), "public.audio")) out.push_back(ext);
  } catch (const CXException&) {}
  return out;
}

std::string XAudioFileFactory::openPanelNamePatterns() {
  std::string patterns;
  // The separating space goes before each pattern but the first: "wav" and "aif" give "*.wav
  // *.aif".
  for (const std::string& ext : openPanelExtensions()) patterns += (patterns.empty() ? "*." : " *.") + ext;
  return patterns;
}

std::string XAudioFileFactory::audioFilesNameFilter() {
  return LocalizedString({}, "Audio files", "") + " (" + openPanelNamePatterns() + ")";
}

bool XAudioFileFactory::panel(const QObject* sender, const CfURL* url) const {
  (void)sender;
  // Folders pass as well, so that the user can still move through them in the panel.
  return isAcceptableAudioFile(url) || XFileUtilities::isAFolder(url);
}

// ---- registry ----

Ref<XPhysicalAudioFile> XAudioFileFactory::searchForPhysicalFile(const CfURL* url) {
  // The disk is asked first, so a listed file that has gone from disk is not found by URL. It can
  // still be taken off the list by object, with removePhysicalFileFromList.
  if (!url || !XFileUtilities::existsOnDisk(url)) return {};
  Ref<CfArray> files = physicalFilesArray();
  for (size_t i = 0; i < files->count(); ++i) {
    auto* file = dynamic_cast<XPhysicalAudioFile*>(files->objectAt(i));
    if (!file) continue;
    Ref<CfURL> source = file->sourceFileURL();
    if (source && source->isEqual(url)) return Ref<XPhysicalAudioFile>::retain(file);
  }
  return {};
}

bool XAudioFileFactory::isOnPhysicalFilesList(const CfURL* url) { return bool(searchForPhysicalFile(url)); }

// Refuses null and an object already listed, but does not compare URLs. A caller that wants one
// object per file has to call searchForPhysicalFile first, as physicalFileByURL does.
bool XAudioFileFactory::addPhysicalFileToList(const Ref<XPhysicalAudioFile>& file) {
  if (!file) return false;
  Ref<CfArray> files = physicalFilesArray();
  if (indexOfObject(*files, file.get()) >= 0) return false;
  files->appendObject(file);
  return true;
}

bool XAudioFileFactory::removePhysicalFileFromList(const Ref<XPhysicalAudioFile>& file) {
  if (!file) return false;
  Ref<CfArray> files = physicalFilesArray();
  const ptrdiff_t i = indexOfObject(*files, file.get());
  if (i < 0) return false;
  // The caller's reference keeps the file alive past this point, which the overview lookup on the
  // next line needs.
  files->removeAt(size_t(i));
  removeOverview(overview(file.get()));
  return true;
}

bool XAudioFileFactory::removePhysicalFileFromListByURL(const CfURL* url) {
  Ref<XPhysicalAudioFile> file = searchForPhysicalFile(url);
  return file ? removePhysicalFileFromList(file) : false;
}

// Drops the list's references without disposing of the files; one that is held elsewhere stays
// usable there.
void XAudioFileFactory::removeAllPhysicalFilesFromList() {
  physicalFilesArray()->removeAll();
  overviewsArray()->removeAll();
}

// ---- readers and writers ----

Ref<XPhysicalAudioFile> XAudioFileFactory::physicalFileByURL(const CfURL* url, bool wantOverview, bool addToList) {
  // Gives an empty reference for a null URL, a file that is not audio or a failed open. A file
  // already listed is returned whatever addToList says, so a caller that asked for an unlisted
  // reader may get the shared one and must not dispose of it.
  if (!isAcceptableAudioFile(url)) return {};
  Ref<XPhysicalAudioFile> file = searchForPhysicalFile(url);
  if (file) {
    if (wantOverview && !file->hasGraphicOverview()) file->initGraphicOverview(this);
    return file;
  }
  {
    ScopedAccess access(url);
    (void)XCompressedFileOpen::run(
        url->path(),
        [&]() -> OSStatus {
          // An unregistered reader is nobody's to write: read only.
          if (addToList)
            file = XEditablePhysicalAudioFile::physicalFileByURL(url);
          else
            file = XExtAFPhysicalFile::physicalFileByURL(url, kReadPermission);
          return file ? 0 : kCXErrNilP;
        },
        [&] {
          // Needs a file that was opened: dispose is called without a test. Clearing the reference
          // afterwards makes the code below treat the open as failed.
          file->dispose();
          file = {};
        });
    if (file && addToList) {
      // The window answered while it opened: an open of the same file may have been registered meanwhile.
      if (Ref<XPhysicalAudioFile> registered = searchForPhysicalFile(url)) {
        // The one listed first wins. The newcomer is disposed of, so that edits and the overview
        // go on through a single object per file.
        file->dispose();
        file = registered;
      } else {
        addPhysicalFileToList(file);
      }
    }
  }
  // Outside the block above, so it covers both a newly opened file and one that was registered
  // meanwhile, which may have its overview already.
  if (file && wantOverview && !file->hasGraphicOverview()) file->initGraphicOverview(this);
  return file;
}

Ref<XPhysicalAudioFile> XAudioFileFactory::fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                                      const AudioStreamBasicDescription* asbd) {
  // The shorter forms add one default each: extended parameters are saved, and no status is
  // wanted. Without a status pointer an empty reference is the only sign of failure.
  return fileWriter(url, audioFileTypeID, asbd, true);
}

Ref<XPhysicalAudioFile> XAudioFileFactory::fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                                      const AudioStreamBasicDescription* asbd,
                                                      bool saveExtendedAudioFilePrms) {
  return fileWriter(url, audioFileTypeID, asbd, saveExtendedAudioFilePrms, nullptr);
}

Ref<XPhysicalAudioFile> XAudioFileFactory::fileWriter(const CfURL* url, uint32_t audioFileTypeID,
                                                      const AudioStreamBasicDescription* asbd,
                                                      bool saveExtendedAudioFilePrms, OSStatus* status) {
  if (status) *status = 0;
  try {
    ThrowIfNil(url);
    ThrowIfNil(asbd);
    Ref<XExtAFPhysicalFile> file = makeRef<XExtAFPhysicalFile>();
    int32_t perm = kReadWritePermission;
    const OSStatus s = file->createByUrl(url, &perm, audioFileTypeID, asbd, saveExtendedAudioFilePrms);
    ThrowIf(s != 0, s);
    // The writer is not put on the physical files list; a caller that wants it shared adds it with
    // addPhysicalFileToList.
    return file;
  } catch (const CXException& e) {
    ReportError("fileWriter", e.GetCode());
    // An exception carrying code 0 is stored as kCXErrNilP, so an empty result never goes with a
    // status that reads as success.
    if (status) *status = e.GetCode() != 0 ? e.GetCode() : kCXErrNilP;
    return {};
  }
}

// ---- per-URL queries ----

template <class T, class Ask>
T XAudioFileFactory::askFile(const CfURL* url, T fallback, Ask ask) {
  // Gives the fallback for a null URL, a file that is not audio, one missing from disk or a failed
  // open, so a caller cannot tell these from a true answer of the same value, such as a length of
  // 0.
  if (!isAcceptableAudioFile(url)) return fallback;
  // A listed file is asked as it stands and stays open, since others are using it; only a file
  // opened below is disposed of.
  if (Ref<XPhysicalAudioFile> registered = searchForPhysicalFile(url)) return ask(*registered);
  ScopedAccess access(url);
  if (!XFileUtilities::existsOnDisk(url)) return fallback;
  Ref<XExtAFPhysicalFile> file;
  (void)XCompressedFileOpen::run(
      url->path(),
      [&]() -> OSStatus {
        file = XExtAFPhysicalFile::physicalFileByURL(url, kReadPermission);
        return file ? 0 : kCXErrNilP;
      },
      [&] {
        file->dispose();
        file = {};
      });
  if (!file) return fallback;
  // Taken before dispose, while the file is still open. The answer must therefore own its data and
  // not point into the file.
  T answer = ask(*file);
  file->dispose();
  return answer;
}

Ref<CfArray> XAudioFileFactory::genericMarkersList(const CfURL* url) {
  return askFile<Ref<CfArray>>(url, emptyArray(), [](XPhysicalAudioFile& f) {
    Ref<XAudioFilePrms> prms = f.audioFilePrms();
    if (!prms || !prms->genericMarkersList()) return emptyArray();
    // Sorted on the way out, so callers need not rely on the order in the file.
    return XAudioMarker::markersListSortedByPosition(prms->genericMarkersList().get());
  });
}

Ref<CfArray> XAudioFileFactory::regionsList(const CfURL* url) {
  return askFile<Ref<CfArray>>(url, emptyArray(), [](XPhysicalAudioFile& f) {
    Ref<XAudioFilePrms> prms = f.audioFilePrms();
    if (!prms || !prms->regionsList()) return emptyArray();
    // A copy, because the file may be a shared, listed one whose own region list the caller must
    // not change.
    return prms->regionsList()->copy();
  });
}

// The rate, format and type of a compressed file are in its header: its
// first block is all these questions decode of it.
float XAudioFileFactory::audioFileSampleRate(const CfURL* url) {
  // Never used by name: it works by existing, so it must be declared before askFile opens the file
  // and last until the answer is there.
  const DecodedAudioFile::FirstBlockOnly look;
  return askFile<float>(url, 0.0f, [](XPhysicalAudioFile& f) { return f.sampleRate(); });
}

uint64_t XAudioFileFactory::audioFileLength(const CfURL* url) {
  // Opens without the first-block limit used by its neighbours, because the count has to cover the
  // whole file.
  return askFile<uint64_t>(url, 0, [](XPhysicalAudioFile& f) { return f.numOfFrames(); });
}

std::string XAudioFileFactory::audioFileFormat(const CfURL* url) {
  const DecodedAudioFile::FirstBlockOnly look;
  return askFile<std::string>(url, std::string(), [](XPhysicalAudioFile& f) { return f.audioFileFormat(); });
}

uint32_t XAudioFileFactory::audioFileTypeID(const CfURL* url) {
  const DecodedAudioFile::FirstBlockOnly look;
  return askFile<uint32_t>(url, 0, [](XPhysicalAudioFile& f) { return f.audioFileType(); });
}

bool XAudioFileFactory::isPCMAudioFile(const CfURL* url) {
  const DecodedAudioFile::FirstBlockOnly look;
  return askFile<bool>(url, false, [](XPhysicalAudioFile& f) {
    const AudioStreamBasicDescription* asbd = f.audioFileAudioStreamBasicDescription();
    // A file without a stream description counts as not PCM.
    return asbd && asbd->mFormatID == kLinearPCM;
  });
}

CfRef XAudioFileFactory::loadBREVv4AppSpecificChunk(const CfURL* url) {
  // The application-specific chunk belongs to the AIFF family, so other files are not opened at
  // all. Unlike the askFile questions this opens its own reader even when the file is listed.
  if (!isAIFFAudioFile(url)) return {};
  ScopedAccess access(url);
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url, kReadPermission);
  if (!file) return {};
  CfRef chunk = file->loadBREVv4AppSpecificChunk();
  file->dispose();
  return chunk;
}

// Each output pointer may be null and is then skipped. A listed file answers from its open object;
// otherwise a plain SndAudioFile is opened, without building a physical file. If that open fails
// the outputs are left untouched.
bool XAudioFileFactory::audioFileInfo(const CfURL* url, uint32_t* audioFileTypeID, int32_t* numOfBits,
                                      int64_t* sampleRate, uint32_t* numOfChannels, uint64_t* numOfFrames) {
  if (!isAcceptableAudioFile(url)) return false;
  if (Ref<XPhysicalAudioFile> f = searchForPhysicalFile(url)) {
    if (audioFileTypeID) *audioFileTypeID = f->audioFileType();
    if (numOfBits) *numOfBits = f->numOfBitsPerSample();
    // Cuts off the fraction: a rate of 22254.54 comes out as 22254.
    if (sampleRate) *sampleRate = int64_t(f->sampleRate());
    if (numOfChannels) *numOfChannels = f->numOfChannels();
    if (numOfFrames) *numOfFrames = f->numOfFrames();
    return true;
  }
  ScopedAccess access(url);
  std::unique_ptr<SndAudioFile> file;
  try {
    const OSStatus status = XCompressedFileOpen::run(
        url->path(), [&] { return SndAudioFile::open(url->path(), kReadPermission, 0, &file); }, [&] { file.reset(); });
    ThrowIf(status != 0, status);
    // Catches an open that reports success but leaves no file, before the pointer is used.
    ThrowIfNil(file.get());
    const AudioStreamBasicDescription& format = file->dataFormat();
    if (audioFileTypeID) *audioFileTypeID = file->fileType();
    if (sampleRate) *sampleRate = int64_t(format.mSampleRate);
    if (numOfChannels) *numOfChannels = format.mChannelsPerFrame;
    if (numOfFrames) *numOfFrames = uint64_t(file->lengthFrames());
    if (numOfBits) {
      int32_t bits = int32_t(format.mBitsPerChannel);
      // The sign tells float from integer PCM: 32-bit float gives -32, 32-bit integer gives 32.
      // Callers that need the width have to take the magnitude.
      if (format.mFormatID == kLinearPCM && (format.mFormatFlags & kAudioFormatFlagIsFloat)) bits = -bits;
      *numOfBits = bits;
    }
    file->close();
    return true;
  } catch (const CXException& e) {
    ReportError("audioFileFormat", e.GetCode());
    // The exception may come from the open itself, when there is no file to close.
    if (file) file->close();
    return false;
  }
}

bool XAudioFileFactory::audioFileInfoFormat(const CfURL* url, std::string* format, int32_t* numOfBits,
                                            int64_t* sampleRate, uint32_t* numOfChannels, uint64_t* numOfFrames) {
  // Collected locally, since the caller gets the name and not the code. The name is written only
  // on success.
  uint32_t type = 0;
  const bool ok = audioFileInfo(url, &type, numOfBits, sampleRate, numOfChannels, numOfFrames);
  if (ok && format) *format = audioFileTypeToFileFormat(type);
  return ok;
}

bool XAudioFileFactory::loadID3Tag(const CfURL* url, XAudioCDTextRecord* cdTextRecord) {
  if (!url || !cdTextRecord) return false;
  return XAudioFileID3Tags::read(url->path(), cdTextRecord);
}

bool XAudioFileFactory::saveID3Tag(const CfURL* url, const XAudioCDTextRecord* cdTextRecord) {
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // With tags switched off there is nothing to write, which counts as success. This comes before
  // the null checks, so even a null record gives true then.
  if (!settings || !settings->ID3TagsON()) return true;
  if (!url || !cdTextRecord) return false;
  return XAudioFileID3Tags::write(url->path(), cdTextRecord);
}

// ---- master factory ----

Ref<CfURL> XAudioFileFactory::tempFolderURL() { return XAudioFileMasterFactory::tempFolderURL(); }
Ref<CfURL> XAudioFileFactory::tempOverviewFolderURL() { return XAudioFileMasterFactory::tempOverviewFolderURL(); }
Ref<CfURL> XAudioFileFactory::recFolderURL() { return XAudioFileMasterFactory::recFolderURL(); }
Ref<CfURL> XAudioFileFactory::suppFolderURL() { return XAudioFileMasterFactory::suppFolderURL(); }
Ref<CfURL> XAudioFileFactory::userSharedSuppFolderURL() { return XAudioFileMasterFactory::userSharedSuppFolderURL(); }
Ref<CfURL> XAudioFileFactory::batchProcFolderURL() { return XAudioFileMasterFactory::batchProcFolderURL(); }
Ref<CfURL> XAudioFileFactory::projectDefaultFolder() { return XAudioFileMasterFactory::projectDefaultFolder(); }
Ref<CfURL> XAudioFileFactory::fxPresetsDefaultFolder() { return XAudioFileMasterFactory::fxPresetsDefaultFolder(); }
Ref<CfURL> XAudioFileFactory::tempProjectFolderURL() { return XAudioFileMasterFactory::tempProjectFolderURL(); }
Ref<CfURL> XAudioFileFactory::applicationSupportFolder(uint64_t domain) {
  return XAudioFileMasterFactory::applicationSupportFolder(domain);
}
Ref<CfURL> XAudioFileFactory::musicFolder() { return XAudioFileMasterFactory::musicFolder(); }
Ref<CfURL> XAudioFileFactory::sharedFolder() { return XAudioFileMasterFactory::sharedFolder(); }
bool XAudioFileFactory::hasAccessingSecurityScopedResource(const CfURL* url) {
  return XAudioFileMasterFactory::hasAccessingSecurityScopedResource(url);
}
// Each start has to be matched by a stop for the same URL; within this code ScopedAccess does that
// pairing, also when a method returns early.
void XAudioFileFactory::startAccessingSecurityScopedResource(const CfURL* url) {
  XAudioFileMasterFactory::startAccessingSecurityScopedResource(url);
}
void XAudioFileFactory::stopAccessingSecurityScopedResource(const CfURL* url) {
  XAudioFileMasterFactory::stopAccessingSecurityScopedResource(url);
}
