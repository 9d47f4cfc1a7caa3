// The player's sample-dump transmit commands: the file or a range of it goes
// to the shared sample-dump engine. The file is only read.
#include "players/XAudioFilePlayer.h"

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "core/ReportError.h"
#include "midi/XSDSSampler.h"

OSStatus XAudioFilePlayer::midiSDSTx(const XAudioSelection* selection) {
  try {
    Ref<XAudioFile> file = audioFile();
    if (!file) ThrowCX(kCXErrNilP);
    return XSDSSampler::sharedSDSSampler()->SDSMidiTXwDLG(file.get(), selection);
  } catch (const CXException& e) {
    ReportError("midiSDSTx", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFilePlayer::midiSDSTransmitAll() {
  const auto whole = makeRef<XAudioSelection>(-1, 0, audioFileNumOfFrames());
  return midiSDSTx(whole.get());
}

OSStatus XAudioFilePlayer::midiSDSTransmitSelection() {
  Ref<XAudioSelection> selection = audioSelectionToProcess();
  return midiSDSTx(selection.get());
}
