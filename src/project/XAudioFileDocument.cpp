/*
 * Holds only the destructor, the one member defined outside the header.
 */
#include "project/XAudioFileDocument.h"

XAudioFileDocument::~XAudioFileDocument() = default;
