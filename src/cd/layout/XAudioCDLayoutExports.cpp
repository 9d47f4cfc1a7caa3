// The layout's export commands: one file of a range or a track, every track
// into a folder, MP3 and m4a files, and the DDP image set. Every file is
// rendered by exportAsAudioFile; a file at the destination is replaced only
// by a complete render.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XReservedFile.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XExportPanelPresenter.h"
#include "export/XLame_mp3.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/SafeFileReplace.h"
#include "project/XAudioProjectDocument.h"

namespace {

// The description put into the errors made here. The cause is kept apart from it, as the failure
// reason, so that giveReason can add it later without changing this text.
constexpr const char kExportFailed[] = "Sorry, an error occurred exporting the audioCDLayout.";
constexpr uint32_t kMP3Type = 0x4D504733u;  // 'MPG3'
constexpr uint32_t kRawType = 0x52415720u;  // 'RAW '
constexpr int32_t kLittleEndian = 2;
constexpr int32_t kReadWrite = 3;

// The factory lives inside a function so that it is constructed on first use, even if that is a
// setter call made while other statics are still being initialized. It starts empty.
XAudioCDLayout::DDPFileManagerFactory& ddpFactory() {
  static XAudioCDLayout::DDPFileManagerFactory factory;
  return factory;
}

// Decides a file's route. The types listed are written straight from the layout, with tags and
// optional dither; a type outside the list, MP3 apart, is first rendered to a temporary file and
// then converted, without a text record. Adding a type here moves it to the direct writer.
bool isPCMType(uint32_t type) {
  switch (type) {
    case FourCharCode("AIFF"):
    case FourCharCode("AIFC"):
    case FourCharCode("WAVE"):
    case FourCharCode("caff"):
    case FourCharCode("NeXT"):
    case FourCharCode("Sd2f"): return true;
    default: return false;
  }
}

// Without its dot, and never empty, so a file name built from it cannot end in a bare dot.
std::string extensionFor(uint32_t type) {
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
  return ext.empty() ? "bin" : ext;
}

// Compares the paths as text after "." and ".." are folded; links are not resolved. With the
// folder "/out", "/out/../a.wav" becomes "/a.wav", whose parent "/" differs, so it throws. The url
// must be directly in the folder: "/out/sub/a.wav" throws too. Normalizing keeps a trailing slash,
// so the folder's path has to come without one.
void throwIfOutside(const CfURL* url, const CfURL* folder) {
  namespace fs = std::filesystem;
  ThrowIf(fs::path(url->path()).lexically_normal().parent_path() != fs::path(folder->path()).lexically_normal(),
          kCXErrParam);
}

// A new file in the folder, never over one that is there, never outside it:
// its name is held (by an empty file) until the export renames over it.
XReservedFile freeURLIn(const CfURL* folder, const std::string& fileName) {
  ThrowIfNil(folder);
  int e = 0;
  XReservedFile reserved(folder, fileName, "", false, {}, &e);
  // A reservation that failed without an error number still throws a nonzero code, so callers need
  // not test the result for a missing url.
  ThrowIf(!reserved.url(), e != 0 ? OSStatus(e) : kCXErrNilP);
  throwIfOutside(reserved.url().get(), folder);
  return reserved;
}

// A new folder of the title made safe (the fallback when nothing is left)
// inside the parent, beside any folder already there (another program's
// made at the same moment too).
Ref<CfURL> newFolderIn(const CfURL* parent, const std::string& title, const char* fallback) {
  ThrowIfNil(parent);
  std::string name = XFileUtilities::safeFileName(title);
  if (name.empty()) name = fallback;
  int e = 0;
  Ref<CfURL> folder = XFileUtilities::createUnexistingFolder(parent, name, "", &e);
  ThrowIf(!folder, e != 0 ? OSStatus(e) : kCXErrAsrt);
  throwIfOutside(folder.get(), parent);
  return folder;
}

// The destination folder, made with its missing parents; the alert's text
// when it cannot be, empty when it is there.
std::string makeDestinationFolder(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return {};
  // Reached when the path is no folder, so anything that exists here is a file or the like.
  // Creating folders over it would fail with a less helpful message.
  if (fs::exists(p, ec)) return "Sorry, the destination \"" + path + "\" is not a folder.";
  fs::create_directories(p, ec);
  // The folder is looked for again even when no error was given, since the caller relies on an
  // empty result meaning that the folder is there. The system's message is added just when there
  // is one.
  if (ec || !fs::is_directory(p))
    return "Sorry, the destination folder \"" + path + "\" could not be created" +
           (ec ? " (" + ec.message() + ")." : std::string("."));
  return {};
}

// The first error wins: one that the render has already set is kept, as it is closer to the cause.
// A status of 0 sets nothing, so a caller still has to return its own failure.
void fail(Ref<XError>* error, OSStatus status) {
  if (error && !*error && status != 0) *error = XError::make(status, kExportFailed);
}

std::string folderPathOf(const CfURL* url) {
  return url ? std::filesystem::path(url->path()).parent_path().string() : std::string();
}

// The error given the system's cause of a failed file call, with the folder
// it failed in, where it has none yet.
void giveReason(Ref<XError>* error, const std::string& folder) {
  // An error that already explains itself is left alone. Otherwise it is made anew with the same
  // code and description, and stays as it was if the code has no known text.
  if (!error || !*error || !(*error)->localizedFailureReason().empty()) return;
  const std::string reason = FileFailureReason((*error)->code(), folder);
  if (!reason.empty()) *error = XError::make((*error)->code(), (*error)->localizedDescription(), reason);
}

// The render into the hidden file beside the destination, then the commit.
template <typename Render>
bool replaceBy(const CfURL* url, uint32_t type, Ref<XError>* error, Render render) {
  // The hidden file gets the extension of the type, dot included. An unknown type gets none here,
  // unlike the "bin" of extensionFor.
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
  SafeFileReplace replace(url->path(), ext.empty() ? std::string() : "." + ext);
  // Reserving comes before the render, so a destination that cannot take the file fails before the
  // long work starts. The failure is thrown, and the export that called turns it into its error.
  const int reserved = replace.reserve();
  ThrowIf(reserved != 0, OSStatus(reserved));
  Ref<CfURL> aside = CfURL::fromFilePath(replace.asidePath());
  ThrowIfNil(aside.get());
  // A render that returns false or throws leaves before the commit, so the file at the destination
  // stays as it was. The render has to have closed its file by the time it returns true.
  if (!render(aside.get())) return false;
  const int e = replace.commit();
  if (e != 0) {
    fail(error, OSStatus(e));
    return false;
  }
  return true;
}

}  // namespace

