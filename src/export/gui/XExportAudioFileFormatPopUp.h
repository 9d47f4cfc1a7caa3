#pragma once
// The file-format pop-up other windows take from the export settings: the
// writable audio-file formats, each item carrying its file type code.

#include <cstdint>

class QComboBox;

class XExportAudioFileFormatPopUp {
public:
  XExportAudioFileFormatPopUp() = delete;

  // Replaces the pop-up's items; with onlyPCM, only the containers of plain
  // sample data (no FLAC, Ogg or MPEG).
  static void buildAudioFileFormatCntrlMenu(QComboBox* popup, bool onlyPCM);
  // Selects the item of the type; an unknown type leaves the selection.
  static void updateAudioFileFormatCntrl(QComboBox* popup, uint32_t destAudioFileTypeID);
};
