/*
 * Opens an audio file, picks the header class for its format and keeps both for later header loads
 * and saves. prepare() does the work in order: recognise the type, open the file, create the
 * header object, load it, then mark the state as ready. A failure on the way closes the file and
 * returns the error code. The file reference is guarded by its own mutex, so sourceFile() may be
 * called while another thread disposes.
 */
#include "audiofile/XBREVPhysicalFile.h"

#include <cctype>

#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XAudioFileBREVHeader.h"
#include "audiofile/XAudioFileSDIIHeader.h"
#include "audiofile/XAudioFileWAVEHeader.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"

Ref<XBREVPhysicalFile> XBREVPhysicalFile::physicalFileByURL(const CfURL* url, int32_t properties) {
  try {
    ThrowIfNil(url);
    Ref<XBREVPhysicalFile> file = makeRef<XBREVPhysicalFile>();
    ThrowIfNil(file.get());
    // A local copy, because prepare() writes 1 back when it falls back to read-only access.
    int32_t perms = properties;
    OSStatus err = file->prepare(url, &perms);
    ThrowIf(err != 0, err);
    return file;
  } catch (const CXException& e) {
    ReportError("XBREVPhysicalFile physicalFileByURL", e.GetCode());
    return {};
  }
}

XBREVPhysicalFile::XBREVPhysicalFile() = default;

XBREVPhysicalFile::~XBREVPhysicalFile() { dispose(); }

uint32_t XBREVPhysicalFile::recognizedFileType(const CfURL* url) {
  if (!url) return 0;
  if (XFileUtilities::fileConformsToType(url, "public.aiff-audio") ||
      XFileUtilities::fileConformsToType(url, "public.aifc-audio"))
    return kXBREVTypeAIFF;
  if (XFileUtilities::fileConformsToType(url, "com.microsoft.waveform-audio")) return kXBREVTypeWAVE;
  std::string ext = url->pathExtension();
  // Lowercasing makes "SD2" match too. The unsigned char cast is needed because std::tolower is
  // undefined for negative values other than EOF.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "sd2") return kXBREVTypeSDII;
  return 0;
}

void XBREVPhysicalFile::dispose() {
  Ref<XFile> file;
  {
    std::lock_guard<std::mutex> g(sourceGuard_);
    // Taken out under the lock but closed after it, so a slow close does not block callers of
    // sourceFile().
    file = std::move(sourceFile_);
  }
  if (file) file->close();
  setCurrentState(0);
}

OSStatus XBREVPhysicalFile::prepare(const CfURL* url, int32_t* sourceFilePerms) {
  return prepare(url, false, sourceFilePerms, false, nullptr);
}

