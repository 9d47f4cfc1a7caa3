// The editor's commands whose work is not part of the player yet: each
// stops the transport, tells the user in an alert that the command is not
// available and answers kCXErrUnimplemented, leaving the file untouched.
// Main thread only.
#include <string>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

OSStatus XAudioFilePlayer::commandNotAvailable(const char* command) {
  doStop(false);
  ReportError(std::string("XAudioFilePlayer ") + command, kCXErrUnimplemented);
  showAlert(LocalizedString({}, "Sorry, this command is not available in this version.", ""), kCXErrUnimplemented,
            LocalizedString({}, command, ""), nullptr);
  return kCXErrUnimplemented;
}

OSStatus XAudioFilePlayer::changeGainEditor() { return commandNotAvailable("Change Gain"); }
OSStatus XAudioFilePlayer::fadeInOutEditor() { return commandNotAvailable("Fade In/Out"); }
OSStatus XAudioFilePlayer::silenceEditor() { return commandNotAvailable("Fade Out/In"); }
OSStatus XAudioFilePlayer::silence(const XAudioSelection*) { return commandNotAvailable("Silence"); }
OSStatus XAudioFilePlayer::mixClipboard(const CfRef&) { return commandNotAvailable("Mix Clipboard"); }
OSStatus XAudioFilePlayer::xFadeLoopEditor() { return commandNotAvailable("XFade Looping"); }
OSStatus XAudioFilePlayer::repeat(const XAudioSelection*) { return commandNotAvailable("Repeat"); }
OSStatus XAudioFilePlayer::insertSilence(uint64_t) { return commandNotAvailable("Insert Silence"); }
OSStatus XAudioFilePlayer::cutEditor(int32_t) { return commandNotAvailable("Cut Editor"); }
OSStatus XAudioFilePlayer::stereoToMono(const CfRef&) { return commandNotAvailable("StereoToMono"); }
OSStatus XAudioFilePlayer::monoToStereo(const CfRef&) { return commandNotAvailable("monoToStereo"); }
OSStatus XAudioFilePlayer::markersToAudioFiles(const CfRef&) { return commandNotAvailable("Markers to Audio Files"); }
OSStatus XAudioFilePlayer::regionsToAudioFiles(const CfRef&) { return commandNotAvailable("Regions to Audio Files"); }
OSStatus XAudioFilePlayer::stereoChannelsToDualMonoAudioFiles(const CfRef&) {
  return commandNotAvailable("Stereo Channels to Dual Mono Audio Files");
}
OSStatus XAudioFilePlayer::exportAudioFileAsMp3(const CfRef&) { return commandNotAvailable("Export as MP3"); }
OSStatus XAudioFilePlayer::exportAudioFileAsFLAC(const CfRef&) { return commandNotAvailable("Export as FLAC"); }
OSStatus XAudioFilePlayer::openAudioFileIntoEditor(const CfRef&) { return commandNotAvailable("Open Audio File"); }
OSStatus XAudioFilePlayer::newAudioFileIntoEditor(const CfRef&) { return commandNotAvailable("New Audio File"); }
OSStatus XAudioFilePlayer::revertToSourceAudioFile(const CfRef&) {
  return commandNotAvailable("Revert to Source Audio File");
}
