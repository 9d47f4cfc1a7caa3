/*
 * Records blocks of audio into a CAF take and hands finished takes to the project. The main thread
 * keeps a fresh file ready, arms and disarms it, and polls for failures and counters; the audio
 * thread picks the device channels, applies the gain and writes. The two meet in atomics: rtFile_
 * and onRecording_ open the file to the audio thread, and writersInside_ tells the main thread
 * when no write is under way, so a file is closed only after both are cleared and the count is
 * zero.
 */
#include "mixer/XAudioFileRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListInterfaces.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr OSStatus kAsrt = 0x61737274;  // 'asrt'
constexpr OSStatus kIErr = 0x69457272;  // 'iErr'
// "mixMode51" carries the mode as this class counts it, 1 to 4. "mixMode" uses other numbers, 4
// and 5 for modes 3 and 4, and is read only when the first key is absent.
constexpr const char kMixMode51Key[] = "mixMode51";
constexpr const char kMixModeKey[] = "mixMode";
constexpr const char kBitDepthKey[] = "bitDepth";
constexpr const char kNewRecordingName[] = "New Recording";
// How often the free space of the recordings folder's volume is read.
constexpr int64_t kFreeSpaceCheckMillis = 3000;

std::atomic<int32_t> gDefaultBitDepth{24};
std::atomic<int32_t> gDefaultMixMode{1};

std::string localized(std::string_view key) { return LocalizedString({}, std::string(key), ""); }

int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint32_t outputRate() {
  const double rate = XAudioDriver::currentOutputSampleRate();
  // Without a positive driver rate 44100 stands in, so that a take can still be prepared and frame
  // counts turned into times.
  return rate > 0 ? uint32_t(rate) : 44100u;
}

// Mode 1 is stereo; the others record one channel.
uint32_t channelsOfMixMode(int32_t mixMode) { return mixMode == 1 ? 2u : 1u; }

// The conversion code of the channel mix when the take has one channel and
// the block more.
int32_t conversionCode(int32_t mixMode) {
  // Modes 3 and 4 are the ones the format text calls Mono Left and Mono Right.
  switch (mixMode) {
    case 2: return 1;
    case 3: return 4;
    case 4: return 5;
    default: return 0;
  }
}

float settingsMonoGain() {
  // Read on the main thread and cached in monoGain_, which spares the audio thread a look at the
  // manager. Without a manager the gain is 0.
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? fm->multiToMonoAudioBufferChGain() : 0.0f;
}

}  // namespace

int32_t XAudioFileRecorder::defaultBitDepth() { return gDefaultBitDepth.load(); }
void XAudioFileRecorder::defaultBitDepth(int32_t bitDepth) {
  if (isValidBitDepth(bitDepth)) gDefaultBitDepth.store(bitDepth);
}
int32_t XAudioFileRecorder::defaultMixMode() { return gDefaultMixMode.load(); }
void XAudioFileRecorder::defaultMixMode(int32_t mixMode) { gDefaultMixMode.store(mixMode); }

bool XAudioFileRecorder::isValidBitDepth(int32_t b) noexcept {
  // The sign carries the sample type: -32 is 32-bit float, 32 is 32-bit integer.
  return b == 8 || b == 16 || b == 24 || b == 32 || b == -32;
}

XAudioFileRecorder::XAudioFileRecorder(uint32_t numOfChannels) : XAudioTransportUser(numOfChannels) {
  recorderCommonInit(defaultMixMode(), defaultBitDepth());
}

// Leaves the recorder's own state unset; decodeRecorderWithCoder() must follow, as it runs
// recorderCommonInit().
XAudioFileRecorder::XAudioFileRecorder(DecodeTag tag) : XAudioTransportUser(tag) {}

