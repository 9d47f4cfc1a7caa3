/*
 * Copies the request's channel pointers and frame count into the read state; a null or
 * channel-less request leaves the defaults.
 */
#include "audiofile/XMAFManagerBuffers.h"

XMAFManagerBuffers::XMAFManagerBuffers(XAudioFileBuffers* r) : audioFileBuffers(r) {
  if (!r || r->numOfChannels() == 0) return;
  float** b = r->bufferArray();
  currentBufferArray.assign(r->numOfChannels(), nullptr);
  for (uint32_t c = 0; b && c < r->numOfChannels(); ++c) currentBufferArray[c] = b[c];
  currentNumOfFramesToRead = r->ioReqCount();
}
