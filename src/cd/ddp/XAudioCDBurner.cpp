/*
 * Runs audio CD burning through the system's disc recording service. It keeps the list of CD
 * writers, the chosen writer with its burn object, and a status of 0 to 4 that it announces by
 * notifications. burn() stores the material and runs a modal dialog; startBurn() checks the writer
 * and the tracks and starts the write. From then on the service's notifications drive
 * burnStatusChanged(), which ends in doneBurning() or burnFailed(). A failure or an abort is left
 * in errorCode_, which burn() reads after the dialog closes.
 */
#include "cd/ddp/XAudioCDBurner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XAudioCDBurnerDialog.h"
#include "cd/ddp/XAudioCDBurnerTrack.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/discrecording/DRNotificationCenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {

// One switch for the whole process, shared by all burner objects.
bool gBurnCDTexts = true;

// The text of a key of the localisation table; `shown` stands in where the
// key itself is not fit to be shown.
std::string localized(std::string_view key, std::string_view shown = {}) {
  return LocalizedString({}, key, shown.empty() ? key : shown);
}

// With no presenter installed the message goes to the system log, so nothing waits for a user.
void alert(const std::string& message, const std::string& explanation = {}) {
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(message, explanation, 0, localized("OK"));
  else
    SystemLog(message + (explanation.empty() ? "" : " " + explanation));
}

// Answers true for the first button.
bool ask(const std::string& message, const std::string& first, const std::string& second) {
  XAlertPresenter* p = XAlertPresenter::Installed();
  // With nobody to ask, the question counts as confirmed and the caller goes on.
  if (!p) return true;
  return p->runAlert(message, "", {first, second}) == kAlertFirstButtonReturn;
}

std::string latin1Of(const Ref<CfString>& s) {
  std::string out;
  // A character outside Latin-1 becomes '?', so it does not cost the whole text: "Dvořák" gives
  // "Dvo?ák".
  if (s) s->toBytes(CfStringEncoding::ISOLatin1, out, '?');
  return out;
}

bool asciiOf(const Ref<CfString>& s, std::string* out) {
  out->clear();
  // No substitute character is given here, unlike in latin1Of(), because a code with a replaced
  // character would be a different code. A null string answers false with an empty result.
  return s && s->toBytes(CfStringEncoding::ASCII, *out);
}

// Only logs. The caller leaves the field out and the burn goes on without it.
void warn(const char* what) { SystemLogf("WARNING [setupDRBurnProperties]: %s - err:'%d'", what, int(kCXErrParam)); }

}  // namespace

XAudioCDBurner::XAudioCDBurner() {
  // The list comes first because the selection is an index into it. With no writer the selection
  // answers false and currentDevice_ stays null until deviceAppeared() finds one.
  buildDevicesArray();
  setCurrentDeviceByIndex(0);
  // This center belongs to the current run loop, so the object has to be destroyed on the thread
  // that made it for the destructor to find these observers. The handlers hold a plain this.
  DRNotificationCenter& c = DRNotificationCenter::currentRunLoopCenter();
  c.addObserver(this, DRDeviceAppearedNotification, [this](const Notification& n) { deviceAppeared(n); });
  c.addObserver(this, DRDeviceDisappearedNotification, [this](const Notification& n) { deviceDisappeared(n); });
  c.addObserver(this, DRDeviceStatusChangedNotification, [this](const Notification& n) { deviceStatusChanged(n); });
  c.addObserver(this, DRBurnStatusChangedNotification, [this](const Notification& n) { burnStatusChanged(n); });
}

XAudioCDBurner::~XAudioCDBurner() {
  DRNotificationCenter::currentRunLoopCenter().removeObserversOf(this);
  if (currentDevice_) currentDevice_->releaseExclusiveAccess();
  currentDevice_ = {};
  drBurn_ = {};
}

void XAudioCDBurner::post(const char* name) {
  NotificationCenter::defaultCenter().post(name, Ref<CfObject>::retain(this));
}

// ---- writers

void XAudioCDBurner::buildDevicesArray() {
  devicesBuilt_ = true;
  devices_.clear();
  for (const Ref<DRDevice>& d : DRDevice::devices())
    if (d->writesCD()) devices_.push_back(d);
  // Posted before the current writer is checked, so an observer that asks for currentDeviceIndex()
  // here gets kNotFound if that writer has gone.
  post(kXAudioCDBurnerRebuildDeviceList);
  if (currentDevice_ && std::find(devices_.begin(), devices_.end(), currentDevice_) == devices_.end()) {
    dropCurrentDevice();
    setCurrentDeviceByIndex(0);
  }
}