XAudioFileRecorder::~XAudioFileRecorder() {
  if (recorderObserving_) NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioFileRecorder::recorderCommonInit(int32_t mixMode, int32_t bitDepth) {
  // The work buffers are made here so that the audio callbacks need not allocate. Scratch and copy
  // hold two channels of kBlockFrames each, one behind the other.
  scratch_ = std::make_unique<float[]>(size_t(kBlockFrames) * 2);
  scratchChannels_[0] = scratch_.get();
  scratchChannels_[1] = scratch_.get() + kBlockFrames;
  // make_unique clears the block. It serves as the silent source for unmapped device channels and
  // must stay unwritten.
  zeros_ = std::make_unique<float[]>(kBlockFrames);
  copy_ = std::make_unique<float[]>(size_t(kBlockFrames) * 2);
  monoGain_.store(settingsMonoGain(), std::memory_order_relaxed);
  positionSinceLastMarker_ = 0;
  lastPositionSinceLastMarker_ = 0;
  canDoPause_ = true;
  setCurrentPosition(0);
  // Mode and bit depth must be set before defaultASBD(), which reads both to describe the new
  // file.
  mixMode_.store(mixMode);
  onRecording_.store(false);
  bitDepth_ = isValidBitDepth(bitDepth) ? bitDepth : defaultBitDepth();
  AudioStreamBasicDescription asbd{};
  defaultASBD(kXAudioFileTypeCAF, &asbd);
  prepareNewRecording(false, localized(kNewRecordingName), &asbd);
  addToTimePoller();
  // Comes after the file is made, because the volume to measure is found from the take's own
  // folder.
  refreshFreeSpace();
  registerRecorderObservers();
}

void XAudioFileRecorder::registerRecorderObservers() {
  if (recorderObserving_) return;
  // The handler holds a weak reference, so observing does not keep the recorder alive.
  WeakRef<XAudioFileRecorder> self(this);
  NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerHDFreeSpaceNotification, nullptr,
                                                  [self](const Notification&) {
                                                    // The framework's figure is the start-up volume's; the
                                                    // recordings folder's volume is the one that counts.
                                                    if (Ref<XAudioFileRecorder> s = self.lock()) s->refreshFreeSpace();
                                                  });
  recorderObserving_ = true;
}

void XAudioFileRecorder::dispose() {
  try {
    // Disarming first finishes the take on disk. The frame count and the URL are then read before
    // the file is let go. A take with frames is imported without asking, an empty one is deleted.
    if (onRecording()) setOnRecording(false);
    if (audioFile_) {
      const uint64_t frames = recordedFrames();
      Ref<CfURL> url = audioFile_->sourceFileURL();
      audioFile_->closeAndDispose();
      audioFile_ = {};
      if (url && frames > 0)
        importTake(url, false);
      else if (url)
        XFileUtilities::deleteFile(url.get());
    }
  } catch (const CXException& e) {
    ReportError("XAudioFileRecorder dispose", e.GetCode());
  }
  // Outside the try block, so the base is disposed even when saving the take failed.
  XAudioTransportUser::dispose();
}

// ---------------------------------------------------------------------------
// Takes

Ref<XExtAFPhysicalFile> XAudioFileRecorder::audioFile() const { return audioFile_; }

void XAudioFileRecorder::setAudioFile(const Ref<XExtAFPhysicalFile>& file) {
  // While recording, the audio thread uses a raw pointer to the object that audioFile_ keeps
  // alive, so the file cannot be swapped.
  if (onRecording()) return;
  audioFile_ = file;
}

void XAudioFileRecorder::defaultASBD(uint32_t fileType, AudioStreamBasicDescription* asbd) const {
  if (!asbd) return;
  XFileUtilities::fillASBD(fileType, channelsOfMixMode(mixMode()), outputRate(), bitDepth_, asbd);
}

uint64_t XAudioFileRecorder::recordedFrames() const {
  if (!audioFile_) return 0;
  // Takes the larger of the file's own count and the audio thread's, so that a take is not thrown
  // away as empty when one of them is behind: 0 and 48000 give 48000.
  return std::max<uint64_t>(audioFile_->numOfFrames(), framesWritten_.load(std::memory_order_relaxed));
}

void XAudioFileRecorder::setLastSeedFileName(std::string_view name) {
  std::string safe = XFileUtilities::safeFileName(name);
  lastSeedFileName_ = safe.empty() ? localized(kNewRecordingName) : safe;
}

