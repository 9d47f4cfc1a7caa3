/*
 * Runs both installers under one std::once_flag; if one throws, the next call runs both again.
 */
#include "ui/editor/XAudioEditorWindows.h"

#include <mutex>

#include "midi/gui/XMIDISDSWindows.h"
#include "ui/editor/XAudioLoopWindowTool.h"

void XAudioEditorWindows::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioLoopWindowTool::installMaker();
    XMIDISDSWindows::install();
  });
}
