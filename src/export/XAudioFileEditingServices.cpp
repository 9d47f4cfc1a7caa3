/*
 * Forwards each call of the audio-file model unchanged to the clipboard, the processor or the MP3
 * decoder, and returns their result as it is. The class holds no state, so one shared instance is
 * enough.
 */
#include "export/XAudioFileEditingServices.h"

#include "editing/XAudioFileClipboard.h"
#include "editing/XAudioFileProcessor.h"
#include "export/XLame_mp3.h"

OSStatus XAudioFileEditingServices::fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* selection) {
  return XAudioFileClipboard::commonAudioFileClipboard()->fillClipboardWith(file, selection);
}

OSStatus XAudioFileEditingServices::resample(XPhysicalAudioFile* in, XPhysicalAudioFile* out, int64_t qualityID) {
  return XAudioFileProcessor::resample(in, out, qualityID);
}

OSStatus XAudioFileEditingServices::fillDummyAudioFile(XPhysicalAudioFile* out, uint64_t numOfFrames) {
  return XAudioFileProcessor::fillDummyAudioFile(out, numOfFrames);
}

bool XAudioFileEditingServices::importMP3(const CfURL* mp3URL, const CfURL* destURL, uint32_t audioFileTypeID,
                                          Ref<XError>* error) {
  return XLame_mp3::lame_mp3()->importMP3(mp3URL, destURL, audioFileTypeID, error);
}

void XAudioFileEditingServices::install() noexcept {
  // Constructed on the first call and kept until the program exits, so the installed pointer stays
  // valid; repeated calls install the same object.
  static XAudioFileEditingServices services;
  XAudioFileEditingLink::install(&services);
}