// Finishes the present take, by import or deletion, and opens an empty one. It must not run while
// recording and needs a format; errors are reported here and do not reach the caller.
void XAudioFileRecorder::prepareNewRecording(bool keep, std::string_view name,
                                             const AudioStreamBasicDescription* asbd) {
  try {
    ThrowIf(onRecording(), kAsrt);
    ThrowIf(!asbd, -50);
    if (audioFile_) {
      const uint64_t frames = recordedFrames();
      Ref<CfURL> url = audioFile_->sourceFileURL();
      // Closed first, so that the take on disk is complete (its markers too).
      audioFile_->closeAndDispose();
      audioFile_ = {};
      if (url) {
        if (keep && frames > 0)
          importTake(url, true);
        else
          XFileUtilities::deleteFile(url.get());
      }
    }
    // The name may be a view of lastSeedFileName_ itself. That works because setLastSeedFileName()
    // builds the new string before it assigns.
    setLastSeedFileName(name);
    // A local copy, since callers may pass &currentASBD_, which is overwritten below.
    AudioStreamBasicDescription format = *asbd;
    framesWritten_.store(0);
    positionSinceLastMarker_.store(0);
    lastPositionSinceLastMarker_ = 0;
    setCurrentPosition(0);
    removeAllGenericMarkers();
    audioFile_ = XAudioFileFactory::newRecExtAFPhysicalFile(kXAudioFileTypeCAF, &format, lastSeedFileName_);
    currentASBD_ = format;
    bitDepth_ = (format.mFormatFlags & kAudioFormatFlagIsFloat) ? -int32_t(format.mBitsPerChannel)
                                                                : int32_t(format.mBitsPerChannel);
    if (audioFile_) {
      // The format the file itself reports wins over the requested one, so currentASBD_ and
      // bitDepth_ describe what is really written.
      const AudioStreamBasicDescription* f = audioFile_->inputFormat();
      if (f) {
        currentASBD_ = *f;
        bitDepth_ =
            (f->mFormatFlags & kAudioFormatFlagIsFloat) ? -int32_t(f->mBitsPerChannel) : int32_t(f->mBitsPerChannel);
      }
    }
    broadcastMessageToReceivers(kXAudioFileRecorderFileChanged);
  } catch (const CXException& e) {
    ReportError("prepareNewRecording", e.GetCode());
  }
}

// Lets the project import the take and then removes the temporary file. With askedFirst the list
// also marks the entry as a new recording. Without a list, or when the import fails, the file
// stays on disk and the user is pointed to it.
void XAudioFileRecorder::importTake(const Ref<CfURL>& url, bool askedFirst) {
  Ref<XAudioDocsListController> list = docsListController();
  Ref<CfURL> imported;
  if (list) {
    if (askedFirst)
      list->addNewAudioFile(url.get());
    else
      list->addAudioFile(url.get());
    imported = list->importAudioFileIntoProject(url.get());
    if (imported && askedFirst) {
      list->setSourceAudioFileURLtoImportedURL(imported.get());
      list->setItIsANewAudioFile(imported.get(), true);
    }
  }
  if (imported) {
    // The project holds its own copy now.
    if (!XFileUtilities::compareURLs(imported.get(), url.get())) XFileUtilities::deleteFile(url.get());
    return;
  }
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(localized("WARNING:it was not possible to import the new recording into the Project. Do you want to "
                          "locate the new recording on the HD?"),
                localized("It would be better to copy it into a safe place to investigate how to recover the audio "
                          "file."),
                kIErr, localized("OK"));
  if (XAudioDocsListWorkspace* w = XAudioDocsListController::workspace()) w->activateFileViewerSelectingURLs({url});
}

// ---------------------------------------------------------------------------
// Arming