void XAudioCDBurner::dropCurrentDevice() {
  // The burn object was made for this writer, so the two go together. Exclusive access is not
  // given up here; burn() releases it before it calls this.
  currentDevice_ = {};
  drBurn_ = {};
}

std::vector<std::string> XAudioCDBurner::deviceNameList() const {
  std::vector<std::string> names;
  for (const Ref<DRDevice>& d : devices_) names.push_back(d->displayName());
  return names;
}

Ref<DRDevice> XAudioCDBurner::deviceByIndex(int64_t index) const {
  if (index < 0 || index >= int64_t(devices_.size())) return {};
  return devices_[size_t(index)];
}

int64_t XAudioCDBurner::currentDeviceIndex() const {
  auto it = std::find(devices_.begin(), devices_.end(), currentDevice_);
  return !currentDevice_ || it == devices_.end() ? kNotFound : int64_t(it - devices_.begin());
}

bool XAudioCDBurner::setCurrentDeviceByIndex(int64_t index) {
  Ref<DRDevice> device = deviceByIndex(index);
  if (!device) return false;
  // Status 4 is burning. The test reads status_ and not burning_, so code that ends a burn has to
  // call updateStatus() before it selects a writer again.
  if (status_ > 3) {
    alert(localized("Sorry, it is not possible to change CD-Writer while it is burning."));
    return false;
  }
  if (currentDevice_) {
    // The outgoing writer is emptied and released first. This also runs when the same writer is
    // selected again, as resetDrBurn() does.
    if (currentDevice_->mediaIsPresent()) currentDevice_->ejectMedia();
    currentDevice_->releaseExclusiveAccess();
  }
  currentDevice_ = device;
  // currentDevice_ is already the new writer, so this empties the new one. A selection outside a
  // burn therefore asks for a fresh disc.
  eject();
  // A refusal only warns; the writer stays selected.
  if (!currentDevice_->acquireExclusiveAccess())
    alert(localized("WARNING, it was not possible to acquire the exclusive access to the CD-Writer. This may cause "
                    "problems to burn the CD-ROM successfully."),
          localized("Check if MacOS or other applications are already using the same CD-Writer device.",
                    "Check if the system or other applications are already using the same CD-Writer device."));
  drBurn_ = DRBurn::burnForDevice(currentDevice_);
  // Needs the new drBurn_, because the search for the current speed reads the requested speed from
  // it.
  updateBurningSpeeds();
  // preferredBurningSpeed_ is a multiple of 1x, so it is scaled for the service. It is then read
  // back, so that the member holds what the burn object really took.
  drBurn_->setRequestedBurnSpeed(preferredBurningSpeed_ * kDRDeviceBurnSpeedCD1x);
  preferredBurningSpeed_ = drBurn_->requestedBurnSpeed() / kDRDeviceBurnSpeedCD1x;
  post(kXAudioCDBurnerDeviceChanged);
  return true;
}

OSStatus XAudioCDBurner::resetDrBurn() {
  // Selecting the current writer again replaces the burn object with a new one and ejects the
  // disc. It fails without a writer in the list and while status_ is still 4.
  const int64_t index = currentDeviceIndex();
  if (index == kNotFound) return kCXErrIErr;
  return setCurrentDeviceByIndex(index) ? 0 : kCXErrIErr;
}

// ---- service events

void XAudioCDBurner::deviceAppeared(const Notification& n) {
  auto* device = dynamic_cast<DRDevice*>(n.object.get());
  if (!device || !device->writesCD()) return;
  // A writer already found by buildDevicesArray() can be announced as well; comparing the pointers
  // keeps it in the list once.
  if (std::any_of(devices_.begin(), devices_.end(), [device](const Ref<DRDevice>& d) { return d.get() == device; }))
    return;
  devices_.push_back(Ref<DRDevice>::retain(device));
  post(kXAudioCDBurnerRebuildDeviceList);
  // A new writer never displaces the current one. If the list was empty, index 0 is the writer
  // just added.
  if (!currentDevice_) setCurrentDeviceByIndex(0);
}

