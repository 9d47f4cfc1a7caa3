#pragma once
// Burns an audio CD from one file holding the whole disc, the disc's CD-Text
// record and the layout's CD tracks, through its own modal burn dialog.

#include <vector>

#include "core/XError.h"
#include "platform/corefoundation/CfURL.h"

class QWidget;
class XAudioCDTextRecord;
class XAudioCDTrack;

class XAudioCDBurner : public CfObject {
public:
  XAudioCDBurner() = default;
  // False (with the error) when the file does not exist, a record or the
  // list is missing, or the burn failed; true when the disc was written.
  virtual bool burn(const CfURL* audioDataURL, const XAudioCDTextRecord* audioCDDiscInfo,
                    const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, QWidget* window, Ref<XError>* error);

protected:
  ~XAudioCDBurner() override = default;
};
