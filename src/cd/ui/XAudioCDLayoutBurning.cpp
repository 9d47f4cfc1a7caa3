#include "cd/ui/XAudioCDLayoutBurning.h"

#include <QFileDialog>

#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDLayout.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/discrecording/DRNotificationCenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XAfterDialog.h"

namespace {

Ref<XAudioCDBurner>& burnerSlot() {
  // The burner leaves the disc-recording centre as it goes: the centre is
  // made first, so that it outlives the burner at exit.
  [[maybe_unused]] static DRNotificationCenter& center = DRNotificationCenter::currentRunLoopCenter();
  static Ref<XAudioCDBurner> burner;
  return burner;
}

Ref<XDDP_DDPFileManager>& readerSlot() {
  static Ref<XDDP_DDPFileManager> reader;
  return reader;
}

XAudioCDLayoutBurning::FolderChooser& chooserSlot() {
  static XAudioCDLayoutBurning::FolderChooser chooser;
  return chooser;
}

void setError(Ref<XError>* error, OSStatus code, const char* text) {
  if (error) *error = XError::make(code, LocalizedString({}, text, ""));
}

void alertFor(const Ref<XError>& error, const char* fallback) {
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  if (!presenter) return;
  const std::string text = error ? error->localizedDescription() : LocalizedString({}, fallback, "");
  presenter->runAlert(text, error ? error->localizedFailureReason() : std::string(), error ? error->code() : 0, "");
}

// Removes the file when the scope ends.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace

Ref<XAudioCDBurner> XAudioCDLayoutBurning::audioCDBurner() {
  if (!burnerSlot()) burnerSlot() = makeRef<XAudioCDBurner>();
  return burnerSlot();
}

void XAudioCDLayoutBurning::setAudioCDBurner(const Ref<XAudioCDBurner>& burner) { burnerSlot() = burner; }

Ref<XDDP_DDPFileManager> XAudioCDLayoutBurning::ddpReader() {
  if (!readerSlot()) readerSlot() = makeRef<XDDP_DDPFileManager>();
  return readerSlot();
}

void XAudioCDLayoutBurning::setDDPReader(const Ref<XDDP_DDPFileManager>& reader) { readerSlot() = reader; }

void XAudioCDLayoutBurning::setFolderChooser(FolderChooser chooser) { chooserSlot() = std::move(chooser); }

bool XAudioCDLayoutBurning::burnCDROM(XAudioCDLayout& layout, QWidget* window, Ref<XError>* error) {
  try {
    if (layout.isAudioCDLayoutEmpty() || layout.audioCDLength() == 0) {
      setError(error, kCXErrParam, "Sorry, the AudioCD Layout is empty");
      return false;
    }
    // Refused before the disc is rendered: more tracks than a CD holds, or
    // a CD-Text too long for one when it is burned.
    Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
    const bool texts = XAudioCDBurner::burnCDTexts() && (!settings || settings->audioCDWriteCDTexts());
    if (Ref<XError> refused = layout.discRefusal(texts)) {
      if (error) *error = refused;
      return false;
    }
    // The disc data file the DDP export writes too: headerless, from the
    // first track's pause, dithered as the person's CD setting asks.
    Ref<CfURL> url = XAudioFileFactory::newTempFileURL("DAT");
    if (!url) {
      setError(error, kCXErrNilP, "The AudioCD could not be rendered.");
      return false;
    }
    TempFile temp;
    temp.path = url->path();
    const bool dither = !settings || settings->audioCDApplyDither();
    if (const OSStatus rendered = layout.renderDiscDataFile(url.get(), dither)) {
      setError(error, rendered, "The AudioCD could not be rendered.");
      return false;
    }
    const std::vector<Ref<XAudioCDTrack>> tracks = layout.cdTracksListAtSampleRate(44100.0);
    return audioCDBurner()->burn(url.get(), layout.audioCDTextRecord().get(), &tracks, window, error);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutBurning burnCDROM", e.GetCode());
    setError(error, e.GetCode(), "The AudioCD could not be burned.");
    return false;
  }
}

bool XAudioCDLayoutBurning::burnDDPImage(const CfURL* folder, QWidget* window, Ref<XError>* error) {
  try {
    if (!folder) {
      setError(error, kCXErrParam, "No DDP image folder was chosen.");
      return false;
    }
    Ref<XAudioCDTextRecord> disc = makeRef<XAudioCDTextRecord>();
    std::vector<Ref<XAudioCDTrack>> tracks;
    uint64_t offset = 0, frames = 0;
    Ref<XError> readError;
    // A damaged set would make a damaged disc.
    OSStatus checked = 0;
    const std::string damaged = XDDP_StagedImageSet::damagedSetText(XFileUtilities::fullPathName(folder), &checked);
    if (checked == kCXErrUserCanceled) {
      setError(error, kCXErrUserCanceled, "The DDP image was not burned.");
      return false;
    }
    if (!damaged.empty()) {
      setError(error, kCXErrParam, (damaged + " It is not burned.").c_str());
      return false;
    }
    Ref<CfURL> image = ddpReader()->importDDPFiles(folder, disc.get(), &tracks, &offset, &frames, &readError);
    if (!image) {
      if (error) *error = readError ? readError : XError::make(kCXErrIErr, "The DDP image could not be read.");
      return false;
    }
    // The image is the disc data file: its first frame lies at the folder's
    // audio offset on the tracks' disc timeline, as the layout's DDP import
    // places it.
    const uint64_t imageFrames = XFileUtilities::fileSize(image.get()) / 4;
    const uint64_t firstInImage = XAudioCDLayout::ddpFirstTrackInImage(tracks, offset);
    if (tracks.empty() || firstInImage >= imageFrames) {
      setError(error, kCXErrAsrt, "Sorry, the CD-Tracks of this DDP folder lie outside its audio.");
      return false;
    }
    const uint64_t origin = tracks.front()->cdTrackStart() - firstInImage;
    // As the import does: tracks that run backwards or start past the
    // image's audio are left out, with one alert naming them.
    std::vector<size_t> numbers, leftOut;
    const size_t readTracks = tracks.size();
    tracks = XAudioCDLayout::tracksInsideAudio(tracks, origin + imageFrames, &numbers, &leftOut);
    if (!leftOut.empty())
      if (XAlertPresenter* presenter = XAlertPresenter::Installed())
        presenter->runAlert(XAudioCDLayout::leftOutText("DDP folder", leftOut, readTracks), "", 0, "");
    // Positions in the image; a pause before its first frame is cut there.
    for (const Ref<XAudioCDTrack>& t : tracks) {
      const uint64_t start = t->cdTrackStart() - origin;
      t->setCdTrackStart(start, t->cdTrackPause());
    }
    return audioCDBurner()->burn(image.get(), disc.get(), &tracks, window, error);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutBurning burnDDPImage", e.GetCode());
    setError(error, e.GetCode(), "The DDP image could not be burned.");
    return false;
  }
}

void XAudioCDLayoutBurning::burnCDROMCommand(XAudioCDLayout& layout, QWidget* window) {
  Ref<XError> error;
  if (!layout.isAudioCDLayoutEmpty() && !layout.discRefusal(false) && !layout.askToWriteLongerThanACD("burned")) return;
  if (!burnCDROM(layout, window, &error)) alertFor(error, "The AudioCD could not be burned.");
}

void XAudioCDLayoutBurning::burnDDPImageCommand(QWidget* window) {
  auto done = [window](const Ref<CfURL>& folder) {
    if (!folder) return;  // cancelled
    Ref<XError> error;
    // A check the person cancelled is no failure to tell.
    if (!burnDDPImage(folder.get(), window, &error) && !(error && error->code() == kCXErrUserCanceled))
      alertFor(error, "The DDP image could not be burned.");
  };
  if (chooserSlot()) return chooserSlot()(window, done);
  auto* dialog = new QFileDialog(window, QString::fromStdString(LocalizedString({}, "Choose DDP Source Folder", "")));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, window, done](int result) {
    const QStringList files = dialog->selectedFiles();
    Ref<CfURL> folder;
    if (result == QDialog::Accepted && !files.isEmpty())
      folder = CfURL::fromFilePath(files.front().toStdString(), true);
    afterDialog(
        dialog, [done, folder] { done(folder); }, window);
  });
  dialog->open();
}
