/*
 * Each header starts with its own new parameter object; loading and saving answer
 * kCXErrUnimplemented, whereas saveAppChunk ignores its argument and answers 0.
 */
#include "audiofile/XAudioFileHeader.h"

#include "core/CXException.h"

XAudioFileHeader::XAudioFileHeader() : audioFilePrms_(makeRef<XAudioFilePrms>()) {}

XAudioFileHeader::~XAudioFileHeader() = default;

OSStatus XAudioFileHeader::loadHeader() { return kCXErrUnimplemented; }
OSStatus XAudioFileHeader::saveHeader() { return kCXErrUnimplemented; }
OSStatus XAudioFileHeader::saveAppChunk(const CfRef&) { return 0; }
