#pragma once
// Installs the sample-dump dialogs and progress window of this folder as
// the windows of the sample-dump transfer (start-up, and GUI tests).

class XMIDISDSWindows {
public:
  XMIDISDSWindows() = delete;
  static void install();
  static void uninstall();
};
