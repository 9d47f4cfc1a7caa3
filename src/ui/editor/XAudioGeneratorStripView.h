#pragma once
// The strips' interface, built in code: a widget that makes the controls of
// a strip, connects them to its GUI object's outlets, sets the GUI up and
// keeps it alive as long as the controls exist. Which controls exist is the
// variant's choice: the source strip, the transport controls, the sine
// generator's and the live input's.

#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class QBoxLayout;
class XAudioGeneratorGUI;
class XAudioInputGUI;
class XAudioTransportUserGUI;
class XSineWaveGeneratorGUI;

class XAudioGeneratorStripView : public QWidget {
public:
  // The shared table of the owners' meters and faders, and its default.
  static constexpr double kGainTable[7] = {-96, -48, -24, -12, -6, 0, 6};
  static constexpr uint32_t kGainTableLength = 7;
  static constexpr double kDefaultGain = 0.0;
  // A channel's level bars.
  static constexpr int kMeterWidth = 8, kMeterHeight = 90;

  enum Part : unsigned {
    kSourceControls = 1u << 0,  // power, Fx, mute, mono, solo, buses, menu, gain, pan
    kChannelMeters = 1u << 1,   // per-channel meters, LED, readout and fader
    kTransport = 1u << 2,
    kSine = 1u << 3,
    kInput = 1u << 4,
  };

  // Builds the parts for the GUI (whose class must fit the transport, sine
  // and input parts), then sets it up and installs the shared table.
  XAudioGeneratorStripView(const Ref<XAudioGeneratorGUI>& gui, unsigned parts, uint32_t meteredChannels = 2,
                           QWidget* parent = nullptr);
  ~XAudioGeneratorStripView() override;

  const Ref<XAudioGeneratorGUI>& gui() const { return gui_; }

private:
  void buildSourceControls(QBoxLayout* layout);
  void buildChannelMeters(QBoxLayout* layout, uint32_t channels);
  void buildTransport(QBoxLayout* layout, XAudioTransportUserGUI& gui);
  void buildSine(QBoxLayout* layout, XSineWaveGeneratorGUI& gui);
  void buildInput(QBoxLayout* layout, XAudioInputGUI& gui);

  Ref<XAudioGeneratorGUI> gui_;
};
