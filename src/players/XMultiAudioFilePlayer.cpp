/*
 * Creates the player list at construction, before any setter runs.
 */
#include "players/XMultiAudioFilePlayer.h"

XMultiAudioFilePlayer::XMultiAudioFilePlayer(uint32_t numOfChannels)
    : XAudioTransportUser(numOfChannels), audioFilePlayersList_(CfArray::make(true)) {}