void XAudioCDBurner::deviceDisappeared(const Notification& n) {
  if (!currentDevice_) return;
  auto* device = dynamic_cast<DRDevice*>(n.object.get());
  if (!device) return;
  auto it =
      std::find_if(devices_.begin(), devices_.end(), [device](const Ref<DRDevice>& d) { return d.get() == device; });
  if (device == currentDevice_.get()) {
    alert(localized("WARNING: the current CD-Burner device has been disconnected or it is not responding."),
          localized("Please check the cables and if it is connected correctly."));
    if (burning_) burning_ = false;
    // Erased before the new selection, so index 0 cannot be the writer that was lost.
    if (it != devices_.end()) devices_.erase(it);
    dropCurrentDevice();
    post(kXAudioCDBurnerRebuildDeviceList);
    setCurrentDeviceByIndex(0);
    updateStatus();
  } else if (it != devices_.end()) {
    devices_.erase(it);
    post(kXAudioCDBurnerRebuildDeviceList);
  }
}

void XAudioCDBurner::deviceStatusChanged(const Notification& n) {
  // Events of the other writers in the list do not touch the status.
  if (currentDevice_ && n.object.get() == currentDevice_.get()) updateStatus();
}

// ---- status

void XAudioCDBurner::setMainStatusDescriptor(const std::string& text) {
  mainStatusDescriptor_ = text;
  post(kXAudioCDBurnerUpdateStatusText);
}

void XAudioCDBurner::updateProgress(const std::string& text, float percentage) {
  progressStatusDescriptor_ = text;
  progressPercentage_ = percentage;
  post(kXAudioCDBurnerUpdateProgress);
}

void XAudioCDBurner::setStatus(int64_t value) {
  // Both tables are indexed by the status, so the value has to be 0 to 4: 0 no writer, 1 no usable
  // disc, 2 disc in transition, 3 blank disc, 4 burning.
  static const char* const mainTexts[] = {"No CD-Writer devices found.", "Please insert a blank disc.", "Please wait.",
                                          "Ready.", "Burning..."};
  static const char* const progressTexts[] = {"", "", "Busy...", "", ""};
  setMainStatusDescriptor(localized(mainTexts[value]));
  updateProgress(progressTexts[value][0] ? localized(progressTexts[value]) : std::string(), 0.0f);
  // The texts above are posted on each call and the progress returns to 0, but the speeds and the
  // status notification follow only a real change. The speeds are renewed first, so observers of
  // the status find them current.
  if (value != status_) {
    status_ = value;
    updateBurningSpeeds();
    post(kXAudioCDBurnerStatusChanged);
  }
}

void XAudioCDBurner::updateStatus() {
  if (!devicesBuilt_) {
    buildDevicesArray();
    setCurrentDeviceByIndex(0);
  }
  // The order is the priority: no writer comes before burning, and burning before what the drive
  // says of its disc.
  if (!currentDevice_) return setStatus(0);
  if (burning_) return setStatus(4);
  std::optional<DRDeviceStatus> st = currentDevice_->status();
  int64_t value = 1;
  bool texts = true;
  // With no readable state the status falls to 1, but the texts on show are left alone.
  if (!st || !st->mediaState) {
    ReportError("updateStatus", kCXErrNilP);
    texts = false;
  } else {
    switch (*st->mediaState) {
      case DRMediaState::InTransition: value = 2; break;
      case DRMediaState::None: value = 1; break;
      case DRMediaState::MediaPresent:
        // A disc that is not blank, or tells nothing of itself, is ejected and counts as no disc.
        if (st->mediaInfo && st->mediaInfo->isBlank) {
          value = 3;
        } else {
          eject();
          value = 1;
        }
        break;
      default: texts = false; break;
    }
  }
  if (texts) return setStatus(value);
  // The tail of setStatus() without its texts, for states that have no wording of their own.
  if (value != status_) {
    status_ = value;
    updateBurningSpeeds();
    post(kXAudioCDBurnerStatusChanged);
  }
}

// ---- capabilities

bool XAudioCDBurner::deviceCanWriteISRC(DRDevice* device) {
  // A writer that does not state the ability is reported and counts as unable, which makes
  // startBurn() ask the user.
  if (!device || !device->info().canWriteISRC) {
    ReportError("deviceCanWriteISRC", kCXErrNilP);
    return false;
  }
  return *device->info().canWriteISRC;
}

bool XAudioCDBurner::deviceCanWriteCDTEXT(DRDevice* device) {
  if (!device || !device->info().canWriteCDText) {
    ReportError("deviceCanWriteCDTEXT", kCXErrNilP);
    return false;
  }
  return *device->info().canWriteCDText;
}

bool XAudioCDBurner::deviceContainsBlankMedia(DRDevice* device) {
  std::optional<DRDeviceStatus> st = device ? device->status() : std::nullopt;
  // Unknown disc information is reported and counts as not blank.
  if (!st || !st->mediaInfo) {
    ReportError("deviceContainsBlankMedia", kCXErrNilP);
    return false;
  }
  return st->mediaInfo->isBlank;
}