void XAudioCDLayout::setDDPFileManagerFactory(DDPFileManagerFactory factory) { ddpFactory() = std::move(factory); }

// Gives an empty Ref while no factory is set; doExportAsDDP checks for that before it renders.
Ref<XDDP_DDPFileManager> XAudioCDLayout::newDDPFileManager() {
  return ddpFactory() ? ddpFactory()() : Ref<XDDP_DDPFileManager>();
}

// Works on copies, so the layout's own tracks keep their positions. From a 48000 Hz layout to
// 44100 the ratio is 0.91875, which takes 48000 frames to 44100. A layout without a rate gives the
// ratio 1, and the copies are then left unscaled.
std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::cdTracksListAtSampleRate(double rate) const {
  std::vector<Ref<XAudioCDTrack>> out;
  const double ratio = audioCDSampleRate() > 0 ? rate / audioCDSampleRate() : 1.0;
  for (const auto& t : cdTracksList()) {
    Ref<XAudioCDTrack> c = t->copy();
    c->setCdTrackPreGapMode(t->cdTrackPreGapMode());
    if (ratio != 1.0) c->applyRatio(ratio);
    out.push_back(c);
  }
  return out;
}

// The title is made safe before the extension is added, so the dot and extension are not subject
// to that change. A title with nothing left gives a name of just the extension;
// cdTrackExportFileName puts in its own fallback first.
std::string XAudioCDLayout::cdTrackTitleToFileName(const std::string& title, uint32_t type) const {
  return XFileUtilities::safeFileName(title) + "." + extensionFor(type);
}

// The index counts from 0 and the number in the name from 1, with at least two digits: index 0
// gives "01", index 99 gives "100". A track titled "Intro" at index 0 is named "Intro", or "01 -
// Intro" when the preference for track numbers is on; without a title it is "Track 01" or "01 -
// Track 01". An index without a track gives an empty string.
std::string XAudioCDLayout::cdTrackExportFileName(int64_t index, uint32_t type) const {
  if (!cdTrackAtIndex(index)) return {};
  char number[24];
  std::snprintf(number, sizeof number, "%02lld", static_cast<long long>(index + 1));
  std::string name = XFileUtilities::safeFileName(cdTrackTitle(index));
  if (name.empty()) name = std::string("Track ") + number;
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (m && m->audioCDAddTrackIDOnExport()) name = std::string(number) + " - " + name;
  return cdTrackTitleToFileName(name, type);
}

// Makes the record to be written into a file as tags, filling the gaps of a track's texts from the
// disc's. The changes go into a copy, so an export never alters the texts of the layout. No record
// gives none, which means a file without tags; without a disc record the copy is returned
// unfilled.
Ref<XAudioCDTextRecord> XAudioCDLayout::fileTagRecord(const XAudioCDTextRecord* record) const {
  if (!record) return {};
  Ref<XAudioCDTextRecord> tags = record->copy();
  const XAudioCDTextRecord* disc = audioCDTextRecord_.get();
  if (!disc) return tags;
  // A text of nothing but spaces counts as missing, so it neither blocks the disc's text nor is
  // used to fill a gap.
  auto empty = [](const Ref<CfString>& s) { return !s || s->toUTF8().find_first_not_of(' ') == std::string::npos; };
  if (empty(tags->cdTextPerformer()) && !empty(disc->cdTextPerformer()))
    tags->setCdTextPerformer(disc->cdTextPerformer());
  // The track's own album comes first, then the disc's album, then the disc's title.
  if (empty(tags->id3Album())) {
    if (!empty(disc->id3Album()))
      tags->setId3Album(disc->id3Album());
    else if (!empty(disc->cdTextTitle()))
      tags->setId3Album(disc->cdTextTitle());
  }
  // An ISRC names a single recording, so it does not belong in a file tagged with the disc's
  // record. The test compares the pointer passed in, not the copy, so a caller must hand over the
  // layout's own record for it to match.
  if (record == disc) tags->setCdTextISRCCode(Ref<CfString>());
  return tags;
}

