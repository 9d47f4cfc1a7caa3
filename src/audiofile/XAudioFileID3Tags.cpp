#include "audiofile/XAudioFileID3Tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <cctype>
#include <memory>

#include "audiofile/XAudioCDTextRecord.h"

namespace {

bool isADTSName(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == "aac" || ext == "adts";
}

Ref<CfString> fromTag(const TagLib::String& s) {
  if (s.isEmpty()) return {};
  Ref<CfString> text = CfString::fromUTF8(s.to8Bit(true));
  return text && text->length() > 0 ? text : Ref<CfString>();
}

TagLib::String toTag(const Ref<CfString>& s) {
  return s ? TagLib::String(s->toUTF8(), TagLib::String::UTF8) : TagLib::String();
}

}  // namespace

bool XAudioFileID3Tags::read(const std::string& path, XAudioCDTextRecord* record) {
  if (!record || path.empty()) return false;
  TagLib::FileRef f(path.c_str(), true, TagLib::AudioProperties::Average);
  TagLib::Tag* tag = f.isNull() ? nullptr : f.tag();
  // An ADTS stream carries its tag as ID3v2 in front, as MP3 does; TagLib
  // finds no MPEG frames in it but reads the tag.
  std::unique_ptr<TagLib::MPEG::File> adts;
  if (!tag && isADTSName(path)) {
    adts = std::make_unique<TagLib::MPEG::File>(path.c_str(), false);
    tag = adts->ID3v2Tag();
  }
  if (!tag) return false;
  if (Ref<CfString> v = fromTag(tag->title())) record->setCdTextTitle(v);
  if (Ref<CfString> v = fromTag(tag->artist())) record->setCdTextPerformer(v);
  if (Ref<CfString> v = fromTag(tag->album())) record->setId3Album(v);
  if (Ref<CfString> v = fromTag(tag->comment())) record->setCdTextMessage(v);
  if (Ref<CfString> v = fromTag(tag->genre())) record->setId3Genre(v);
  if (tag->year() != 0) record->setId3Year(int64_t(tag->year()));
  return true;
}

bool XAudioFileID3Tags::write(const std::string& path, const XAudioCDTextRecord* record) {
  if (!record || path.empty()) return false;
  TagLib::FileRef f(path.c_str(), true, TagLib::AudioProperties::Average);
  if (f.isNull() || !f.tag()) return false;
  TagLib::Tag* tag = f.tag();
  tag->setTitle(toTag(record->cdTextTitle()));
  tag->setArtist(toTag(record->cdTextPerformer()));
  tag->setComment(toTag(record->cdTextMessage()));
  tag->setAlbum(toTag(record->id3Album()));
  tag->setGenre(toTag(record->id3Genre()));
  tag->setYear(uint32_t(record->id3Year()));
  return f.save();
}
