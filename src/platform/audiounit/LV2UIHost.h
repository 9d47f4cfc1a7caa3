#pragma once
// The plug-in's own editor: an LV2 X11 UI through suil, embedded in a
// native parent window the caller gives (an X11 window ID). The UI writes
// control values through the write callback and asks for size changes
// through the resize callback; the caller sends it values (portEvent) and
// drives its idle interface. No widgets here: the caller owns the window.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LV2Instance;

class LV2UIHost {
public:
  enum class Failure {
    None,
    NoUI,                // the plug-in has no UI: silent
    LibraryNotLoadable,  // its binary does not load: a log line
    CannotEmbed,         // no UI of a type suil embeds in an X11 window: the error reporter
    NoInstance,          // the UI did not instantiate: an alert
  };
  static constexpr const char kX11UIType[] = "http://lv2plug.in/ns/extensions/ui#X11UI";

  struct Callbacks {
    std::function<void(uint32_t portIndex, float value)> write;
    std::function<void(int width, int height)> resize;
  };

  // Null with the reason (and a detail text) when there is no embeddable UI.
  static std::unique_ptr<LV2UIHost> open(LV2Instance& instance, uintptr_t parentWindow, Callbacks callbacks,
                                         Failure* why, std::string* detail);
  ~LV2UIHost();
  LV2UIHost(const LV2UIHost&) = delete;
  LV2UIHost& operator=(const LV2UIHost&) = delete;

  // A control port's value, as the UI shows it.
  void portEvent(uint32_t portIndex, float value);
  // One idle call; false when the UI asks to be closed.
  bool idle();
  bool hasIdleInterface() const noexcept;
  // The UI's own X window (0 when suil gives none).
  uintptr_t widget() const noexcept;
  const std::string& uiURI() const noexcept { return uiURI_; }

  struct Impl;

private:
  LV2UIHost() = default;
  std::unique_ptr<Impl> impl_;
  std::string uiURI_;
};
