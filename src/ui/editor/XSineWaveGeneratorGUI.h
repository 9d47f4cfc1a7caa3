#pragma once
// The strip of the sine test tone: the tone is set by a MIDI key and the
// reference frequency of A4 (kept for the rest of the run and shared by
// every such strip), fine-tuned by up to a semitone either way, and the
// resulting frequency is shown.
//
// Main thread only.

#include <QPointer>

#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QComboBox;
class QLabel;
class XImageCircularSlider;
class XSineWaveGenerator;

class XSineWaveGeneratorGUI : public XAudioGeneratorGUI, public XTextControlDelegate {
public:
  static constexpr int kNumOfKeys = 127;
  static constexpr int kA4Key = 69;

  XSineWaveGeneratorGUI();

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  Ref<XSineWaveGenerator> sineWaveGenerator() const;
  void syncGUIsToAudioGenerator() override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void updateOscFrequencyText();

  double a4FrequencyValue() const noexcept { return a4FrequencyValue_; }
  // A non-finite value keeps the previous reference.
  void setA4FrequencyValue(double hz);
  // The reference the next strip starts from.
  static double lastA4FrequencyValue();

  void setMidiKey(QComboBox* sender);
  void oscFineTuneControl(XImageCircularSlider* sender);

  int64_t textControlType(XTextControl* control) override;
  std::optional<bool> textControlUseTitle(XTextControl* control) override;
  std::optional<QString> textControlStringValue(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;

  // ---- Outlets (held weakly) ----
  XImageCircularSlider* oscFineTuneControl() const { return oscFineTuneControl_; }
  void setOscFineTuneControl(XImageCircularSlider* k);
  XSliderTextField* oscFineTuneControlValue() const { return oscFineTuneControlValue_; }
  void setOscFineTuneControlValue(XSliderTextField* f) { oscFineTuneControlValue_ = f; }
  QComboBox* midiKeyButton() const { return midiKeyButton_; }
  void setMidiKeyButton(QComboBox* menu);
  QLabel* midiKeyNumber() const { return midiKeyNumber_; }
  void setMidiKeyNumber(QLabel* l) { midiKeyNumber_ = l; }
  XTextControl* a4FrequencyControl() const { return a4FrequencyControl_; }
  void setA4FrequencyControl(XTextControl* c) { a4FrequencyControl_ = c; }
  QLabel* a4FrequencyText() const { return a4FrequencyText_; }
  void setA4FrequencyText(QLabel* l) { a4FrequencyText_ = l; }
  QLabel* oscFrequencyText() const { return oscFrequencyText_; }
  void setOscFrequencyText(QLabel* l) { oscFrequencyText_ = l; }

protected:
  ~XSineWaveGeneratorGUI() override = default;

private:
  int chosenKey() const;
  void tuneToChosenKey();

  double a4FrequencyValue_ = 440.0;
  QPointer<XImageCircularSlider> oscFineTuneControl_;
  QPointer<XSliderTextField> oscFineTuneControlValue_;
  QPointer<QComboBox> midiKeyButton_;
  QPointer<QLabel> midiKeyNumber_;
  QPointer<XTextControl> a4FrequencyControl_;
  QPointer<QLabel> a4FrequencyText_;
  QPointer<QLabel> oscFrequencyText_;
};
