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

OSStatus XAudioFilePlayer::speedPitchChange() { return commandNotAvailable("Speed & Pitch Change"); }
OSStatus XAudioFilePlayer::pitchShifting() { return commandNotAvailable("Pitch Shifting"); }
OSStatus XAudioFilePlayer::timeStretching() { return commandNotAvailable("Time Stretching"); }
OSStatus XAudioFilePlayer::resample() { return commandNotAvailable("Resample"); }
OSStatus XAudioFilePlayer::adjustSpeedByRPM() { return commandNotAvailable("Adjust Speed by RPM"); }
