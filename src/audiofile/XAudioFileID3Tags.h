#pragma once
// The file's tag as TagLib keeps it for the container (ID3v2 in AIFF and
// WAVE, plus RIFF INFO in WAVE), exchanged with a CD-Text record: title,
// artist, album, comment, genre and year, and in MP4 the ISRC as a
// freeform item. Texts travel as UTF-8.

#include <string>

class XAudioCDTextRecord;

class XAudioFileID3Tags {
public:
  // Fills the record's fields the tag holds (non-empty texts, a year other
  // than 0); false when TagLib cannot open the file or finds no tag.
  static bool read(const std::string& path, XAudioCDTextRecord* record);
  // Writes all six fields and saves; false when the file cannot be opened,
  // has no tag, or the save fails.
  // In AIFF and WAVE the tag's chunk is left of even size.
  static bool write(const std::string& path, const XAudioCDTextRecord* record);
  // The pictures of one MP3 file's ID3v2 tag (a cover) put in place of the
  // other's, whose other frames stay; true when the first has none.
  static bool copyMP3Pictures(const std::string& fromPath, const std::string& toPath);

private:
  static bool writeTag(const std::string& path, const XAudioCDTextRecord* record);
};
