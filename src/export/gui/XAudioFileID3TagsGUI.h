#pragma once
// The ID3 tag editor of a file player (title, artist, album, year, comment,
// genre), over the player's CD-Text record. Main thread only.

#include "ui/editor/XAudioCDTextRecordGUI.h"

class XAudioFileID3TagsGUI : public XAudioCDTextRecordGUI {
public:
  struct Fields {
    QPointer<QLineEdit> title, artist, album, year, comment, genre;
  };
  XAudioFileID3TagsGUI() = default;
  Fields& fields() { return fields_; }
  // Binds the connected fields.
  void awakeFromNib() override;

protected:
  ~XAudioFileID3TagsGUI() override = default;

private:
  Fields fields_;
};
