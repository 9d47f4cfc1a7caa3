#pragma once
// The transport bar below a project main view: the transport buttons, the
// playback position and slider of the shown source (its transport-user GUI)
// and the tempo controls of the application's MIDI clock, in one row no
// higher than the bar's maximum height. The same class makes the editor's,
// the mixer's and the CD layout's bars; the name says which.
//
// Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/corefoundation/CfRef.h"

class XAudioTransportUserGUI;
class XMIDIClockGeneratorGUI;

class XAudioTransportBarViewController : public CfObject {
public:
  static constexpr const char kEditorNibName[] = "XAudioEditorTransportBarViewController";
  static constexpr double kAudioTransportBarViewMaxHeight = 60;

  explicit XAudioTransportBarViewController(const char* nibName = kEditorNibName);

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();
  const QString& nibName() const { return nibName_; }
  bool acceptsFirstResponder() const { return true; }
  virtual double audioTransportBarViewMaxHeight() const { return kAudioTransportBarViewMaxHeight; }

  QWidget* fullViewContainer() const { return fullViewContainer_; }
  XAudioTransportUserGUI* filePlayerGUI() const { return filePlayerGUI_.get(); }
  void setFilePlayerGUI(const Ref<XAudioTransportUserGUI>& gui);
  XMIDIClockGeneratorGUI* midiClockGeneratorGUI() const { return midiClockGeneratorGUI_.get(); }

protected:
  ~XAudioTransportBarViewController() override;

private:
  void buildTransportControls(QWidget* row);

  QString nibName_;
  QPointer<QWidget> view_, fullViewContainer_;
  Ref<XAudioTransportUserGUI> filePlayerGUI_;
  std::unique_ptr<XMIDIClockGeneratorGUI> midiClockGeneratorGUI_;
};
