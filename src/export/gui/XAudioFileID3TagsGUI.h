#pragma once
// The ID3 tag editor of a file player (title, artist, album, year, comment,
// genre), over the player's CD-Text record. A text longer than a version 1
// tag holds (30 characters) gets its warning mark and the shared warning
// text; the year is an integer. Main thread only.

#include <QLabel>
#include <QPushButton>

#include "ui/editor/XAudioCDTextRecordGUI.h"

class XAudioFileID3TagsGUI : public XAudioCDTextRecordGUI {
public:
  static constexpr int kID3v1TextLength = 30;

  struct Fields {
    QPointer<QLineEdit> title, artist, album, year, comment, genre;
    QPointer<QLabel> titleWarning, artistWarning, albumWarning, yearWarning, commentWarning, genreWarning;
    QPointer<QLabel> lengthWarningMessage;
    // Shows the album; does nothing when clicked.
    QPointer<QPushButton> albumButton;
  };
  XAudioFileID3TagsGUI() = default;
  Fields& fields() { return fields_; }
  // Binds the connected fields.
  void awakeFromNib() override;
  // Lays the six fields, their marks and the shared warning text out in the
  // container, connects them and binds them.
  void loadView(QWidget* container);

  // Whether any mark is shown after checking the five texts.
  bool checkWarnings();
  // Shows the mark when the text is too long for a version 1 tag.
  static bool checkWarning(const QString& text, QLabel* mark);

protected:
  ~XAudioFileID3TagsGUI() override = default;
  void fieldsUpdated() override;
  // The artist the field shows: the record's performer.
  virtual QString shownArtist(const XAudioCDTextRecord& record) const;

private:
  Fields fields_;
};
