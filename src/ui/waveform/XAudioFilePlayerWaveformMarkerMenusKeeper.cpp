/*
 * Turns marker menu commands into calls on the transport user, provided it is a file player.
 * Removing markers goes through the owned editor object, which setAudioTransportUser points at the
 * same player, while the two cuts call the player directly. The three commands catch CXException
 * and report it, so it does not reach the menu code.
 */
#include "ui/waveform/XAudioFilePlayerWaveformMarkerMenusKeeper.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

XAudioFilePlayerWaveformMarkerMenusKeeper::XAudioFilePlayerWaveformMarkerMenusKeeper()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()) {}

XAudioFilePlayerWaveformMarkerMenusKeeper::~XAudioFilePlayerWaveformMarkerMenusKeeper() = default;

// Null when no user is set or it is of another type; the commands then do nothing.
XAudioFilePlayer* XAudioFilePlayerWaveformMarkerMenusKeeper::audioFilePlayer() const {
  return dynamic_cast<XAudioFilePlayer*>(audioTransportUser().get());
}

void XAudioFilePlayerWaveformMarkerMenusKeeper::setAudioTransportUser(const Ref<XAudioTransportUser>& source) {
  XAudioTransportWaveformMarkerMenusKeeper::setAudioTransportUser(source);
  if (auto* p = dynamic_cast<XAudioFilePlayer*>(source.get()))
    audioFilePlayerGUI_->setAudioGenerator(Ref<XAudioGenerator>::retain(p));
}

void XAudioFilePlayerWaveformMarkerMenusKeeper::deleteAllGenericMarkers(QAction*) {
  try {
    // The editor object keeps its former player when another kind of user is set, so this test
    // stops the command then.
    if (!audioFilePlayer()) return;
    audioFilePlayerGUI_->performAction("genericMarkerRemoveAll:", nullptr);
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformMarkerMenusKeeper deleteAllGenericMarkers", e.GetCode());
  }
}

void XAudioFilePlayerWaveformMarkerMenusKeeper::cutBeforePlaybackMarker(QAction*) {
  try {
    if (XAudioFilePlayer* p = audioFilePlayer()) p->cutBeforePlaybackCursor(CfRef());
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformMarkerMenusKeeper cutBeforePlaybackMarker", e.GetCode());
  }
}

void XAudioFilePlayerWaveformMarkerMenusKeeper::cutAfterPlaybackMarker(QAction*) {
  try {
    if (XAudioFilePlayer* p = audioFilePlayer()) p->cutAfterPlaybackCursor(CfRef());
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformMarkerMenusKeeper cutAfterPlaybackMarker", e.GetCode());
  }
}
