#pragma once
// Installs the editor's windows as the makers the model layers call: the
// loop tool of the transport base and the sample-dump dialogs and progress
// window of the sample-dump transfer. The application calls it once at
// start-up, before any project opens; later calls do nothing.
//
// Main thread only.

class XAudioEditorWindows {
public:
  XAudioEditorWindows() = delete;
  static void install();
};
