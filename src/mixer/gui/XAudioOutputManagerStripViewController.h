#pragma once
// The mixer strip of one output bus: the strip of the bus with the bus's
// channel routing as its panel and only the "Effects" group in its options
// outline. Binding a bus turns the bus's meters on and makes the bus the
// strip's source.
//
// Main thread only. The bus is held weakly.

#include <QPointer>
#include <cstdint>

#include "mixer/gui/XAudioMixerStereoStripViewController.h"

class XAudioOutputManager;
class XAudioOutputManagerGUI;

class XAudioOutputManagerStripCustomViewController : public XAudioMixerStripPanelViewController {
public:
  XAudioOutputManagerStripCustomViewController();
  XAudioOutputManagerGUI* audioOutputManagerGUI() const { return audioOutputManagerGUI_.get(); }
  QWidget* customViewBackSquareContainer() const { return container_; }

protected:
  ~XAudioOutputManagerStripCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioOutputManagerGUI> audioOutputManagerGUI_;
  QPointer<QWidget> container_;
};

class XAudioOutputManagerStripViewController : public XAudioMixerStereoStripViewController {
public:
  static constexpr int kBusStripWidth = 100;

  XAudioOutputManagerStripViewController() = default;

  XAudioOutputManagerStripCustomViewController* customViewController() const { return panel_.get(); }
  // Stores the bus, then connectGUI and updateIOChannels.
  void setBusID(int32_t busID, const Ref<XAudioOutputManager>& manager);
  int32_t busID() const noexcept { return busID_; }
  Ref<XAudioOutputManager> audioOutputManager() const;
  // Meters on, the bus as the source, the bus to the routing panel.
  void connectGUI();
  void updateIOChannels() {}

protected:
  ~XAudioOutputManagerStripViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioOutputManagerStripCustomViewController> panel_;
  WeakRef<XAudioOutputManager> audioOutputManager_;
  int32_t busID_ = 0;
};
