#pragma once
// The tempo controls of the transport bar: a slider, a stepper and a value
// field bound to the clock generator's tempo. Every tempo change, wherever
// it comes from, is shown again through the generator's notification.
//
// Threads: main thread only. The generator is held weakly.

#include <QObject>
#include <QPointer>

#include "midi/XMIDIClockGenerator.h"

class QLabel;
class QSpinBox;
class QWidget;
class XSlider;
class XSliderTextField;

class XMIDIClockGeneratorGUI : public QObject {
public:
  XMIDIClockGeneratorGUI();
  ~XMIDIClockGeneratorGUI() override;

  // The layout's part: makes the four controls in `parent` (slider and
  // stepper over 30..300), connects them, then awakeFromNib.
  void buildControls(QWidget* parent);
  void awakeFromNib();

  Ref<XMIDIClockGenerator> midiClockGenerator() const { return generator_.lock(); }
  void setMidiClockGenerator(const Ref<XMIDIClockGenerator>& generator);
  void updateBPMValue();
  void bpmChanged(const Notification& notification);

  void clockBPMStepper(QSpinBox* sender);
  void clockBPMSlider(XSlider* sender);
  void clockBPMValue(QObject* sender) { (void)sender; }
  void clockBPMSliderMouseDown(const Notification& notification) { (void)notification; }

  QLabel* clockBPM() const;
  QSpinBox* clockBPMStepper() const;
  XSlider* clockBPMSlider() const;
  XSliderTextField* clockBPMValue() const;
  void setClockBPM(QLabel* v);
  void setClockBPMStepper(QSpinBox* v);
  void setClockBPMSlider(XSlider* v);
  void setClockBPMValue(XSliderTextField* v);

private:
  WeakRef<XMIDIClockGenerator> generator_;
  QPointer<QLabel> clockBPM_;
  QPointer<QSpinBox> clockBPMStepper_;
  QPointer<XSlider> clockBPMSlider_;
  QPointer<XSliderTextField> clockBPMValue_;
  bool observing_ = false;
};
