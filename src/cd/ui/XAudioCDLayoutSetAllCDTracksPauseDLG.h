#pragma once
// The sheet that gives one pause to every CD track but the first: the
// length typed in the layout's time-axis unit, whether the regions shift to
// make room and whether locked pauses change too. OK remembers the three
// values for the run (2 s at 44100 Hz, shift on, override off at start);
// Cancel remembers nothing.

#include <QPointer>
#include <functional>
#include <memory>

#include "cd/ui/XAudioCDLayoutSheet.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTextControl.h"

class QCheckBox;
class QLabel;
class XAudioCDLayout;
class XAudioGenerator;

class XAudioCDLayoutSetAllCDTracksPauseDLG : public CfObject, public XTextControlDelegate {
public:
  XAudioCDLayoutSetAllCDTracksPauseDLG(QWidget* ownerWindow, const Ref<XAudioGenerator>& generator);

  // Opens the sheet for the layout; the completion gets 1000 (OK) or 1001
  // and the three values.
  using Completion = std::function<void(int response, uint64_t pauseLength, bool shift, bool overrideLock)>;
  static void beginForLayout(XAudioCDLayout& layout, QWidget* ownerWindow, Completion completion);
  // The same; on OK the layout sets every pause.
  static void runForLayout(XAudioCDLayout& layout, QWidget* ownerWindow);
  // Fills the layout's slot for this sheet (on the active window).
  static void install();
  // The remembered values back to their start (for a new run).
  static void resetRememberedValues();

  void windowDidLoad();
  uint64_t pauseLength() const noexcept { return pauseLength_; }
  void setPauseLength(uint64_t frames);
  bool shiftAudioRegions() const;
  bool overridePauseLock() const;
  void okButton();
  void cancelButton();
  void beginSheet(std::function<void(int response)> completion);

  int64_t textControlType(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* control) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }
  // The frames of a typed text in the generator's unit at its rate.
  uint64_t framesFromText(const QString& text) const;

  XAudioCDLayoutSheet& sheet() { return *sheet_; }
  XTextControl* pauseLengthValueCntrl() const { return valueCntrl_; }
  QLabel* pauseLengthValueText() const { return valueText_; }
  QCheckBox* shiftAudioRegionsButton() const { return shift_; }
  QCheckBox* overridePauseLockButton() const { return override_; }

protected:
  ~XAudioCDLayoutSetAllCDTracksPauseDLG() override;

private:
  QString timeText(uint64_t frames) const;

  std::unique_ptr<XAudioCDLayoutSheet> sheet_;
  WeakRef<XAudioGenerator> generator_;
  uint64_t pauseLength_ = 0;
  XTextControl* valueCntrl_ = nullptr;
  QLabel* valueText_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QCheckBox* override_ = nullptr;
};