// A track runs up to the start of the next, so whatever lies between two tracks ends the earlier
// file; the last one runs to the end of the layout. Starts at 1000 and 5000 give the first track
// 4000 frames from 1000. Audio before the first track's start falls in no track's range.
Ref<XAudioSelection> XAudioCDLayout::cdTrackRange(int64_t index) const {
  if (!cdTrackAtIndex(index)) return {};
  const uint64_t from = cdTrackStart(index);
  const uint64_t to = index + 1 < numOfCDTracks() ? cdTrackStart(index + 1) : audioCDLength();
  // The positions are unsigned: without the test, an end before the start would wrap to a huge
  // length instead of giving 0.
  return makeRef<XAudioSelection>(-1, from, to > from ? to - from : 0);
}

// ---------------------------------------------------------------------------
// One file

bool XAudioCDLayout::exportAsPCMAudioFile(const CfURL* url, const XAudioSelection* selection,
                                          const XAudioCDTextRecord* record, uint32_t type,
                                          const AudioStreamBasicDescription* asbd, bool applyDither, int32_t mixMode,
                                          Ref<XError>* error) {
  try {
    ThrowIf(!url || !asbd, kCXErrParam);
    Ref<XAudioCDTextRecord> tags = fileTagRecord(record);
    return replaceBy(url, type, error, [&](const CfURL* aside) {
      OSStatus made = 0;
      // The writer is opened on the hidden file, not on the url asked for. If none can be made,
      // its status is thrown out through replaceBy, past the commit.
      Ref<XPhysicalAudioFile> dest = XAudioFileFactory::fileWriter(aside, type, asbd, true, &made);
      ThrowIf(!dest, made);
      const bool ok = exportAsAudioFile(dest.get(), selection, tags.get(), mixMode, applyDither, false, true, error);
      // Closed even after a failed render, so that no open file is left behind. Closing may still
      // write data, so its status decides too: a complete render with a failed close is not
      // committed.
      const OSStatus closed = dest->closeAndDispose();
      // The status of the close is recorded just for a render that worked; otherwise it would only
      // follow from the failure already in the error.
      if (ok && closed != 0) fail(error, closed);
      return ok && closed == 0;
    });
  } catch (const CXException& e) {
    ReportError("exportAsPCMAudioFile", e.GetCode());
    fail(error, e.GetCode());
    return false;
  }
}

namespace {

// A temporary PCM file of the range at the layout's rate, removed with the
// object, and its reader once rendered.
struct TempRender {
  Ref<CfURL> url;
  Ref<XPhysicalAudioFile> reader;
  // The reader goes first, so the file is no longer in use when it is deleted. The object must
  // outlive each use of its reader, which is why the exporters declare it outside the conversion.
  ~TempRender() {
    if (reader) reader->dispose();
    if (url) XFileUtilities::deleteFile(url.get());
  }
  // channels 0: the layout's own; other counts are mixed by the mix mode.
  bool render(XAudioCDLayout& layout, const XAudioSelection* selection, const XAudioCDTextRecord* record,
              const std::string& name, Ref<XError>* error, uint32_t channels = 0, int32_t mixMode = 0) {
    AudioStreamBasicDescription pcm{};
    // 24 bits at the layout's own rate keep the detail for the encoder, which does any change of
    // rate or depth itself. For the same reason the render below is made without dither.
    XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, channels ? channels : layout.numOfChannels(),
                             uint32_t(layout.audioCDSampleRate()), 24, &pcm);
    OSStatus made = 0;
    Ref<XExtAFPhysicalFile> file = XAudioFileFactory::newExtAFPhysicalFileIn(
        XAudioFileFactory::tempFolderURL(), kXPhysicalAudioFileCAFType, &pcm, name, kReadWrite, &made);
    ThrowIf(!file, made);
    // Taken before the render, so that the destructor also removes the file of a render that
    // fails.
    url = file->sourceFileURL();
    const bool rendered = layout.exportAsAudioFile(file.get(), selection, record, mixMode, false, false, true, error);
    // What the close still writes counts: the encoder reads this file whole.
    const OSStatus closed = file->closeAndDispose();
    if (!rendered) return false;
    if (closed != 0) {
      fail(error, closed);
      return false;
    }
    // Opened after the close, so the reader sees the finished file. It stays empty when render
    // returns false, so callers must test the result before they use it.
    reader = XExtAFPhysicalFile::physicalFileByURL(url.get(), 1);
    ThrowIfNil(reader.get());
    return true;
  }
};

}  // namespace