bool XAudioCDBurner::deviceIsBecomingReady(DRDevice* device) {
  std::optional<DRDeviceStatus> st = device ? device->status() : std::nullopt;
  if (!st || !st->mediaState) {
    ReportError("deviceIsBecomingReady", kCXErrNilP);
    return false;
  }
  return *st->mediaState == DRMediaState::InTransition;
}

// ---- speeds

void XAudioCDBurner::updateBurningSpeeds() {
  // Cleared before the early returns, so a missing writer or disc leaves an empty list and not the
  // speeds of the last disc.
  burningSpeeds_.clear();
  if (!currentDevice_) return;
  std::optional<DRDeviceStatus> st = currentDevice_->status();
  if (!st || !st->mediaState) {
    ReportError("updateBurningSpeeds", kCXErrNilP);
    return;
  }
  if (*st->mediaState != DRMediaState::MediaPresent || !st->mediaInfo) return;
  // Rounds to the nearest whole multiple: 7.96 times 1x gives floor(8.46) = 8.
  auto toCDX = [](float v) { return std::floor(v / kDRDeviceBurnSpeedCD1x + 0.5f); };
  // The maximum speed is used only when the disc gives no list, and then makes a list of one.
  if (st->mediaInfo->burnSpeeds)
    for (float v : *st->mediaInfo->burnSpeeds) burningSpeeds_.push_back(toCDX(v));
  else if (st->mediaInfo->maximumWriteSpeed)
    burningSpeeds_.push_back(toCDX(*st->mediaInfo->maximumWriteSpeed));
  // A requested speed that the new disc does not offer is replaced by the first entry.
  // setCurrentBurningSpeedByIndex() does not call back here, so the two cannot loop.
  if (!burningSpeeds_.empty() && currentBurningSpeedIndex() == kNotFound) setCurrentBurningSpeedByIndex(0);
}

int64_t XAudioCDBurner::currentBurningSpeedCDXValue() const {
  if (!currentDevice_ || !drBurn_) return 0;
  return int64_t(drBurn_->requestedBurnSpeed() / kDRDeviceBurnSpeedCD1x);
}

int64_t XAudioCDBurner::currentBurningSpeedIndex() const {
  const int64_t value = currentBurningSpeedCDXValue();
  // The value is cut to a whole multiple, so a speed under 1x becomes 0 and counts as not found,
  // as does a missing burn object.
  if (burningSpeeds_.empty() || value <= 0) return kNotFound;
  for (size_t i = 0; i < burningSpeeds_.size(); ++i)
    if (int64_t(burningSpeeds_[i]) == value) return int64_t(i);
  return kNotFound;
}

bool XAudioCDBurner::setCurrentBurningSpeedByIndex(int64_t index) {
  // These refusals are silent, as is the one for a disc that is not blank; only an index out of
  // range is reported.
  if (!currentDevice_ || burning_ || !drBurn_) return false;
  std::optional<DRDeviceStatus> st = currentDevice_->status();
  if (!st || !st->mediaInfo || !st->mediaInfo->isBlank) return false;
  if (index < 0 || index >= int64_t(burningSpeeds_.size())) {
    ReportError("setCurrentBurningSpeedByIndex", kCXErrParam);
    return false;
  }
  const float entry = burningSpeeds_[size_t(index)];
  drBurn_->setRequestedBurnSpeed(entry * kDRDeviceBurnSpeedCD1x);
  SystemLogf("setCurrentBurningSpeedByIndex - setting %f", double(entry));
  SystemLogf("setCurrentBurningSpeedByIndex - getting %f",
             double(drBurn_->requestedBurnSpeed() / kDRDeviceBurnSpeedCD1x));
  SystemLogf("setCurrentBurningSpeedByIndex - getting (II) %ld", long(currentBurningSpeedCDXValue()));
  // Stores the speed the burn object answers, which may differ from the entry asked for. The next
  // selected writer starts from it.
  preferredBurningSpeed_ = drBurn_->requestedBurnSpeed() / kDRDeviceBurnSpeedCD1x;
  post(kXAudioCDBurnerBurningSpeedChanged);
  return true;
}

void XAudioCDBurner::eject() {
  if (burning_) {
    alert(localized("Sorry, it is not possible to eject a CD while burning."));
    return;
  }
  if (currentDevice_ && currentDevice_->mediaIsPresent()) currentDevice_->ejectMedia();
}

bool XAudioCDBurner::canEject() { return currentDevice_ && !burning_ && currentDevice_->mediaIsPresent(); }

