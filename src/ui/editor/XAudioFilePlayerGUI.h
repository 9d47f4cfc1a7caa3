#pragma once
// The editor's object through which a file player's commands that need the
// user (confirmations, undo names) run. So far: removing all generic
// markers with one undo step.

#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioFilePlayer;

class XAudioFilePlayerGUI : public XAudioGeneratorGUI {
public:
  XAudioFilePlayerGUI() = default;

  XAudioFilePlayer* audioFilePlayer() const;

  // With at least one generic marker: one undo step "Remove All Generic
  // Markers", then all of them removed.
  void genericMarkerRemoveAll(const CfRef& sender);

protected:
  ~XAudioFilePlayerGUI() override = default;
};
