#pragma once
// The dialogs the CD layout's commands open, as slots the CD-layout GUI
// fills at start-up (each dialog its own slot, so each can be installed on
// its own). An empty slot means the dialog is not available: the command
// says so in an alert and changes nothing. Tests fill the slots with fakes.
//
// Every dialog is shown over the active window (the project window) and
// answers once, on the main thread. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/corefoundation/CfURL.h"

class XAudioCDLayout;

// The choices of the replace-region options view.
struct XAudioCDReplaceOptions {
  bool keepLength = false;
  bool keepCDTexts = false;
  bool keepInsertFXs = true;
  // Replace the project's audio file the region plays instead of the region.
  bool replaceProjectAudioFile = false;
};

// What the set-all-pauses sheet answers.
struct XAudioCDPauseChoice {
  uint64_t pauseLength = 0;  // frames at the layout's rate
  bool shiftAudioRegions = false;
  bool overridePauseLock = false;
};

struct XAudioCDLayoutDialogs {
  // response 1 (OK) or 0 (Cancel) for the panel, 1000 (OK) or 1001 (Cancel)
  // for the sheets. On OK the options view has saved its values.
  using ReplaceCompletion =
      std::function<void(int64_t response, const Ref<CfURL>& url, const XAudioCDReplaceOptions& options)>;
  using PauseCompletion = std::function<void(int64_t response, const XAudioCDPauseChoice& choice)>;

  // The open panel for one audio file with the options view as accessory;
  // the panel's message is given.
  std::function<void(const std::string& message, ReplaceCompletion completion)> replaceByFilePanel;
  // The sheet with the options view for a file already chosen (url is
  // handed back unchanged).
  std::function<void(const Ref<CfURL>& url, ReplaceCompletion completion)> replaceByURLSheet;
  // The sheet that sets every track's pause of the layout.
  std::function<void(XAudioCDLayout& layout, PauseCompletion completion)> setAllPausesSheet;
  // The track sheet, run modally; returns when it is closed.
  std::function<void(XAudioCDLayout& layout)> trackSheet;
  // The keyboard manager's switch of the transport-bar keys; answers the
  // previous state (false when not installed).
  std::function<bool(bool disable)> disableTransportBarKeys;

  // The process's slots.
  static XAudioCDLayoutDialogs& shared();
};
