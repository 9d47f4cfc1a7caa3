// Sending the file to a hardware sampler by sample dump: not part of the
// player yet; each entry answers the command's clear error.
#include "audiofile/XAudioSelection.h"
#include "players/XAudioFilePlayer.h"

OSStatus XAudioFilePlayer::midiSDSTx(const XAudioSelection*) { return commandNotAvailable("MIDI Sample Dump"); }

OSStatus XAudioFilePlayer::midiSDSTransmitAll() { return midiSDSTx(nullptr); }

OSStatus XAudioFilePlayer::midiSDSTransmitSelection() { return midiSDSTx(audioSelectionToProcess().get()); }
