#pragma once
// What a slot needs of its floating editor window, and the editor views by
// effect ID. The GUI installs the window factory and registers the views;
// without a factory a slot has no window (the model builds and runs without
// a display).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/corefoundation/CfRef.h"

class XAudioEffect;
class XAudioEffectControl;

class XAudioEffectWindowController {
public:
  virtual ~XAudioEffectWindowController();

  // Puts the effect's view into the window and sizes the window to it.
  virtual void installPluginView(const CfRef& viewController, XAudioEffectControl& slot) = 0;
  virtual void removePluginView() = 0;
  virtual void setHeaderTitle(const std::string& title) = 0;
  virtual void setBottomTitle(const std::string& title) = 0;
  // Brings the window to the front.
  virtual void showWindow() = 0;
  // Takes the window off the screen.
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;
  virtual void close() = 0;

  // The window of one slot; the window reports its close button to the
  // slot's windowShouldClose and its key events to its
  // manageKeyDownOnPlugInEditorWindow.
  using Factory = std::function<std::unique_ptr<XAudioEffectWindowController>(XAudioEffectControl& slot)>;
  static void setFactory(Factory factory);
  // Null without a factory.
  static std::unique_ptr<XAudioEffectWindowController> make(XAudioEffectControl& slot);
};

// The editor views of the effects, by effect ID; an ID without a view
// answers null.
class XAudioEffectViewRegistry {
public:
  using Factory = std::function<CfRef(XAudioEffect& effect)>;
  static void registerView(int32_t effectID, Factory factory);
  static void unregisterAll();
  static CfRef makeView(int32_t effectID, XAudioEffect& effect);
};
