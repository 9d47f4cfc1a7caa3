#pragma once
// The open and save panels of the preset functions, run window-modal on the
// given window. The GUI installs the panels; tests install a script. Without
// panels the request is answered as cancelled.

#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioEffectWindowController;

inline constexpr int kXFilePanelOKButton = 1;
inline constexpr int kXFilePanelCancelButton = 0;

struct XFilePanelRequest {
  bool save = false;
  std::string message;
  std::vector<std::string> fileTypes;
  Ref<CfURL> directory;
  bool canSelectHiddenExtension = false;
  // The window the panel is attached to: the slot's editor window, else the
  // project's (a widget the project link hands out), else none.
  XAudioEffectWindowController* editorWindow = nullptr;
  const void* projectWindow = nullptr;
};

class XAudioEffectFilePanels {
public:
  virtual ~XAudioEffectFilePanels();
  // Calls `done` once, with the button and the chosen file (null when cancelled).
  using Completion = std::function<void(int response, const Ref<CfURL>& url)>;
  virtual void runPanel(const XFilePanelRequest& request, Completion done) = 0;

  static XAudioEffectFilePanels* installed() noexcept;
  // Answers the previous panels; the caller keeps the object alive.
  static XAudioEffectFilePanels* install(XAudioEffectFilePanels* panels) noexcept;
  static void run(const XFilePanelRequest& request, Completion done);
};
