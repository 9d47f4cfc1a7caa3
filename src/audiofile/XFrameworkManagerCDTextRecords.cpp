// The settings manager's default CD-Text records: built here, on the record's
// own layer, so that the settings layer includes nothing above it.
#include "audiofile/XAudioCDTextRecord.h"
#include "core/XFrameworkManager.h"

Ref<XAudioCDTextRecord> XFrameworkManager::defaultCDTrackCDTextRecord() const {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->setCdTextPerformer(audioCDPerformer_);
  r->setCdTextSongWriter(audioCDSongwriter_);
  r->setCdTextComposer(audioCDComposer_);
  r->setCdTextArranger(audioCDArranger_);
  r->setCdTextMessage(audioCDMessage_);
  r->setCdTextGenreCode(audioCDGenre_);
  r->setId3Album(audioCDID3Album_);
  r->setId3Year(audioCDID3Year_);
  return r;
}

Ref<XAudioCDTextRecord> XFrameworkManager::defaultAudioCDCDTextRecord() const {
  Ref<XAudioCDTextRecord> r = defaultCDTrackCDTextRecord();
  r->setCdTextISRCCode(audioCDEan_);
  return r;
}
