#pragma once
// What the transport needs of the loop tool window, which the editor GUI
// builds: it is made on first show for one transport, shown, ordered out and
// asked whether it is visible. The GUI installs its maker at start-up;
// without one no window exists and the loop tool stays hidden.

#include <functional>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class XAudioTransportUser;

class XLoopWindowTool : public CfObject {
public:
  // initWithWindowNibName: of the GUI's window controller.
  using Maker = std::function<Ref<XLoopWindowTool>(std::string_view windowNibName)>;
  static void setMaker(Maker maker);
  // Null without a maker or when the maker fails.
  static Ref<XLoopWindowTool> makeTool(std::string_view windowNibName);

  // The transport it edits (held weakly by the window).
  virtual void setAudioTransportUser(XAudioTransportUser* transport) = 0;
  virtual void showWindow() = 0;
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;

protected:
  ~XLoopWindowTool() override = default;
};