// For types that need a converter. The layout is rendered to a temporary PCM file, then converted
// into the hidden file. The method takes no text record, so the file gets none of the layout's
// texts from here.
bool XAudioCDLayout::exportAsAudioFileByAFExtExporter(const CfURL* url, const XAudioSelection* selection, uint32_t type,
                                                      const AudioStreamBasicDescription* asbd, Ref<XError>* error) {
  try {
    ThrowIf(!url || !asbd, kCXErrParam);
    TempRender temp;
    // The destination is not reserved until this render is done; a failure here leaves its folder
    // untouched.
    if (!temp.render(*this, selection, nullptr, {}, error)) return false;
    return replaceBy(url, type, error, [&](const CfURL* aside) {
      return XAudioFileFactory::exportAudioFile(temp.reader.get(), nullptr, aside, type, asbd, nullptr, error);
    });
  } catch (const CXException& e) {
    ReportError("exportAsAudioFileByAFExtExporter", e.GetCode());
    fail(error, e.GetCode());
    return false;
  }
}

// Renders to a temporary PCM file and has the encoder read that. The tags go to the encoder, not
// into the temporary file.
bool XAudioCDLayout::exportAsMp3AudioFile(const CfURL* url, const XAudioSelection* selection,
                                          const XAudioCDTextRecord* record, Ref<XError>* error, uint32_t channels,
                                          int32_t mixMode) {
  try {
    ThrowIfNil(url);
    // Asked for before the render, so a missing encoder is found out at once.
    XLame_mp3* lame = XLame_mp3::staticInstance();
    ThrowIfNil(lame);
    // Two cases remain of the channel count: 1 is mono, and anything else becomes 0, for which the
    // render takes the layout's own count. The same value goes to both steps, so the mix to mono
    // happens in the render and the encoder gets a file that already matches. A count of 2
    // therefore gives 0.
    const uint32_t mono = channels == 1 ? 1 : 0;
    TempRender temp;
    if (!temp.render(*this, selection, nullptr, {}, error, mono, mixMode)) return false;
    Ref<XAudioCDTextRecord> tags = fileTagRecord(record);
    return replaceBy(url, kMP3Type, error, [&](const CfURL* aside) {
      return lame->exportAsMP3(aside, temp.reader.get(), nullptr, tags.get(), error, mono);
    });
  } catch (const CXException& e) {
    ReportError("exportAsMp3AudioFile", e.GetCode());
    fail(error, e.GetCode());
    return false;
  }
}

namespace {

// A file's format as the exports need it. destinationFor leaves the mix mode at 0; a caller with a
// chosen mode sets it afterwards.
struct Destination {
  uint32_t type = 0;
  AudioStreamBasicDescription asbd{};
  int32_t mixMode = 0;
};

Destination destinationFor(uint32_t type, uint32_t channels, float rate, int32_t bits) {
  Destination d;
  d.type = type;
  XFileUtilities::fillASBD(type, channels, uint32_t(rate), bits, &d.asbd);
  // For PCM types this call gets pointers to both the type and the description and may change
  // either, so callers go by d.type from here on, not by the type they passed in.
  if (isPCMType(type))
    XExportAudioFileCustomViewController::describeDestination(channels, uint32_t(rate), bits, &d.type, &d.asbd);
  return d;
}

}  // namespace

// Dispatches one file by its type.
static bool exportOne(XAudioCDLayout& layout, const CfURL* url, const XAudioSelection* selection,
                      const XAudioCDTextRecord* record, const Destination& d, Ref<XError>* error) {
  // Dither is not among the parameters, and the PCM call gets false for it; exportAsAudioFile
  // makes its own PCM call for that reason. The last case drops the text record, as the
  // converter's route takes none.
  if (d.type == kMP3Type)
    return layout.exportAsMp3AudioFile(url, selection, record, error, d.asbd.mChannelsPerFrame, d.mixMode);
  if (isPCMType(d.type))
    return layout.exportAsPCMAudioFile(url, selection, record, d.type, &d.asbd, false, d.mixMode, error);
  return layout.exportAsAudioFileByAFExtExporter(url, selection, d.type, &d.asbd, error);
}

namespace {

// The destination and format: from the layout's own panel with its format
// view, else from the export panel with the export settings.
bool chooseDestination(const XAudioCDLayout& layout, const std::string& suggestedName, bool folder, float rate,
                       uint32_t type, XAudioCDLayoutPanels::ExportChoice* choice) {
  // Set before either panel runs, so both start from the same values: AIFF for a type of 0, and
  // the layout's rate for a rate of 0 or less.
  choice->audioFileTypeID = type ? type : FourCharCode("AIFF");
  choice->sampleRate = uint32_t(rate > 0 ? rate : layout.audioCDSampleRate());
  // When these panels are installed their answer is final: a cancel does not open the other panel.
  // A false result means canceled or no panel at all, and callers end without an alert.
  if (XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed())
    return panels->runExportPanel(suggestedName, folder, choice) && choice->url;
  XExportPanelPresenter* presenter = XExportPanelPresenter::Installed();
  if (!presenter) return false;
  Ref<XExportAudioFileCustomViewController> accessory = makeRef<XExportAudioFileCustomViewController>();
  accessory->setAudioFileTypeID(choice->audioFileTypeID);
  accessory->setSampleRate(choice->sampleRate);
  accessory->setNumOfChannels(layout.numOfChannels());
  accessory->setBitDepth(choice->bitDepth);
  const bool ok = folder ? presenter->runFolderPanel(accessory.get(), &choice->url)
                         : presenter->runSavePanel(suggestedName, accessory.get(), &choice->url);
  if (!ok || !choice->url) return false;
  // A 0 from the format view means no choice and keeps the value set above. The channel count is
  // copied even when 0, since the callers read 0 as the layout's own count.
  if (accessory->audioFileTypeID()) choice->audioFileTypeID = accessory->audioFileTypeID();
  if (accessory->sampleRate()) choice->sampleRate = accessory->sampleRate();
  if (accessory->bitDepth()) choice->bitDepth = accessory->bitDepth();
  choice->numOfChannels = accessory->numOfChannels();
  if (Ref<XAudioFileExportPrms> prms = accessory->outputPrms()) choice->mixMode = int32_t(prms->monoStereoMixMode());
  return true;
}

// The folder of a per-track export, then its format, channels and mix from
// the parameter dialog.
bool chooseTracksDestination(const XAudioCDLayout& layout, float rate, uint32_t type,
                             XAudioCDLayoutPanels::ExportChoice* choice) {
  XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed();
  // Without the layout's panels a single folder panel asks for everything; with them, the folder
  // and the parameters are asked for in two steps, and a cancel of either ends the export.
  if (!panels) return chooseDestination(layout, {}, true, rate, type, choice);
  choice->audioFileTypeID = type ? type : FourCharCode("AIFF");
  choice->sampleRate = uint32_t(rate > 0 ? rate : layout.audioCDSampleRate());
  if (!panels->chooseFolder("Choose Destination Folder", &choice->url) || !choice->url) return false;
  return panels->runExportPrmsDialog(true, choice);
}

}  // namespace

