#pragma once
// What the sample-dump transfer asks of its three windows: the transmit
// and receive dialogs and the progress window. The GUI installs a factory
// at start-up; without one the dialogs cannot be loaded and the progress
// window is a plain one that shows nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/corefoundation/CfRef.h"

class XMIDIInPort;
class XMIDIOutPort;
class XSDSSampler;

class XSDSSamplerWindow {
public:
  enum class Kind { Transmit, Receive, Progress };
  using Factory = std::function<std::unique_ptr<XSDSSamplerWindow>(Kind)>;

  virtual ~XSDSSamplerWindow() = default;

  // False when the window cannot be made.
  virtual bool loadWindow() = 0;
  // The dialogs fill their controls from the sampler's settings.
  virtual void setSDSSampler(XSDSSampler* sampler) = 0;
  virtual void setMidiPorts(const Ref<XMIDIInPort>& in, const Ref<XMIDIOutPort>& out) {
    (void)in;
    (void)out;
  }
  // Shows the window; the sampler then runs the modal loop.
  virtual void showWindow() = 0;
  virtual void closeWindow() = 0;
  virtual bool isVisible() const = 0;
  // Progress window: the three texts and the bar (0 to 1).
  virtual void showProgress(const std::string& mainText, const std::string& progressText,
                            const std::string& progressValue, double fraction) {
    (void)mainText;
    (void)progressText;
    (void)progressValue;
    (void)fraction;
  }

  // Main thread only.
  static void installFactory(Factory factory);
  static const Factory& factory();
};
