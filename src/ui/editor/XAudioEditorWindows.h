#pragma once
// Installs the editor's windows as the makers the model layers call: the
// loop tool of the transport base, the sample-dump dialogs and progress
// window of the sample-dump transfer, and the documents list's open panel
// that the editor's tab menu runs. The application calls it once at
// start-up, before any project opens; later calls do nothing.
//
// Main thread only.

class XAudioEditorWindows {
public:
  XAudioEditorWindows() = delete;
  static void install();
};