OSStatus XBREVPhysicalFile::prepare(const CfURL* url, bool useTempFile, int32_t* sourceFilePerms,
                                    bool forceOpenAsRawData, const XAudioFilePrms* rawAudioFilePrms) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrParam);
    const uint32_t recognized = recognizedFileType(url);
    ThrowIf(recognized == 0, kCXErrParam);

    // Without a permission pointer the file is opened read-only.
    const int32_t perms = sourceFilePerms ? *sourceFilePerms : 1;
    openWrPermFailed_ = false;
    // An object already in use closes its earlier file before opening the next.
    if (currentState() > 0) dispose();

    auto openFile = [&](int32_t p) -> Ref<XFile> {
      return useTempFile ? Ref<XFile>(makeRef<XTempFile>(url, p)) : makeRef<XFile>(url, p);
    };
    Ref<XFile> file = openFile(perms);
    if (!file->isFileOpen()) {
      ReportError("ERROR trying OpenDataFork into XBREVPhysicalFile::Prepare", kCXErrNilP);
      // Below 2 there is no lesser access to fall back to. A request for 3 that fails is retried
      // with 1, and the caller then finds 1 in *sourceFilePerms.
      ThrowIf(perms < 2, kCXErrNilP);
      // The same object again: a temporary file object that went away would
      // take the file with it.
      ThrowIf(!file->open(1, nullptr), kCXErrNilP);
      openWrPermFailed_ = true;
      if (sourceFilePerms) *sourceFilePerms = 1;
    }
    // Stored before the header is read, so the dispose() in the catch block can find and close the
    // file.
    setSourceFile(file);
    setFilePrms(int8_t(openWrPermFailed_ ? 1 : perms));

    // Forcing raw data overrides the recognised type and leads to the default case below.
    audioFileType_ = forceOpenAsRawData ? kXBREVTypeRaw : recognized;
    switch (audioFileType_) {
      case kXBREVTypeAIFF: audioFileHeader_ = makeRef<XAudioFileAIFFHeader>(file); break;
      case kXBREVTypeSDII: audioFileHeader_ = makeRef<XAudioFileSDIIHeader>(file); break;
      case kXBREVTypeWAVE: audioFileHeader_ = makeRef<XAudioFileWAVEHeader>(file); break;
      default: {
        audioFileHeader_ = makeRef<XAudioFileBREVHeader>(file);
        if (rawAudioFilePrms) audioFileHeader_->audioFilePrms()->assignAudioFilePrms(rawAudioFilePrms);
        break;
      }
    }
    // Set after the raw parameters are assigned, so this type stands whatever the caller's record
    // held.
    audioFileHeader_->audioFilePrms()->setFileType(audioFileType_);
    const OSStatus headerStatus = audioFileHeader_->loadHeader();
    // A file whose header could not be read has no trustworthy format.
    if (headerStatus != 0 && !forceOpenAsRawData) ThrowCX(headerStatus);
    // Reached only when everything above succeeded; a later prepare() relies on this state to know
    // that there is a file to close.
    setCurrentState(1);
    return 0;
  } catch (const CXException& e) {
    dispose();
    ReportError("ERROR into XBREVPhysicalFile::Prepare", e.GetCode());
    return e.GetCode();
  }
}

bool XBREVPhysicalFile::canSave() const {
  return XPhysicalAudioFile::canSave() && audioFileHeader_ && audioFileHeader_->isSaveSupported();
}

Ref<XAudioFilePrms> XBREVPhysicalFile::audioFilePrms() const {
  // Null until prepare() has created a header; dispose() leaves the header, so the parameters stay
  // readable afterwards.
  return audioFileHeader_ ? audioFileHeader_->audioFilePrms() : Ref<XAudioFilePrms>();
}

Ref<XFile> XBREVPhysicalFile::sourceFile() const {
  std::lock_guard<std::mutex> g(sourceGuard_);
  // Returns a strong reference made under the lock, so the object outlives a concurrent dispose(),
  // though it may by then be closed.
  return sourceFile_;
}

void XBREVPhysicalFile::setSourceFile(const Ref<XFile>& file) {
  std::lock_guard<std::mutex> g(sourceGuard_);
  sourceFile_ = file;
}

Ref<CfURL> XBREVPhysicalFile::sourceFileURL() const {
  Ref<XFile> f = sourceFile();
  return f ? f->url() : Ref<CfURL>();
}

OSStatus XBREVPhysicalFile::loadAudioFileHeader() {
  // Having no header counts as success with nothing to load.
  if (!audioFileHeader_) return 0;
  OSStatus err = audioFileHeader_->loadHeader();
  if (err == 0) {
    // The dirty flag is cleared only on success, so after a failed load edited parameters still
    // count as unsaved.
    setAudioFilePrmsDirty(false);
    return 0;
  }
  ReportError("loadAudioFileHeader", err);
  return err;
}

OSStatus XBREVPhysicalFile::saveAudioFileHeader() {
  if (!audioFileHeader_) return 0;
  OSStatus err = audioFileHeader_->saveHeader();
  if (err == 0) {
    // Likewise a failed save leaves the flag set, so the changes can be saved again.
    setAudioFilePrmsDirty(false);
    return 0;
  }
  ReportError("saveAudioFileHeader", err);
  return err;
}

OSStatus XBREVPhysicalFile::saveAppChunk(const CfRef& chunk) {
  if (!audioFileHeader_) return 0;
  // Writes one chunk through the header object and leaves the dirty flag alone, since the
  // parameters themselves are not saved here.
  OSStatus err = audioFileHeader_->saveAppChunk(chunk);
  if (err != 0) ReportError("saveAppChunk", err);
  return err;
}
