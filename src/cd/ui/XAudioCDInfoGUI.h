#pragma once
// The CD-Text and ISRC editor of a file player (title, performer, songwriter,
// composer, arranger, message, ISRC), over the player's CD-Text record.
// Main thread only.

#include "ui/editor/XAudioCDTextRecordGUI.h"

class XAudioCDInfoGUI : public XAudioCDTextRecordGUI {
public:
  struct Fields {
    QPointer<QLineEdit> title, performer, songWriter, composer, arranger, message, isrc;
  };
  XAudioCDInfoGUI() = default;
  Fields& fields() { return fields_; }
  // Binds the connected fields.
  void awakeFromNib() override;

protected:
  ~XAudioCDInfoGUI() override = default;

private:
  Fields fields_;
};
