// The physical file's waveform-overview hooks: it owns the overview and
// forwards the overview operations to it.

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"

// Keeps the file's waveform overview behind a mutex and passes overview work on to it. Each
// forwarding method first takes its own counted reference under overviewGuard_ and then calls the
// overview with the mutex free, so one swapped out meanwhile stays alive until the call returns.
// Until an overview is set, these calls return kCXErrIErr.
Ref<XAudioFileOverview> XPhysicalAudioFile::audioFileOverview() const {
  std::lock_guard<std::mutex> g(overviewGuard_);
  return audioFileOverview_;
}

void XPhysicalAudioFile::setAudioFileOverview(const Ref<XAudioFileOverview>& overview) {
  // Declared before the guard and so destroyed after it: if this was the last reference, the old
  // overview is torn down with the mutex already released and may call back here without deadlock.
  Ref<XAudioFileOverview> old;
  std::lock_guard<std::mutex> g(overviewGuard_);
  old = std::move(audioFileOverview_);
  audioFileOverview_ = overview;
}

bool XPhysicalAudioFile::hasGraphicOverview() const { return bool(audioFileOverview()); }

void XPhysicalAudioFile::initGraphicOverview(XAudioFileFactory* factory) {
  try {
    ThrowIfNil(factory);
    if (hasGraphicOverview()) return;
    // An overview the factory already has for this file is reused as it is; only a newly made one
    // is registered and saved.
    Ref<XAudioFileOverview> o = factory->overview(this);
    if (!o) {
      o = makeRef<XAudioFileOverview>(this, factory);
      factory->addOverview(o);
      o->saveAudioFileOverviews();
    }
    setAudioFileOverview(o);
  } catch (const CXException& e) {
    ReportError("initGraphicOverview", e.GetCode());
  }
}

OSStatus XPhysicalAudioFile::getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix) {
  Ref<XAudioFileOverview> o = audioFileOverview();
  if (!o) {
    ReportError("getOverviews called but self.audioFileOverview is NIL", kCXErrIErr);
    return kCXErrIErr;
  }
  return o->overviews(buffer, numOfPix);
}

OSStatus XPhysicalAudioFile::rebuildGraphicOverview() { return rebuildGraphicOverview(0, numOfFrames()); }

OSStatus XPhysicalAudioFile::rebuildGraphicOverview(uint64_t from, uint64_t to) {
  Ref<XAudioFileOverview> o = audioFileOverview();
  return o ? o->rebuildGraphicOverview(from, to) : kCXErrIErr;
}

OSStatus XPhysicalAudioFile::cutGraphicOverview(uint64_t from, uint64_t to) {
  Ref<XAudioFileOverview> o = audioFileOverview();
  return o ? o->cutGraphicOverview(from, to) : kCXErrIErr;
}

OSStatus XPhysicalAudioFile::replaceGraphicOverview(uint64_t from, uint64_t to, uint64_t numOfNewFrames) {
  Ref<XAudioFileOverview> o = audioFileOverview();
  return o ? o->replaceGraphicOverview(from, to, numOfNewFrames) : kCXErrIErr;
}

OSStatus XPhysicalAudioFile::saveAudioFileOverviews() {
  Ref<XAudioFileOverview> o = audioFileOverview();
  return o ? o->saveAudioFileOverviews() : kCXErrIErr;
}