// ---- the burn entry

bool XAudioCDBurner::burn(const CfURL* audioDataURL, const XAudioCDTextRecord* audioCDDiscInfo,
                          const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, QWidget*, Ref<XError>* error) {
  if (!cdTracksinfo || !audioCDDiscInfo || !audioDataURL || !XFileUtilities::existsOnDisk(audioDataURL)) {
    ReportError("burn", kCXErrParam);
    return false;
  }
  // startBurn() takes no arguments and runs later, so the file, the disc texts and the tracks are
  // held here for it.
  audioDataURL_ = Ref<CfURL>::retain(const_cast<CfURL*>(audioDataURL));
  audioCDDiscInfo_ = Ref<XAudioCDTextRecord>::retain(const_cast<XAudioCDTextRecord*>(audioCDDiscInfo));
  cdTracksinfo_ = *cdTracksinfo;
  // Clears the result of an earlier burn, which would otherwise decide the answer below.
  errorDescriptor_.clear();
  errorCode_ = 0;
  // Ejecting before the status is read lets the dialog open on the state after the eject.
  eject();
  updateStatus();
  audioCDBurnerDLG_ = XAudioCDBurnerDialog::make("XAudioCDBurnerDLG");
  bool answer = false;
  if (audioCDBurnerDLG_ && audioCDBurnerDLG_->hasWindow()) {
    audioCDBurnerDLG_->setAudioCDBurner(this);
    audioCDBurnerDLG_->runModal();
    audioCDBurnerDLG_->close();
    eject();
    // Only a failed or aborted burn sets errorCode_, so true means that neither was recorded.
    answer = errorCode_ == 0;
    // Released while the pointer is still there; dropCurrentDevice() clears it.
    if (currentDevice_) currentDevice_->releaseExclusiveAccess();
    dropCurrentDevice();
  }
  audioCDBurnerDLG_.reset();
  // If the dialog could not be made the answer is false with code 0, and the caller's error stays
  // untouched.
  if (error && !answer && errorCode_ != 0) *error = XError::make(errorCode_, errorDescriptor_);
  return answer;
}

void XAudioCDBurner::startBurn() {
  try {
    if (!currentDevice_ || !drBurn_) throw CXException(kCXErrNilP);
    // Declining throws out of the start before burning_ is set. The catch below only reports it,
    // so errorCode_ keeps its value.
    if (!deviceCanWriteISRC(currentDevice_.get()) &&
        !ask(localized("This CDROM-Burner device is not able to write the ISRC codes. Do you wish to continue?"),
             localized("Proceed"), localized("Cancel")))
      throw CXException(kCXErrUserCanceled);
    if (!deviceCanWriteCDTEXT(currentDevice_.get()) &&
        !ask(localized("his CDROM-Burner device is not able to write CDTEXTs. Do you wish to continue?",
                       "This CDROM-Burner device is not able to write CDTEXTs. Do you wish to continue?"),
             localized("Proceed"), localized("Cancel")))
      throw CXException(kCXErrUserCanceled);
    if (OSStatus st = setupDRBurnProperties(drBurn_.get(), audioCDDiscInfo_.get(), &cdTracksinfo_))
      throw CXException(st);
    std::unique_ptr<std::vector<Ref<DRTrack>>> tracks = createTracks(audioDataURL_.get(), &cdTracksinfo_);
    if (!tracks) throw CXException(kCXErrNilP);
    // What the disc cannot hold stops the start, named to the user.
    std::string refusal;
    // The empty case is tested first because a later branch reads back(). Four bytes make one
    // stereo 16-bit frame. With a file of 1000 frames, a last track starting at 1000 is refused
    // here, while one starting at 1001 has already failed in createTracks().
    if (tracks->empty())
      refusal = localized("The CD has no tracks.");
    else if (tracks->size() > kMaxTracks)
      refusal = localized("An audio CD holds at most 99 tracks.");
    else if (XFileUtilities::fileSize(audioDataURL_.get()) / 4 <= cdTracksinfo_.back()->cdTrackStart())
      refusal = localized("The disc data file is shorter than its tracks.");
    // Audio CDs run at 75 blocks a second, so 300 blocks are 4 seconds. The loop stops at the
    // first short track, and the user sees its number counted from 1.
    for (size_t i = 0; refusal.empty() && i < tracks->size(); ++i)
      if ((*tracks)[i]->properties().trackLength.blocks < kMinTrackBlocks) {
        char text[160];
        std::snprintf(text, sizeof text, localized("Track %02ld is shorter than 4 seconds (300 CD blocks).").c_str(),
                      long(i + 1));
        refusal = text;
      }
    // The service checks the layout only once the tests above have passed, so the user gets one
    // reason at a time.
    if (refusal.empty()) refusal = drBurn_->precheckLayout(*tracks);
    if (!refusal.empty()) {
      alert(localized("Sorry, this CD cannot be burned."), refusal);
      throw CXException(kCXErrAsrt);
    }
    SystemLog("start burning");
    // Set before the write begins, because doneBurning() does nothing while burning_ is false.
    // updateStatus() then moves the status to 4, which blocks a change of writer.
    burning_ = true;
    updateStatus();
    post(kXAudioCDBurnerBurnDidStart);
    drBurn_->writeLayout(*tracks);
  } catch (const CXException& e) {
    ReportError("startBurn", e.status());
  }
}

