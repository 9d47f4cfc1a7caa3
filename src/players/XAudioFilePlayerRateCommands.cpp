// The commands that change the file's sample rate, speed, pitch or length:
// resampling (sheet and direct), speed and pitch together, pitch shift, time
// stretch and the turntable-speed correction. The effect-based ones preview
// through their effect on a preview player and render it into the file on
// OK. Main thread only.
#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/corefoundation/CfArray.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerDialogSlot.h"
#include "project/XAudioDocsListController.h"

namespace {

constexpr OSStatus kSampleRateRefused = FourCharCode("Locq");
// The rates a temporary file can be made at.
constexpr float kMinSampleRate = 1.0f;
constexpr float kMaxSampleRate = 4294967040.0f;

}  // namespace

// ---------------------------------------------------------------------------
// Resample

OSStatus XAudioFilePlayer::resample() {
  try {
    doStop(true);
    Ref<XAudioDocsListController> list = docsListController();
    if (!list || !list->canChangeSampleRate(audioFileURL().get())) return 0;
    Ref<XAudioFileProcessorResampleDLG> d = dialogInSlot(resampleDLG_, "XAudioFileProcessorResampleDLG", this);
    if (!d) return kCXErrNilP;
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d] {
      if (d->response() == kXSheetResponseOK) {
        self->setupUndo(localizedUndoName("Resample"), editUndoUserData(true).get());
        self->resample(float(d->newSampleRate()), d->algorithmQuality());
        self->notifyEditingDone();
      }
      self->restoreToolAndPluginWindows();
      self->resampleDLG_ = {};
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("resample", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFilePlayer::resample(float newSampleRate, int64_t qualityID) {
  if (!editableAudioFile()) return kCXErrIErr;
  OSStatus code = 0;
  try {
    Ref<XAudioSelection> whole = makeRef<XAudioSelection>(-1, 0, numOfFrames());
    // Below 1 Hz the whole-hertz rate of the destination would be 0.
    ThrowIf(!(newSampleRate >= kMinSampleRate && newSampleRate <= kMaxSampleRate), kCXErrParam);
    if (Ref<XAudioDocsListController> list = docsListController();
        list && !list->canChangeSampleRate(audioFileURL().get()))
      return kSampleRateRefused;
    cleanAudioSelection();
    Ref<XPhysicalAudioFile> source = audioFile_->physicalFile();
    ThrowIfNil(source.get());
    const double newRate = std::trunc(double(newSampleRate));
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing(newRate);
    ThrowIfNil(temp.get());
    code = XAudioFileProcessor::resample(source.get(), temp.get(), qualityID);
    ThrowIf(code != 0, code);
    // The converter works between whole-hertz rates: so do the times.
    const double ratio = newRate / std::trunc(double(source->sampleRate()));
    Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
    code = replace(whole.get(), result.get(), false, false);
    ThrowIf(code != 0, code);
    setSampleRate(newRate);
    scaleTimelineByRate(ratio);
  } catch (const CXException& e) {
    code = e.GetCode();
  }
  notifyEditingDone();
  if (code != 0) ReportError("resample", code);
  return code;
}

void XAudioFilePlayer::scaleTimelineByRate(double ratio) {
  const uint64_t n = numOfFrames();
  auto scaled = [ratio, n](uint64_t x) {
    return std::min<uint64_t>(n, uint64_t(std::llround(double(x) * ratio)));
  };
  if (Ref<CfArray> markers = genericMarkersList())
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) m->setPosition(scaled(m->position()));
  if (Ref<CfArray> regions = audioFileRegionsList())
    for (size_t i = 0; i < regions->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i))) {
        const uint64_t s = scaled(r->start()), e = scaled(r->end());
        r->setStart(s);
        r->setLength(e - s);
      }
  if (Ref<XAudioLoop> l = audioLoop()) {
    const uint64_t s = scaled(l->loopStart()), e = scaled(l->loopEnd());
    l->setLoop(s, e - s, l->loopType());
  }
  updateAudioLoop();
  updateNumOfSelectedGenericMarkers();
  updateNumOfSelectedAudioFileRegions();
  // The cycle follows the loop or the whole file again.
  updateCycleMode();
}
