#pragma once
// The insert-silence sheet on the project window: the length of the
// silence typed in frames or as a time at the file's rate. A typed length
// of no frames (or a negative one) leaves the length as it was.

#include <QLabel>
#include <QPointer>

#include "players/XAudioFilePlayerInsertSilenceDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioFilePlayerInsertSilenceSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerInsertSilenceDLG>,
                                              public XTextControlDelegate {
public:
  XAudioFilePlayerInsertSilenceSheetDLG();

  void setNumOfFrames(uint64_t frames) override;

  XTextControl* destFrameLength() {
    window();
    return destFrameLength_;
  }
  XTextControl* destTimeLength() {
    window();
    return destTimeLength_;
  }
  QLabel* destFrameLengthText() {
    window();
    return destFrameLengthText_;
  }
  QLabel* destTimeLengthText() {
    window();
    return destTimeLengthText_;
  }

  int64_t textControlType(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

protected:
  ~XAudioFilePlayerInsertSilenceSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;

private:
  double fileSampleRate() const;
  QString timeText() const;

  QPointer<XTextControl> destFrameLength_, destTimeLength_;
  QPointer<QLabel> destFrameLengthText_, destTimeLengthText_;
};