OSStatus XAudioCDBurner::setupDRBurnProperties(DRBurn* burn, const XAudioCDTextRecord* disc,
                                               const std::vector<Ref<XAudioCDTrack>>* tracks) {
  try {
    Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
    // With the preference off this succeeds without touching the burn, so the catalogue number is
    // left out as well as the texts.
    if (fm && !fm->audioCDWriteCDTexts()) return 0;
    if (!burn || !disc || !tracks) throw CXException(kCXErrNilP);
    DRDevice* device = burn->device().get();
    const bool isrcOK = deviceCanWriteISRC(device);
    const bool textOK = deviceCanWriteCDTEXT(device);
    // The changes are made on a copy and set in one go at the end, so a throw on the way leaves
    // the burn as it was.
    DRBurnProperties props = burn->properties();
    std::string mcn;
    if (isrcOK && disc->cdTextISRCCode() && disc->cdTextISRCCode()->length() > 0) {
      asciiOf(disc->cdTextISRCCode(), &mcn);
      // A 12-digit UPC becomes a 13-digit EAN with a zero in front: "012345678905" gives
      // "0012345678905". Only the length is tested, not the digits.
      if (mcn.size() == 12) mcn = "0" + mcn;
      if (mcn.size() == 13) {
        props.mediaCatalogNumber = mcn;
      } else {
        warn("eanUPCCode is not 13 bytes long");
        // Emptied so that the disc entry of the CD-Text block below skips it too.
        mcn.clear();
      }
    }
    if (burnCDTexts() && textOK) {
      DRCDTextBlock block = DRCDTextBlock::cdTextBlockWithLanguage("en", 5);
      auto setTexts = [&block](const XAudioCDTextRecord& r, uint32_t track) {
        const std::pair<const char*, const Ref<CfString>*> entries[] = {
            {DRCDTextTitleKey, &r.cdTextTitle()},           {DRCDTextPerformerKey, &r.cdTextPerformer()},
            {DRCDTextSongwriterKey, &r.cdTextSongWriter()}, {DRCDTextComposerKey, &r.cdTextComposer()},
            {DRCDTextArrangerKey, &r.cdTextArranger()},     {DRCDTextSpecialMessageKey, &r.cdTextMessage()}};
        // Missing and empty texts get no entry at all.
        for (const auto& [key, text] : entries)
          if (*text && (*text)->length() > 0) block.setObject(latin1Of(*text), key, track);
      };
      // Track 0 stands for the disc as a whole; the tracks count from 1.
      setTexts(*disc, 0);
      block.setObject(disc->cdTextGenreCode(), DRCDTextGenreCodeKey, 0);
      if (isrcOK && mcn.size() == 13) block.setObject(mcn, DRCDTextMCNISRCKey, 0);
      for (size_t i = 0; i < tracks->size(); ++i) {
        const Ref<XAudioCDTextRecord>& r = (*tracks)[i]->audioCDTextRecord();
        // A track without a record is passed over but keeps its number, so the texts of the third
        // track go to 3 even when the second has none.
        if (!r) continue;
        setTexts(*r, uint32_t(i + 1));
        if (isrcOK && r->cdTextISRCCode() && r->cdTextISRCCode()->length() > 0) {
          std::string isrc;
          // A code of the wrong length costs only that entry; the track's texts stay.
          if (asciiOf(r->cdTextISRCCode(), &isrc) && isrc.size() == 12)
            block.setObject(isrc, DRCDTextMCNISRCKey, uint32_t(i + 1));
          else
            warn("isrcCode is not 12 bytes long");
        }
      }
      // Replaces any earlier blocks, so a repeated start does not pile them up.
      props.cdText = {block};
    }
    burn->setProperties(props);
    return 0;
  } catch (const CXException& e) {
    ReportError("setupDRBurnProperties", e.status());
    return e.status();
  }
}