bool XAudioCDLayout::exportAsAudioFile(const XAudioSelection* selection, float rate, uint32_t type,
                                       const std::string& name, const XAudioCDTextRecord* record) {
  try {
    if (!checkIfCanRenderOffLine()) return false;
    XAudioCDLayoutPanels::ExportChoice choice;
    // The suggested name carries the extension of the requested type. The user may pick another
    // type in the panel, so the export below goes by the choice and not by the arguments.
    const std::string fileName =
        (name.empty() ? std::string("AudioCD Layout") : name) + "." + extensionFor(type ? type : FourCharCode("AIFF"));
    if (!chooseDestination(*this, fileName, false, rate, type, &choice)) return false;
    Destination d =
        destinationFor(choice.audioFileTypeID, choice.numOfChannels ? choice.numOfChannels : numOfChannels(),
                       float(choice.sampleRate), choice.bitDepth);
    d.mixMode = choice.mixMode;
    Ref<XError> error;
    bool ok = false;
    // PCM types are called directly here to pass on the dither the user chose; the others have no
    // use for it.
    if (isPCMType(d.type))
      ok = exportAsPCMAudioFile(choice.url.get(), selection, record, d.type, &d.asbd, choice.applyDither, d.mixMode,
                                &error);
    else
      ok = exportOne(*this, choice.url.get(), selection, record, d, &error);
    giveReason(&error, folderPathOf(choice.url.get()));
    // A failure that left no error is returned without an alert.
    if (!ok && error) showAlert(*error, nullptr);
    return ok;
  } catch (const CXException& e) {
    ReportError("exportAsAudioFile", e.GetCode());
    // A cancel is thrown like an error but is the user's own doing, so it shows nothing.
    if (e.GetCode() != kCXErrUserCanceled) {
      Ref<XError> error = XError::make(e.GetCode(), kExportFailed);
      giveReason(&error, {});
      showAlert(*error, nullptr);
    }
    return false;
  }
}

// The index is checked while still unsigned, so a huge value is refused here and never turns
// negative in the casts below.
bool XAudioCDLayout::exportCDTrackAsAudioFile(uint64_t index, float rate, uint32_t type) {
  if (index >= uint64_t(numOfCDTracks()) || !checkIfCanRenderOffLine()) return false;
  // The tags are brought up to date before the record is read, or the file could carry old texts.
  updateCdTrackID3Tags();
  Ref<XAudioSelection> range = cdTrackRange(int64_t(index));
  // The name is built with some extension and loses it again, as exportAsAudioFile adds the one
  // for its own type. This way the track number and the "Track 01" fallback are the same as in an
  // export of the whole disc.
  std::string name = XFileUtilities::fileNameDeletingExtension(
      CfURL::fromFilePath(cdTrackExportFileName(int64_t(index), kXPhysicalAudioFileCAFType)).get());
  if (name.empty()) name = cdTrackTitle(int64_t(index));
  Ref<XAudioCDTextRecord> record = cdTrackCDTextRecord(int64_t(index));
  return exportAsAudioFile(range.get(), rate, type, name, record.get());
}

// ---------------------------------------------------------------------------
// Every track

