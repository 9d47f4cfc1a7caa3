/*
 * Holds only compile-time constants, most of them packed from four characters and three given as
 * plain negative numbers.
 */
#pragma once
// Statuses of the audio-file services, with the values callers and stored
// logs already know.

#include "platform/foundation/StatusException.h"

inline constexpr OSStatus kAudioFileUnspecifiedError = FourCharCode("wht?");
inline constexpr OSStatus kAudioFileUnsupportedFileTypeError = FourCharCode("typ?");
inline constexpr OSStatus kAudioFileUnsupportedDataFormatError = FourCharCode("fmt?");
inline constexpr OSStatus kAudioFileUnsupportedPropertyError = FourCharCode("pty?");
inline constexpr OSStatus kAudioFileBadPropertySizeError = FourCharCode("!siz");
inline constexpr OSStatus kAudioFilePermissionsError = FourCharCode("prm?");
inline constexpr OSStatus kAudioFileInvalidChunkError = FourCharCode("chk?");
inline constexpr OSStatus kAudioFileInvalidFileError = FourCharCode("dta?");
inline constexpr OSStatus kAudioFileNotOpenError = -38;
inline constexpr OSStatus kAudioFileEndOfFileError = -39;
inline constexpr OSStatus kAudioFileFileNotFoundError = -43;
// AsyncFileWriter::write answers this when the ring lacks room for the whole call. None of that
// call's frames are queued, and the writer thread carries on.
inline constexpr OSStatus kAudioFileAsyncWriteBufferOverflow = FourCharCode("abuf");
