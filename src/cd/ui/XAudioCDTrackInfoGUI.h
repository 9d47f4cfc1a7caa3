#pragma once
// The editor of the CD layout's current track: number, start, length and
// pause in the layout's x-axis unit, pause lock, pregap mode, copy and
// pre-emphasis flags, ISRC, comment and the track's CD-Text with their
// warnings; copying the CD-Text on, stepping between tracks and opening the
// same editor in a larger sheet. Every change goes through the layout's
// track operations; the panel follows the layout's current track through its
// messages. Main thread only.

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioCDLayout;
class XAudioCDTrackInfoEditor;
class XAudioCDTrackInfoView;
class XButton;
class XToggleButton;

class XAudioCDTrackInfoGUI : public XAudioGeneratorGUI, public XTextControlDelegate {
public:
  // The number of the largest signed 64-bit value: no current track.
  static constexpr uint64_t kNoCDTrack = uint64_t(INT64_MAX);
  // CD-Text texts longer than this are stored and flagged.
  static constexpr int kCDTextMaxLength = 32;

  struct Outlets {
    QPointer<XTextControl> cdTrackIndex, cdTrackStart, cdTrackLength, cdTrackPause;
    QPointer<XTextControl> cdTrackTitle, cdTextPerformer, cdTextSongwriter, cdTextComposer, cdTextArranger,
        cdTextMessage, cdTrackIsrcCode, cdTrackComment;
    QPointer<XToggleButton> cdTrackPauseLocked, cdTrackPreGapMode;
    QPointer<QCheckBox> cdTrackCopyProtection, cdTrackPreEmphasis;
    QPointer<XButton> editAudioCDTrackInfoButton, cdTextCopyToAll, cdTextCopyToNext, cdTrackIndexUp, cdTrackIndexDown;
    QPointer<QLabel> cdTextTitleWarning, cdTextPerformerWarning, cdTextSongwriterWarning, cdTextComposerWarning,
        cdTextArrangerWarning, cdTextMessageWarning, cdTrackIsrcWarning;
    QPointer<QLabel> cdTextLengthWarningMessage;
  };

  XAudioCDTrackInfoGUI();
  Outlets& outlets() { return outlets_; }

  // Colours, delegates and actions of the connected outlets; editable.
  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  Ref<XAudioCDLayout> audioCDLayout() const;
  // The base's binding, then track 0's index and a refresh.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

  // YES: the text controls can be edited; NO: shown enabled, read-only.
  bool editable() const { return editable_; }
  void setEditable(bool editable);
  uint64_t cdTrackID() const { return cdTrackID_; }

  // Fills the controls from the layout's current track (empties and
  // disables them without one).
  void updateGUI();
  void checkWarnings();
  // Shows the mark when the text is too long; YES then.
  bool checkWarning(const QString& text, QLabel* mark);
  // The ISRC mark, and its alert when the code fails the check.
  void checkIsrcCode(const QString& text);
  void showNoCurrentCDTrackWarning();

  int64_t textControlType(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Actions ----
  void cdTextCopyToAll();
  void cdTextCopyToNext();
  void copyProtection();
  void preEmphasis();
  void cdTrackPauseLocked();
  void cdTrackPreGapMode();
  void cdTrackIndexUp();
  void cdTrackIndexDown();
  // Opens the editor sheet on the sender's window with a new track view,
  // the view of the previous opening removed and unbound.
  void showAudioCDTrackInfoEditor(QWidget* sender);
  void closeAudioCDTrackInfoEditor();

  XAudioCDTrackInfoEditor* audioCDTrackInfoEditor() const { return audioCDTrackInfoEditor_.get(); }
  XAudioCDTrackInfoView* audioCDTrackInfoEditorView() const { return audioCDTrackInfoEditorView_.get(); }

protected:
  ~XAudioCDTrackInfoGUI() override;

private:
  void storeTime(XTextControl* control, const QString& text);
  void storeCDText(XTextControl* control, const QString& text);
  void clearGUI();

  Outlets outlets_;
  bool editable_ = true;
  uint64_t cdTrackID_ = 0;
  Ref<XAudioCDTrackInfoEditor> audioCDTrackInfoEditor_;
  Ref<XAudioCDTrackInfoView> audioCDTrackInfoEditorView_;
};