bool XAudioCDLayout::exportAllCDTracksAsAudioFiles(float rate, uint32_t type) {
  if (numOfCDTracks() == 0) return false;
  XAudioCDLayoutPanels::ExportChoice choice;
  if (!chooseTracksDestination(*this, rate, type, &choice)) return false;
  try {
    Ref<CfURL> folder = choice.url;
    if (choice.createFolder) {
      const std::string title = audioCDTextRecord_ && audioCDTextRecord_->cdTextTitle()
                                    ? audioCDTextRecord_->cdTextTitle()->toUTF8()
                                    : std::string();
      folder = newFolderIn(choice.url.get(), title, "AudioCD Layout");
    }
    // MP3 takes just the channels and the mix from the choice; the rate and bit depth are not
    // passed on, and the render runs at the layout's rate.
    if (choice.audioFileTypeID == kMP3Type)
      return exportAllCDTracksAsMp3AudioFiles(folder.get(), choice.numOfChannels, choice.mixMode);
    const Destination d =
        destinationFor(choice.audioFileTypeID, choice.numOfChannels ? choice.numOfChannels : numOfChannels(),
                       float(choice.sampleRate), choice.bitDepth);
    return exportAllCDTracksAsAudioFiles(folder.get(), d.type, &d.asbd, !isPCMType(d.type), choice.mixMode);
  } catch (const CXException& e) {
    ReportError("exportAllCDTracksAsAudioFiles", e.GetCode());
    showAlert(*XError::make(e.GetCode(), kExportFailed), nullptr);
    return false;
  }
}

// The variant without panels: 16 bits, the layout's channel count, and the layout's rate for a
// rate of 0 or less. An MP3 export ignores the rate given.
bool XAudioCDLayout::exportAllCDTracksAsAudioFiles(float rate, uint32_t type, const CfURL* folder) {
  if (type == kMP3Type) return exportAllCDTracksAsMp3AudioFiles(folder);
  const Destination d = destinationFor(type, numOfChannels(), rate > 0 ? rate : float(audioCDSampleRate()), 16);
  return exportAllCDTracksAsAudioFiles(folder, d.type, &d.asbd, !isPCMType(d.type));
}

namespace {

// Every track's range into a new file of the folder, through the export
// given; stops at the first failure, shown.
template <typename ExportOne>
bool exportEveryTrack(XAudioCDLayout& layout, const CfURL* folder, uint32_t type, const char* operation,
                      ExportOne exportOne) {
  try {
    ThrowIfNil(folder);
    // Playback is stopped and the tags are updated once, before the first track, since the loop
    // then reads names and records from the layout.
    layout.doStop();
    layout.updateCdTrackID3Tags();
    for (int64_t i = 0; i < layout.numOfCDTracks(); ++i) {
      // Held for the whole pass, so the name stays taken while the track renders, which can take
      // long. Two tracks with the same file name get different files, as the second finds the
      // first one there.
      const XReservedFile file = freeURLIn(folder, layout.cdTrackExportFileName(i, type));
      Ref<XAudioSelection> range = layout.cdTrackRange(i);
      Ref<XAudioCDTextRecord> record = layout.cdTrackCDTextRecord(i);
      Ref<XError> error;
      // The files of the tracks already done stay in the folder when a later one fails.
      if (!exportOne(file.url().get(), range.get(), record.get(), &error)) {
        giveReason(&error, folder->path());
        if (error) layout.showAlert(*error, nullptr);
        return false;
      }
    }
    return true;
  } catch (const CXException& e) {
    ReportError(operation, e.GetCode());
    Ref<XError> error = XError::make(e.GetCode(), kExportFailed);
    giveReason(&error, folder ? folder->path() : std::string());
    layout.showAlert(*error, nullptr);
    return false;
  }
}

}  // namespace

bool XAudioCDLayout::exportAllCDTracksAsAudioFiles(const CfURL* folder, uint32_t type,
                                                   const AudioStreamBasicDescription* asbd, bool useAFExtExporter,
                                                   int32_t mixMode) {
  // No description is a caller's mistake, answered without an alert, unlike a missing folder,
  // which exportEveryTrack shows.
  if (!asbd) return false;
  return exportEveryTrack(
      *this, folder, type, "exportAllCDTracksAsAudioFiles",
      [&](const CfURL* url, const XAudioSelection* range, const XAudioCDTextRecord* record, Ref<XError>* error) {
        return useAFExtExporter ? exportAsAudioFileByAFExtExporter(url, range, type, asbd, error)
                                : exportAsPCMAudioFile(url, range, record, type, asbd, false, mixMode, error);
      });
}

bool XAudioCDLayout::exportAllCDTracksAsMp3AudioFiles(const CfURL* folder, uint32_t channels, int32_t mixMode) {
  return exportEveryTrack(
      *this, folder, kMP3Type, "exportAllCDTracksAsMp3AudioFiles",
      [&](const CfURL* url, const XAudioSelection* range, const XAudioCDTextRecord* record, Ref<XError>* error) {
        return exportAsMp3AudioFile(url, range, record, error, channels, mixMode);
      });
}

// ---------------------------------------------------------------------------
// m4a through the project's exporter

