// The logical file's overview operations: those of its physical file.

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/ReportError.h"

// Returns no status, so a missing physical file shows only in the report.
void XAudioFile::initGraphicOverview(XAudioFileFactory* audioFileFactory) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  if (!f) {
    ReportError("XAudioFile initGraphicOverview", kCXErrIErr);
    return;
  }
  f->initGraphicOverview(audioFileFactory);
}

// A missing physical file simply means no overview here and is not reported.
bool XAudioFile::hasGraphicOverview() const {
  Ref<XPhysicalAudioFile> f = physicalFile();
  return f && f->hasGraphicOverview();
}

// kCXErrIErr stands for a missing physical file; otherwise the physical file's own status is
// passed on.
OSStatus XAudioFile::getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  if (!f) {
    ReportError("XAudioFile getOverviews", kCXErrIErr);
    return kCXErrIErr;
  }
  return f->getOverviews(buffer, numOfPix);
}

// The range goes on unchanged, so its limits are the physical file's concern.
OSStatus XAudioFile::rebuildGraphicOverview(uint64_t from, uint64_t to) {
  Ref<XPhysicalAudioFile> f = physicalFile();
  if (!f) {
    ReportError("XAudioFile getOverviews", kCXErrIErr);
    return kCXErrIErr;
  }
  return f->rebuildGraphicOverview(from, to);
}
