#pragma once
// Installs the project window as the window the project document makes for
// itself. The application calls it once at start-up, before any project
// opens; later calls do nothing. Main thread only.

class XAudioProjectWindows {
public:
  XAudioProjectWindows() = delete;
  static void install();
};