// Cuts the one data file into tracks, counted in frames. Each track ends where the pause of the
// next begins: if track 1 starts at 88200 and track 2 starts at 441000 with a pause of 88200,
// track 1 ends at 352800 and is 264600 frames long, 6 seconds or 450 blocks. One bad entry gives
// up the whole list and returns null.
std::unique_ptr<std::vector<Ref<DRTrack>>> XAudioCDBurner::createTracks(
    const CfURL* url, const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo) {
  try {
    if (!url || !cdTracksinfo) throw CXException(kCXErrNilP);
    const uint64_t size = XFileUtilities::fileSize(url);
    if (size < 4) throw CXException(kCXErrAsrt);
    // The division drops an incomplete frame at the end: 4003 bytes count as 1000 frames.
    const uint64_t frames = size / 4;
    auto list = std::make_unique<std::vector<Ref<DRTrack>>>();
    for (size_t i = 0; i < cdTracksinfo->size(); ++i) {
      XAudioCDTrack* t = (*cdTracksinfo)[i].get();
      if (!t) throw CXException(kCXErrNilP);
      const bool last = i + 1 == cdTracksinfo->size();
      // The last track has no successor and runs to the end of the file.
      uint64_t end = frames;
      if (!last) {
        const XAudioCDTrack* next = (*cdTracksinfo)[i + 1].get();
        // A pause longer than the start would take the subtraction below zero, which wraps to a
        // huge value in an unsigned number.
        if (!next || next->cdTrackPause() > next->cdTrackStart()) throw CXException(kCXErrAsrt);
        end = next->cdTrackStart() - next->cdTrackPause();
      }
      // Guards the length passed below against the same wrap. An end equal to the start is let
      // through as length 0, for the minimum length test in startBurn() to refuse.
      if (end < t->cdTrackStart() || t->cdTrackPause() > t->cdTrackStart()) throw CXException(kCXErrAsrt);
      auto producer = makeRef<XAudioCDBurnerTrackProducer>(url, t, end - t->cdTrackStart());
      // The file can end inside a block of 588 frames: 1000 frames fill one block and 412 frames
      // of the next. Only the last track is set to pad.
      producer->setPadsLastBlock(last);
      list->push_back(Ref<DRTrack>(makeRef<XAudioCDBurnerTrack>(producer.get())));
    }
    return list;
  } catch (const CXException& e) {
    ReportError("createTracks", e.status());
    return nullptr;
  }
}

// ---- following and ending a burn

void XAudioCDBurner::burnStatusChanged(const Notification& n) {
  // Late events of a burn object that resetDrBurn() has replaced are ignored here.
  if (!drBurn_ || n.object.get() != drBurn_.get()) return;
  const DRBurnStatus st = drBurn_->status();
  SystemLogf("XAudioCDBurner - state: %s", DRStatusStateName(st.state));
  switch (st.state) {
    case DRStatusState::Preparing: updateProgress(localized("Preparing..."), 0.0f); break;
    case DRStatusState::TrackWrite: {
      char text[128];
      std::snprintf(text, sizeof text, localized("Writing Track %02ld of %02ld").c_str(), long(st.currentTrack),
                    long(st.totalTracks));
      updateProgress(text, st.percentComplete);
      break;
    }
    case DRStatusState::Finishing:
    case DRStatusState::SessionClose: updateProgress(localized("Closing..."), 1.0f); break;
    case DRStatusState::Done:
      updateProgress(localized("Done."), 1.0f);
      doneBurning();
      break;
    case DRStatusState::Failed:
      updateProgress(localized("FAILED."), 1.0f);
      // A failure without a code gets one, because burn() reads 0 as success. Both members are set
      // before burnFailed(), which replaces the burn object.
      errorCode_ = st.errorCode ? st.errorCode : kCXErrIErr;
      errorDescriptor_ = st.errorString;
      burnFailed(st.errorString);
      break;
    default: break;
  }
}

void XAudioCDBurner::doneBurning() {
  // Makes a second end event harmless, as well as one that comes after an abort.
  if (!burning_) return;
  burning_ = false;
  post(kXAudioCDBurnerBurnDidEnd);
  alert(localized("CD-ROM burning completed successfully."));
  // burning_ is already false here, so the status can leave 4. Only then does resetDrBurn() work,
  // since setCurrentDeviceByIndex() refuses to select while it is 4.
  updateStatus();
  resetDrBurn();
}

