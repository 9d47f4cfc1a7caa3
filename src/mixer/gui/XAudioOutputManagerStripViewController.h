#pragma once
// The mixer strip of one output bus: the bus name, the bus's stereo level
// meters and its gain fader, with a close button its host may hide. Binding
// a bus turns the bus's meters on and makes the bus the strip's source.
//
// Main thread only. The bus is held weakly.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"

class XAudioGenerator;
class XAudioOutputManager;
class XStereoVMetersGUI;

class XAudioOutputManagerStripViewController : public CfObject {
public:
  static constexpr const char kNibName[] = "XAudioMixerStereoStripViewControllerSingleSlider";
  static constexpr int kStripWidth = 100;

  XAudioOutputManagerStripViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

  void setBusID(int32_t busID, const Ref<XAudioOutputManager>& manager);
  int32_t busID() const noexcept { return busID_; }
  Ref<XAudioOutputManager> audioOutputManager() const;
  // The bus once bound, else null.
  Ref<XAudioGenerator> audioGenerator() const;

  XStereoVMetersGUI* stereoVMetersGUI() const { return stereoVMetersGUI_.get(); }
  QLabel* stripLabel() const { return stripLabel_; }
  XButton* closeButton() const { return closeButton_; }
  XSlider* gainSlider() const { return gainSlider_; }

protected:
  ~XAudioOutputManagerStripViewController() override;

private:
  void viewDidLoad();

  WeakRef<XAudioOutputManager> audioOutputManager_;
  Ref<XStereoVMetersGUI> stereoVMetersGUI_;
  QPointer<QWidget> view_;
  QPointer<QLabel> stripLabel_;
  QPointer<XButton> closeButton_;
  QPointer<XSlider> gainSlider_;
  int32_t busID_ = -1;
};
