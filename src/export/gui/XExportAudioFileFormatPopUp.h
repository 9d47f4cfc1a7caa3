#pragma once
// The file-type menu of the export panel, which other windows take too:
// AIFF, WAVE and CAF, then MP3 and the other encoded and lossless types,
// each item carrying its file type code; only types that can be written.

#include <cstdint>

class QComboBox;

class XExportAudioFileFormatPopUp {
public:
  XExportAudioFileFormatPopUp() = delete;

  // Replaces the pop-up's items; with onlyPCM, only AIFF, WAVE and CAF.
  static void buildAudioFileFormatCntrlMenu(QComboBox* popup, bool onlyPCM);
  // Selects the item of the type; an unknown type leaves the selection.
  static void updateAudioFileFormatCntrl(QComboBox* popup, uint32_t destAudioFileTypeID);
};