namespace {

OSStatus exportTrackAsITunesPlus(XAudioCDLayout& layout, int64_t index, const CfURL* folder) {
  TempRender temp;
  // The temporary file carries the track's name, which the exporter gives the m4a.
  const std::string name = XFileUtilities::fileNameDeletingExtension(
      CfURL::fromFilePath(layout.cdTrackExportFileName(index, kXPhysicalAudioFileCAFType)).get());
  Ref<XAudioSelection> range = layout.cdTrackRange(index);
  Ref<XAudioCDTextRecord> record = layout.fileTagRecord(layout.cdTrackCDTextRecord(index).get());
  Ref<XError> error;
  // A failed render without an error still has to give a nonzero status, as the callers take 0 for
  // success.
  if (!temp.render(layout, range.get(), record.get(), name, &error)) return error ? error->code() : kCXErrIErr;
  // Reserved after the render, so a failed render leaves no empty file in the folder.
  const XReservedFile file = freeURLIn(folder, name + ".m4a");
  const Ref<CfURL>& url = file.url();
  const OSStatus s = XAudioProjectDocument::exportAsITunesPlus(temp.reader.get(), url.get());
  // A failure to write the tags, below, is reported but does not fail the export, since the audio
  // is complete by then.
  if (s != 0) return s;
  // The converter writes no tag: the track's texts go in afterwards.
  if (record && !XAudioFileID3Tags::write(url->path(), record.get()))
    ReportError("exportAsITunesPlus tags", kCXErrIErr);
  return 0;
}

}  // namespace

