#pragma once
// The CD-Text editor of a source that owns a CD-Text record (the CD layout's
// disc, or a file player): title, performer, songwriter, composer, arranger
// and message with their too-long marks and one shared warning line, the
// genre pop-up, the EAN/UPC and ISRC fields (one value in the record, each
// with its own check, mark and alert) and the layout's write-CD-Text flag,
// shown only. Every typed edit is one undo step of the source; the genre
// is stored without one. Main thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>

#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioCDTextRecordGUI.h"

class XAudioCDInfoGUI : public XAudioCDTextRecordGUI, public XTextControlDelegate {
public:
  // Texts longer than this are stored but flagged.
  static constexpr qsizetype kCDTextMaxLength = 32;

  struct Outlets {
    QPointer<XTextControl> cdTextTitle, cdTextPerformer, cdTextSongwriter, cdTextComposer, cdTextArranger,
        cdTextMessage, audioCDEanUpcCode, cdTrackIsrcCode;
    QPointer<QComboBox> cdTextGenrePopup;
    QPointer<QCheckBox> writeCDTexts;
    QPointer<QLabel> cdTextTitleWarning, cdTextPerformerWarning, cdTextSongwriterWarning, cdTextComposerWarning,
        cdTextArrangerWarning, cdTextMessageWarning, audioCDEanUpcCodeWarning, cdTrackIsrcWarning;
    QPointer<QLabel> cdTextLengthWarningMessage;
  };

  XAudioCDInfoGUI() = default;
  Outlets& outlets() { return outlets_; }

  // Lays the controls out in the container (named as the outlets), then
  // wakes.
  void loadView(QWidget* container);
  // Fills the genre pop-up, colours the titles, becomes the text controls'
  // delegate and shows the record.
  void awakeFromNib() override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // Fills the controls from the record (empties and disables them without
  // one), then checks the warnings. Also run when the base shows the record.
  void updateGUI();
  void checkWarnings();
  // Shows the mark and the shared line for a text longer than 32 characters
  // (answers true), hides both otherwise.
  bool checkWarning(const QString& text, QLabel* warning);
  // Empty, one blank, or 12 or 13 ASCII digits; otherwise false, told when
  // asked.
  bool checkCDEanUpcCode(const QString& text, bool showWarning);
  // Sets the ISRC mark from the check and tells when it fails.
  bool checkIsrcCode(const QString& text, bool showWarning);

  // ---- Text-control delegate ----
  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  // ---- Actions ----
  void cdTextGenrePopup(QComboBox* sender);
  void writeCDTexts(QCheckBox* sender);

protected:
  ~XAudioCDInfoGUI() override = default;
  void fieldsUpdated() override { updateGUI(); }

private:
  Outlets outlets_;
};
