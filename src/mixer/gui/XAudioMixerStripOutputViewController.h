#pragma once
// A strip's bus routing: the main-bus button and the four auxiliary bus
// buttons of a source view object, acting on the strip's source.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioGenerator;
class XAudioGeneratorGUI;
class XToggleButton;

class XAudioMixerStripOutputViewController : public CfObject {
public:
  static constexpr const char kNibName[] = "XAudioMixerStripOutputViewController";

  XAudioMixerStripOutputViewController();

  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  QWidget* backSquareContainer() const { return backSquareContainer_; }
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  // Loads the view first when needed.
  void setAudioGenerator(const Ref<XAudioGenerator>& source);

  // Title colour and the left- or right-half images of a split bus button.
  static void setupAuxButton(XToggleButton* button, bool left);

protected:
  ~XAudioMixerStripOutputViewController() override;

private:
  void viewDidLoad();

  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  QPointer<QWidget> view_, backSquareContainer_;
};