// Unlike the exports above it shows no alert: the status goes back to the caller. It stops at the
// first track that fails, and the m4a files made before remain.
OSStatus XAudioCDLayout::exportAllCDTracksAsITunesPlus(const CfURL* folder) {
  try {
    ThrowIfNil(folder);
    doStop();
    updateCdTrackID3Tags();
    for (int64_t i = 0; i < numOfCDTracks(); ++i) {
      // The status is thrown again so that this failure and an exception take the same way out,
      // through one report.
      const OSStatus s = exportTrackAsITunesPlus(*this, i, folder);
      ThrowIf(s != 0, s);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("exportAllCDTracksAsITunesPlus", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioCDLayout::exportCurrentCDTrackAsITunesPlus(const CfURL* folder) {
  try {
    ThrowIfNil(folder);
    doStop();
    // Without a current track there is no index to export, so this is checked before the index is
    // read.
    ThrowIf(!currentCDTrack(), kCXErrParam);
    updateCdTrackID3Tags();
    const OSStatus s = exportTrackAsITunesPlus(*this, currentCDTrackIndex(), folder);
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("exportCurrentCDTrackAsITunesPlus", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// DDP

void XAudioCDLayout::exportAsDDP() {
  if (numOfAudioCDRegions() == 0) {
    showAlert("Sorry, the AudioCD Layout is empty.", 0, nullptr);
    return;
  }
  // Whether CD-Text will be written is not known yet, so this first check leaves it out; it spares
  // the user the panel for a disc that is refused anyway. The check is repeated with the texts
  // once the choice is made.
  if (Ref<XError> refused = discRefusal(false)) {
    showAlert(*refused, nullptr);
    return;
  }
  if (!askToWriteLongerThanACD("exported")) return;
  XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed();
  if (!panels) return;
  XAudioCDLayoutPanels::DDPChoice choice;
  choice.folderTitle = audioCDTextRecord_ && audioCDTextRecord_->cdTextTitle()
                           ? audioCDTextRecord_->cdTextTitle()->toUTF8()
                           : std::string();
  if (choice.folderTitle.empty()) choice.folderTitle = "DDP";
  choice.writeCDTexts = writeAudioCDTextsToDisc();
  if (!panels->runDDPExportPanel(&choice) || !choice.folder) return;
  // Nothing is written for a CD-Text a CD cannot hold.
  if (Ref<XError> refused = discRefusal(choice.writeCDTexts)) {
    showAlert(*refused, nullptr);
    return;
  }
  // A destination that is not there is made now, or refused now: never
  // after the disc has been rendered.
  const std::string refused = makeDestinationFolder(choice.folder->path());
  if (!refused.empty()) {
    showAlert(refused, 0, nullptr);
    return;
  }
  // The order matters: the destination exists by now, so the journal can be tried in it, and the
  // new subfolder is not made until this has agreed. A new subfolder holds no earlier set, so the
  // question about one is skipped.
  if (!ddpExportMayStart(choice.folder->path(), !choice.createFolder)) return;
  Ref<CfURL> folder = choice.folder;
  try {
    if (choice.createFolder) folder = newFolderIn(choice.folder.get(), choice.folderTitle, "DDP");
  } catch (const CXException& e) {
    ReportError("exportAsDDP", e.GetCode());
    showAlert(*XError::make(e.GetCode(), kExportFailed), nullptr);
    return;
  }
  const OSStatus s = exportAsDDP(folder.get(), choice.writeCDTexts, choice.applyDither, choice.stringEncoderID);
  // The export itself shows nothing, so this is where its failure is told, with the folder for the
  // reason's text. A cancel stays silent.
  if (s != 0 && s != kCXErrUserCanceled)
    showAlert(*XError::make(s, kExportFailed, FileFailureReason(s, folder->path())), nullptr);
}

// A journal that cannot be written refuses the export before the folder is
// touched; a set that a cut-off export left failing is told before it is
// replaced.
bool XAudioCDLayout::ddpExportMayStart(const std::string& folder, bool intoFolder) {
  std::string notePath;
  // The number returned is nonzero on failure, and the path of the journal comes back through
  // notePath for the alert.
  if (const int e = XDDP_StagedImageSet::probeJournal(folder, &notePath)) {
    showAlert(kExportFailed, OSStatus(e), XDDP_StagedImageSet::journalFailureText(notePath, e), nullptr);
    return false;
  }
  if (!intoFolder) return true;
  (void)XDDP_StagedImageSet::recover(folder);
  // Asked for after the recovery, so the user is told just of what that could not put right.
  const std::string notice = XDDP_StagedImageSet::interruptedNotice(folder);
  if (notice.empty()) return true;
  // Stays false unless "Export" is chosen. It is read as soon as showAlert returns, so the alert
  // must have run its button's action by then; the action also holds this local by reference.
  bool proceed = false;
  showAlert(notice, 0, "The export writes a whole new set in its place.", nullptr, "Export", "Cancel",
            [&](const CfRef&) { proceed = true; }, {});
  return proceed;
}

// Checks the folder, the regions and the disc again, since it can be called without the panel. It
// shows no alert and returns the status.
OSStatus XAudioCDLayout::exportAsDDP(const CfURL* folder, bool writeCDTexts, bool applyDither, int64_t encoder) {
  try {
    ThrowIfNil(folder);
    ThrowIf(!XFileUtilities::isAFolder(folder), kCXErrParam);
    ThrowIf(numOfAudioCDRegions() == 0, kCXErrAsrt);
    if (Ref<XError> refused = discRefusal(writeCDTexts)) ThrowCX(refused->code());
    Ref<CfURL> image = XAudioFileFactory::newTempFileURL("DAT");
    ThrowIfNil(image.get());
    // doExportAsDDP turns its CXExceptions into a status, so the temporary image is deleted after
    // those failures too.
    const OSStatus s = doExportAsDDP(folder, writeCDTexts, applyDither, encoder, image.get());
    XFileUtilities::deleteFile(image.get());
    return s;
  } catch (const CXException& e) {
    ReportError("exportAsDDP", e.GetCode());
    return e.GetCode();
  }
}

// Writes the disc as one raw stream: stereo, 16 bits, little-endian, 44100 Hz, with no header.
// That is 4 bytes a frame and 176400 a second, or 2352 for a CD sector of 588 frames. The file is
// created here first, so one that cannot be made fails before the render.
OSStatus XAudioCDLayout::renderDiscDataFile(const CfURL* binFile, bool applyDither) {
  try {
    ThrowIfNil(binFile);
    ThrowIf(!XFileUtilities::createNewFile(binFile), kCXErrAsrt);
    Ref<XAudioFilePrms> prms = makeRef<XAudioFilePrms>(2, 16, 44100.0f, kRawType, kLittleEndian, false, nullptr);
    Ref<XBinaryPhysicalFile> image = XBinaryPhysicalFile::physicalFileByURL(binFile, prms.get(), 3);
    ThrowIfNil(image.get());
    // The whole disc from its first frame, the first track's pause included:
    // the track positions, the PQ times and the lead-out are the layout's own
    // positions in it, and the DDP map's PRE2 counts that pause.
    Ref<XAudioSelection> disc = makeRef<XAudioSelection>(-1, 0, audioCDLength());
    Ref<XError> error;
    const bool rendered = exportAsAudioFile(image.get(), disc.get(), nullptr, 0, applyDither, true, true, &error);
    // The file is renamed into a set or read by the burn: on the disk first.
    errno = 0;
    const OSStatus flushed = rendered && image->xFile() ? image->xFile()->flush() : 0;
    const int flushError = errno;
    // Done before the results are looked at, so the file is closed on success and on failure
    // alike.
    image->dispose();
    // A failure without a code still fails (and is shown).
    if (!rendered) return error && error->code() != 0 ? error->code() : kCXErrIErr;
    // The system's number is preferred, as it can be turned into a reason for the alert; the
    // flush's own result stands in when there is none.
    if (flushed != 0) return flushError > 0 ? OSStatus(flushError) : flushed;
    return 0;
  } catch (const CXException& e) {
    ReportError("renderDiscDataFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioCDLayout::doExportAsDDP(const CfURL* folder, bool writeCDTexts, bool applyDither, int64_t encoder,
                                       const CfURL* binFile) {
  try {
    ThrowIf(!folder || !binFile, kCXErrParam);
    doStop();
    // Fetched before the render, so a missing manager does not cost the rendering of a whole disc.
    Ref<XDDP_DDPFileManager> manager = newDDPFileManager();
    ThrowIfNil(manager.get());
    // The image has to be complete and flushed before the manager gets it.
    if (const OSStatus rendered = renderDiscDataFile(binFile, applyDither)) return rendered;
    Ref<XError> error;
    // A failure without a code still fails the export (and is shown).
    auto failure = [&error] { return error && error->code() != 0 ? error->code() : kCXErrIErr; };
    // The image is at 44100 Hz whatever the layout's rate, so the track positions are brought to
    // that rate too; unscaled ones from a 48000 Hz layout would point to the wrong places in it.
    const std::vector<Ref<XAudioCDTrack>> tracks = cdTracksListAtSampleRate(44100.0);
    if (!manager->exportDDPFiles(folder, binFile, audioCDTextRecord_.get(), &tracks, writeCDTexts, encoder, &error))
      return failure();
    return 0;
  } catch (const CXException& e) {
    ReportError("doExportAsDDP", e.GetCode());
    return e.GetCode();
  }
}