void XAudioFileRecorder::waitOutWriters() const {
  // Call this after clearing rtFile_ or onRecording_. A writer raises the count before it looks at
  // them, and all these accesses are sequentially consistent, so either the count is seen here or
  // the writer sees the cleared value and leaves the file alone.
  while (writersInside_.load(std::memory_order_seq_cst) != 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Arms or disarms the present take. Asking for the state it is already in changes nothing, but the
// message at the end goes out in every case, also after an error.
void XAudioFileRecorder::setOnRecording(bool on) {
  try {
    if (on && !onRecording()) {
      removeAllGenericMarkers();
      ThrowIfNil(audioFile_.get());
      // The file must accept writes before the audio thread can see it.
      const OSStatus s = audioFile_->startWriting(true);
      ThrowIf(s != 0, s);
      setCurrentPosition(0);
      positionSinceLastMarker_.store(0);
      framesWritten_.store(0);
      writeFailure_.store(0);
      monoGain_.store(settingsMonoGain(), std::memory_order_relaxed);
      rtFileChannels_.store(audioFile_->numOfChannels());
      // File and flag are published last, so an audio thread that finds the recorder armed also
      // finds the channel count, the gain and the zeroed counters in place.
      rtFile_.store(audioFile_.get(), std::memory_order_seq_cst);
      onRecording_.store(true, std::memory_order_seq_cst);
    } else if (!on && onRecording()) {
      // The flag and the pointer are cleared before the wait; otherwise new writers could keep
      // entering and the file could be closed under one of them.
      onRecording_.store(false, std::memory_order_seq_cst);
      rtFile_.store(nullptr, std::memory_order_seq_cst);
      waitOutWriters();
      closeCurrentRecording();
    }
  } catch (const CXException& e) {
    ReportError("setOnRecording", e.GetCode());
  }
  broadcastSelf(kXAudioFileRecorderOnRecStateChanged);
}

void XAudioFileRecorder::closeCurrentRecording() {
  try {
    // Repeats the disarming of setOnRecording(), so the method does not depend on how its caller
    // left the state.
    onRecording_.store(false, std::memory_order_seq_cst);
    rtFile_.store(nullptr, std::memory_order_seq_cst);
    waitOutWriters();
    if (!audioFile_) return;
    Ref<CfURL> url = audioFile_->sourceFileURL();
    // The three results are collected and thrown at the end, so a failed step does not stop the
    // file from being closed and reopened. Only the first failure is reported.
    const OSStatus ended = audioFile_->endWritingASync(framesWritten_.load());
    // The markers must be handed over before the parameters are saved and the file is closed.
    if (Ref<XAudioFilePrms> prms = audioFile_->audioFilePrms()) prms->setGenericMarkersList(genericMarkersList().get());
    const OSStatus saved = audioFile_->saveAudioFilePrms();
    // Closing writes the markers; the take is then complete on disk.
    const OSStatus closed = audioFile_->closeAndDispose();
    // The finished take is reopened from its URL, so that its frames can still be counted and the
    // take kept or discarded later.
    audioFile_ = url ? XExtAFPhysicalFile::physicalFileByURL(url.get(), 3) : Ref<XExtAFPhysicalFile>();
    ThrowIf(ended != 0, ended);
    ThrowIf(saved != 0, saved);
    ThrowIf(closed != 0, closed);
  } catch (const CXException& e) {
    ReportError("closeCurrentRecording", e.GetCode());
  }
}

void XAudioFileRecorder::handleWriteFailure() {
  // The exchange takes the status out, so a failure is handled once.
  const OSStatus failure = writeFailure_.exchange(0);
  if (failure == 0) return;
  rtFile_.store(nullptr, std::memory_order_seq_cst);
  waitOutWriters();
  // Closed directly, because the audio thread has already cleared onRecording_ and
  // setOnRecording(false) would take the recorder for disarmed and skip the closing.
  closeCurrentRecording();
  broadcastSelf(kXAudioFileRecorderOnRecStateChanged);
  AudioStreamBasicDescription next = currentASBD_;
  next.mSampleRate = outputRate();
  // The part written so far is kept without asking, and a new file is ready but not armed.
  prepareNewRecording(true, lastSeedFileName_, &next);
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(localized("The recording has been stopped: it was not possible to write to the disk."),
                localized("What was recorded until then has been kept."), failure, localized("OK"));
}

void XAudioFileRecorder::doStartRecording() {
  if (!onRecording()) setOnRecording(true);
}

void XAudioFileRecorder::doStopRecording() {
  if (onRecording()) doEndRecording();
}

void XAudioFileRecorder::doEndRecording() {
  if (!audioFile_) return;
  setOnRecording(false);
  // The next file follows the driver's present output rate, not the rate of the take just ended.
  currentASBD_.mSampleRate = outputRate();
  // Asked after disarming, so the take is complete while the user decides. A "no" makes
  // prepareNewRecording() delete it.
  const bool keep = mustImportIntoProject();
  prepareNewRecording(keep, lastSeedFileName_, &currentASBD_);
}

void XAudioFileRecorder::doNextFile() {
  // Must be read before disarming, as it decides whether recording goes on in the next file.
  const bool wasArmed = onRecording();
  setOnRecording(false);
  currentASBD_.mSampleRate = outputRate();
  AudioStreamBasicDescription next = currentASBD_;
  prepareNewRecording(true, lastSeedFileName_, &next);
  if (wasArmed) doStartRecording();
}

void XAudioFileRecorder::doNewFile(std::string_view name, int32_t bitDepth, int32_t mixMode) {
  setOnRecording(false);
  if (!isValidBitDepth(bitDepth)) bitDepth = defaultBitDepth();
  AudioStreamBasicDescription asbd{};
  // Filled from the arguments; defaultASBD() would still use the present mode, which changes only
  // after the old take is finished.
  XFileUtilities::fillASBD(kXAudioFileTypeCAF, channelsOfMixMode(mixMode), outputRate(), bitDepth, &asbd);
  const std::string seed = lastSeedFileName_;
  prepareNewRecording(true, name.empty() ? std::string_view(seed) : name, &asbd);
  setMixMode(mixMode);
}

void XAudioFileRecorder::doStop(bool goBack) {
  // Going back to the start ends the take. A plain stop leaves it armed when pausing is allowed:
  // nothing is written while the transport is not playing, and recording goes on in the same file
  // afterwards.
  if (onRecording() && (goBack || !canDoPause_)) doStopRecording();
  if (onRecording()) positionSinceLastMarker_.store(0);
  XAudioTransportUser::doStop(goBack);
}

void XAudioFileRecorder::doPause() {
  // Calls the base directly, passing by doStop() of this class, so a pause neither ends the take
  // nor resets the time since the last marker.
  if (isPlaying()) XAudioTransportUser::doStop(false);
}

bool XAudioFileRecorder::mustImportIntoProject() {
  // An empty take is dropped without a question. With no presenter to ask, a take that has frames
  // is kept.
  if (recordedFrames() == 0) return false;
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) return true;
  const int r = p->runAlert(
      localized("A new recording is available as temporary file. Do you wish to keep it into the Project or to "
                "discard it?"),
      localized("If you will discard the new recording, it won't be possible to recover it."),
      {localized("Keep"), localized("Discard")});
  return r == kAlertFirstButtonReturn;
}

// ---------------------------------------------------------------------------
// Markers

bool XAudioFileRecorder::addGenericMarkerAt(uint64_t p) {
  if (!onRecording()) return false;
  const bool added = XAudioTransportUser::addGenericMarkerAt(p);
  // The partial time restarts even when the base did not add a marker.
  positionSinceLastMarker_.store(0);
  return added;
}

Ref<CfString> XAudioFileRecorder::newGenericMarkerName() const {
  // Counts from the markers already there: with two present, the third in "Take" is named "Take -
  // 3".
  return CfString::fromFormat("%s - %ld", recFileName().c_str(), long(numOfGenericMarkers() + 1));
}

// ---------------------------------------------------------------------------
// Texts

std::string XAudioFileRecorder::recFileName() const {
  if (!audioFile_) return "-";
  return XFileUtilities::fileNameDeletingExtension(audioFile_->sourceFileURL().get());
}

std::string XAudioFileRecorder::recFileFormat() const {
  if (!audioFile_) return "-";
  Ref<XAudioFilePrms> prms = audioFile_->audioFilePrms();
  if (!prms) return "-";
  const int32_t bits = prms->bitsPerSample();
  char bitsText[16];
  // Float samples get an "f" behind the size, as in "32f".
  if (prms->wordsAreFloats())
    std::snprintf(bitsText, sizeof bitsText, "%df", bits < 0 ? -bits : bits);
  else
    std::snprintf(bitsText, sizeof bitsText, "%d", bits);
  const int rate = int(prms->sampleRate());
  std::string form;
  // Stereo or mono comes from the file, left or right from the mix mode.
  if (prms->numOfChannels() > 1)
    form = "Stereo - %@ bits - %d Hz";
  else if (mixMode() == 3)
    form = "Mono Left - %@ bits - %d Hz";
  else if (mixMode() == 4)
    form = "Mono Right - %@ bits - %d Hz";
  else
    form = "Mono - %@ bits - %d Hz";
  // The text is translated with its placeholders still in it. "%@" must then be replaced before
  // snprintf, which knows no such conversion; a 24-bit stereo take at 48000 gives "Stereo - 24
  // bits - 48000 Hz".
  form = localized(form);
  const size_t at = form.find("%@");
  if (at != std::string::npos) form.replace(at, 2, bitsText);
  char out[128];
  std::snprintf(out, sizeof out, form.c_str(), rate);
  return out;
}

std::string XAudioFileRecorder::freeTimeOnHD() const {
  // A float depth is negative and loses its sign here; an unset depth counts as 16. Stereo at 24
  // bits takes 2 * 24 / 8 = 6 bytes a frame, so 6,000,000,000 free bytes hold 1,000,000,000
  // frames.
  const int32_t depth = bitDepth_ == 0 ? 16 : (bitDepth_ < 0 ? -bitDepth_ : bitDepth_);
  const uint64_t frameBytes = uint64_t(channelsOfMixMode(mixMode())) * uint64_t(depth) / 8;
  const uint64_t frames = frameBytes ? freeBytesOnHD() / frameBytes : 0;
  return XUtilities::framesToTime(int64_t(frames), double(outputRate()));
}

std::string XAudioFileRecorder::recPartialTime() const {
  return XUtilities::framesToTime(int64_t(positionSinceLastMarker()), double(outputRate()));
}

void XAudioFileRecorder::checkHDSpace(const CfRef& freeBytes) {
  auto* n = dynamic_cast<CfNumber*>(freeBytes.get());
  if (!n) return;
  const uint64_t v = uint64_t(n->int64Value());
  // An unchanged figure is not announced again.
  if (v == freeBytesOnHD()) return;
  setFreeBytesOnHD(v);
  broadcastMessageToReceivers(kXAudioFileRecorderFreeHDSpaceChanged);
}

void XAudioFileRecorder::refreshFreeSpace() {
  // Stamped first, so a check that finds no folder also waits for the next interval.
  lastFreeSpaceCheck_ = nowMillis();
  Ref<CfURL> folder =
      audioFile_ ? XFileUtilities::parentFolder(audioFile_->sourceFileURL().get()) : XAudioFileFactory::recFolderURL();
  if (!folder) return;
  const std::string path = folder->path();
  checkHDSpace(CfNumber::fromInt64(int64_t(XFileUtilities::freeSpaceOnHD(path.c_str()))));
}

void XAudioFileRecorder::broadcastSelf(std::string_view message) {
  broadcastMessageToReceivers(message, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Base overrides

OSStatus XAudioFileRecorder::doTimePoll(uint64_t hostTime) {
  // A failed take is closed before the rest of the poll looks at the recorder's state.
  handleWriteFailure();
  refreshDeviceChannels();
  const uint64_t since = positionSinceLastMarker();
  // The audio thread only advances the atomic counter; comparing it here sends the message from
  // the poll and just when the time has moved.
  if (since != lastPositionSinceLastMarker_) {
    lastPositionSinceLastMarker_ = since;
    broadcastSelf(kXAudioFileRecorderPartialRecTimeChanged);
  }
  if (nowMillis() - lastFreeSpaceCheck_ >= kFreeSpaceCheckMillis) refreshFreeSpace();
  return XAudioTransportUser::doTimePoll(hostTime);
}

void XAudioFileRecorder::outSampleRateDidChange(const CfRef& sender) {
  const bool wasArmed = onRecording();
  // A take cannot change its rate: it is kept and recording goes on in a new one.
  XAudioGenerator::outSampleRateDidChange(sender);
  doNextFile();
  if (wasArmed)
    showAlert(localized("WARNING: the sample rate changed, the current recording has been stopped. A new audio file "
                        "has been added to the project."),
              0, &sampleRateWarningSuppressed_);
}

// ---------------------------------------------------------------------------
// Audio I/O thread

uint32_t XAudioFileRecorder::writeToAudioFile(const float* const* buffers, uint32_t n, uint32_t f) noexcept {
  if (!buffers || f == 0) return 0;
  // Raised before the file pointer is read and lowered after its last use. waitOutWriters() relies
  // on this order.
  writersInside_.fetch_add(1, std::memory_order_seq_cst);
  uint32_t written = 0;
  XExtAFPhysicalFile* file = rtFile_.load(std::memory_order_seq_cst);
  // Armed is not enough: frames are taken only while the transport plays. Otherwise the result is
  // 0.
  if (file && onRecording_.load(std::memory_order_seq_cst) && currentPlayingState() == kXAudioTransportUserPlaying) {
    const uint32_t c = rtFileChannels_.load(std::memory_order_relaxed);
    // The mode matters only when two or more channels are folded into a one-channel file.
    const int32_t code = (c == 1 && n >= 2) ? conversionCode(mixMode()) : 0;
    const float gain = monoGain_.load(std::memory_order_relaxed);
    OSStatus s = 0;
    while (written < f && s == 0) {
      // A step is at most kBlockFrames, the size of a scratch channel.
      const uint32_t k = std::min(f - written, kBlockFrames);
      uint32_t put = 0;
      // Equal channel counts go straight to the file, without the mix and its gain, and so does a
      // file with neither one nor two channels.
      if (n == c || c == 0 || c > 2) {
        const float* in[2] = {buffers[0] + written, n > 1 && buffers[1] ? buffers[1] + written : nullptr};
        s = file->writeASync(in, std::min<uint32_t>(n, 2), k, &put);
      } else {
        // A block without a second channel uses its first one twice, so the mixer has two valid
        // inputs.
        const float* in[2] = {buffers[0] + written, n > 1 && buffers[1] ? buffers[1] + written : buffers[0] + written};
        XNumericalUtilities::mixBufferArray(in, scratchChannels_, std::min<uint32_t>(n, 2), c, k, false, code, gain);
        s = file->writeASync(scratchChannels_, c, k, &put);
      }
      if (s != 0) break;
      // The file may take fewer frames than offered; the next step starts behind those it took.
      written += put;
    }
    if (s != 0) {
      // The first failure ends the take; the main thread keeps what was written.
      OSStatus none = 0;
      // Keeps the first status if the main thread has not fetched it yet. Closing the file is left
      // to handleWriteFailure().
      writeFailure_.compare_exchange_strong(none, s);
      onRecording_.store(false, std::memory_order_seq_cst);
    }
    if (written) {
      // Also done after a failure, so the frames accepted before it count as part of the take.
      framesWritten_.fetch_add(written, std::memory_order_relaxed);
      advanceCurrentPosition(currentPosition(), written);
      positionSinceLastMarker_.fetch_add(written, std::memory_order_relaxed);
    }
  }
  writersInside_.fetch_sub(1, std::memory_order_seq_cst);
  return written;
}

void XAudioFileRecorder::setSignedToAudioDriver(bool sign) {
  signedToAudioDriver_ = sign;
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver) return;
  if (sign)
    driver->addAudioOutputRecorder(CfRef::retain(this));
  else
    driver->removeAudioOutputRecorder(CfRef::retain(this));
}

int32_t XAudioFileRecorder::deviceChannel(uint32_t i) const noexcept {
  return i < 2 ? deviceChannels_[i].load(std::memory_order_relaxed) : -1;
}

void XAudioFileRecorder::setDeviceChannel(uint32_t i, int32_t k) noexcept {
  if (i < 2) deviceChannels_[i].store(k, std::memory_order_relaxed);
}

void XAudioFileRecorder::recordDeviceOutput(const float* const* D, uint32_t d, uint32_t F) noexcept {
  if (!isON() || F == 0 || !D) return;
  const uint32_t ch = std::min<uint32_t>(numOfChannels(), 2);
  // The device buffers are read-only and the gain works in place, hence the copy.
  float* copy[2] = {copy_.get(), copy_.get() + kBlockFrames};
  uint32_t done = 0;
  while (done < F) {
    const uint32_t k = std::min(F - done, kBlockFrames);
    for (uint32_t c = 0; c < ch; ++c) {
      const int32_t dev = deviceChannel(c);
      // A channel mapped to -1, to an index beyond the device's d channels or to a null buffer
      // records silence: device channel 3 of a 2-channel device gives zeros.
      const float* src = (dev >= 0 && uint32_t(dev) < d && D[dev]) ? D[dev] + done : zeros_.get();
      std::memcpy(copy[c], src, sizeof(float) * k);
    }
    applyGain(copy, ch, k);
    writeToAudioFile(copy, ch, k);
    // The meters get the signal after the gain, and also when the recorder is not armed.
    setLastVMeterLevels(copy, ch, k);
    done += k;
  }
}

// ---------------------------------------------------------------------------
// Archive

void XAudioFileRecorder::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioTransportUser::encodeWithCoder(coder);
  // The real mode goes under this key, which the decoder prefers; the other key gets a fixed 1.
  coder.encodeInt32(kMixMode51Key, mixMode());
  coder.encodeInt32(kMixModeKey, 1);
  coder.encodeInt32(kBitDepthKey, bitDepth_);
}

bool XAudioFileRecorder::decodeRecorderWithCoder(KeyedUnarchiver& coder) {
  if (!decodeTransportWithCoder(coder)) return false;
  int32_t mode = 1;
  if (coder.containsValueForKey(kMixMode51Key)) {
    mode = int32_t(coder.decodeInt64ForKey(kMixMode51Key, 1));
    // Modes outside 1 to 4 fall back to the default.
    if (mode < 1 || mode > 4) mode = defaultMixMode();
  } else if (coder.containsValueForKey(kMixModeKey)) {
    const int64_t old = coder.decodeInt64ForKey(kMixModeKey, 1);
    // The reverse of conversionCode() for 4 and 5, so 5 becomes mode 4. Other values become
    // stereo.
    mode = old == 4 ? 3 : old == 5 ? 4 : 1;
  }
  int32_t depth = defaultBitDepth();
  if (coder.containsValueForKey(kBitDepthKey)) {
    const int64_t b = coder.decodeInt64ForKey(kBitDepthKey, depth);
    // A damaged depth would make a take nothing can write.
    if (b >= INT32_MIN && b <= INT32_MAX && isValidBitDepth(int32_t(b))) depth = int32_t(b);
  }
  // Checked before the common set-up, which creates a file on disk, so a failed decode leaves no
  // take behind.
  if (coder.failed()) return false;
  recorderCommonInit(mode, depth);
  return true;
}

bool XAudioFileRecorder::manageKeyDownOnRecorderWindow(const XKeyEvent& event) {
  try {
    Ref<XAudioDocsListController> list = docsListController();
    Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>();
    // Without a document list or a project the key counts as not handled.
    return project && project->keyDown(CfRef::retain(this), event);
  } catch (const CXException& e) {
    ReportError("XAudioFileRecorder manageKeyDownOnRecorderWindow", e.GetCode());
    return false;
  }
}
