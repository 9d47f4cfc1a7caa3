#include "audiofile/XAudioFileID3Tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>
#include <taglib/wavfile.h>

#include <cctype>
#include <memory>

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/audiotoolbox/ContainerChunks.h"

namespace {

bool isADTSName(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == "aac" || ext == "adts";
}

constexpr const char kMP4ISRCItem[] = "----:com.apple.iTunes:ISRC";

Ref<CfString> fromTag(const TagLib::String& s) {
  if (s.isEmpty()) return {};
  Ref<CfString> text = CfString::fromUTF8(s.to8Bit(true));
  return text && text->length() > 0 ? text : Ref<CfString>();
}

// TagLib leaves an ID3v2 tag of odd size in its chunk of an AIFF or WAVE
// file with the pad byte after it. Readers that skip chunks they do not know
// by their size alone (sox's AIFF reader) then lose the chunks behind it, the
// audio data among them: the tag gets one more byte of its own padding, so
// that its chunk has an even size.
bool evenTagChunk(const std::string& path) {
  ContainerChunks file;
  if (file.load(path) != 0 || file.kind() == ContainerKind::caf) return true;
  for (const uint32_t id : {uint32_t(FourCharCode("ID3 ")), uint32_t(FourCharCode("id3 "))}) {
    for (uint32_t i = 0; i < file.count(id); ++i) {
      uint64_t size = 0;
      if (file.info(id, i, &size) != 0 || (size & 1) == 0) continue;
      std::vector<uint8_t> tag;
      if (file.read(id, i, &tag) != 0) return false;
      // A tag that fills its chunk and has no footer takes the byte as padding
      // (its size is a 28-bit number of 7-bit bytes).
      if (tag.size() >= 10 && tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3' && (tag[5] & 0x10) == 0 &&
          ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) == 0) {
        const uint32_t body = uint32_t(tag[6]) << 21 | uint32_t(tag[7]) << 14 | uint32_t(tag[8]) << 7 | tag[9];
        if (10 + uint64_t(body) == tag.size() && body + 1 < (1u << 28)) {
          const uint32_t grown = body + 1;
          tag[6] = uint8_t(grown >> 21 & 0x7F);
          tag[7] = uint8_t(grown >> 14 & 0x7F);
          tag[8] = uint8_t(grown >> 7 & 0x7F);
          tag[9] = uint8_t(grown & 0x7F);
        }
      }
      tag.push_back(0);
      if (file.set(id, i, std::move(tag)) != 0) return false;
    }
  }
  return file.save() == 0;
}

TagLib::String toTag(const Ref<CfString>& s) {
  return s ? TagLib::String(s->toUTF8(), TagLib::String::UTF8) : TagLib::String();
}

void setFields(TagLib::Tag* tag, const XAudioCDTextRecord& record) {
  tag->setTitle(toTag(record.cdTextTitle()));
  tag->setArtist(toTag(record.cdTextPerformer()));
  tag->setComment(toTag(record.cdTextMessage()));
  tag->setAlbum(toTag(record.id3Album()));
  tag->setGenre(toTag(record.id3Genre()));
  tag->setYear(uint32_t(record.id3Year()));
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
  return writeTag(path, record) && evenTagChunk(path);
}

bool XAudioFileID3Tags::writeTag(const std::string& path, const XAudioCDTextRecord* record) {
  TagLib::FileRef f(path.c_str(), true, TagLib::AudioProperties::Average);
  if (f.isNull() || !f.tag()) return false;
  setFields(f.tag(), *record);
  // TagLib's tag of a WAVE file is its ID3v2 chunk alone; readers that find
  // a RIFF INFO list (ours leaves one) take that: it gets the fields too.
  if (auto* wave = dynamic_cast<TagLib::RIFF::WAV::File*>(f.file())) setFields(wave->InfoTag(), *record);
  // MP4 has no atom of its own for the recording code: the freeform one
  // that other taggers write and read as "ISRC".
  if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(f.file()); mp4 && mp4->tag()) {
    const TagLib::String isrc = toTag(record->cdTextISRCCode()).stripWhiteSpace();
    if (isrc.isEmpty())
      mp4->tag()->removeItem(kMP4ISRCItem);
    else
      mp4->tag()->setItem(kMP4ISRCItem, TagLib::MP4::Item(TagLib::StringList(isrc)));
  }
  return f.save();
}

bool XAudioFileID3Tags::copyMP3Pictures(const std::string& fromPath, const std::string& toPath) {
  TagLib::MPEG::File from(fromPath.c_str(), false);
  if (!from.isValid() || !from.hasID3v2Tag()) return true;
  const TagLib::ID3v2::FrameList pictures = from.ID3v2Tag()->frameList("APIC");
  if (pictures.isEmpty()) return true;
  TagLib::MPEG::File to(toPath.c_str(), false);
  if (!to.isValid()) return false;
  TagLib::ID3v2::Tag* tag = to.ID3v2Tag(true);
  tag->removeFrames("APIC");
  for (TagLib::ID3v2::Frame* frame : pictures) {
    const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (!picture) continue;
    auto copy = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    copy->setTextEncoding(picture->textEncoding());
    copy->setMimeType(picture->mimeType());
    copy->setType(picture->type());
    copy->setDescription(picture->description());
    copy->setPicture(picture->picture());
    tag->addFrame(copy.release());
  }
  // ID3v2.3, as the encoder wrote the tag, and no ID3v1 beside it.
  return to.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
}
