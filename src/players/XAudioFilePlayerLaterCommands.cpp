// The answer of a command whose sheet the GUI does not offer: it stops the
// transport, tells the user in an alert that the command is not available
// and answers kCXErrUnimplemented, leaving the file untouched.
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