void XAudioCDBurner::burnFailed(const std::string& failure) {
  alert(localized("Sorry, an error happened during CD-ROM burning. Operation failed."), failure);
  // Cleared before eject(), which would otherwise refuse and show an alert of its own.
  if (burning_) burning_ = false;
  eject();
  post(kXAudioCDBurnerBurnDidEnd);
  updateStatus();
  resetDrBurn();
}

void XAudioCDBurner::abortBurn() {
  if (!burning_) return;
  if (!ask(localized("Do you really want to abort CD-ROM burning?"), localized("OK"), localized("Cancel"))) return;
  drBurn_->abort();
  // Recorded so that burn() answers false and hands this code and text to its caller as the error.
  errorCode_ = kCXErrUserCanceled;
  errorDescriptor_ = localized("CD-ROM burning aborted.");
  // Moves the status off 4, which the reset after it depends on.
  stopBurning();
  resetDrBurn();
}

void XAudioCDBurner::stopBurning() {
  if (!burning_) return;
  burning_ = false;
  post(kXAudioCDBurnerBurnDidEnd);
  updateStatus();
}

void XAudioCDBurner::cancel() {
  // Does nothing when no burn runs. Unlike abortBurn(), this path asks no question and records no
  // error.
  stopBurning();
  resetDrBurn();
  // Ends the modal run, so burn() goes on after runModal() and cleans up.
  if (audioCDBurnerDLG_) audioCDBurnerDLG_->stopModal();
}

bool XAudioCDBurner::burnCDTexts() { return gBurnCDTexts; }
void XAudioCDBurner::setBurnCDTexts(bool on) { gBurnCDTexts = on; }

// Tests the 12 places of an ISRC without hyphens: two capital letters, three capitals or digits,
// then seven digits. With incomplete set, a correct beginning passes too, which suits a check
// while typing: "USR" passes then, but not as a whole code.
bool XAudioCDBurner::isValidISRC(const std::string& text, bool incomplete) {
  auto s = CfString::fromUTF8(text);
  std::string b;
  // Text with characters outside ASCII fails here, and so does empty text, even as an incomplete
  // code.
  if (!asciiOf(s, &b) || b.empty()) return false;
  if (b.size() > 12 || (!incomplete && b.size() != 12)) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    const char c = b[i];
    const bool letter = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
    // In "USRC17607839", US takes places 0 and 1, RC1 places 2 to 4, and the digits the rest.
    // "US-RC1" fails at place 2 on the hyphen.
    if (i < 2 ? !letter : i < 5 ? !(letter || digit) : !digit) return false;
  }
  return true;
}

// ---- the service's standard panels

bool XAudioCDBurner::setupPanelDeviceCouldBeTarget(DRDevice*) const { return true; }

bool XAudioCDBurner::setupPanelDeviceContainsSuitableMedia(DRDevice* device, std::string* prompt) {
  std::optional<DRDeviceStatus> st = device ? device->status() : std::nullopt;
  // A missing drive status or disc gives an empty type, which matches neither kind, so it is
  // refused with empty brackets in the prompt.
  const std::string type = st && st->mediaInfo ? st->mediaInfo->mediaType : std::string();
  if (type == DRDeviceMediaTypeCDR || type == DRDeviceMediaTypeCDRW) return true;
  if (prompt) {
    *prompt = localized("Media is not a writeable CD-ROM (%@)");
    // The placeholder is filled in by hand, since the prompt is a plain std::string; a translation
    // without it is left as it is.
    const size_t at = prompt->find("%@");
    if (at != std::string::npos) prompt->replace(at, 2, type);
  }
  return false;
}

void XAudioCDBurner::setupPanelDidEnd(int returnCode) {
  SystemLog("setupPanelDidEnd called");
  if (returnCode == 1) setupPanelHidden_ = true;
}

// The panel sets the flag directly, without a status change or a notification. While it is set,
// eject() and the choice of speed are refused.
void XAudioCDBurner::progressPanelWillBegin() { burning_ = true; }
void XAudioCDBurner::progressPanelDidFinish() { burning_ = false; }

bool XAudioCDBurner::progressPanelBurnDidFinish(DRBurn* burn) {
  const DRBurnStatus st = burn ? burn->status() : DRBurnStatus{};
  if (st.state == DRStatusState::Failed)
    SystemLogf("The burn failed (%s)!", st.errorString.c_str());
  else
    SystemLog("Burn finished fine");
  // After a panel burn no writer is selected, whether the burn failed or not.
  dropCurrentDevice();
  return true;
}
